#pragma once

#include <QString>

// What the service's sign-in hands back in the address of its success page: the access
// token, or the reason it refused. Addresses of any other page carry neither.
struct SignInRedirect
{
    // False when address is not the success page (successPage with any query or fragment
    // after it); the letter case counts.
    bool isSuccessPage = false;
    QString token;
    QString errorReason;

    // Reads address against the success page's address. Pieces of the address between '?',
    // '#' and '&' of the forms "access_token=<value>" and "error_reason=<value>" give the
    // two fields; a piece with a second '=' gives nothing, and a later piece replaces an
    // earlier one.
    static SignInRedirect Read(const QString& address, const QString& successPage);
};
