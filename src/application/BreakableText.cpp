#include "application/BreakableText.h"

namespace {

// A word at most this long fits any box the program shows; a longer one breaks.
constexpr int LongestUnbroken = 24;
const QChar ZeroWidthSpace(0x200B);

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('-')
           || c == QLatin1Char('.');
}

// A long word with a break after each of its separators and wherever it would otherwise
// run on longer than fits.
QString BrokenWord(const QStringRef& word)
{
    QString broken;
    int run = 0;
    for (int i = 0; i < word.size(); ++i) {
        const QChar c = word.at(i);
        // Never between the two halves of a character outside the basic plane.
        if (run >= LongestUnbroken && !c.isLowSurrogate()) {
            broken += ZeroWidthSpace;
            run = 0;
        }
        broken += c;
        ++run;
        if (IsSeparator(c) && i + 1 < word.size()) {
            broken += ZeroWidthSpace;
            run = 0;
        }
    }
    return broken;
}

} // namespace

QString BreakableText(const QString& text)
{
    QString broken;
    broken.reserve(text.size() + text.size() / 8);
    int wordStart = 0;
    const auto endWord = [&](int end) {
        const QStringRef word = text.midRef(wordStart, end - wordStart);
        broken += word.size() > LongestUnbroken ? BrokenWord(word) : word.toString();
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace() || c == ZeroWidthSpace) {
            endWord(i);
            broken += c;
            wordStart = i + 1;
        }
    }
    endWord(text.size());
    return broken;
}
