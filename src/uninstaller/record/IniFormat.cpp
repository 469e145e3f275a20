/*
 * Takes apart and writes the INI text of a settings store in the manner of Qt's QSettings, byte by
 * byte. Reader cuts the data into lines given as offsets; SectionPrefix, UnescapedKey and
 * ValueText then decode what lies between those offsets, so they need the same bytes the Reader
 * was given. ValueText works through ValueParser, which undoes quotes and escapes, and AsText,
 * which undoes the "@" marks. EscapedKey and EscapedValue go the other way and yield plain ASCII,
 * which reads the same as Latin-1 and as UTF-8.
 */
#include "uninstaller/record/IniFormat.h"

#include <QStringList>

namespace {

bool IsSpace(char character)
{
    return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

bool IsLineBreak(char character)
{
    return character == '\n' || character == '\r';
}

int HexDigit(char character)
{
    if (character >= '0' && character <= '9')
        return character - '0';
    if (character >= 'a' && character <= 'f')
        return character - 'a' + 10;
    if (character >= 'A' && character <= 'F')
        return character - 'A' + 10;
    // Callers test for a negative value before they use the digit.
    return -1;
}

// The escapes a value may hold besides \x (hex), octal digits and an escaped line break.
char SimpleEscape(char character)
{
    switch (character) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
        return character;
    default:
        // 0 means no simple escape; a NUL written as \0 is left to the octal digits in Escape.
        return 0;
    }
}

// A value's parts as the store reads them: its text, or the texts of a list.
class ValueParser
{
public:
    ValueParser(const QByteArray& data, bool utf8) : data_(data), utf8_(utf8) {}

    // Reads the value in [from, to); answers whether it is a list (then in parts).
    bool Parse(int from, int to, QString& text, QStringList& parts);

private:
    void SkipSpaces(int& i, int to) const;
    // An escape after a backslash at i; appends what it stands for.
    void Escape(int& i, int to, QString& text) const;
    void AppendRun(int from, int to, QString& text) const;
    static void ChopTrailingSpaces(QString& text, int limit);

