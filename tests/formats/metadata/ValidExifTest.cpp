#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "formats/metadata/ValidExif.h"
#include "formats/metadata/TiffBlock.h"
#include "support/TestExifBlocks.h"

namespace {

constexpr int Header = 6; // "Exif\0\0"

using Entry = TestExifEntry;
using Directory = TestExifDirectory;

enum : unsigned { Make = 0x010F, Orientation = 0x0112, ExifPointer = 0x8769, PixelX = 0xA002, MakerNote = 0x927C };
enum : unsigned { Ascii = 2, Short = 3, Long = 4, Undefined = 7, Utf8 = 129 };

QByteArray Block(const std::vector<Directory>& directories, unsigned first = 8)
{
    return TestExifBlockOf(directories, first);
}

const Entry MakeEntry{Make, Ascii, 6, 100};
const Entry OrientationEntry{Orientation, Short, 1, 6};
const Entry ToExif{ExifPointer, Long, 1, 50};
const Directory ExifDirectory{50, {{PixelX, Long, 1, 32}, {MakerNote, Undefined, 16, 120}}};

// The tags of the directory at offset, in order.
std::vector<unsigned> Tags(QByteArray block, std::size_t offset)
{
    TiffBlock tiff(reinterpret_cast<unsigned char*>(block.data()) + Header, std::size_t(block.size()) - Header);
    std::vector<unsigned> tags;
    if (!tiff.ReadByteOrder())
        return tags;
    for (const std::size_t entry : tiff.Entries(offset))
        tags.push_back(tiff.Tag(entry));
    return tags;
}

unsigned NextOfFirst(QByteArray block)
{
    TiffBlock tiff(reinterpret_cast<unsigned char*>(block.data()) + Header, std::size_t(block.size()) - Header);
    tiff.ReadByteOrder();
    const std::size_t next = tiff.NextDirectoryField(8);
    return tiff.Fits(next, 4) ? tiff.Long(next) : 0;
}

} // namespace

