#include "threads/WhenEnded.h"

#include <QPointer>
#include <memory>
#include <utility>

#include "threads/EndNotices.h"

namespace {

// What runs on the GUI thread, made and let go there: the receiver is looked at only on
// its own thread.
struct Notice
{
    QPointer<QObject> receiver;
    std::function<void()> react;
};

} // namespace

void WhenEnded(const WorkEnd& end, QObject* receiver, std::function<void()> react)
{
    auto notice = std::make_shared<Notice>(Notice{receiver, std::move(react)});
    EndNotices& notices = EndNotices::Instance();
    // The end's thread hands its only hold of the notice over, so that the notice is let go
    // where it runs.
    end.OnEnd([&notices, notice = std::move(notice)]() mutable {
        notices.Post([notice = std::move(notice)] {
            if (notice->receiver)
                notice->react();
        });
    });
}
