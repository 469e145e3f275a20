#pragma once

#include <QUrl>
#include <functional>
#include <memory>

class QObject;

// The one way the program hands an address to the user's desktop: a web page to the
// browser, a document such as the manual to its viewer. The desktop's helper (xdg-open)
// says whether it found a program for the address only when it ends, so the outcome
// arrives later, on the GUI thread, and nothing waits for it. Tests install a
// replacement, or put a stand-in xdg-open first on PATH.
class DesktopOpener
{
public:
    using Done = std::function<void(bool opened)>;

    // Where no browser is running yet, xdg-open waits for the one it starts until the user
    // closes it; a helper still running after this long has found a program that shows
    // the address.
    static constexpr int DefaultShownAfterMilliseconds = 10000;

    explicit DesktopOpener(int shownAfterMilliseconds = DefaultShownAfterMilliseconds);
    // Ends the helpers this opener started that are still running (the desktop's own
    // opener lives as long as the program, so the pages it opened stay open).
    virtual ~DesktopOpener();
    DesktopOpener(const DesktopOpener&) = delete;
    DesktopOpener& operator=(const DesktopOpener&) = delete;

    // Hands the absolute address url to the desktop, then calls done with whether a
    // program opened it. done is dropped when receiver is destroyed first.
    virtual void Open(const QUrl& url, QObject* receiver, Done done);

    // The xdg-utils helper that opens an address in the user's own programs.
    static const char* const HelperProgram;

    // The opener in use: the replacement when one is installed, else the desktop's.
    static DesktopOpener& Current();
    // Installs a replacement (not owned); null goes back to the desktop's. Returns the
    // replacement it takes the place of, so that replacements can nest.
    static DesktopOpener* Install(DesktopOpener* replacement);

private:
    int shownAfterMilliseconds;
    // The parent of the helpers still running.
    std::unique_ptr<QObject> helpers;
};
