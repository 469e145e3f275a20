#include "sharing/json/JsonReader.h"

#include <QRegularExpression>
#include <QVariantList>
#include <QVariantMap>

namespace {

// Arrays and objects are read by recursion, one stack frame or more per level: a reply of
// a few hundred kilobytes of "[" would otherwise run the stack out and end the program.
// No reply the program reads nests more than a few levels.
constexpr int MaximumNesting = 512;
thread_local int nesting = 0;

// Counts one level of nesting while an array or object is read.
class NestingLevel
{
public:
    NestingLevel() { ++nesting; }
    ~NestingLevel() { --nesting; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

    bool TooDeep() const { return nesting > MaximumNesting; }
};

QVariant Fail(bool* error)
{
    *error = true;
    return QVariant();
}

// Whether the character at index is c; false at the end of the text.
bool IsAt(const QString& text, int index, QChar c)
{
    return index < text.size() && text.at(index) == c;
}

bool StartsWithAt(const QString& text, int index, const QLatin1String& word)
{
    return text.midRef(index).startsWith(word);
}

// The value of four hexadecimal digits at index, or -1.
int HexQuad(const QString& text, int index)
{
    if (index + 4 > text.size())
        return -1;
    int value = 0;
    for (int i = index; i < index + 4; ++i) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(text.at(i).toLower());
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// Decodes the escape whose backslash is at *index, appends it to out and moves *index past
// it. False for an unknown or cut-off escape.
bool DecodeEscape(const QString& text, int* index, QString& out)
{
    const int at = *index + 1;
    if (at >= text.size())
        return false;
    const QChar kind = text.at(at);
    static const QString simple = QStringLiteral("\"\\/bfnrt");
    static const QString decoded = QStringLiteral("\"\\/\b\f\n\r\t");
    const int simpleIndex = simple.indexOf(kind);
    if (simpleIndex >= 0) {
        out += decoded.at(simpleIndex);
        *index = at + 1;
        return true;
    }
    if (kind != 'u')
        return false;
    const int unit = HexQuad(text, at + 1);
    if (unit < 0)
        return false;
    out += QChar(unit);
    *index = at + 5;
    // A character outside the basic plane comes as two escapes, a surrogate pair; each
    // half is kept as a UTF-16 unit, so the pair becomes that one character.
    return true;
}

} // namespace

QVariant ParseJson(const QString& text, bool* error)
{
    *error = false;
    int index = 0;
    return JsonParseValue(text, &index, error);
}

JsonToken JsonNextToken(const QString& text, int* index, bool* error)
{
    while (*index < text.size() && text.at(*index).isSpace())
        ++*index;
    if (*index >= text.size()) {
        *error = true;
        return JsonToken::None;
    }
    const QChar c = text.at(*index);
    switch (c.unicode()) {
    case '"':
        return JsonToken::String;
    case '{':
        return JsonToken::ObjectStart;
    case '}':
        return JsonToken::ObjectEnd;
    case '[':
        return JsonToken::ArrayStart;
    case ']':
        return JsonToken::ArrayEnd;
    case ',':
        return JsonToken::Comma;
    default:
        break;
    }
    if (c.isNumber() || c == '-' || c == '.')
        return JsonToken::Number;
    if (StartsWithAt(text, *index, QLatin1String("true")))
        return JsonToken::True;
    if (StartsWithAt(text, *index, QLatin1String("false")))
        return JsonToken::False;
    if (StartsWithAt(text, *index, QLatin1String("null")))
        return JsonToken::Null;
    *error = true;
    return JsonToken::None;
}

QVariant JsonParseValue(const QString& text, int* index, bool* error)
{
    switch (JsonNextToken(text, index, error)) {
    case JsonToken::String:
        return JsonParseString(text, index, error);
    case JsonToken::Number:
        return JsonParseNumber(text, index, error);
    case JsonToken::ObjectStart:
        return JsonParseObject(text, index, error);
    case JsonToken::ArrayStart:
        return JsonParseArray(text, index, error);
    case JsonToken::True:
        *index += 4;
        return true;
    case JsonToken::False:
        *index += 5;
        return false;
    case JsonToken::Null:
        *index += 4;
        return QVariant();
    default:
        return Fail(error);
    }
}

QString JsonParseString(const QString& text, int* index, bool* error)
{
    if (!IsAt(text, *index, '"')) {
        *error = true;
        return QString();
    }
    // Walks the string one character at a time so that an escaped backslash before the
    // closing quote ("\\") ends the string, and a text cut off inside it never reads on.
    QString value;
    int at = *index + 1;
    while (at < text.size()) {
        const QChar c = text.at(at);
        if (c == '"') {
            *index = at + 1;
            return value;
        }
        if (c != '\\') {
            value += c;
            ++at;
        } else if (!DecodeEscape(text, &at, value)) {
            break;
        }
    }
    *error = true;
    return QString();
}

QVariant JsonParseNumber(const QString& text, int* index, bool* error)
{
    if (*index >= text.size())
        return Fail(error);
    const QChar first = text.at(*index);
    if (!first.isNumber() && first != '-' && first != '.')
        return Fail(error);
    static const QRegularExpression end(QStringLiteral("[},\\]]"));
    const int stop = text.indexOf(end, *index);
    if (stop < 0)
        return Fail(error);
    const QString number = text.mid(*index, stop - *index);
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok)
        return Fail(error);
    *index = stop;
    return value;
}

QVariant JsonParseArray(const QString& text, int* index, bool* error)
{
    const NestingLevel level;
    if (!IsAt(text, *index, '[') || level.TooDeep())
        return Fail(error);
    ++*index;
    QVariantList list;
    while (!*error) {
        const JsonToken next = JsonNextToken(text, index, error);
        if (next == JsonToken::None)
            break;
        if (next == JsonToken::Comma) {
            ++*index;
        } else if (next == JsonToken::ArrayEnd) {
            ++*index;
            break;
        } else {
            list.append(JsonParseValue(text, index, error));
        }
    }
    return list;
}

QVariant JsonParseObject(const QString& text, int* index, bool* error)
{
    const NestingLevel level;
    if (!IsAt(text, *index, '{') || level.TooDeep())
        return Fail(error);
    ++*index;
    QVariantMap map;
    while (!*error) {
        const JsonToken next = JsonNextToken(text, index, error);
        if (next == JsonToken::Comma) {
            ++*index;
            continue;
        }
        if (next == JsonToken::ObjectEnd) {
            ++*index;
            break;
        }
        if (next != JsonToken::String) {
            *error = true;
            break;
        }
        const QString key = JsonParseString(text, index, error);
        while (*index < text.size() && text.at(*index).isSpace())
            ++*index;
        if (*error || !IsAt(text, *index, ':')) {
            *error = true;
            break;
        }
        ++*index;
        const QVariant value = JsonParseValue(text, index, error);
        if (!*error)
            map.insert(key, value);
    }
    return map;
}
