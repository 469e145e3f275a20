#include "sharing/facebook/SignInRedirect.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The value of a "key=value" piece, or a null text when the piece has not exactly one '='.
QString ValueOf(const QString& piece)
{
    const QStringList parts = piece.split('=');
    return parts.size() == 2 ? parts.at(1) : QString();
}

} // namespace

SignInRedirect SignInRedirect::Read(const QString& address, const QString& successPage)
{
    SignInRedirect redirect;
    // Only the configured page (https by default) is believed: the same page over another
    // scheme could have been served by anyone on the way.
    if (successPage.isEmpty() || !address.startsWith(successPage, Qt::CaseSensitive))
        return redirect;
    redirect.isSuccessPage = true;
    static const QRegularExpression separators(QStringLiteral("[?#&]"));
    for (const QString& piece : address.split(separators)) {
        if (piece.startsWith(QLatin1String("access_token="))) {
            const QString value = ValueOf(piece);
            if (!value.isNull())
                redirect.token = value;
        } else if (piece.startsWith(QLatin1String("error_reason"))) {
            const QString value = ValueOf(piece);
            if (!value.isNull())
                redirect.errorReason = value;
        }
    }
    return redirect;
}
