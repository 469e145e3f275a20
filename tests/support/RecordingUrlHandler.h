#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

#include "application/DesktopOpener.h"

// Stands in for the user's browser and every other program a web address could start,
// while installed: records each address the desktop opener (and QDesktopServices::openUrl)
// is given, and answers at once. With browserStarts false, no address opens, as when no
// browser is installed.
class RecordingUrlHandler : public QObject, public DesktopOpener
{
    Q_OBJECT

public:
    explicit RecordingUrlHandler(bool browserStarts = true);
    ~RecordingUrlHandler() override;

    void Open(const QUrl& url, QObject* receiver, Done done) override;

    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url);

private:
    bool browserStarts;
    DesktopOpener* previous = nullptr;
};
