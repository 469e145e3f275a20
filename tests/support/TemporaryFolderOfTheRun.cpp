#include "support/TemporaryFolderOfTheRun.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "support/RemoveTree.h"

namespace {

QByteArray folderOfTheRun;
pid_t runThatMadeIt = 0;

void RemoveTheFolderOfTheRun()
{
    // A child forked from the run (a death test's) that exits leaves the folder to the run.
    if (::getpid() != runThatMadeIt)
        return;
    const QString stayed = RemoveTree(QFile::decodeName(folderOfTheRun));
    if (!stayed.isEmpty())
        std::fprintf(stderr, "The temporary folder of the run, %s, could not be removed whole: %s\n",
                     folderOfTheRun.constData(), stayed.toLocal8Bit().constData());
}

} // namespace

QString MakeTemporaryFolderOfTheRun(const QString& programName)
{
    const QByteArray parent = QFile::encodeName(QDir::tempPath());
    QByteArray folder = parent + '/' + QFile::encodeName(programName) + "-run-XXXXXX";
    struct stat status = {};
    if (::stat(parent.constData(), &status) != 0 || !::mkdtemp(folder.data()))
        return QString();
    ::chmod(folder.constData(), status.st_mode & 07777);
    folderOfTheRun = folder;
    runThatMadeIt = ::getpid();
    // Registered before Qt makes the objects it keeps to the end (a dialog's settings among
    // them), so that it runs after they are gone.
    std::atexit(RemoveTheFolderOfTheRun);
    qputenv("TMPDIR", folder);
    return QFile::decodeName(folder);
}
