/*
 * Checks the two ways of telling a picture's kind, by its name and by its first bytes, each from
 * its own table of inputs and answers. The name tests also cover which names count as photos and
 * which as textures. The two ways are tested apart and need not agree: the name tests open no
 * file, and the byte tests pass no name.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "formats/photo/PictureFileKind.h"
#include "support/PhotoFileNames.h"

namespace {

using Kind = PictureFileKind::Kind;

// Turns a kind into text so that a failed comparison prints a word instead of a number. Unknown
// leaves the switch for the last return, which also serves a value outside the enumerators.
const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::Jpeg:
        return "JPEG";
    case Kind::Tiff:
        return "TIFF";
    case Kind::Png:
        return "PNG";
    case Kind::Unknown:
        break;
    }
    return "unknown";
}

// Only the suffix after the last dot of the last part of a path counts, in any case of its
// letters, and only the letters of the suffixes themselves.
TEST(PictureFileKind, ANameNamesTheKindOfItsLastSuffixInAnyCase)
{
    // Without a dot there is no suffix, so jpg alone is Unknown while .jpg is a JPEG. A path
    // ending in a slash has an empty last part, and a space after the suffix spoils it. The last
    // row's literal is split before F because a hex escape would otherwise take that letter as
    // another digit.
    const struct
    {
        const char* name;
        Kind kind;
    } cases[] = {
        {"a.jpg", Kind::Jpeg},        {"A.JPG", Kind::Jpeg},          {"b.Jpeg", Kind::Jpeg},
        {"/x/y.tar.jpeg", Kind::Jpeg}, {".jpg", Kind::Jpeg},           {"c.jpe", Kind::Unknown},
        {"d.png", Kind::Png},          {"D.PNG", Kind::Png},           {"e.tif", Kind::Tiff},
        {"E.TiFf", Kind::Tiff},        {"jpg", Kind::Unknown},         {"xjpg", Kind::Unknown},
        {"f.jpg.png", Kind::Png},      {"f.png.txt", Kind::Unknown},   {"g.", Kind::Unknown},
        {"folder.jpg/", Kind::Unknown}, {"folder.jpg/h", Kind::Unknown}, {"", Kind::Unknown},
        {"i.jpg ", Kind::Unknown},
        // A dotted capital I folds to a small i in some languages, never in a file's suffix.
        {"j.T\xC4\xB0" "F", Kind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(KindName(PictureFileKind::OfName(QString::fromUtf8(c.name))), KindName(c.kind)) << c.name;
}

TEST(PictureFileKind, PhotosAreJpegsAndTexturesJpegsOrPngsByName)
{
    for (const PhotoFileName& row : PhotoFileNames()) {
        // QFile::decodeName can depend on the locale's encoding, so this object has to exist
        // before the name is decoded; it lasts until the end of each pass.
        const Utf8Locale locale;
        const QString name = QFile::decodeName(row.name);
        // Percent encoding keeps a name readable in the message even when its bytes are not plain
        // text.
        EXPECT_EQ(PictureFileKind::NamesPhoto(name), row.photo) << row.name.toPercentEncoding().toStdString();
    }
    EXPECT_TRUE(PictureFileKind::NamesTexture("Leak.PNG"));
    EXPECT_TRUE(PictureFileKind::NamesTexture("frame.Jpeg"));
    // The two groups differ at their edges: PNG counts as a texture but not as a photo, and TIFF
    // is no texture.
    EXPECT_FALSE(PictureFileKind::NamesTexture("scan.tif"));
    EXPECT_FALSE(PictureFileKind::NamesPhoto("paper.png"));
}

// What a file is, by its first bytes alone; a picture no reader here reads is named.
TEST(PictureFileKind, TheFirstBytesShowWhatAFileIs)
{
    // Lengths are given for the binary heads because a zero byte would otherwise end them early.
    // GIF and WebP have no kind of their own yet are named in picture, while an empty picture
    // means nothing was recognised. RIFF alone decides nothing: the letters after its size tell
    // WEBP from WAVE.
    const struct
    {
        const char* name;
        QByteArray head;
        Kind kind;
        const char* picture;
    } cases[] = {
        {"JPEG", QByteArray("\xFF\xD8\xFF\xE0", 4), Kind::Jpeg, "a JPEG picture"},
        {"JPEG start marker alone", QByteArray("\xFF\xD8", 2), Kind::Unknown, ""},
        {"JPEG start marker and no segment", QByteArray("\xFF\xD8\x00\x10", 4), Kind::Unknown, ""},
        {"TIFF, Intel order", QByteArray("II*\0\x08\0\0\0", 8), Kind::Tiff, "a TIFF picture"},
        {"TIFF, Motorola order", QByteArray("MM\0*\0\0\0\x08", 8), Kind::Tiff, "a TIFF picture"},
        {"BigTIFF, Intel order", QByteArray("II+\0\x08\0\0\0", 8), Kind::Tiff, "a TIFF picture"},
        {"BigTIFF, Motorola order", QByteArray("MM\0+\0\x08\0\0", 8), Kind::Tiff, "a TIFF picture"},
        {"PNG", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\x0D", 12), Kind::Png, "a PNG picture"},
        {"PNG cut in its signature", QByteArray("\x89PNG\r\n", 6), Kind::Unknown, ""},
        {"GIF", QByteArray("GIF89a\x10\0\x10\0", 10), Kind::Unknown, "a GIF picture"},
        {"WebP", QByteArray("RIFF\x24\0\0\0WEBPVP8 ", 16), Kind::Unknown, "a WebP picture"},
        {"another RIFF file", QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16), Kind::Unknown, ""},
        {"words", QByteArray("just some words\n"), Kind::Unknown, ""},
        {"nothing", QByteArray(), Kind::Unknown, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* head = reinterpret_cast<const unsigned char*>(c.head.constData());
        // Passes no more than FirstBytesLength bytes, and fewer for a short head, so the length
        // never exceeds what the row holds; it is 0 for the empty one.
        const std::size_t length = std::min<std::size_t>(std::size_t(c.head.size()), PictureFileKind::FirstBytesLength);
        EXPECT_STREQ(KindName(PictureFileKind::OfFirstBytes(head, length)), KindName(c.kind));
        EXPECT_EQ(PictureFileKind::PictureOfFirstBytes(head, length).toStdString(), c.picture);
    }
}

} // namespace
