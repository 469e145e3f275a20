#include "formats/photo/PictureFileKind.h"

#include <QLatin1String>
#include <cstring>

namespace {

using Kind = PictureFileKind::Kind;

struct Suffix
{
    const char* text;
    Kind kind;
};

// Lower case; a name's suffix matches in any case.
const Suffix Suffixes[] = {
    {"jpg", Kind::Jpeg}, {"jpeg", Kind::Jpeg}, {"tif", Kind::Tiff}, {"tiff", Kind::Tiff}, {"png", Kind::Png},
};

// The first bytes of a picture format, with what the file is in the user's words.
struct Signature
{
    const char* bytes;
    std::size_t length;
    Kind kind;
    const char* picture;
};

// A JPEG's start marker is followed by the marker of its first segment. Classic TIFF (42)
// and BigTIFF (43), in either byte order. The pictures of other kinds are named so that the
// user learns what a file is that no reader here takes.
const Signature Signatures[] = {
    {"\xFF\xD8\xFF", 3, Kind::Jpeg, "a JPEG picture"},
    {"II*\0", 4, Kind::Tiff, "a TIFF picture"},
    {"II+\0", 4, Kind::Tiff, "a TIFF picture"},
    {"MM\0*", 4, Kind::Tiff, "a TIFF picture"},
    {"MM\0+", 4, Kind::Tiff, "a TIFF picture"},
    {"\x89PNG\r\n\x1A\n", 8, Kind::Png, "a PNG picture"},
    {"GIF87a", 6, Kind::Unknown, "a GIF picture"},
    {"GIF89a", 6, Kind::Unknown, "a GIF picture"},
    {"BM", 2, Kind::Unknown, "a BMP picture"},
    {"\0\0\1\0", 4, Kind::Unknown, "an icon (ICO)"},
    {"\0\0\2\0", 4, Kind::Unknown, "a cursor (CUR)"},
    {"/* XPM */", 9, Kind::Unknown, "an XPM picture"},
    {"#define", 7, Kind::Unknown, "an XBM picture"},
    {"P1", 2, Kind::Unknown, "a PBM picture"},
    {"P4", 2, Kind::Unknown, "a PBM picture"},
    {"P2", 2, Kind::Unknown, "a PGM picture"},
    {"P5", 2, Kind::Unknown, "a PGM picture"},
    {"P3", 2, Kind::Unknown, "a PPM picture"},
    {"P6", 2, Kind::Unknown, "a PPM picture"},
};

const Signature WebP{"WEBP", 4, Kind::Unknown, "a WebP picture"};

bool Starts(const unsigned char* head, std::size_t length, const char* bytes, std::size_t count)
{
    return length >= count && std::memcmp(head, bytes, count) == 0;
}

const Signature* SignatureOf(const unsigned char* head, std::size_t length)
{
    // A WebP is a RIFF file whose form says so.
    if (Starts(head, length, "RIFF", 4) && length >= 12 && std::memcmp(head + 8, WebP.bytes, WebP.length) == 0)
        return &WebP;
    for (const Signature& signature : Signatures)
        if (Starts(head, length, signature.bytes, signature.length))
            return &signature;
    return nullptr;
}

// The suffix after the last dot of a path's last part; empty where it has none.
QString SuffixOf(const QString& name)
{
    const QString leaf = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = leaf.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : leaf.mid(dot + 1);
}

// Only ASCII letters are folded, as the dialogs' patterns fold them: a suffix of other
// letters that merely fold to these is no such suffix.
bool SameInAnyCase(const QString& suffix, const char* lower)
{
    if (suffix.size() != int(std::strlen(lower)))
        return false;
    for (int i = 0; i < suffix.size(); ++i) {
        const char16_t unit = suffix.at(i).unicode();
        const char16_t folded = unit >= u'A' && unit <= u'Z' ? char16_t(unit - u'A' + u'a') : unit;
        if (folded != char16_t(lower[i]))
            return false;
    }
    return true;
}

// "*.[jJ][pP][gG]" for "jpg".
QString PatternInBothCases(const char* lower)
{
    QString pattern = QStringLiteral("*.");
    for (const char* letter = lower; *letter; ++letter)
        pattern += QStringLiteral("[%1%2]").arg(QChar(QLatin1Char(*letter)), QChar(QLatin1Char(*letter)).toUpper());
    return pattern;
}

} // namespace

PictureFileKind::Kind PictureFileKind::OfName(const QString& name)
{
    const QString suffix = SuffixOf(name);
    for (const Suffix& known : Suffixes)
        if (SameInAnyCase(suffix, known.text))
            return known.kind;
    return Kind::Unknown;
}

bool PictureFileKind::NamesPhoto(const QString& name)
{
    return OfName(name) == Kind::Jpeg;
}

bool PictureFileKind::NamesTexture(const QString& name)
{
    const Kind kind = OfName(name);
    return kind == Kind::Jpeg || kind == Kind::Png;
}

QStringList PictureFileKind::PhotoNamePatterns()
{
    QStringList patterns;
    for (const Suffix& known : Suffixes)
        if (known.kind == Kind::Jpeg)
            patterns << PatternInBothCases(known.text);
    return patterns;
}

PictureFileKind::Kind PictureFileKind::OfFirstBytes(const unsigned char* head, std::size_t length)
{
    const Signature* signature = SignatureOf(head, length);
    return signature ? signature->kind : Kind::Unknown;
}

QString PictureFileKind::PictureOfFirstBytes(const unsigned char* head, std::size_t length)
{
    const Signature* signature = SignatureOf(head, length);
    return signature ? QString::fromLatin1(signature->picture) : QString();
}
