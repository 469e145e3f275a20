/*
 * Checks that four letters pack into a 32-bit integer with the first letter in the highest byte,
 * and unpack to the same text.
 */
#include "parameters/FourCharCode.h"

#include <gtest/gtest.h>

namespace {

struct CodeCase
{
    const char* text;
    std::int32_t packed;
};

class FourCharCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(FourCharCodeTest, PacksBigEndianAndUnpacksBack)
{
    const CodeCase& c = GetParam();
    const char text[5] = {c.text[0], c.text[1], c.text[2], c.text[3], 0};
    EXPECT_EQ(FourCharCode(text), c.packed);
    EXPECT_EQ(FourCharCodeText(c.packed), std::string(c.text));
}

// CFsa is the bytes 0x43, 0x46, 0x73, 0x61: 67 * 2^24 + 70 * 2^16 + 115 * 2^8 + 97 = 1128690529.
INSTANTIATE_TEST_SUITE_P(KnownCodes, FourCharCodeTest,
                         ::testing::Values(CodeCase{"CFsa", 1128690529}, CodeCase{"RndS", 1382966355},
                                           CodeCase{"fiF1", 1718175281}));

static_assert(FourCharCode("CFsa") == 0x43467361, "codes fold at compile time");

} // namespace
