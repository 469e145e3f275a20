#include "output/batch/PhotoReadAhead.h"

#include <chrono>

#include "threads/StartOnThread.h"
#include "threads/WaitServingEvents.h"

namespace {

// Waits for future, serving events, asking aborted between two looks; once it answers
// true, stop is set (the read then ends soon).
template <typename T>
void WaitStopping(const std::shared_future<T>& future, const PhotoReadAhead::Aborted& aborted,
                  const std::shared_ptr<std::atomic<bool>>& stop)
{
    WaitServingEvents(
        [&future](int milliseconds) {
            return future.wait_for(std::chrono::milliseconds(milliseconds)) == std::future_status::ready;
        },
        [&aborted, &stop] {
            if (aborted && aborted())
                *stop = true;
        });
}

} // namespace

PhotoReadAhead::PhotoReadAhead()
    : reader([](const QString& photo, const std::atomic<bool>& cancel, const ImageIO::Opened& opened) {
          return ImageIO::Read(photo, cancel, PhotoMemoryLedger::Hold::Passing, opened);
      })
{
}

PhotoReadAhead::~PhotoReadAhead()
{
    // No events here: the owner is going. A stopped read ends soon.
    for (Job* job : {&reading, &decoding}) {
        if (job->cancel)
            *job->cancel = true;
        if (job->Running())
            job->read.wait();
    }
}

void PhotoReadAhead::SetReader(Reader replacement)
{
    reader = [whole = std::move(replacement)](const QString& photo, const std::atomic<bool>& cancel,
                                              const ImageIO::Opened&) { return whole(photo, cancel); };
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
    reading.cancel = std::make_shared<std::atomic<bool>>(false);
    const auto told = std::make_shared<std::promise<boost::shared_ptr<ImageIO>>>();
    reading.opened = told->get_future().share();
    // The photo handed over before may still be decoding: this one waits for it, so that
    // no more photos are decoded (and held in a decoder's memory) at once than before.
    std::shared_future<boost::shared_ptr<ImageIO>> before = decoding.read;
    reading.read = StartOnThread([readFile = reader, photo, stop = reading.cancel, told, before] {
        bool tellingDone = false;
        const auto tell = [&tellingDone, &told](const boost::shared_ptr<ImageIO>& opened) {
            if (!tellingDone)
                told->set_value(opened);
            tellingDone = true;
        };
        try {
            if (before.valid())
                before.wait();
            boost::shared_ptr<ImageIO> read = readFile(photo, *stop, tell);
            tell(nullptr);
            return read;
        } catch (...) {
            tell(nullptr);
            throw;
        }
    }).share();
}

boost::shared_ptr<ImageIO> PhotoReadAhead::Take(const QString& photo, const Aborted& aborted)
{
    if (!reading.Running())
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
    Job job = std::move(reading);
    reading = Job();
    if (handOverOpened) {
        WaitStopping(job.opened, aborted, job.cancel);
        if (boost::shared_ptr<ImageIO> opened = job.opened.get()) {
            // Its rows go on arriving; a stop ends them.
            decoding = std::move(job);
            return opened;
        }
    }
    WaitStopping(job.read, aborted, job.cancel);
    return job.read.get();
}

void PhotoReadAhead::Drop(const Aborted& aborted)
{
    Stop(reading, aborted);
}

void PhotoReadAhead::StopDecoding(const Aborted& aborted)
{
    Stop(decoding, aborted);
}

void PhotoReadAhead::Stop(Job& job, const Aborted& aborted)
{
    if (!job.Running())
        return;
    *job.cancel = true;
    WaitStopping(job.read, aborted, job.cancel);
    job = Job();
    // A read no one takes fails unheard: it was stopped.
}
