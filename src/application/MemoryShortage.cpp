/*
 * Keeps translated out-of-memory messages ready and shows them in a queued box, or writes them raw
 * to standard error when an allocation fails. PrepareWords fills one shared set of strings, which
 * the getters and the box reuse without translating again. Report posts ShowReport to the
 * application's event loop, and an atomic flag drops further reports until that one is done. The
 * log handler falls back to the same unallocated writer.
 */
#include "application/MemoryShortage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QtGlobal>
#include <atomic>
#include <new>
#include <unistd.h>

#include "application/BaseGraphicsApplication.h"
#include "application/HostDialogService.h"

namespace {

struct Words
{
    QString preview;
    QString givenUp;
    QString title;
};

Words& Prepared()
{
    static Words words;
    return words;
}

// Set while a report's box waits or shows.
std::atomic<bool> reportPending{false};

QString TranslatedPreviewWords()
{
    return QCoreApplication::translate(
        "QObject", "The filter ran out of available memory while rendering the preview image.");
}

QString TranslatedGivenUpWords()
{
    return QCoreApplication::translate("MemoryShortage",
                                       "There was not enough memory to finish what Ombrel was doing, so it was left "
                                       "undone. Close other programs or work on fewer or smaller photos, and try "
                                       "again.");
}

QtMessageHandler previousHandler = nullptr;

void GuardedLogLine(QtMsgType type, const QMessageLogContext& context, const QString& text) noexcept
{
    try {
        previousHandler(type, context, text);
    } catch (const std::bad_alloc&) {
        MemoryShortage::WriteLineUnallocated(text);
    }
}

void ShowReport() noexcept
{
    const Words& words = Prepared();
    MemoryShortage::ShowBox(QApplication::activeWindow(), words.title, words.givenUp);
    reportPending = false;
}

} // namespace

void MemoryShortage::PrepareWords()
{
    Words& words = Prepared();
    words.preview = TranslatedPreviewWords();
    words.givenUp = TranslatedGivenUpWords();
    words.title = BaseGraphicsApplication::ProductName();
}

void MemoryShortage::GuardLogLines()
{
    // A second installation would get GuardedLogLine back as the previous handler, which would
    // then call itself without end.
    if (previousHandler)
        return;
    previousHandler = qInstallMessageHandler(&GuardedLogLine);
}

QString MemoryShortage::PreviewWords()
{
    const QString& prepared = Prepared().preview;
    return prepared.isEmpty() ? TranslatedPreviewWords() : prepared;
}

QString MemoryShortage::GivenUpWords()
{
    const QString& prepared = Prepared().givenUp;
    return prepared.isEmpty() ? TranslatedGivenUpWords() : prepared;
}

void MemoryShortage::Report() noexcept
{
    // exchange sets the flag and tells its old value in one step, so of two threads reporting at
    // once just one posts the box.
    if (reportPending.exchange(true))
        return;
    QCoreApplication* application = QCoreApplication::instance();
    try {
        if (application && QMetaObject::invokeMethod(application, &ShowReport, Qt::QueuedConnection))
            return;
    } catch (const std::bad_alloc&) {
        // Not even the memory to ask for the box later.
    }
    // Reached without an application, or when the call could not be queued. ShowReport will not
    // run then, so the flag is cleared here; otherwise later reports would be dropped.
    WriteLineUnallocated(Prepared().givenUp);
    reportPending = false;
}

void MemoryShortage::ShowBox(QWidget* parent, const QString& title, const QString& words) noexcept
{
    try {
        HostDialogService::Current().ShowCritical(parent, title, words);
    } catch (const std::bad_alloc&) {
        WriteLineUnallocated(words);
    }
}

void MemoryShortage::WriteLineUnallocated(const QString& text) noexcept
{
    // On the stack, so nothing is allocated. At most 1023 characters fit beside the newline;
    // longer text is cut.
    char line[1024];
    std::size_t length = 0;
    for (const QChar character : text) {
        if (length == sizeof line - 1)
            break;
        const ushort code = character.unicode();
        // Works on UTF-16 units: "é" (0xE9) gives one "?", an emoji stored as two units gives two,
        // and a line break inside the text becomes "?" as well.
        line[length++] = code >= 0x20 && code < 0x7f ? static_cast<char>(code) : '?';
    }
    line[length++] = '\n';
    for (std::size_t written = 0; written < length;) {
        const ssize_t part = ::write(STDERR_FILENO, line + written, length - written);
        if (part <= 0)
            return;
        written += static_cast<std::size_t>(part);
    }
}
