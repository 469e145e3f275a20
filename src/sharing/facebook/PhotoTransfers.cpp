/*
 * Uploads photos by running one curl process for each. Enqueue fills the queue, StartNext moves
 * one photo from it into running, and Finish takes it out again, deletes its file and emits Ended.
 * A call of StartNext starts at most one transfer, so the caller repeats it to fill the free
 * places and after a transfer ends. An entry in running marks a transfer not yet reported; Cancel
 * empties both lists without emitting Ended.
 */
#include "sharing/facebook/PhotoTransfers.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("ToFacebookDialog", text);
}

// How long a killed transfer may take to go.
constexpr int KillWaitMilliseconds = 3000;

} // namespace

PhotoTransfers::PhotoTransfers(QObject* parent) : QObject(parent)
{
    // So that Ended can be queued and recorded by name, like QProcess's own finished.
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
}

PhotoTransfers::~PhotoTransfers()
{
    // The processes have no parent, so this is what ends and deletes those still running.
    Cancel();
}

void PhotoTransfers::Enqueue(const QString& file, const QString& shownName, const QString& caption, int place)
{
    queue.append(Photo{file, shownName, caption, place});
}

QStringList PhotoTransfers::Arguments(const QString& fileName, const QString& caption, const QUrl& target)
{
    // "<-" makes curl read the token from standard input, which keeps it off the command line.
    // --fail-with-body turns an HTTP error into a non-zero exit code but still prints the
    // service's answer, which FailureLine shows.
    QStringList arguments{QStringLiteral("-s"),
                          QStringLiteral("-S"),
                          QStringLiteral("--fail-with-body"),
                          QStringLiteral("-F"),
                          QStringLiteral("access_token=<-"),
                          QStringLiteral("-F"),
                          QStringLiteral("source=@") + fileName};
    // A null caption sends no message field, an empty one sends an empty field. --form-string
    // takes the text literally, where -F would read a leading '@' or '<' as a file to load.
    if (!caption.isNull())
        arguments << QStringLiteral("--form-string") << QStringLiteral("message=") + caption;
    arguments << target.toString(QUrl::FullyEncoded);
    return arguments;
}

bool PhotoTransfers::StartNext(const QUrl& target)
{
    if (running.size() >= MaxRunning || queue.isEmpty())
        return false;
    const Photo photo = queue.takeFirst();
    auto* process = new QProcess;
    // Entered before the start, because a failure to start looks the photo up here.
    running.insert(process, photo);
    // The arguments name the file without its folder, so curl has to run in that folder.
    process->setWorkingDirectory(QFileInfo(photo.file).absolutePath());
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this, process](int exitCode, QProcess::ExitStatus status) {
                // FailureLine is evaluated before Finish runs, while the photo's name can still be
                // found in running.
                Finish(process, exitCode, status, FailureLine(process, exitCode, status));
            });
    // A program that never starts sends no finished signal; the run must still end.
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // Other errors are left alone here: a crash, for one, is followed by finished.
        if (error == QProcess::FailedToStart)
            Finish(process, NotStarted, QProcess::NormalExit,
                   Text("Failed to upload photo %1. The uploader could not be started.\n")
                       .arg(running.value(process).shownName));
    });
    process->start(QStringLiteral("curl"), Arguments(QFileInfo(photo.file).fileName(), photo.caption, target),
                   QIODevice::ReadWrite);
    // A failed start may already have been reported inside start, and the process is then out of
    // running. The result is true even so, since a photo was taken from the queue.
    if (running.contains(process)) {
        process->write(token.toUtf8());
        // curl reads the token up to the end of its input, so the channel must be closed.
        process->closeWriteChannel();
    }
    return true;
}

QString PhotoTransfers::FailureLine(QProcess* process, int exitCode, QProcess::ExitStatus status) const
{
    const QString name = running.value(process).shownName;
    // Tested before the exit code, which means nothing after a crash.
    if (status == QProcess::CrashExit)
        return Text("Failed to upload photo %1. The uploader crashed.\n").arg(name);
    if (exitCode == 0)
        return QString();
    const QString output = QString::fromUtf8(process->readAllStandardOutput()) + '\n'
                           + QString::fromUtf8(process->readAllStandardError());
    return Text("Failed to upload photo %1.\n%2\n").arg(name, output);
}

void PhotoTransfers::Finish(QProcess* process, int exitCode, QProcess::ExitStatus exitStatus,
                            const QString& failureLine)
{
    // A second report for the same process ends here, so Ended comes at most once for a photo.
    if (!running.contains(process))
        return;
    const Photo photo = running.take(process);
    // The rendered file goes whether the transfer succeeded or not.
    QFile::remove(photo.file);
    process->disconnect(this);
    // Finish runs inside one of the process's own signals, so the process cannot be deleted on the
    // spot.
    process->deleteLater();
    // Emitted last, with the place in running already free, so a slot may call StartNext at once.
    emit Ended(exitCode, exitStatus, failureLine, photo.place);
}

void PhotoTransfers::Cancel()
{
    for (const Photo& photo : qAsConst(queue))
        QFile::remove(photo.file);
    queue.clear();
    // A copy of the keys, as the loop takes entries out of running.
    const QList<QProcess*> processes = running.keys();
    for (QProcess* process : processes) {
        // Disconnected before the kill, so that the killed process does not reach Finish and emit
        // Ended.
        process->disconnect(this);
        process->kill();
        // Waits for each process in turn before its file is removed, so the caller can be held up
        // for 3 seconds per transfer.
        process->waitForFinished(KillWaitMilliseconds);
        QFile::remove(running.take(process).file);
        delete process;
    }
}
