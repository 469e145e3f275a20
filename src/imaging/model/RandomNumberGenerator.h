#pragma once

#include <cstdint>

// The Park-Miller minimal standard generator (multiplier 16807, modulus 2^31 - 1). Renders
// seed it from the photo's stored seed, so grain, noise and dust repeat exactly; the
// sequence of states depends only on the seed and the number of draws. A plain value:
// every task owns its own copy, none is shared between threads.
class RandomNumberGenerator
{
public:
    static constexpr std::int32_t Modulus = 2147483647;

    // Seeded from the clock.
    RandomNumberGenerator();
    explicit RandomNumberGenerator(std::int32_t value) { Seed(value); }

    void SeedFromClock();

    // Each draw advances one step and derives its value from the new state only.
    int NextInt(int n) { return Step() % n; }
    int NextIntInRange(int low, int high) { return low + Step() % (high - low); }
    double NextDouble(double max) { return Step() / 2147483647.0 * max; }
    // The state is rounded to single precision first, so the largest states give exactly
    // 1 (or max, or high).
    float NextUnitFloat() { return static_cast<float>(Step()) * UnitScale; }
    float NextFloat(float max) { return static_cast<float>(Step()) * UnitScale * max; }
    float NextFloatInRange(float low, float high)
    {
        return static_cast<float>(Step()) * UnitScale * (high - low) + low;
    }

    // The state: always in 1 to 2^31 - 2 once constructed.
    std::int32_t seed = 1;

private:
    static constexpr float UnitScale = 1.0f / 2147483648.0f;

    // Schrage's method: 16807 * s mod (2^31 - 1) without leaving 32 bits.
    static constexpr std::int32_t Advance(std::int32_t state)
    {
        const std::int32_t next = 16807 * (state % 127773) - 2836 * (state / 127773);
        return next <= 0 ? next + Modulus : next;
    }

    std::int32_t Step()
    {
        seed = Advance(seed);
        return seed;
    }

    // Any value maps into 1 to 2^31 - 2; the stored state is one step past it.
    void Seed(std::int32_t value);
};
