#include "threads/WorkersRun.h"

#include <utility>

#include "threads/WhenEnded.h"

WorkersRun& WorkersRun::operator=(WorkersRun&& other) noexcept
{
    if (this != &other) {
        Wait();
        batch = std::move(other.batch);
    }
    return *this;
}

void WorkersRun::WhenEnded(QObject* receiver, std::function<void()> react) const
{
    ::WhenEnded(End(), receiver, std::move(react));
}
