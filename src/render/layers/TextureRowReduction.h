#pragma once

#include <QSize>
#include <cstdint>
#include <functional>
#include <vector>

// Reduces a picture of 8-bit samples that arrives a row at a time, top to bottom, to a
// smaller size as it arrives: each pixel of the result is the mean of the part of the
// picture it covers, weighed by how much of each pixel it covers (with alpha, the colour
// is weighed by alpha too, so that transparent pixels lend it nothing). Only the row being
// reduced and two rows of the result are held, whatever the picture's size, so a large
// texture is never held whole at its own size.
class TextureRowReduction
{
public:
    using RowSink = std::function<void(int y, const unsigned char* row)>;

    // A picture of from pixels, each of channels samples with alpha last where alpha (grey
    // or RGB, so alpha makes two or four samples), to one of to pixels, no larger either
    // way. Throws std::invalid_argument for other pixels.
    TextureRowReduction(const QSize& from, const QSize& to, int channels, bool alpha);

    // Takes the picture's next row (from's width of pixels) and hands each row of the
    // result it completes to store.
    void AddRow(const unsigned char* row, const RowSink& store);

    // What a reduction of a picture of width to a width holds, in bytes.
    static std::uint64_t WorkingBytes(int fromWidth, int toWidth, int channels);

    // The one or two pixels of the result that a pixel of the picture falls on along one
    // side: the first, with its share of the pixel, and the next, with the rest (in units
    // of which the picture's length along that side covers one pixel of the result; a
    // pixel's shares add up to the result's length).
    struct Span
    {
        std::uint32_t first = 0;
        std::uint32_t toFirst = 0;
    };

private:
    static Span SpanOf(int index, int from, int to);
    void StoreRow(int y, const std::vector<std::uint64_t>& sums, const RowSink& store);

    QSize from;
    QSize to;
    int channels;
    bool alpha;
    std::vector<Span> columns;
    int nextRow = 0;
    // The current row reduced along its length, then the sums of the result's row being
    // gathered and of the one after it; each one pixel longer than the result's rows, so
    // that a share of nothing may fall past the end.
    std::vector<std::uint64_t> reducedRow;
    std::vector<std::uint64_t> current;
    std::vector<std::uint64_t> following;
    std::vector<unsigned char> stored;
};
