#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

// Sends rendered photos to the Graph service with the curl program, at most four at a
// time. Each photo waits in a queue until a transfer is free; every transfer that ends, well
// or not, removes its file and says so with Ended. The token reaches curl on its standard
// input, never its command line; curl runs in each photo's folder and names the photo
// relative to it. GUI thread.
class PhotoTransfers : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxRunning = 4;

    explicit PhotoTransfers(QObject* parent = nullptr);
    ~PhotoTransfers() override;

    void SetToken(const QString& accessToken) { token = accessToken; }

    // Queues file, whose name must hold none of ';', ',' and '"' (curl's form syntax);
    // shownName names the photo in failure lines; a null caption sends no message field;
    // place, the photo's place in the run, comes back with its Ended.
    void Enqueue(const QString& file, const QString& shownName, const QString& caption, int place = 0);
    // Starts the next queued photo towards target when fewer than four transfers run;
    // false when none was started.
    bool StartNext(const QUrl& target);
    // Kills the running transfers and forgets the queue, removing every file of both. No
    // Ended follows for them.
    void Cancel();

    int RunningCount() const { return running.size(); }
    int WaitingCount() const { return queue.size(); }

    // curl's arguments for one photo: silent but showing errors, failing on an HTTP error
    // with the service's answer on standard output, the token read from standard input,
    // the photo by its name relative to curl's folder, the caption as literal text.
    static QStringList Arguments(const QString& fileName, const QString& caption, const QUrl& target);

    // The exit code Ended gives for curl that could not be started.
    static constexpr int NotStarted = -1;

signals:
    // One transfer has ended with curl's exit code and status; failureLine is empty when
    // the photo arrived, else it names the photo and says what went wrong. place is the
    // photo's as queued: transfers run side by side and end in any order.
    void Ended(int exitCode, QProcess::ExitStatus exitStatus, const QString& failureLine, int place);

private:
    struct Photo
    {
        QString file;
        QString shownName;
        QString caption;
        int place;
    };

    void Finish(QProcess* process, int exitCode, QProcess::ExitStatus exitStatus, const QString& failureLine);
    QString FailureLine(QProcess* process, int exitCode, QProcess::ExitStatus status) const;

    QString token;
    QList<Photo> queue;
    QMap<QProcess*, Photo> running;
};