    // A reference, not a copy: the data must outlive the parser.
    const QByteArray& data_;
    bool utf8_;
};

void ValueParser::SkipSpaces(int& i, int to) const
{
    while (i < to && (data_.at(i) == ' ' || data_.at(i) == '\t'))
        ++i;
}

void ValueParser::Escape(int& i, int to, QString& text) const
{
    // The caller has made sure that i lies before to; i is left behind all that belongs to the
    // escape.
    const char character = data_.at(i++);
    if (const char simple = SimpleEscape(character)) {
        text += QLatin1Char(simple);
        return;
    }
    if (character == 'x' || (character >= '0' && character <= '7')) {
        // Digits as many as follow, as the store writes a character it escapes.
        const int base = character == 'x' ? 16 : 8;
        // The first octal digit is the character itself, while the x of a hex escape adds nothing.
        // "\101" runs 1, 8, 65 and "\x41" runs 4, 65: both give "A".
        unsigned value = character == 'x' ? 0 : unsigned(character - '0');
        bool any = character != 'x';
        while (i < to) {
            const int digit = HexDigit(data_.at(i));
            if (digit < 0 || digit >= base)
                break;
            value = value * unsigned(base) + unsigned(digit);
            any = true;
            ++i;
        }
        // An x without digits adds nothing; of a longer number only the low 16 bits are kept.
        if (any)
            text += QChar(static_cast<ushort>(value));
        return;
    }
    // An escaped line break joins two lines; any other escaped character is dropped.
    if (IsLineBreak(character) && i < to && IsLineBreak(data_.at(i)) && data_.at(i) != character)
        ++i;
}

void ValueParser::AppendRun(int from, int to, QString& text) const
{
    // A run ends only at a backslash, a quote, a comma or the end of the value. These are ASCII
    // characters, which do not occur inside a longer UTF-8 sequence, so no character is cut in
    // two.
    if (utf8_)
        text += QString::fromUtf8(data_.constData() + from, to - from);
    else
        text += QString::fromLatin1(data_.constData() + from, to - from);
}

void ValueParser::ChopTrailingSpaces(QString& text, int limit)
{
    int end = text.size();
    while (end > limit && (text.at(end - 1) == QLatin1Char(' ') || text.at(end - 1) == QLatin1Char('\t')))
        --end;
    text.truncate(end);
}

bool ValueParser::Parse(int from, int to, QString& text, QStringList& parts)
{
    bool isList = false;
    bool inQuotes = false;
    bool quoted = false;
    int i = from;
    SkipSpaces(i, to);
    // Text before this length came from an escape or a quoted stretch, and its spaces are meant.
    // In a\x20 followed by two blanks the limit is 2, so the blanks go and the escaped space
    // stays.
    int chopLimit = 0;
    while (i < to) {
        const char character = data_.at(i);
        if (character == '\\') {
            ++i;
            if (i >= to)
                break;
            Escape(i, to, text);
            chopLimit = text.size();
        } else if (character == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                SkipSpaces(i, to);
                chopLimit = text.size();
            }
        } else if (character == ',' && !inQuotes) {
            // Blanks before a comma belong to the layout, unless the part had quotes. For a, "b,c"
            // the first comma closes the part "a"; the second lies in quotes and becomes text.
            if (!quoted)
                ChopTrailingSpaces(text, chopLimit);
            isList = true;
            parts.append(text);
            text.clear();
            quoted = false;
            chopLimit = 0;
            ++i;
            SkipSpaces(i, to);
        } else {
            // Starts one further on, so that a comma within quotes is taken as text and the loop
            // moves ahead.
            int end = i + 1;
            while (end < to && data_.at(end) != '\\' && data_.at(end) != '"' && data_.at(end) != ',')
                ++end;
            AppendRun(i, end, text);
            i = end;
        }
    }
    if (!quoted)
        ChopTrailingSpaces(text, chopLimit);
    // No comma closes the last part, so it is added here; "a," is a list of "a" and an empty text.
    if (isList)
        parts.append(text);
    return isList;
}

// What a text the store read stands for, as text: "@@" stands for one "@", "@String(...)"
// for what it wraps; the store's own types (bytes, variants, dates, geometry, an invalid
// value) are no text.
bool AsText(QString& text)
{
    if (!text.startsWith(QLatin1Char('@')))
        return true;
    // Tested before the closing bracket and the type names, so that an escaped text such as
    // "@@Rect(1)" comes back as "@Rect(1)" and is not taken for a type.
    if (text.startsWith(QLatin1String("@@"))) {
        text.remove(0, 1);
        return true;
    }
    if (!text.endsWith(QLatin1Char(')')))
        return true;
    // A text with NUL characters in it is written wrapped.
    const QLatin1String wrapped("@String(");
    if (text.startsWith(wrapped)) {
        // Cuts the wrapping and the closing bracket: "@String(ab)" has 11 characters, of which 2
        // are kept from the 8th on.
        text = text.mid(wrapped.size(), text.size() - wrapped.size() - 1);
        return true;
    }
    for (const char* type : {"@ByteArray(", "@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point(", "@Invalid("}) {
        if (text.startsWith(QLatin1String(type)))
            return false;
    }
    return true;
}

} // namespace

