#include "render/noise/DustSpectrum.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include "imaging/model/RandomNumberGenerator.h"

namespace {
constexpr double TwoPi = 6.283185308;
// Lattice values are unit vectors' coordinates scaled by this.
constexpr double ValueScale = 0.6;
// Second level of the hash: entries address the first 256 values.
constexpr int ValueIndexModulus = DustSpectrum::CornerCount;

void BuildHash(DustSpectrum& spectrum, int seed)
{
    for (int i = 0; i < DustSpectrum::HashSize; ++i) {
        spectrum.permutation[i] = i;
        spectrum.valueIndex[i] = i % ValueIndexModulus;
    }
    RandomNumberGenerator random(seed);
    for (int i = 0; i < DustSpectrum::HashSize; ++i) {
        const int j = random.NextInt(DustSpectrum::HashSize);
        std::swap(spectrum.permutation[i], spectrum.permutation[j]);
        std::swap(spectrum.valueIndex[i], spectrum.valueIndex[j]);
    }
}

void BuildValues(DustSpectrum& spectrum, int seed)
{
    RandomNumberGenerator random(seed);
    std::vector<float>& values = spectrum.values;
    values.assign(DustSpectrum::ValueCount, 0.0f);
    for (int j = 0; 2 * j + 1 < DustSpectrum::ValueCount; ++j) {
        const double angle = random.NextDouble(1.0) * TwoPi;
        values[static_cast<std::size_t>(2 * j)] = static_cast<float>(std::cos(angle) * ValueScale);
        values[static_cast<std::size_t>(2 * j + 1)] = static_cast<float>(std::sin(angle) * ValueScale);
    }
    for (int j = 0; j < DustSpectrum::ValueCount; ++j) {
        const int k = random.NextInt(DustSpectrum::ValueCount);
        std::swap(values[static_cast<std::size_t>(j)], values[static_cast<std::size_t>(k)]);
    }
}

// The upper half of the hashes slopes down along x, the odd ones down along y.
void BuildCorners(DustSpectrum& spectrum)
{
    for (int h = 0; h < DustSpectrum::CornerCount; ++h) {
        DustSpectrum::Corner& corner = spectrum.corners[h];
        corner.value = spectrum.values[static_cast<std::size_t>(h)];
        corner.signX = 1.0f - 2.0f * static_cast<float>(h >> 7);
        corner.signY = 1.0f - 2.0f * static_cast<float>(h & 1);
        corner.unused = 0.0f;
    }
}

// The arguments a spectrum is built from.
struct SpectrumRecipe
{
    float sizeX;
    float sizeY;
    float amplitude;
    int seed;
    float persistence;
    float frequencyScale;
    int octaves;

    // Bit for bit, so that +0 and -0 (or two not-a-numbers) count as the arguments they are.
    bool operator==(const SpectrumRecipe& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
};
static_assert(sizeof(SpectrumRecipe) == 7 * sizeof(float), "compared without padding");

// The spectra built last, shared by every thread: a render draws its dirt band by band,
// each band wanting the same few spectra, and building one shuffles thousands of hash
// entries. A spectrum depends on nothing but its recipe, so one remembered from another
// render is exactly the spectrum building would give.
class RecentSpectra
{
public:
    std::shared_ptr<const DustSpectrum> Find(const SpectrumRecipe& recipe)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        for (const Entry& entry : entries)
            if (entry.recipe == recipe)
                return entry.spectrum;
        return nullptr;
    }

    void Remember(const SpectrumRecipe& recipe, const DustSpectrum& spectrum)
    {
        auto copy = std::make_shared<const DustSpectrum>(spectrum);
        const std::lock_guard<std::mutex> lock(mutex);
        for (const Entry& entry : entries)
            if (entry.recipe == recipe)
                return;
        if (entries.size() == Capacity)
            entries.pop_front();
        entries.push_back(Entry{recipe, std::move(copy)});
    }

private:
    // A few renders' worth (each draws six), about 40 kB each.
    static constexpr std::size_t Capacity = 24;

    struct Entry
    {
        SpectrumRecipe recipe;
        std::shared_ptr<const DustSpectrum> spectrum;
    };

    std::mutex mutex;
    std::deque<Entry> entries;
};

RecentSpectra& Recent()
{
    // Never destroyed: work still running on other threads as the program ends uses it.
    static RecentSpectra* const recent = new RecentSpectra;
    return *recent;
}

void BuildAfresh(DustSpectrum& spectrum, float sizeX, float sizeY, float amplitude, int seed, float persistence,
                 float frequencyScale, int octaves)
{
    BuildHash(spectrum, seed);
    spectrum.amplitude = amplitude;
    spectrum.octaveScale = 0.75f * amplitude;
    BuildValues(spectrum, seed);
    BuildCorners(spectrum);
    spectrum.sizeX = sizeX / frequencyScale;
    spectrum.sizeY = sizeY / frequencyScale;
    spectrum.frequencyX = 1.0f / spectrum.sizeX;
    spectrum.frequencyY = 1.0f / spectrum.sizeY;
    spectrum.persistence = persistence;
    spectrum.octaveCount = ComputeOctaveWeights(persistence, octaves, spectrum.weights);
}

} // namespace

void BuildDustSpectrum(DustSpectrum& spectrum, float sizeX, float sizeY, float amplitude, int seed,
                       float persistence, float frequencyScale, int octaves)
{
    const SpectrumRecipe recipe{sizeX, sizeY, amplitude, seed, persistence, frequencyScale, octaves};
    if (const std::shared_ptr<const DustSpectrum> known = Recent().Find(recipe)) {
        spectrum = *known;
        return;
    }
    BuildAfresh(spectrum, sizeX, sizeY, amplitude, seed, persistence, frequencyScale, octaves);
    Recent().Remember(recipe, spectrum);
}
