#pragma once

#include <QByteArray>
#include <QString>

// The settings store's files, read line by line the way QSettings reads its INI format, so
// that a file can be worked on where it lies, a line at a time, without taking all of it
// into a settings object: a section "[name]" names the group of the keys below it, a line
// "key=value" holds one value, a line starting with ";" is a comment, a quoted value or an
// escaped line break runs on over the next line. Keys and section names escape what is not
// a letter, a digit or "_-." as "%XX" or "%UXXXX" and write "/" as "\"; values are
// Latin-1 with C-like escapes, may be quoted, and a comma outside quotes makes a list.
namespace IniFormat {

// One line of a file: where it starts and ends (without its line break) and, for a
// "key=value" line, where its key ends and its value starts.
struct Line
{
    int start = 0;
    int end = 0;
    int keyEnd = -1;     // -1: no "=" in the line
    int valueStart = -1;
    bool IsSection(const QByteArray& data) const { return data.at(start) == '['; }
};

// Walks the lines of a file, from its start (after a UTF-8 byte order mark).
class Reader
{
public:
    explicit Reader(const QByteArray& data);
    // Whether the file starts with a UTF-8 byte order mark: its values are UTF-8 then,
    // Latin-1 otherwise.
    bool IsUtf8() const { return utf8_; }
    // Moves to the next line that holds anything; false at the end.
    bool Next(Line& line);

private:
    const QByteArray& data_;
    int position_ = 0;
    bool utf8_ = false;
};

// The end of a line together with its line break: a line removed from there to its start
// leaves no empty one.
int PastLineBreak(const QByteArray& data, int end);
// The group a section line opens, as the prefix of the keys below it: "name/", or empty for
// the general section.
QString SectionPrefix(const QByteArray& data, const Line& line);
// A key or section name as the store means it.
QString UnescapedKey(const QByteArray& data, int from, int to);
// A key written the way the store writes one.
QByteArray EscapedKey(const QString& key);
// A text written as the store writes a text value: a text that starts with "@" gets a
// second one, control characters and all beyond ASCII are escaped (the file stays ASCII,
// read alike with or without a byte order mark), and a value with ";", "," or "=" in it, or
// with a space at either end, is quoted.
QByteArray EscapedValue(const QString& text);
// A "key=value" line's value as text: a text as it stands, a list of texts joined with NUL
// characters, anything else (bytes, numbers stored as variants) empty.
QString ValueText(const QByteArray& data, const Line& line, bool utf8);

} // namespace IniFormat
