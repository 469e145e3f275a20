/*
 * Builds a tree of folders for one test and points the session's variables into it while the
 * object lives. Each variable's earlier state is saved before it is overwritten and put back by
 * the destructor. The environment belongs to the whole process, so sandboxes that overlap must end
 * in the reverse order of their making. The free functions change file flags that hold even
 * against root, so a test has to clear what it set before the entry can be removed.
 */
#include "UninstallSandbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <unistd.h>

// An empty file and an unreadable one give results that compare equal.
QByteArray BytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace {

// Sets or clears a flag of the open file fd (FS_IMMUTABLE_FL, FS_APPEND_FL), and closes it.
bool SetFlag(int fd, int flag, bool on)
{
    int flags = 0;
    // A failed open arrives here as -1 and skips both calls. The second call also waits for the
    // first to succeed: flags would otherwise start from 0, and writing them would clear the
    // file's other flags.
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | flag) : (flags & ~flag);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        ::close(fd);
    return done;
}

} // namespace

bool SetStuck(int folder, bool stuck)
{
    // Opened for reading even to clear the flag, since an immutable file cannot be opened for
    // writing, by root either. O_CREAT makes the file on the first call and just opens it on later
    // ones.
    return SetFlag(::openat(folder, "stuck", O_RDONLY | O_CREAT | O_CLOEXEC, 0644), FS_IMMUTABLE_FL, stuck);
}

bool SetFolderStuck(const QString& path, bool stuck)
{
    return SetFlag(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), FS_IMMUTABLE_FL,
                   stuck);
}

bool SetAppendOnly(const QString& path, bool appendOnly)
{
    return SetFlag(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC), FS_APPEND_FL, appendOnly);
}

UninstallSandbox::UninstallSandbox()
{
    // The folders come first because MakeFolder may throw, and the destructor does not run for a
    // half-built object: at this point no variable has been changed yet.
    for (const char* folder : {"prefix/share", "etc/xdg", "home/.config", "home/.local/share", "outside"})
        MakeFolder(QString::fromLatin1(folder));
    SetVariable("HOME", Path("home"));
    SetVariable("XDG_CONFIG_HOME", Path("home/.config"));
    SetVariable("XDG_CONFIG_DIRS", Path("etc/xdg"));
    SetVariable("XDG_DATA_HOME", Path("home/.local/share"));
    SetVariable("XDG_DATA_DIRS", Path("prefix/share"));
}

UninstallSandbox::~UninstallSandbox()
{
    // Newest first, so a variable set twice gets its value from before the sandbox back.
    for (auto it = savedVariables_.rbegin(); it != savedVariables_.rend(); ++it) {
        const auto& [name, saved] = *it;
        if (saved.first)
            qputenv(name.constData(), saved.second);
        else
            qunsetenv(name.constData());
    }
}

void UninstallSandbox::SetVariable(const char* name, const QString& value)
{
    // qgetenv gives an empty value for an unset variable as for an empty one, so the flag tells
    // them apart and the destructor can unset what was not there.
    savedVariables_.push_back({name, {qEnvironmentVariableIsSet(name), qgetenv(name)}});
    qputenv(name, QFile::encodeName(value));
}

QString UninstallSandbox::Path(const QString& relative) const
{
    return relative.isEmpty() ? root_.path() : root_.filePath(relative);
}

QString UninstallSandbox::MakeFile(const QString& relative) const
{
    const QString path = Path(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // The text is the relative path itself, so files made at different places differ: "outside/a"
    // holds "outside/a". A file already there is overwritten.
    if (!file.open(QIODevice::WriteOnly) || file.write(relative.toUtf8()) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

QString UninstallSandbox::MakeFolder(const QString& relative) const
{
    const QString path = Path(relative);
    if (!QDir().mkpath(path))
        throw std::runtime_error("cannot create " + path.toStdString());
    return path;
}

void UninstallSandbox::MakeLink(const QString& relative, const QString& target) const
{
    QDir().mkpath(QFileInfo(Path(relative)).absolutePath());
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(Path(relative)).constData()) != 0)
        throw std::runtime_error("cannot link " + relative.toStdString());
}

bool UninstallSandbox::Exists(const QString& relative) const
{
    const QFileInfo info(Path(relative));
    // exists() follows a link and is false when its target is gone; isSymLink() catches that case.
    return info.exists() || info.isSymLink();
}

UninstallFolders UninstallSandbox::Folders() const
{
    UninstallFolders folders;
    // Both user folders follow the variables as they stand at the call, so a test that sets
    // XDG_CONFIG_HOME anew changes them; prefix and systemSettings below stay the sandbox's
    // whatever the variables say.
    folders.userSettings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    folders.userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    folders.prefix = Path("prefix");
    folders.systemSettings = Path("etc/xdg");
    return folders;
}

SettingsRegistry UninstallSandbox::Registry() const
{
    const UninstallFolders folders = Folders();
    return SettingsRegistry(folders.userSettings, folders.systemSettings);
}

QStringList UninstallSandbox::Snapshot() const
{
    QStringList entries;
    QDirIterator it(root_.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString entry = QDir(root_.path()).relativeFilePath(path);
        QFile file(path);
        // A link is listed by name alone, as opening it would read its target, perhaps outside the
        // tree. A regular file gives a line such as "outside/a = outside/a".
        if (!it.fileInfo().isSymLink() && it.fileInfo().isFile() && file.open(QIODevice::ReadOnly))
            entry += QStringLiteral(" = ") + QString::fromUtf8(file.readAll());
        entries.append(entry);
    }
    // The iterator promises no order, so two snapshots of the same tree compare equal only once
    // sorted.
    entries.sort();
    return entries;
}
