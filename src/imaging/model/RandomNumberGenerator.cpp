#include "imaging/model/RandomNumberGenerator.h"

#include <ctime>

#include "imaging/model/PositiveModulo.h"

RandomNumberGenerator::RandomNumberGenerator()
{
    SeedFromClock();
}

void RandomNumberGenerator::SeedFromClock()
{
    // The low 32 bits of the calendar time in seconds, read as a signed value.
    Seed(static_cast<std::int32_t>(static_cast<std::uint32_t>(std::time(nullptr))));
}

void RandomNumberGenerator::Seed(std::int32_t value)
{
    seed = Advance(PositiveModulo(value, Modulus - 1) + 1);
}
