#include "render/layers/TextureRowReduction.h"

#include <algorithm>
#include <stdexcept>

TextureRowReduction::Span TextureRowReduction::SpanOf(int index, int from, int to)
{
    // Pixel index of the picture covers [index * to, (index + 1) * to) where pixel i of
    // the result covers [i * from, (i + 1) * from): integers, so no share is rounded.
    const std::uint64_t start = static_cast<std::uint64_t>(index) * static_cast<std::uint64_t>(to);
    const std::uint64_t end = start + static_cast<std::uint64_t>(to);
    const std::uint64_t first = start / static_cast<std::uint64_t>(from);
    const std::uint64_t boundary = (first + 1) * static_cast<std::uint64_t>(from);
    const std::uint64_t toFirst = std::min(end, boundary) - start;
    return Span{static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(toFirst)};
}

TextureRowReduction::TextureRowReduction(const QSize& from, const QSize& to, int channels, bool alpha)
    : from(from), to(to), channels(channels), alpha(alpha), columns(static_cast<std::size_t>(from.width()))
{
    if (channels < 1 || channels > 4 || alpha != (channels % 2 == 0))
        throw std::invalid_argument("a texture's pixels are grey or RGB, with alpha or without");
    for (int x = 0; x < from.width(); ++x)
        columns[static_cast<std::size_t>(x)] = SpanOf(x, from.width(), to.width());
    const std::size_t sums = static_cast<std::size_t>(to.width() + 1) * static_cast<std::size_t>(channels);
    reducedRow.assign(sums, 0);
    current.assign(sums, 0);
    following.assign(sums, 0);
    stored.assign(static_cast<std::size_t>(to.width()) * static_cast<std::size_t>(channels), 0);
}

std::uint64_t TextureRowReduction::WorkingBytes(int fromWidth, int toWidth, int channels)
{
    const auto sums = static_cast<std::uint64_t>(toWidth + 1) * static_cast<std::uint64_t>(channels);
    return static_cast<std::uint64_t>(fromWidth) * sizeof(Span) + 3 * sums * sizeof(std::uint64_t) + sums;
}

namespace {

// Adds each pixel of a row of the picture to the one or two pixels of the reduced row it
// falls on, with its shares; with alpha, the colours weighed by it. The pixel's make-up is
// known when compiled: this loop runs for every sample of a large texture.
template <int Channels, bool Alpha>
void ReduceAlongTheRow(const unsigned char* row, int width, const TextureRowReduction::Span* spans,
                       std::uint64_t length, std::uint64_t* sums)
{
    constexpr int Colours = Alpha ? Channels - 1 : Channels;
    for (int x = 0; x < width; ++x, row += Channels) {
        const TextureRowReduction::Span span = spans[x];
        std::uint64_t* first = sums + static_cast<std::size_t>(span.first) * Channels;
        std::uint64_t* next = first + Channels;
        const std::uint64_t toFirst = span.toFirst;
        const std::uint64_t toNext = length - toFirst;
        const std::uint64_t weight = Alpha ? row[Colours] : 1;
        for (int c = 0; c < Colours; ++c) {
            const std::uint64_t sample = row[c] * weight;
            first[c] += toFirst * sample;
            next[c] += toNext * sample;
        }
        if (Alpha) {
            first[Colours] += toFirst * weight;
            next[Colours] += toNext * weight;
        }
    }
}

} // namespace

void TextureRowReduction::AddRow(const unsigned char* row, const RowSink& store)
{
    std::fill(reducedRow.begin(), reducedRow.end(), 0);
    const auto length = static_cast<std::uint64_t>(to.width());
    const auto reduce = channels == 1   ? ReduceAlongTheRow<1, false>
                        : channels == 2 ? ReduceAlongTheRow<2, true>
                        : channels == 3 ? ReduceAlongTheRow<3, false>
                                        : ReduceAlongTheRow<4, true>;
    reduce(row, from.width(), columns.data(), length, reducedRow.data());
    const Span span = SpanOf(nextRow, from.height(), to.height());
    const std::uint64_t toFirst = span.toFirst;
    const std::uint64_t toNext = static_cast<std::uint64_t>(to.height()) - toFirst;
    for (std::size_t i = 0; i < reducedRow.size(); ++i)
        current[i] += toFirst * reducedRow[i];
    if (toNext > 0)
        for (std::size_t i = 0; i < reducedRow.size(); ++i)
            following[i] += toNext * reducedRow[i];
    ++nextRow;
    // The result's row is complete once no later row of the picture falls on it.
    if (nextRow == from.height() || SpanOf(nextRow, from.height(), to.height()).first != span.first) {
        StoreRow(static_cast<int>(span.first), current, store);
        current.swap(following);
        std::fill(following.begin(), following.end(), 0);
    }
}

void TextureRowReduction::StoreRow(int y, const std::vector<std::uint64_t>& sums, const RowSink& store)
{
    // Every pixel of the result covers the whole of from's area in the units of the shares.
    // Multiplied by the inverse of the divisor: a division for every sample of a large
    // texture would take a good part of its decoding's time.
    const double area = static_cast<double>(from.width()) * static_cast<double>(from.height());
    const double perArea = 1.0 / area;
    const int colours = alpha ? channels - 1 : channels;
    const auto rounded = [](double value) { return static_cast<unsigned char>(std::min(value + 0.5, 255.0)); };
    for (int x = 0; x < to.width(); ++x) {
        const std::uint64_t* sum = sums.data() + static_cast<std::size_t>(x) * channels;
        unsigned char* pixel = stored.data() + static_cast<std::size_t>(x) * channels;
        // With alpha the colours are weighed by it: their divisor is the alpha gathered.
        const double perColour = !alpha ? perArea : sum[colours] > 0 ? 1.0 / static_cast<double>(sum[colours]) : 0.0;
        for (int c = 0; c < colours; ++c)
            pixel[c] = rounded(static_cast<double>(sum[c]) * perColour);
        if (alpha)
            pixel[colours] = rounded(static_cast<double>(sum[colours]) * perArea);
    }
    store(y, stored.data());
}
