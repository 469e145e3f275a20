/*
 * Prepares the process for a fuzz target and hands each input on as bytes or as a file.
 * WriteFuzzFile takes its path from FuzzFilePath, which records it in a set shared by the whole
 * process. An exit handler deletes the files in that set.
 */
#include "FuzzInput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <clocale>
#include <cstdlib>
#include <unistd.h>

namespace {

QSet<QString>& WrittenFiles()
{
    static QSet<QString> files;
    return files;
}

void RemoveWrittenFiles()
{
    for (const QString& path : WrittenFiles())
        QFile::remove(path);
}

} // namespace

void StartFuzzTarget()
{
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    // Static because QCoreApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "ombrel_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    (void)application;
}

void RequireFuzz(bool condition)
{
    if (!condition)
        std::abort();
}

QByteArray FuzzBytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size));
}

QString FuzzFilePath(const QString& suffix)
{
    // /dev/shm keeps thousands of rewrites a second off the disk; one file per process, so
    // that parallel jobs never share one.
    const QString folder = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QString path = QStringLiteral("%1/ombrel_fuzz_%2%3").arg(folder).arg(::getpid()).arg(suffix);
    // This call builds the set before atexit registers the handler, so at exit the handler runs
    // before the set is destroyed.
    if (WrittenFiles().isEmpty())
        std::atexit(RemoveWrittenFiles);
    WrittenFiles().insert(path);
    return path;
}

QString WriteFuzzFile(const std::uint8_t* data, std::size_t size, const QString& suffix)
{
    const QString path = FuzzFilePath(suffix);
    QFile file(path);
    // Truncating keeps a longer earlier input's tail out of this one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        std::abort(); // the storage is broken, not the input
    return path;
}
