/*
 * Records the raw bytes the process was started with, then works out from them which word starts
 * the same file again. OfThisProcess reads the system once. Command later tests the recorded name
 * against the recorded PATH and folder, but looks at the files on disk as they are at that moment.
 */
#include "host/startup/StartedProgram.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray LinkTarget(const char* link)
{
    char target[PATH_MAX];
    // readlink cuts a long target short without an error and adds no terminator, so a result that
    // fills the buffer counts as a failure.
    const ssize_t size = ::readlink(link, target, sizeof target);
    return size > 0 && size < static_cast<ssize_t>(sizeof target) ? QByteArray(target, int(size)) : QByteArray();
}

QByteArray WorkingFolder()
{
    char folder[PATH_MAX];
    return ::getcwd(folder, sizeof folder) ? QByteArray(folder) : QByteArray();
}

bool IsSameFile(const QByteArray& first, const QByteArray& second)
{
    // Device and inode together identify a file, so a symbolic link on PATH matches the executable
    // it leads to. An empty path fails stat and matches nothing.
    struct stat one = {};
    struct stat other = {};
    return ::stat(first.constData(), &one) == 0 && ::stat(second.constData(), &other) == 0
           && one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The file a shell runs for a name without a slash: the first executable of that name on
// PATH, where an empty entry is the working folder.
QByteArray FoundOnPath(const QByteArray& name, const QByteArray& searchPath, const QByteArray& workingFolder)
{
    for (const QByteArray& entry : searchPath.split(':')) {
        const QByteArray candidate = (entry.isEmpty() ? workingFolder : entry) + '/' + name;
        struct stat status = {};
        if (::stat(candidate.constData(), &status) == 0 && S_ISREG(status.st_mode)
            && ::access(candidate.constData(), X_OK) == 0)
            return candidate;
    }
    return QByteArray();
}

} // namespace

StartedProgram StartedProgram::OfThisProcess(int argc, char** argv)
{
    StartedProgram started;
    started.program = argc > 0 && argv[0] ? QByteArray(argv[0]) : QByteArray();
    for (int i = 1; i < argc; ++i)
        started.arguments << QByteArray(argv[i]);
    started.executable = LinkTarget("/proc/self/exe");
    started.folder = WorkingFolder();
    started.searchPath = qgetenv("PATH");
    return started;
}

QByteArray StartedProgram::Command() const
{
    if (program.contains('/'))
        return program;
    if (!program.isEmpty() && IsSameFile(FoundOnPath(program, searchPath, folder), executable))
        return program;
    return executable;
}
