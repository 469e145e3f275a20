#pragma once

#include <QByteArray>
#include <QString>
#include <new>

class QWidget;

// What the program says when memory runs out, made while there was memory to make it: the
// words are translated once the application's translation is in place, and saying them
// copies no text. Where memory runs out in the middle of an event, whatever the event was
// doing is given up, the event loop goes on, and the person is told in a box once the event
// is done; where not even the box can be made, the words go to standard error as prepared.
// GUI thread, but Report, which any thread may call.
class MemoryShortage
{
public:
    // Makes the words in the program's language; again after a change of translation.
    static void PrepareWords();
    // From now on a line of diagnostics that cannot be written for want of memory is written
    // without asking for any (WriteLineUnallocated), instead of failing what wrote it.
    static void GuardLogLines();

    // "The filter ran out of available memory while rendering the preview image.": the
    // preview's and the strip's words. Made now where PrepareWords has not run.
    static QString PreviewWords();
    // The words for work given up anywhere else.
    static QString GivenUpWords();

    // Runs delivery (an event's) and answers what it answered; where memory runs out in it,
    // gives its work up, Reports, and answers false. Lets nothing out for want of memory.
    template <typename Delivery>
    static bool Delivered(const Delivery& delivery)
    {
        try {
            return delivery();
        } catch (const std::bad_alloc&) {
            Report();
            return false;
        }
    }

    // Tells, once the current event is done, that work was given up for want of memory.
    // Only one such box waits or shows at a time. Never throws.
    static void Report() noexcept;
    // Shows words in a critical box over parent now; where the box cannot be made for want
    // of memory, writes them to standard error instead. Never throws.
    static void ShowBox(QWidget* parent, const QString& title, const QString& words) noexcept;

    // Writes text to standard error, one line, without asking for memory: characters beyond
    // ASCII become '?'. For a line that could not be written the usual way.
    static void WriteLineUnallocated(const QString& text) noexcept;
};
