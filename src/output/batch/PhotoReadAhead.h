#pragma once

#include <QString>
#include <atomic>
#include <boost/shared_ptr.hpp>
#include <functional>
#include <memory>
#include <mutex>

#include "imaging/io/ImageIO.h"
#include "memory/KeptMemory.h"
#include "platform/FileVersion.h"
#include "threads/Pending.h"
#include "threads/StartOnThread.h"
#include "threads/WorkEnd.h"

// Reads the batch's photos on threads of their own: the next one while the current one
// renders and is saved, so that the render's cores do not wait for the decoder between two
// photos, and one not read ahead while the GUI thread waits serving events, so that the
// window paints and Cancel works however long the decoder takes. A read ahead is handed
// over only for the file it was started for, and only while that file is still the one
// that was read: one replaced meanwhile (a photo saved over its own file that comes again
// later in the batch) is read afresh by the caller.
//
// Every wait serves the caller's events and asks aborted (when given) between two looks;
// once it answers true the read is told to stop (the decoder ends soon and throws), and
// the wait ends with the read.
//
// A photo read ahead and not yet taken gives way where memory is short (KeptMemory), asked
// on any thread: other work that would not fit beside it (a layer of the photo rendering)
// goes on, and the photo is read again when its turn comes (Take hands over nothing). A
// read still running, or one asked for now (Read), stays.
class PhotoReadAhead
{
public:
    // Reads the file at path, stopping soon once cancel is set (by throwing). Throws what a
    // load throws.
    using Reader = std::function<boost::shared_ptr<ImageIO>(const QString& path, const std::atomic<bool>& cancel)>;
    // Reads as Reader does, telling opened of the photo as soon as it is open
    // (ImageIO::Read), and judging it by need, what the work it is read for takes.
    using OpeningReader = std::function<boost::shared_ptr<ImageIO>(const QString& path, const std::atomic<bool>& cancel,
                                                                   const ImageIO::Opened& opened,
                                                                   const PhotoWorkNeed::Of& need)>;
    // What the work the photo at path is read for takes (null: the read's own judgement).
    using WorkNeed = std::function<PhotoWorkNeed::Of(const QString& path)>;
    // Whether the user has asked the batch to stop.
    using Aborted = std::function<bool()>;

    // Reads with ImageIO::Read, the pixels held until the batch is done with them.
    PhotoReadAhead();
    // Stops a read still running and waits for it to end.
    ~PhotoReadAhead();
    PhotoReadAhead(const PhotoReadAhead&) = delete;
    PhotoReadAhead& operator=(const PhotoReadAhead&) = delete;

    // Replaces the reader (tests: one that blocks until released); it tells of no photo
    // before it has read it whole.
    void SetReader(Reader replacement);
    // Replaces the reader with one that tells of the photo as soon as it is open (tests).
    void SetOpeningReader(OpeningReader replacement) { reader = std::move(replacement); }
    // Replaces how a read is given its thread (tests: threads whose end they hold back).
    void SetThreadStarter(ThreadStarter starter) { startThread = std::move(starter); }
    // Has a photo handed over as soon as it is open, its pixels still decoding (its
    // decodedRows tells which rows are in), for a caller that waits for the rows it uses;
    // unless set, a photo is handed over whole. The next read waits for that decoding to
    // end: no more photos are decoded at once than before.
    void HandOverOpened(bool opened) { handOverOpened = opened; }
    // Where each read learns what the work its photo is read for takes, asked on the
    // caller's thread as the read starts; unless set, a photo is judged by the read's own
    // figure.
    void SetWorkNeed(WorkNeed need) { workNeed = std::move(need); }

    // Starts reading path into an image file of its own, dropping a read not taken. Where no
    // thread can be started, the file is read here before this returns.
    void Start(const QString& path, const Aborted& aborted = {});
    // The image file read ahead for path; null when none was, or when the file has changed
    // since (the caller then reads it itself). Throws what reading it threw.
    boost::shared_ptr<ImageIO> Take(const QString& path, const Aborted& aborted = {});
    // Reads path now, on a thread of its own (on this one where no thread can be started),
    // dropping a read not taken. Throws what reading it threw, ImageIOException once the read
    // was stopped.
    boost::shared_ptr<ImageIO> Read(const QString& path, const Aborted& aborted = {});
    // Stops a read not taken and waits for it to end.
    void Drop(const Aborted& aborted = {});
    // Stops the decoding of the photo handed over last, when it still runs, and waits for
    // it to end (its decodedRows then ends cancelled).
    void StopDecoding(const Aborted& aborted = {});

private:
    // One read on its thread.
    struct Job
    {
        // Shared with the read's thread, which may still look at it after a wait has given up.
        std::shared_ptr<std::atomic<bool>> cancel;
        // The photo once read whole, or what the read threw.
        Pending<boost::shared_ptr<ImageIO>> read;
        // The photo once open; null when the read ended without telling of it.
        Pending<boost::shared_ptr<ImageIO>> opened;
        // Started ahead of its photo's turn (Start), not asked for now (Read).
        bool ahead = false;

        bool Running() const { return read.Valid(); }
    };
    // The decoding of a photo handed over open: only its end and how to stop it. The photo
    // itself is its holder's alone, so that it goes when they let go of it.
    struct Decoding
    {
        std::shared_ptr<std::atomic<bool>> cancel;
        WorkEnd end;
    };

    // Starts reading path on a thread of its own; where none can be started the read runs
    // here, and is done.
    void Launch(const QString& path, bool ahead);
    // Waits for the running read, serving events, and hands over its result; null where it
    // gave way.
    boost::shared_ptr<ImageIO> Finish(const Aborted& aborted);
    // The read not taken, moved out.
    Job TakeReading();
    // Lets go of a read ahead that has ended and is not taken.
    void GiveBackEndedRead();
    // Stops the work whose end is given and waits for it to end, serving events.
    static void Stop(const std::shared_ptr<std::atomic<bool>>& cancel, const WorkEnd& end, const Aborted& aborted);

    OpeningReader reader;
    WorkNeed workNeed;
    ThreadStarter startThread = StartDetachedThread;
    bool handOverOpened = false;
    QString path;
    FileVersion version;
    // The read not yet taken, and the decoding of the photo handed over last. reading is
    // guarded by readingLock: a give-back on another thread may let go of it.
    mutable std::mutex readingLock;
    Job reading;
    Decoding decoding;
    // Last: no give-back is asked of an object half made or half destroyed.
    KeptMemory::Registration keeper{[this] { GiveBackEndedRead(); }};
};
