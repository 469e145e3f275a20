/*
 * Feeds a table of ICC profiles to ValidIccProfile::From and checks its two results together: the
 * bytes it keeps and the line it gives for a profile left out. The rows start from an sRGB or a
 * wide-gamut profile and change a single number, a tag or the length, so that a failure points at
 * one check. Rows that hold exactly enough stand beside rows one byte short, which pins the limits
 * from both sides.
 */
#include <gtest/gtest.h>

#include "formats/metadata/ValidIccProfile.h"
#include "formats/metadata/SrgbIccProfile.h"
#include "support/TestIccProfiles.h"

namespace {

const char* const Broken = "its ICC profile is broken";

// Writes value over four bytes from at, highest byte first, the order in which ICC profiles store
// numbers. The array comes by value, so the caller's profile stays as it was for the next row. All
// four bytes must lie inside the profile.
QByteArray WithLong(QByteArray profile, int at, unsigned value)
{
    // The shifts run 24, 16, 8, 0: 0x61637371 at 36 becomes the letters acsq, one off the acsp
    // that marks a profile.
    for (int b = 0; b < 4; ++b)
        profile[at + b] = char(value >> (24 - 8 * b));
    return profile;
}

// The bytes where the first tag's entry gives its offset.
constexpr int FirstTagOffset = 128 + 4 + 4;

} // namespace

