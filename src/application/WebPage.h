#pragma once

#include <QString>
#include <QUrl>
#include <functional>

#include "application/DesktopOpener.h"

class QWidget;

// Web addresses the program hands to the user's browser. Whatever the address came from
// (a setting, a translation, a feed), only a web page may go: http or https with a host,
// never a script, a local file or another program's scheme. Every page is opened with an
// answer: where no browser shows it, the user is told and given its address to copy.

bool IsWebPage(const QUrl& url);

// The address of a page the program names itself (a product setting, a constant, a
// translation); one written without a scheme ("www.example.com/page") is taken as https.
QUrl WebPageUrl(const QString& address);

// Opens url in the user's browser when it is a web page, then calls done with whether it
// opened: false at once for an address that is no web page, later when no browser could
// show it. done is dropped when receiver is destroyed first. For a caller with words of its
// own for a page that did not open (a sign-in); others show the page with ShowWebPage.
void OpenWebPage(const QUrl& url, QObject* receiver, DesktopOpener::Done done);

// What became of a page the user asked to see.
enum class PageShown
{
    // A browser shows it.
    InBrowser,
    // No browser could: the user took its address to open elsewhere (OK).
    AddressTaken,
    // Neither: the user gave the address up (Cancel), or it is no web page.
    NotShown,
};

// Opens the page at address (as WebPageUrl reads it) in the user's browser; when it does
// not open, tells the user over parent (TellPageNotOpened). done, when given, then hears
// what became of it; it is dropped when parent is destroyed first.
void ShowWebPage(QWidget* parent, const QString& address, std::function<void(PageShown)> done = {});

// Tells the user over parent that the page at address (as WebPageUrl reads it) did not
// open: a web page's address stands ready to copy (AddressTaken on OK, NotShown on
// Cancel); any other address is named as one that cannot be opened (NotShown).
PageShown TellPageNotOpened(QWidget* parent, const QString& address);

// Offers address (a web page's, or a document's file address) to the user to open in a
// browser of their own, where the program could not start one. True on OK.
bool OfferAddressToOpen(QWidget* parent, const QString& address);
