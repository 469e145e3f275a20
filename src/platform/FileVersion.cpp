/*
 * Takes a file's identity and state from stat or fstat. Both go through VersionOf, so a version
 * taken by path compares field by field with one taken from an open descriptor.
 */
#include "platform/FileVersion.h"

#include <QFile>
#include <sys/stat.h>
#include <tuple>

namespace {

FileVersion VersionOf(const struct stat& status)
{
    FileVersion version;
    version.exists = true;
    version.device = status.st_dev;
    version.inode = status.st_ino;
    version.size = status.st_size;
    version.modifiedSeconds = status.st_mtim.tv_sec;
    version.modifiedNanoseconds = status.st_mtim.tv_nsec;
    return version;
}

} // namespace

FileVersion FileVersion::Of(const QString& path)
{
    struct stat status{};
    // Any failure, such as a folder that may not be searched, gives the same result as a missing
    // file.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return FileVersion();
    return VersionOf(status);
}

FileVersion FileVersion::OfDescriptor(int descriptor)
{
    struct stat status{};
    if (::fstat(descriptor, &status) != 0)
        return FileVersion();
    return VersionOf(status);
}

bool FileVersion::operator==(const FileVersion& other) const
{
    // Two versions of no file are equal, as all their fields keep their defaults. The nanoseconds
    // tell apart writes within one second where the file system records them.
    return std::tie(exists, device, inode, size, modifiedSeconds, modifiedNanoseconds)
           == std::tie(other.exists, other.device, other.inode, other.size, other.modifiedSeconds,
                       other.modifiedNanoseconds);
}
