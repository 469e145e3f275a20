#include "output/batch/PhotoReadAhead.h"

#include <utility>

#include "threads/PendingAnswer.h"
#include "threads/WaitServingEvents.h"

namespace {

// Waits for the work whose end is given, serving events, asking aborted between two looks;
// once it answers true, stop is set (the read then ends soon).
void WaitStopping(const WorkEnd& end, const PhotoReadAhead::Aborted& aborted,
                  const std::shared_ptr<std::atomic<bool>>& stop)
{
    WaitServingEvents([&end](int milliseconds) { return end.WaitFor(milliseconds); },
                      [&aborted, &stop] {
                          if (aborted && aborted())
                              *stop = true;
                      });
}

} // namespace

PhotoReadAhead::PhotoReadAhead()
    : reader([](const QString& photo, const std::atomic<bool>& cancel, const ImageIO::Opened& opened,
                const PhotoWorkNeed::Of& need) {
          return ImageIO::Read(photo, cancel, PhotoMemoryLedger::Hold::Passing, opened, need);
      })
{
}

PhotoReadAhead::~PhotoReadAhead()
{
    // No events here: the owner is going. A stopped read ends soon.
    const Job read = TakeReading();
    for (const auto& cancel : {read.cancel, decoding.cancel})
        if (cancel)
            *cancel = true;
    read.read.Wait();
    decoding.end.Wait();
}

PhotoReadAhead::Job PhotoReadAhead::TakeReading()
{
    const std::lock_guard<std::mutex> guard(readingLock);
    Job job = std::move(reading);
    reading = Job();
    return job;
}

void PhotoReadAhead::GiveBackEndedRead()
{
    Job ended;
    {
        const std::lock_guard<std::mutex> guard(readingLock);
        if (!reading.ahead || !reading.Running() || !reading.read.Ready())
            return;
        ended = std::move(reading);
        reading = Job();
    }
    // Its photo goes with it, outside the lock: freeing it gives its memory back.
}

void PhotoReadAhead::SetReader(Reader replacement)
{
    reader = [whole = std::move(replacement)](const QString& photo, const std::atomic<bool>& cancel,
                                              const ImageIO::Opened&,
                                              const PhotoWorkNeed::Of&) { return whole(photo, cancel); };
}

void PhotoReadAhead::Start(const QString& photo, const Aborted& aborted)
{
    Drop(aborted);
    path = photo;
    // Taken before the read begins: a file replaced while it is read counts as changed.
    version = FileVersion::Of(photo);
    if (version.exists)
        Launch(photo, true);
}

void PhotoReadAhead::Launch(const QString& photo, bool ahead)
{
    Job job;
    job.ahead = ahead;
    job.cancel = std::make_shared<std::atomic<bool>>(false);
    auto opened = MakePending<boost::shared_ptr<ImageIO>>();
    job.opened = std::move(opened.first);
    // The photo handed over before may still be decoding: this one waits for that decoding
    // to end, so that no more photos are decoded (and held in a decoder's memory) at once
    // than before. It waits for the end alone: the photo stays its holder's.
    PhotoWorkNeed::Of need = workNeed ? workNeed(photo) : PhotoWorkNeed::Of();
    job.read = StartOnThread(
        [readFile = reader, photo, stop = job.cancel, told = std::move(opened.second), before = decoding.end,
         need = std::move(need)]() mutable {
            before.Wait();
            try {
                boost::shared_ptr<ImageIO> read = readFile(
                    photo, *stop, [&told](const boost::shared_ptr<ImageIO>& open) { told.Give(open); }, need);
                told.Give(nullptr);
                return read;
            } catch (...) {
                told.Give(nullptr);
                throw;
            }
        },
        startThread);
    const std::lock_guard<std::mutex> guard(readingLock);
    reading = std::move(job);
}

boost::shared_ptr<ImageIO> PhotoReadAhead::Take(const QString& photo, const Aborted& aborted)
{
    bool running = false;
    {
        const std::lock_guard<std::mutex> guard(readingLock);
        running = reading.Running();
    }
    if (!running)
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
    Launch(photo, false);
    return Finish(aborted);
}

boost::shared_ptr<ImageIO> PhotoReadAhead::Finish(const Aborted& aborted)
{
    Job job = TakeReading();
    if (!job.Running())
        return nullptr;
    if (handOverOpened) {
        WaitStopping(job.opened.End(), aborted, job.cancel);
        if (boost::shared_ptr<ImageIO> opened = job.opened.Take()) {
            // Its rows go on arriving; a stop ends them. The read's own answer is this very
            // photo, let go of with job as soon as it comes.
            decoding.cancel = job.cancel;
            decoding.end = job.read.End();
            return opened;
        }
    }
    WaitStopping(job.read.End(), aborted, job.cancel);
    return job.read.Take();
}

void PhotoReadAhead::Drop(const Aborted& aborted)
{
    // A read no one takes fails unheard: it was stopped.
    std::shared_ptr<std::atomic<bool>> cancel;
    WorkEnd end;
    {
        const std::lock_guard<std::mutex> guard(readingLock);
        cancel = reading.cancel;
        end = reading.read.End();
    }
    Stop(cancel, end, aborted);
    TakeReading();
}

void PhotoReadAhead::StopDecoding(const Aborted& aborted)
{
    Stop(decoding.cancel, decoding.end, aborted);
    decoding = Decoding();
}

void PhotoReadAhead::Stop(const std::shared_ptr<std::atomic<bool>>& cancel, const WorkEnd& end,
                          const Aborted& aborted)
{
    if (!cancel)
        return;
    *cancel = true;
    WaitStopping(end, aborted, cancel);
}
