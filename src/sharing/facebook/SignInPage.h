#pragma once

#include <QString>
#include <QWebPage>

// The page of the Facebook dialog's sign-in view. When the service cannot be reached (no
// connection, a refused or blocked port, a failed secure handshake), it shows a short page
// of its own that says so and what to do, in place of the web engine's error page with its
// error number and the whole sign-in address.
class SignInPage : public QWebPage
{
    Q_OBJECT

public:
    explicit SignInPage(QObject* parent = nullptr);

    bool supportsExtension(Extension extension) const override;
    bool extension(Extension extension, const ExtensionOption* option = nullptr,
                   ExtensionReturn* output = nullptr) override;

    // The page shown when the service cannot be reached.
    static QString UnreachableHtml();
};
