#include "output/PhotoReadAhead.h"

#include <QFile>
#include <sys/stat.h>
#include <tuple>

#include "imaging/ImageIO.h"
#include "output/StartOnThread.h"
#include "output/WaitServingEvents.h"

PhotoReadAhead::PhotoReadAhead()
    : reader([](const QString& photo, const std::atomic<bool>& cancel) { return ImageIO::Read(photo, cancel); })
{
}

PhotoReadAhead::~PhotoReadAhead()
{
    // No events here: the owner is going. A stopped read ends soon.
    if (cancel)
        *cancel = true;
    if (read.valid())
        read.wait();
}

void PhotoReadAhead::Start(const QString& photo, const Aborted& aborted)
{
    Drop(aborted);
    path = photo;
    // Taken before the read begins: a file replaced while it is read counts as changed.
    identity = IdentityOf(photo);
    if (identity.exists)
        Launch(photo);
}

void PhotoReadAhead::Launch(const QString& photo)
{
    cancel = std::make_shared<std::atomic<bool>>(false);
    read = StartOnThread([readFile = reader, photo, stop = cancel] { return readFile(photo, *stop); });
}

boost::shared_ptr<ImageIO> PhotoReadAhead::Take(const QString& photo, const Aborted& aborted)
{
    if (!read.valid())
        return nullptr;
    const bool same = photo == path && identity.exists && IdentityOf(photo) == identity;
    if (!same) {
        Drop(aborted);
        return nullptr;
    }
    return Finish(aborted);
}

boost::shared_ptr<ImageIO> PhotoReadAhead::Read(const QString& photo, const Aborted& aborted)
{
    Drop(aborted);
    path.clear();
    Launch(photo);
    return Finish(aborted);
}

boost::shared_ptr<ImageIO> PhotoReadAhead::Finish(const Aborted& aborted)
{
    auto pending = std::move(read);
    const std::shared_ptr<std::atomic<bool>> stop = cancel;
    WaitServingEvents(pending, [&aborted, &stop] {
        if (aborted && aborted())
            *stop = true;
    });
    return pending.get();
}

void PhotoReadAhead::Drop(const Aborted& aborted)
{
    if (!read.valid())
        return;
    *cancel = true;
    try {
        Finish(aborted);
    } catch (...) {
        // A read no one takes fails unheard: it was stopped.
    }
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
