#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the user's browser and every other program a web address could start,
// while installed: records each address QDesktopServices::openUrl is given. With
// browserStarts false, openUrl answers false, as when no browser can be started.
class RecordingUrlHandler : public QObject
{
    Q_OBJECT

public:
    explicit RecordingUrlHandler(bool browserStarts = true);
    ~RecordingUrlHandler() override;

    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url);
};
