#include "threads/EndNotices.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <utility>

EndNotices& EndNotices::Instance()
{
    static EndNotices* const notices = [] {
        auto* made = new EndNotices;
        if (QCoreApplication* const application = QCoreApplication::instance())
            made->moveToThread(application->thread());
        return made;
    }();
    return *notices;
}

void EndNotices::Post(std::function<void()> notice) noexcept
{
    if (!QCoreApplication::instance())
        return;
    try {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            waiting.push_back(std::move(notice));
        }
        // Told through Qt's queue by name: nothing of the notice travels in the event, so
        // that all it holds passes between the threads under the lock above alone.
        QMetaObject::invokeMethod(this, "Deliver", Qt::QueuedConnection);
    } catch (...) {
        // Not even the memory for the notice: it cannot come.
    }
}

void EndNotices::Deliver()
{
    std::vector<std::function<void()>> arrived;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        std::swap(arrived, waiting);
    }
    for (const auto& notice : arrived)
        notice();
}
