/*
 * Checks the generator's state sequence and how each kind of draw is derived from it. The
 * constructor scrambles its argument into the state, while assigning seed sets the state directly,
 * which the tests use to replay a draw or start from a chosen state. A draw first steps the state
 * and then computes its result from the new one.
 */
#include "imaging/model/RandomNumberGenerator.h"

#include <gtest/gtest.h>

namespace {

TEST(RandomNumberGeneratorTest, SeedsMapOntoTheGeneratorsRange)
{
    struct Case
    {
        std::int32_t value;
        std::int32_t stored;
    };
    // The arguments wrap with period 2147483646, so 0 and 2147483646 give the same state and
    // negative ones count back from the top. State 0 must not occur, since multiplying would never
    // leave it.
    const Case cases[] = {
        {0, 16807},
        {2147483646, 16807},
        {2147483647, 33614},
        {-1, RandomNumberGenerator(2147483645).seed},
        {-2147483647 - 1, RandomNumberGenerator(2147483644).seed},
    };
    for (const Case& test : cases)
        EXPECT_EQ(RandomNumberGenerator(test.value).seed, test.stored) << test.value;
}

TEST(RandomNumberGeneratorTest, ReproducesTheMinimalStandardSequence)
{
    RandomNumberGenerator states(0);
    for (std::int32_t expected : {282475249, 1622650073, 984943658}) {
        // NextInt(1) serves only to step the state.
        states.NextInt(1);
        EXPECT_EQ(states.seed, expected);
    }

    RandomNumberGenerator ints(0);
    for (int expected : {49, 73, 58})
        EXPECT_EQ(ints.NextInt(100), expected);

    // 10000 steps from state 1 reach 1043618065: the classic check of a correct generator.
    RandomNumberGenerator longRun(0);
    longRun.seed = 1;
    for (int i = 0; i < 10000; ++i)
        longRun.NextInt(2);
    EXPECT_EQ(longRun.seed, 1043618065);
}

TEST(RandomNumberGeneratorTest, DrawsDeriveFromTheNewStateOnly)
{
    RandomNumberGenerator generator(0);
    EXPECT_FLOAT_EQ(generator.NextUnitFloat(), 0.13153779f);
    // The second state modulo the width 20 is 13, so the draw is 3; the upper bound 10 is
    // exclusive.
    EXPECT_EQ(generator.NextIntInRange(-10, 10), -10 + 1622650073 % 20);
    EXPECT_DOUBLE_EQ(generator.NextDouble(2.0), 984943658 / 2147483647.0 * 2.0);
    const std::int32_t before = generator.seed;
    const float drawn = generator.NextFloatInRange(1.0f, 3.0f);
    RandomNumberGenerator replay(0);
    replay.seed = before;
    EXPECT_EQ(drawn, replay.NextFloat(2.0f) + 1.0f);
}

// A state whose successor is next: the generator is a bijection, so step back with the
// inverse of the multiplier.
std::int32_t Predecessor(std::int32_t next)
{
    const std::int64_t inverse = 1407677000; // 16807 * inverse = 1 mod (2^31 - 1)
    // The product needs 64 bits: both factors are below 2^31, so it stays below 2^62.
    return static_cast<std::int32_t>(next * inverse % RandomNumberGenerator::Modulus);
}

TEST(RandomNumberGeneratorTest, FloatDrawsReachTheirTopAtTheLargestStates)
{
    struct Case
    {
        std::int32_t state;
        bool roundsToTop;
    };
    // Single precision rounds states from 2^31 - 64 upward to 2^31.
    const Case cases[] = {{2147483646, true}, {2147483584, true}, {2147483583, false}, {16807, false}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.state);
        RandomNumberGenerator generator(0);
        generator.seed = Predecessor(test.state);
        // Copies let each kind of draw start from the same state, as a draw changes its generator.
        RandomNumberGenerator unit = generator, scaled = generator, ranged = generator, precise = generator;
        EXPECT_EQ(unit.NextUnitFloat() == 1.0f, test.roundsToTop);
        EXPECT_EQ(unit.seed, test.state);
        EXPECT_EQ(scaled.NextFloat(3.0f) == 3.0f, test.roundsToTop);
        EXPECT_EQ(ranged.NextFloatInRange(-2.0f, 5.0f) == 5.0f, test.roundsToTop);
        EXPECT_LT(precise.NextDouble(1.0), 1.0);
    }
}

} // namespace
