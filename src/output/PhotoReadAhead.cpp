#include "output/PhotoReadAhead.h"

#include "imaging/io/ImageIO.h"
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
    version = FileVersion::Of(photo);
    if (version.exists)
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
    const bool same = photo == path && version.exists && FileVersion::Of(photo) == version;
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
