#include "threads/WhenEnded.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <utility>

void WhenEnded(const WorkEnd& end, QObject* receiver, std::function<void()> react)
{
    // Posted to the application object, which outlives every receiver: the receiver itself
    // may go while the notice is on its way, and is looked at only on its own thread.
    const QPointer<QObject> guard(receiver);
    end.OnEnd([guard, react = std::move(react)] {
        QCoreApplication* const application = QCoreApplication::instance();
        if (!application)
            return;
        try {
            QMetaObject::invokeMethod(
                application,
                [guard, react] {
                    if (guard)
                        react();
                },
                Qt::QueuedConnection);
        } catch (...) {
            // Not even the memory for the notice: it cannot come.
        }
    });
}
