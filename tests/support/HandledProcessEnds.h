#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QProcess>

// Counts the helper processes whose end the program has wholly handled. The program lets
// a helper go (deleteLater) from the last handler of its finished signal, after the
// handlers that answer: once it is being deleted, every answer its end could give has been
// given, so a test that waits for this knows that an answer not given yet never will be.
class HandledProcessEnds : public QObject
{
public:
    HandledProcessEnds() { QCoreApplication::instance()->installEventFilter(this); }
    ~HandledProcessEnds() override { QCoreApplication::instance()->removeEventFilter(this); }
    HandledProcessEnds(const HandledProcessEnds&) = delete;
    HandledProcessEnds& operator=(const HandledProcessEnds&) = delete;

    int Count() const { return count; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::DeferredDelete && qobject_cast<QProcess*>(watched))
            ++count;
        return false;
    }

private:
    int count = 0;
};