namespace IniFormat {

Reader::Reader(const QByteArray& data) : data_(data)
{
    // The byte order mark alone decides on UTF-8; its three bytes are skipped, so that they do not
    // become part of the first line.
    utf8_ = data.startsWith("\xef\xbb\xbf");
    position_ = utf8_ ? 3 : 0;
}

bool Reader::Next(Line& line)
{
    const int size = data_.size();
    int start = position_;
    while (start < size && IsSpace(data_.at(start)))
        ++start;
    int i = start;
    int equals = -1;
    bool inQuotes = false;
    while (i < size) {
        const char character = data_.at(i);
        // Empty lines and the break after a comment move the start along; within quotes a break
        // belongs to the line. Otherwise it ends the line and stays unread, for the next call to
        // skip as space.
        if (IsLineBreak(character)) {
            if (i == start) {
                ++start;
            } else if (!inQuotes) {
                break;
            }
            ++i;
        } else if (character == '\\') {
            // The escaped character is passed over unseen, so an escaped quote does not open or
            // close quotes. A backslash as the last byte would lead past the data, hence the cap
            // below.
            i += 2;
            // A backslash before a line break of two characters escapes both.
            if (i < size && IsLineBreak(data_.at(i - 1)) && IsLineBreak(data_.at(i))
                && data_.at(i) != data_.at(i - 1))
                ++i;
            i = qMin(i, size);
        } else if (character == ';' && i == start) {
            // A comment runs to the end of its line.
            while (i < size && !IsLineBreak(data_.at(i)))
                ++i;
            start = i;
        } else if (character == ';' && !inQuotes) {
            // A comment behind a value ends the line; the next call starts at this semicolon and
            // skips it as a comment.
            break;
        } else {
            if (character == '"')
                inQuotes = !inQuotes;
            else if (character == '=' && !inQuotes && equals < 0)
                equals = i;
            ++i;
        }
    }
    position_ = i;
    line = Line();
    line.start = start;
    line.end = i;
    // Only the first equals sign outside quotes divides: "a = b=c" has the key "a", without its
    // blank, and the value " b=c". A line without one keeps the defaults of Line.
    if (equals >= 0) {
        int keyEnd = equals;
        while (keyEnd > start && (data_.at(keyEnd - 1) == ' ' || data_.at(keyEnd - 1) == '\t'))
            --keyEnd;
        line.keyEnd = keyEnd;
        line.valueStart = equals + 1;
    }
    // Both breaks out of the loop need a line that has begun, so an empty one means the end of the
    // data.
    return line.end > line.start;
}

QString SectionPrefix(const QByteArray& data, const Line& line)
{
    const int close = data.indexOf(']', line.start);
    // Without a closing bracket in this line the name runs to the line's end; a bracket in a later
    // line does not count.
    const int end = close >= 0 && close < line.end ? close : line.end;
    const QByteArray name = data.mid(line.start + 1, end - line.start - 1).trimmed();
    // [General] holds the keys without a section, hence no prefix; a section really of that name
    // is written [%General] and gives "General/".
    if (name.compare("general", Qt::CaseInsensitive) == 0)
        return QString();
    if (name.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(name.mid(1)) + QLatin1Char('/');
    return UnescapedKey(name, 0, name.size()) + QLatin1Char('/');
}

QString UnescapedKey(const QByteArray& data, int from, int to)
{
    QString key;
    key.reserve(to - from);
    int i = from;
    while (i < to) {
        const char character = data.at(i);
        if (character == '\\') {
            key += QLatin1Char('/');
            ++i;
            continue;
        }
        const bool wide = character == '%' && i + 1 < to && data.at(i + 1) == 'U';
        const int digitsAt = wide ? i + 2 : i + 1;
        const int digits = wide ? 4 : 2;
        int value = 0;
        // Too few digits, or a character that is no hex digit, leave the percent sign as plain
        // text. "%20" gives 2 * 16 + 0 = 32, a space, and "%U20AC" the euro sign.
        bool escaped = character == '%' && digitsAt + digits <= to;
        for (int d = 0; escaped && d < digits; ++d) {
            const int digit = HexDigit(data.at(digitsAt + d));
            escaped = digit >= 0;
            value = value * 16 + digit;
        }
        if (escaped) {
            key += QChar(static_cast<ushort>(value));
            i = digitsAt + digits;
        } else {
            key += QLatin1Char(character);
            ++i;
        }
    }
    return key;
}

QByteArray EscapedKey(const QString& key)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray escaped;
    escaped.reserve(key.size() * 3 / 2);
    for (const QChar character : key) {
        const ushort code = character.unicode();
        // The slash between the parts of a key becomes a backslash, while a real backslash falls
        // to the branch for codes up to 0xff and becomes %5C, so the two stay apart.
        if (code == '/') {
            escaped += '\\';
        } else if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')
                   || code == '_' || code == '-' || code == '.') {
            escaped += static_cast<char>(code);
        } else if (code <= 0xff) {
            escaped += '%';
            escaped += digits[code / 16];
            escaped += digits[code % 16];
        } else {
            escaped += "%U";
            // Four hex digits from the highest down: 0x20AC gives 2, 0, A, C.
            for (int shift = 12; shift >= 0; shift -= 4)
                escaped += digits[(code >> shift) & 0xf];
        }
    }
    return escaped;
}