// What the block's directories cannot hold is left out where it stands (an entry, a link to
// a next directory), or the whole block when its first directory is broken; the rest stays
// byte for byte, the maker notes among it, and what is left reads as sound.
TEST(ValidExif, LeavesOutWhatItsDirectoriesCannotHold)
{
    const struct
    {
        const char* name;
        QByteArray block;
        const char* leftOut;
        std::vector<unsigned> first;
        std::vector<unsigned> exif;
        unsigned next;
    } cases[] = {
        {"sound", Block({{8, {MakeEntry, OrientationEntry, ToExif}}, ExifDirectory}), "",
         {Make, Orientation, ExifPointer}, {PixelX, MakerNote}, 0},
        {"a_count_past_the_block",
         Block({{8, {{Make, Ascii, 0x7FFFFFF0, 100}, OrientationEntry, ToExif}}, ExifDirectory}),
         "some of its Exif entries are broken", {Orientation, ExifPointer}, {PixelX, MakerNote}, 0},
        {"values_past_the_end", Block({{8, {{Make, Ascii, 6, 157}, OrientationEntry, ToExif}}, ExifDirectory}),
         "some of its Exif entries are broken", {Orientation, ExifPointer}, {PixelX, MakerNote}, 0},
        {"a_type_no_reader_knows", Block({{8, {MakeEntry, {Orientation, 14, 1, 6}, ToExif}}, ExifDirectory}),
         "some of its Exif entries are broken", {Make, ExifPointer}, {PixelX, MakerNote}, 0},
        // Text in UTF-8, a type of its own since Exif 3.0.
        {"utf8_text", Block({{8, {{Make, Utf8, 6, 100}, OrientationEntry, ToExif}}, ExifDirectory}), "",
         {Make, Orientation, ExifPointer}, {PixelX, MakerNote}, 0},
        {"a_count_of_nothing", Block({{8, {{Make, Ascii, 0, 0}, OrientationEntry, ToExif}}, ExifDirectory}), "",
         {Make, Orientation, ExifPointer}, {PixelX, MakerNote}, 0},
        {"the_exif_directory_loops_to_the_first", Block({{8, {MakeEntry, OrientationEntry, {ExifPointer, Long, 1, 8}}}}),
         "some of its Exif entries are broken", {Make, Orientation}, {}, 0},
        {"the_exif_directory_overlaps_the_first",
         Block({{8, {MakeEntry, OrientationEntry, {ExifPointer, Long, 1, 20}}}}), "some of its Exif entries are broken",
         {Make, Orientation}, {}, 0},
        {"the_exif_directory_outside", Block({{8, {MakeEntry, OrientationEntry, {ExifPointer, Long, 1, 5000}}}}),
         "some of its Exif entries are broken", {Make, Orientation}, {}, 0},
        {"a_broken_entry_in_the_exif_directory",
         Block({{8, {MakeEntry, OrientationEntry, ToExif}}, {50, {{PixelX, Long, 2, 158}, {MakerNote, Undefined, 16, 120}}}}),
         "some of its Exif entries are broken", {Make, Orientation, ExifPointer}, {MakerNote}, 0},
        // A saved copy writes some values anew: over a directory, they would break it.
        {"values_over_the_header", Block({{8, {{Make, Ascii, 6, 0}, OrientationEntry, ToExif}}, ExifDirectory}),
         "some of its Exif entries are broken", {Orientation, ExifPointer}, {PixelX, MakerNote}, 0},
        {"values_over_their_own_directory",
         Block({{8, {{Make, Ascii, 6, 8}, OrientationEntry, ToExif}}, ExifDirectory}),
         "some of its Exif entries are broken", {Orientation, ExifPointer}, {PixelX, MakerNote}, 0},
        {"values_over_the_exif_directory",
         Block({{8, {MakeEntry, OrientationEntry, ToExif}}, {50, {{PixelX, Long, 2, 44}, {MakerNote, Undefined, 16, 120}}}}),
         "some of its Exif entries are broken", {Make, Orientation, ExifPointer}, {MakerNote}, 0},
        {"the_next_directory_loops", Block({{8, {MakeEntry, OrientationEntry}, 8}}), "some of its Exif entries are broken",
         {Make, Orientation}, {}, 0},
        {"the_next_directory_outside", Block({{8, {MakeEntry, OrientationEntry}, 0xFFFFFF00}}),
         "some of its Exif entries are broken", {Make, Orientation}, {}, 0},
        // The thumbnail's directory, where the Exif one lies in the others.
        {"a_sound_next_directory", Block({{8, {MakeEntry, OrientationEntry}, 50}, {50, {{0x0201, Long, 1, 120}}}}), "",
         {Make, Orientation}, {0x0201}, 50},
        {"a_first_directory_of_65535_entries", Block({{8, {}}}).replace(Header + 8, 2, QByteArray("\xFF\xFF", 2)),
         "its Exif metadata is broken from its first directory", {}, {}, 0},
        {"the_first_directory_outside", Block({}, 5000), "its Exif metadata is broken from its first directory", {}, {},
         0},
        {"no_tiff_structure", QByteArray("Exif\0\0XX*\0", 10), "its Exif metadata is broken from its first directory",
         {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ValidExif sound = ValidExif::From(c.block);
        EXPECT_EQ(sound.leftOut.toStdString(), c.leftOut);
        if (c.first.empty()) {
            EXPECT_TRUE(sound.block.isEmpty());
            continue;
        }
        ASSERT_EQ(sound.block.size(), c.block.size());
        EXPECT_EQ(Tags(sound.block, 8), c.first);
        EXPECT_EQ(Tags(sound.block, 50), c.exif);
        EXPECT_EQ(NextOfFirst(sound.block), c.next);
        EXPECT_EQ(sound.block.mid(Header + 100), c.block.mid(Header + 100));
        const ValidExif again = ValidExif::From(sound.block);
        EXPECT_EQ(again.leftOut.toStdString(), "");
        EXPECT_EQ(again.block, sound.block);
    }
    EXPECT_TRUE(ValidExif::From(QByteArray()).leftOut.isEmpty());
}

namespace {

// The place the first directory's entry of that tag leads to; 0 without one.
unsigned PlaceOf(QByteArray block, unsigned tag)
{
    TiffBlock tiff(reinterpret_cast<unsigned char*>(block.data()) + Header, std::size_t(block.size()) - Header);
    tiff.ReadByteOrder();
    for (const std::size_t entry : tiff.Entries(8))
        if (tiff.Tag(entry) == tag)
            return tiff.Long(entry + 8);
    return 0;
}

} // namespace

// Each directory under the first one is kept in its own role, the one most of its tags say:
// an Exif and a GPS entry that lead each to the other's directory are turned round, a stray
// tag of the other role in each notwithstanding, and the one entry of the two that leads to
// the other's directory is made the other's; the entries of another role a directory holds
// are left out and named; an entry whose directory's tags plainly say another role (a
// thumbnail's under the interoperability entry, an interoperability directory's under the
// GPS or Exif entry) is left out and its directory named; tags of no role (padding) leave a
// directory in its entry's role.
TEST(ValidExif, KeepsEachDirectoryInItsOwnRole)
{
    enum : unsigned { GpsPointer = 0x8825, InteroperabilityPointer = 0xA005, ExifVersion = 0x9000, Byte = 1 };
    enum : unsigned { Rational = 5, ExposureTime = 0x829A, FNumber = 0x829D, IccProfile = 0x8773 };
    const Entry exposureTime{ExposureTime, Rational, 1, 120};
    const Entry fNumber{FNumber, Rational, 1, 128};
    const Entry version{ExifVersion, Undefined, 4, 0x31333230};
    const std::vector<Entry> gps = {{0, Byte, 4, 0x0302}, {1, Ascii, 2, 'N'}};
    const std::vector<Entry> interoperability = {{1, Ascii, 4, 0x00383952}, {2, Undefined, 4, 0x30303130}};
    const struct
    {
        const char* name;
        std::vector<Entry> first;
        std::vector<Entry> at40;
        std::vector<Entry> other;
        const char* leftOut;
        unsigned exifAt;
        unsigned gpsAt;
        std::vector<unsigned> tagsAt40;
        // Where the other directory lies: after 40 unless that holds more than two entries.
        int otherAt = 70;
    } cases[] = {
        {"each_in_its_role", {{ExifPointer, Long, 1, 40}, {GpsPointer, Long, 1, 70}}, {version, {PixelX, Long, 1, 32}},
         gps, "", 40, 70, {ExifVersion, PixelX}},
        {"entries_swapped", {{ExifPointer, Long, 1, 70}, {GpsPointer, Long, 1, 40}}, {version, {PixelX, Long, 1, 32}},
         gps, "", 40, 70, {ExifVersion, PixelX}},
        {"padding_in_the_gps_directory", {{ExifPointer, Long, 1, 40}, {GpsPointer, Long, 1, 70}},
         {version, {PixelX, Long, 1, 32}}, {{1, Ascii, 2, 'N'}, {0xEA1C, Undefined, 8, 120}}, "", 40, 70,
         {ExifVersion, PixelX}},
        {"interoperability_at_a_thumbnail_directory", {{ExifPointer, Long, 1, 40}},
         {version, {InteroperabilityPointer, Long, 1, 70}}, {{0x0103, Short, 1, 6}, {0x0201, Long, 1, 120}},
         "the directory its interoperability entry leads to, whose tags are not interoperability ones", 40, 0,
         {ExifVersion}},
        {"entries_swapped_each_with_a_stray_tag_of_the_other_role",
         {{ExifPointer, Long, 1, 90}, {GpsPointer, Long, 1, 40}},
         {{5, Byte, 1, 1}, version, {PixelX, Long, 1, 32}},
         {gps[0], gps[1], {0x9003, Ascii, 16, 140}},
         "1 Exif entry in its GPS directory, where a copy cannot carry it, "
         "1 GPS entry in its Exif directory, where a copy cannot carry it",
         40, 90, {ExifVersion, PixelX}, 90},
        {"gps_at_an_interoperability_directory", {{ExifPointer, Long, 1, 40}, {GpsPointer, Long, 1, 70}},
         {version, {PixelX, Long, 1, 32}}, interoperability,
         "the directory its GPS entry leads to, whose tags are not GPS ones", 40, 0, {ExifVersion, PixelX}},
        {"exif_at_an_interoperability_directory", {{ExifPointer, Long, 1, 70}}, {version}, interoperability,
         "the directory its Exif entry leads to, whose tags are not Exif ones", 0, 0, {ExifVersion}},
        // Exposure and aperture beside three GPS tags, as some phones write them: the
        // directory is GPS, and what is not GPS in it is named.
        {"the_exif_entry_at_a_mostly_gps_directory", {{ExifPointer, Long, 1, 40}, {IccProfile, Short, 1, 1}},
         {gps[0], gps[1], {5, Byte, 1, 1}, exposureTime, fNumber}, {},
         "2 Exif entries in its GPS directory, where a copy cannot carry them", 0, 40, {0, 1, 5}, 140},
        // Left out, the broken entry no longer ties the directory's tags: read again, the
        // directory would say GPS and be left out whole.
        {"a_broken_entry_ties_the_roles", {{ExifPointer, Long, 1, 40}}, {{PixelX, Long, 2, 0x7FFFFFF0}, gps[0]}, {},
         "some of its Exif entries are broken, 1 GPS entry in its Exif directory, where a copy cannot carry it", 40, 0,
         {}, 140},
        {"the_gps_entry_at_a_mostly_exif_directory", {{GpsPointer, Long, 1, 40}},
         {gps[0], gps[1], exposureTime, fNumber, version}, {},
         "2 GPS entries in its Exif directory, where a copy cannot carry them", 40, 0,
         {ExposureTime, FNumber, ExifVersion}, 140},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray block = Block({{8, c.first}, {40, c.at40}, {c.otherAt, c.other}});
        const ValidExif sound = ValidExif::From(block);
        EXPECT_EQ(sound.leftOut.toStdString(), c.leftOut);
        EXPECT_EQ(PlaceOf(sound.block, ExifPointer), c.exifAt);
        EXPECT_EQ(PlaceOf(sound.block, GpsPointer), c.gpsAt);
        EXPECT_EQ(Tags(sound.block, 40), c.tagsAt40);
        const std::vector<unsigned> first = Tags(sound.block, 8);
        EXPECT_TRUE(std::is_sorted(first.begin(), first.end()));
        const ValidExif again = ValidExif::From(sound.block);
        EXPECT_EQ(again.block, sound.block);
        EXPECT_EQ(again.leftOut.toStdString(), "");
    }
}
