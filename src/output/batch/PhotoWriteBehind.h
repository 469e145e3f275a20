#pragma once

#include <QString>
#include <functional>

#include "threads/Pending.h"
#include "threads/StartOnThread.h"
#include "threads/WorkEnd.h"

// Writes the batch's last rendered photo on a thread of its own while the next one renders,
// so that the render's cores do not wait for the encoder between two photos. One write at
// a time: the batch keeps at most the photo being written behind the one rendering.
class PhotoWriteBehind
{
public:
    // What a write answers: empty when the file was written, else the line that says why not.
    using Write = std::function<QString()>;

    PhotoWriteBehind() = default;
    // Waits for a write still running: a file is never left half written.
    ~PhotoWriteBehind();
    PhotoWriteBehind(const PhotoWriteBehind&) = delete;
    PhotoWriteBehind& operator=(const PhotoWriteBehind&) = delete;

    // Starts write on a thread of its own, after waiting for the one before (whose answer
    // is then lost: call Finish first). Where no thread can be started, the write runs
    // here and its answer waits for Finish. write must not throw.
    void Start(Write write);
    // Whether a write has been started and not yet finished.
    bool Pending() const { return running.Valid(); }
    // Waits for the write started last, serving the caller's events meanwhile so that the
    // window paints, and returns its answer; empty when none is pending. A write is never
    // stopped halfway: its photo was rendered whole, and a file is never left half written.
    QString Finish();
    // Starts write on a thread of its own, as Start does, but never here: a write that
    // waits for rows this thread is still to make would wait for ever. False, with write
    // not run and nothing pending, where no thread can be started.
    bool StartBeside(Write write);
    // Replaces how a thread is started (tests: one that refuses).
    void SetThreadStarter(ThreadStarter starter) { startThread = std::move(starter); }
    // The end of the write started last, for work on another thread that must wait for
    // it (the next photo's write); invalid (ended) when none is pending.
    WorkEnd Running() const { return running.End(); }

private:
    ::Pending<QString> running;
    ThreadStarter startThread = StartDetachedThread;
};
