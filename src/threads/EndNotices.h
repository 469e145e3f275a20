#pragma once

#include <QObject>
#include <functional>
#include <mutex>
#include <vector>

// The notices of ended work on their way to the GUI thread (WhenEnded): handed over under a
// lock of the program's own, then delivered from the GUI thread's event loop. A notice never
// runs on the thread that posts it, nor before the event loop comes round to it.
class EndNotices : public QObject
{
    Q_OBJECT

public:
    // The program's, living on the application's thread; made there on first use, never
    // destroyed: a worker may post to it as the program ends.
    static EndNotices& Instance();
    // From any thread: notice runs on the GUI thread soon. Where there is no application
    // object, or not the memory to tell it, notice does not run.
    void Post(std::function<void()> notice) noexcept;

private slots:
    void Deliver();

private:
    EndNotices() = default;

    std::mutex mutex;
    std::vector<std::function<void()>> waiting;
};
