#include "render/layers/TextureRowReduction.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct ReductionCase
{
    const char* name;
    QSize from;
    QSize to;
    int channels;
    bool alpha;
    std::vector<unsigned char> picture;
    std::vector<unsigned char> expected;
};

// Each pixel of the result is the mean of the picture's area it covers, parts of pixels
// weighed by how much of them it covers, and with alpha the colour of transparent pixels
// counts for nothing; every row of the result arrives once, in order.
TEST(TextureRowReduction, GivesTheMeanOfTheAreaEachPixelCovers)
{
    std::vector<unsigned char> flat(7 * 5 * 3, 123);
    const ReductionCase cases[] = {
        {"halves", {4, 2}, {2, 1}, 1, false, {10, 20, 30, 40, 50, 60, 70, 80}, {35, 55}},
        // Each pixel of the result covers one and a half of the picture's.
        {"three_into_two", {3, 1}, {2, 1}, 1, false, {0, 90, 180}, {30, 150}},
        {"two_rows_into_one_of_the_same_width", {2, 2}, {2, 1}, 1, false, {0, 100, 51, 201}, {26, 151}},
        {"the_same_size", {2, 2}, {2, 2}, 2, true, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"transparent_pixels_lend_no_colour", {2, 1}, {1, 1}, 4, true, {200, 0, 0, 0, 0, 0, 200, 255}, {0, 0, 200, 128}},
        {"wholly_transparent", {2, 1}, {1, 1}, 2, true, {200, 0, 100, 0}, {0, 0}},
        {"one_colour_stays_that_colour", {7, 5}, {3, 2}, 3, false, flat, std::vector<unsigned char>(3 * 2 * 3, 123)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextureRowReduction reduction(c.from, c.to, c.channels, c.alpha);
        std::vector<unsigned char> result;
        int nextRow = 0;
        const std::size_t rowSamples = static_cast<std::size_t>(c.to.width() * c.channels);
        for (int y = 0; y < c.from.height(); ++y)
            reduction.AddRow(c.picture.data() + static_cast<std::size_t>(y * c.from.width() * c.channels),
                             [&](int row, const unsigned char* samples) {
                                 EXPECT_EQ(row, nextRow++);
                                 result.insert(result.end(), samples, samples + rowSamples);
                             });
        EXPECT_EQ(nextRow, c.to.height());
        EXPECT_EQ(result, c.expected);
    }
}

} // namespace
