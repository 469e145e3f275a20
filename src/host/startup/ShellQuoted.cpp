#include "host/startup/ShellQuoted.h"

#include <QTextCodec>
#include <algorithm>

namespace {

// Bytes no shell gives a meaning to anywhere in a word. "=" is left out (a first word with it
// is an assignment), and so is "~" (a word starting with it is a home folder).
bool IsBare(char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
           || QByteArray("_@%+:,./-").contains(byte);
}

// Whether the word is UTF-8 whose every character shows as itself.
bool IsPrintableText(const QByteArray& word)
{
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(word.constData(), word.size(), &state);
    if (state.invalidChars != 0 || state.remainingChars != 0)
        return false;
    for (int i = 0; i < text.size(); ++i) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        const uint character = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        if (!QChar::isPrint(character))
            return false;
        i += pair ? 1 : 0;
    }
    return true;
}

QByteArray SingleQuoted(const QByteArray& word)
{
    QByteArray quoted = "'";
    for (const char byte : word)
        quoted += byte == '\'' ? QByteArray("'\\''") : QByteArray(1, byte);
    return quoted + '\'';
}

// bash's ANSI-C quoting: what is not printable ASCII as \xHH, always two digits, so that a
// hex digit after it is not taken into the escape.
QByteArray AnsiCQuoted(const QByteArray& word)
{
    QByteArray quoted = "$'";
    for (const char byte : word) {
        const auto value = static_cast<unsigned char>(byte);
        if (byte == '\\' || byte == '\'')
            quoted += '\\' + QByteArray(1, byte);
        else if (value >= 0x20 && value < 0x7f)
            quoted += byte;
        else
            quoted += "\\x" + QByteArray::number(value, 16).rightJustified(2, '0');
    }
    return quoted + '\'';
}

} // namespace

QByteArray ShellQuoted(const QByteArray& word)
{
    if (!word.isEmpty() && std::all_of(word.begin(), word.end(), IsBare))
        return word;
    return IsPrintableText(word) ? SingleQuoted(word) : AnsiCQuoted(word);
}

QByteArray ShellQuoted(const QByteArrayList& words)
{
    QByteArrayList quoted;
    for (const QByteArray& word : words)
        quoted << ShellQuoted(word);
    return quoted.join(' ');
}