// A profile is kept byte for byte up to the size it declares, or left out whole with a
// line: where its header, tag table or a tag does not fit its bytes, and where a lookup
// table declares more grid and curves than it holds, which the colour engine allocates
// before reading.
TEST(ValidIccProfile, KeepsASoundProfileAndLeavesOutOneThatDoesNotHoldWhatItDeclares)
{
    const QByteArray srgb = SrgbIccProfile();
    const QByteArray wide = WideGamutIccProfile();
    // The grid rows turn on one sum: 4 points in 3 dimensions are 64 nodes of 3 values, 192, and
    // with two curve sets of 3 * 2 entries 204 values, or 408 bytes at 16 bits. 408 is kept, 407
    // is not. A grid of 255 points with 15 outputs would need 255^3 * 15, about 249 million
    // values, against 8 bytes held. The offset 0xFFFFFFF0 passes 2^32 once 16 bytes are added, so
    // a 32-bit sum of offset and size could wrap to a small number.
    const struct
    {
        const char* name;
        QByteArray bytes;
        // Empty where the profile is to be left out; shorter than bytes where only the declared
        // size is to stay.
        QByteArray kept;
    } cases[] = {
        {"none", QByteArray(), QByteArray()},
        {"srgb", srgb, srgb},
        {"matrix_and_curves", wide, wide},
        {"sixteen_bit_table_the_engine_wrote", WithLookupTable(wide, 2.1), WithLookupTable(wide, 2.1)},
        {"a_to_b_table_the_engine_wrote", WithLookupTable(wide, 4.3), WithLookupTable(wide, 4.3)},
        {"sixteen_bit_table_holding_its_grid",
         WithRawIccTag(wide, "A2B1", IccTableTag(true, 3, 3, 4, 2 * (3 * 2 + 64 * 3 + 3 * 2))),
         WithRawIccTag(wide, "A2B1", IccTableTag(true, 3, 3, 4, 2 * (3 * 2 + 64 * 3 + 3 * 2)))},
        {"a_to_b_grid_of_bytes_holding_its_grid", WithRawIccTag(wide, "A2B1", IccAToBGridTag(3, 3, 4, 1, 64 * 3)),
         WithRawIccTag(wide, "A2B1", IccAToBGridTag(3, 3, 4, 1, 64 * 3))},
        {"bytes_past_its_size", srgb + QByteArray(100, 'z'), srgb},
        {"garbage", QByteArray(600, 'x'), QByteArray()},
        {"shorter_than_a_header", srgb.left(100), QByteArray()},
        {"size_past_its_bytes", srgb.left(srgb.size() - 1), QByteArray()},
        {"size_inside_its_header", WithLong(srgb, 0, 64), QByteArray()},
        {"no_signature", WithLong(srgb, 36, 0x61637371), QByteArray()},
        {"tag_table_past_its_size", WithLong(srgb, 128, 0x10000000), QByteArray()},
        {"tag_past_its_size", WithLong(srgb, FirstTagOffset, unsigned(srgb.size()) - 4), QByteArray()},
        {"tag_at_an_offset_past_everything", WithLong(srgb, FirstTagOffset, 0xFFFFFFF0), QByteArray()},
        {"sixteen_bit_grid_of_255_points_with_15_outputs",
         WithRawIccTag(wide, "A2B0", IccTableTag(true, 3, 15, 255, 8)), QByteArray()},
        {"sixteen_bit_grid_one_value_short",
         WithRawIccTag(wide, "A2B1", IccTableTag(true, 3, 3, 4, 2 * (3 * 2 + 64 * 3 + 3 * 2) - 1)), QByteArray()},
        {"sixteen_bit_curves_longer_than_the_table",
         WithRawIccTag(wide, "A2B1", WithLong(IccTableTag(true, 3, 3, 2, 64), 48, 0xFFFFFFFF)), QByteArray()},
        {"eight_bit_grid_of_255_points_with_15_outputs", WithRawIccTag(wide, "A2B0", IccTableTag(false, 3, 15, 255, 8)),
         QByteArray()},
        {"a_to_b_grid_of_255_points_with_15_outputs", WithRawIccTag(wide, "A2B0", IccAToBGridTag(3, 15, 255, 2, 8)),
         QByteArray()},
        {"a_to_b_grid_of_15_dimensions",
         WithRawIccTag(wide, "B2A0", IccAToBGridTag(15, 3, 255, 2, 8)), QByteArray()},
        {"a_to_b_grid_one_value_short", WithRawIccTag(wide, "A2B1", IccAToBGridTag(3, 3, 4, 2, 2 * 64 * 3 - 1)),
         QByteArray()},
        {"a_to_b_grid_of_three_byte_values", WithRawIccTag(wide, "A2B1", IccAToBGridTag(3, 3, 2, 3, 1000)),
         QByteArray()},
        {"a_to_b_grid_past_the_table", WithRawIccTag(wide, "A2B1", IccAToBGridTag(3, 3, 2, 2, 0).left(40)),
         QByteArray()},
        {"curve_holding_its_entries", WithRawIccTag(wide, "kTRC", QByteArray("curv\0\0\0\0\0\0\0\2\0\0\xFF\xFF", 16)),
         WithRawIccTag(wide, "kTRC", QByteArray("curv\0\0\0\0\0\0\0\2\0\0\xFF\xFF", 16))},
        {"curve_of_more_entries_than_it_holds",
         WithRawIccTag(wide, "kTRC", QByteArray("curv\0\0\0\0\x7F\xFF\xFF\xF0\0\0\xFF\xFF", 16)), QByteArray()},
        {"a_to_b_table_shorter_than_its_header", WithRawIccTag(wide, "A2B1", QByteArray("mAB \0\0\0\0\3\3", 10)),
         QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty profile gives an empty result and no line, so a fixture that came out empty
        // could pass unnoticed. Only the row named none may be empty; the name is wrapped in a
        // QByteArray to compare its text, not its address.
        ASSERT_EQ(c.bytes.isEmpty(), QByteArray(c.name) == "none") << "the fixture could not be made";
        const ValidIccProfile sound = ValidIccProfile::From(c.bytes);
        EXPECT_EQ(sound.profile, c.kept);
        // No line is due for an empty input or a kept profile; an input with bytes of which
        // nothing is kept must give exactly Broken.
        EXPECT_EQ(sound.leftOut, c.bytes.isEmpty() || !c.kept.isEmpty() ? QString() : QString(Broken));
    }
}
