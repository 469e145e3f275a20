#pragma once

#include "application/DesktopOpener.h"

// The desktop's own opener (running xdg-open) while it lives, counting the answers it has
// given: a test that expects no message after a page opened waits for the answer instead
// of for a while.
class AnswerCountingOpener : public DesktopOpener
{
public:
    AnswerCountingOpener() : previous(Install(this)) {}
    ~AnswerCountingOpener() override { Install(previous); }

    void Open(const QUrl& url, QObject* receiver, Done done) override
    {
        DesktopOpener::Open(url, receiver, [this, done](bool opened) {
            done(opened);
            ++answers;
        });
    }

    int answers = 0;

private:
    DesktopOpener* previous;
};
