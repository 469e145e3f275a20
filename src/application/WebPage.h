#pragma once

#include <QString>
#include <QUrl>

#include "application/DesktopOpener.h"

// Web addresses the program hands to the user's browser. Whatever the address came from
// (a setting, a translation, a feed), only a web page may go: http or https with a host,
// never a script, a local file or another program's scheme.

bool IsWebPage(const QUrl& url);

// The address of a page the program names itself (a product setting, a constant, a
// translation); one written without a scheme ("www.example.com/page") is taken as https.
QUrl WebPageUrl(const QString& address);

// Opens url in the user's browser when it is a web page, then calls done with whether it
// opened: false at once for an address that is no web page, later when no browser could
// show it. done is dropped when receiver is destroyed first.
void OpenWebPage(const QUrl& url, QObject* receiver, DesktopOpener::Done done);
// The same where nobody is told the outcome.
void OpenWebPage(const QUrl& url);
