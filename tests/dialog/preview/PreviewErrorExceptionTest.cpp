/*
 * Builds the exception from result codes in a table and checks that its QString message and its
 * what() text both match the expected wording.
 */
#include "dialog/preview/PreviewErrorException.h"

#include <gtest/gtest.h>

namespace {

TEST(PreviewErrorException, MessageForEachResult)
{
    const struct
    {
        int code;
        const char* message;
    } cases[] = {
        {-1, "A general error occurred during previewing.  Restarting the application may fix the problem."},
        {-108, "The filter ran out of available memory while rendering the preview image."},
        {0, ""},
        {1, ""},
    };
    for (const auto& c : cases) {
        const PreviewErrorException error{BVResult(c.code)};
        EXPECT_EQ(error.Message(), QString::fromUtf8(c.message)) << c.code;
        // Compares characters; EXPECT_EQ on two char pointers would compare their addresses.
        EXPECT_STREQ(error.what(), c.message);
    }
}

} // namespace
