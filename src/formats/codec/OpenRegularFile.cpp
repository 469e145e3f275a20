#include "formats/codec/OpenRegularFile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/codec/ImageCodecError.h"

namespace {

// The caller names the file; the words here never hold its path.
[[noreturn]] void ThrowSystemError(const char* verb, int error)
{
    throw ImageCodecError(ImageCodecError::Kind::CannotOpen, error,
                          std::string(verb) + " the file: " + std::strerror(error));
}

// Refuses what is no regular file, in the user's words.
void RefuseUnlessRegular(const struct stat& status)
{
    if (S_ISREG(status.st_mode))
        return;
    if (S_ISDIR(status.st_mode))
        throw ImageCodecError(ImageCodecError::Kind::CannotOpen, EISDIR, std::strerror(EISDIR));
    const char* what = S_ISFIFO(status.st_mode)   ? "a named pipe"
                       : S_ISSOCK(status.st_mode) ? "a socket"
                                                  : "a device";
    throw ImageCodecError(ImageCodecError::Kind::Unrecognised, EINVAL,
                          std::string("the path names ") + what + ", not a file");
}

} // namespace

int OpenRegularFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: opening some devices already does something.
    struct stat status;
    if (::stat(name.constData(), &status) != 0)
        ThrowSystemError("cannot open", errno);
    RefuseUnlessRegular(status);
    // The path may have been replaced since: opened without waiting and looked at again.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        ThrowSystemError("cannot open", errno);
    try {
        if (::fstat(descriptor, &status) != 0)
            ThrowSystemError("cannot read", errno);
        RefuseUnlessRegular(status);
        const int flags = ::fcntl(descriptor, F_GETFL);
        if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
            ThrowSystemError("cannot read", errno);
    } catch (...) {
        ::close(descriptor);
        throw;
    }
    return descriptor;
}

bool IsRegularFile(const QString& path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}
