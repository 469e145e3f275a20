#include "output/PhotoReadAhead.h"

#include <QFile>
#include <boost/make_shared.hpp>
#include <sys/stat.h>
#include <system_error>
#include <tuple>

#include "imaging/ImageIO.h"

PhotoReadAhead::~PhotoReadAhead()
{
    Drop();
}

void PhotoReadAhead::Start(const QString& photo)
{
    Drop();
    path = photo;
    // Taken before the read begins: a file replaced while it is read counts as changed.
    identity = IdentityOf(photo);
    if (!identity.exists)
        return;
    try {
        read = std::async(std::launch::async, [photo] {
            auto file = boost::make_shared<ImageIO>();
            file->Load(photo);
            return file;
        });
    } catch (const std::system_error&) {
        // No thread to spare: the photo is read when its turn comes.
    }
}

boost::shared_ptr<ImageIO> PhotoReadAhead::Take(const QString& photo)
{
    if (!read.valid())
        return nullptr;
    auto pending = std::move(read);
    const bool same = photo == path && identity.exists && IdentityOf(photo) == identity;
    if (!same) {
        pending.wait();
        return nullptr;
    }
    return pending.get();
}

void PhotoReadAhead::Drop()
{
    if (read.valid())
        read.wait();
    read = {};
}

bool PhotoReadAhead::FileIdentity::operator==(const FileIdentity& other) const
{
    return std::tie(exists, device, inode, size, modifiedSeconds, modifiedNanoseconds)
           == std::tie(other.exists, other.device, other.inode, other.size, other.modifiedSeconds,
                       other.modifiedNanoseconds);
}

PhotoReadAhead::FileIdentity PhotoReadAhead::IdentityOf(const QString& path)
{
    FileIdentity identity;
    struct stat status{};
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return identity;
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    identity.modifiedSeconds = status.st_mtim.tv_sec;
    identity.modifiedNanoseconds = status.st_mtim.tv_nsec;
    return identity;
}