QString ValueText(const QByteArray& data, const Line& line, bool utf8)
{
    if (line.valueStart < 0)
        return QString();
    QString text;
    QStringList parts;
    if (!ValueParser(data, utf8).Parse(line.valueStart, line.end, text, parts))
        return AsText(text) ? text : QString();
    for (QString& part : parts) {
        // A list with one of the store's own types in it is a list of variants, no text.
        if (part.startsWith(QLatin1Char('@')) && !part.startsWith(QLatin1String("@@")))
            return QString();
        // The answer can be ignored: a part that gets here starts with "@@" or with no "@" at all,
        // and both are text.
        AsText(part);
    }
    // Joined by NUL, so the list a, b differs from the quoted text "a, b".
    return parts.join(QChar(0));
}

int PastLineBreak(const QByteArray& data, int end)
{
    // CR, LF and CR LF each count as one break; at the end of the data the position stays as it
    // is.
    if (end < data.size() && data.at(end) == '\r')
        ++end;
    if (end < data.size() && data.at(end) == '\n')
        ++end;
    return end;
}

QByteArray EscapedValue(const QString& text)
{
    // The doubled "@" is undone by AsText and keeps a text like "@Rect(1)" from being read as a
    // type.
    const QString value = text.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + text : text;
    QByteArray escaped;
    bool quoted = false;
    // A hex escape takes every hex digit after it: one that follows is escaped as well.
    bool afterHex = false;
    for (const QChar character : value) {
        const ushort code = character.unicode();
        quoted = quoted || code == ';' || code == ',' || code == '=';
        const bool hexDigit = (code >= '0' && code <= '9') || (code >= 'a' && code <= 'f') || (code >= 'A' && code <= 'F');
        // afterHex stays set, so a whole row of hex digits is escaped: the character 1 followed by
        // "ab" becomes \x1\x61\x62, where \x1ab would be read as one character.
        if (afterHex && hexDigit) {
            escaped += "\\x" + QByteArray::number(code, 16);
            continue;
        }
        afterHex = false;
        const char* simple = nullptr;
        switch (code) {
        case '\a': simple = "\\a"; break;
        case '\b': simple = "\\b"; break;
        case '\f': simple = "\\f"; break;
        case '\n': simple = "\\n"; break;
        case '\r': simple = "\\r"; break;
        case '\t': simple = "\\t"; break;
        case '\v': simple = "\\v"; break;
        case '"': simple = "\\\""; break;
        case '\\': simple = "\\\\"; break;
        default: break;
        }
        if (simple) {
            escaped += simple;
        } else if (code == 0) {
            escaped += "\\0";
            afterHex = true;
        } else if (code <= 0x1f || code >= 0x7f) {
            escaped += "\\x" + QByteArray::number(code, 16);
            afterHex = true;
        } else {
            escaped += static_cast<char>(code);
        }
    }
    // Unquoted, a comma would make a list, a semicolon would start a comment, and blanks at either
    // end would be lost on reading.
    if (quoted || escaped.startsWith(' ') || escaped.endsWith(' '))
        return '"' + escaped + '"';
    return escaped;
}

} // namespace IniFormat
