#include "support/RecordingUrlHandler.h"

#include <QDesktopServices>
#include <QStringList>

namespace {
// Every scheme a test might hand to openUrl, so that none reaches a real program.
const QStringList Schemes = {"http", "https", "file", "javascript", "ftp", "mailto", "data"};
} // namespace

RecordingUrlHandler::RecordingUrlHandler(bool browserStarts) : browserStarts(browserStarts)
{
    previous = DesktopOpener::Install(this);
    // openUrl answers false when the handler's method cannot be called; a name the object
    // lacks is how a missing browser is played (Qt prints a warning for it).
    const char* method = browserStarts ? "Open" : "NoBrowser";
    for (const QString& scheme : Schemes)
        QDesktopServices::setUrlHandler(scheme, this, method);
}

RecordingUrlHandler::~RecordingUrlHandler()
{
    for (const QString& scheme : Schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    DesktopOpener::Install(previous);
}

void RecordingUrlHandler::Open(const QUrl& url, QObject*, Done done)
{
    if (browserStarts)
        opened.append(url);
    done(browserStarts);
}

void RecordingUrlHandler::Open(const QUrl& url)
{
    opened.append(url);
}
