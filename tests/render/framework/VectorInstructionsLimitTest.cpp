#include <gtest/gtest.h>

#include <algorithm>

#include "render/framework/PlainVectorsOnly.h"
#include "render/framework/VectorInstructionsLimit.h"

namespace {

// The tests that hold every vector path to the plain one run the narrower paths under a
// limit: a limit that did not hold would have them compare a path with itself.
TEST(VectorInstructionsLimit, HoldsTheStepsToItsInstructionsTheNarrowestOfNestedLimitsCounting)
{
    const VectorInstructions widest = WidestVectorInstructions();
    EXPECT_TRUE(ProcessorHas(widest));
    EXPECT_TRUE(ProcessorHas(VectorInstructions::Plain));
    {
        const VectorInstructionsLimit avx2(VectorInstructions::Avx2);
        EXPECT_EQ(WidestVectorInstructions(), std::min(widest, VectorInstructions::Avx2));
        {
            const VectorInstructionsLimit plain(VectorInstructions::Plain);
            const VectorInstructionsLimit wider(VectorInstructions::Avx512);
            EXPECT_EQ(WidestVectorInstructions(), VectorInstructions::Plain);
        }
        EXPECT_EQ(WidestVectorInstructions(), std::min(widest, VectorInstructions::Avx2));
    }
    EXPECT_EQ(WidestVectorInstructions(), widest);
    {
        const PlainVectorsOnly plainOnly;
        EXPECT_EQ(WidestVectorInstructions(), VectorInstructions::Plain);
    }
    EXPECT_EQ(WidestVectorInstructions(), widest);
}

} // namespace
