/*
 * Writes a PNG through libpng as a TestPngOptions describes it. WriteTestPng opens the file and
 * creates libpng's structures in a Writer, which releases them when it goes out of scope.
 * WriteOrFail runs Write under a setjmp, so that a libpng error comes back as false and is then
 * thrown as an exception. Write sets header, palette, transparency and leading texts before
 * png_write_info, then sends the packed rows, then an XMP packet meant to follow them.
 */
#include "support/TestPngFiles.h"

#include <QFile>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <png.h>
#include <stdexcept>

#include "support/TestImageFiles.h"

namespace {

// Holds what a write has acquired so far. Handles may still be null, as WriteTestPng throws
// between the steps that fill them, so the destructor tests them and passes info only when it was
// created.
struct Writer
{
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Writer()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
        if (file)
            std::fclose(file);
    }
};

int ChannelsOf(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

void WriteXmp(png_structp png, png_infop info, const QByteArray& xmp, bool compressed)
{
    // png_set_text copies the key and the text, so this local structure need not outlive the call.
    // Set before png_write_info, the chunk goes ahead of the picture; set afterwards,
    // png_write_end writes it.
    png_text text = {};
    text.compression = compressed ? PNG_ITXT_COMPRESSION_zTXt : PNG_ITXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("XML:com.adobe.xmp");
    text.text = const_cast<char*>(xmp.constData());
    text.itxt_length = static_cast<std::size_t>(xmp.size());
    png_set_text(png, info, &text, 1);
}

// Packs the samples of one row as the bit depth stores them, most significant first.
std::vector<png_byte> PackedRow(const TestPngOptions& options, int y, int channels)
{
    // Two bytes a sample hold the deepest case, 16 bits. Zeroed, because the loop below only sets
    // bits.
    std::vector<png_byte> row(png_size_t(options.width) * channels * 2 + 1, 0);
    const unsigned maximum = (1u << options.bitDepth) - 1;
    std::size_t bit = 0;
    for (int x = 0; x < options.width; ++x) {
        const std::vector<unsigned> samples = options.pixel ? options.pixel(x, y) : std::vector<unsigned>();
        for (int c = 0; c < channels; ++c) {
            const unsigned value = options.pixel ? samples.at(std::size_t(c)) : TestSample(x, y, c, maximum);
            // At depth 2 the samples 1, 2, 3, 0 become the bits 01 10 11 00, the byte 0x6C; at
            // depth 16 the high byte comes first, as PNG stores it. Bits of a value above the
            // depth are dropped.
            for (int b = options.bitDepth - 1; b >= 0; --b, ++bit)
                if (value >> b & 1u)
                    row[bit / 8] |= png_byte(0x80u >> (bit % 8));
        }
    }
    return row;
}

void Write(Writer& writer, const TestPngOptions& options)
{
    const int channels = ChannelsOf(options.colourType);
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    for (const QRgb colour : options.palette) {
        palette.push_back(png_color{png_byte(qRed(colour)), png_byte(qGreen(colour)), png_byte(qBlue(colour))});
        alphas.push_back(png_byte(qAlpha(colour)));
    }
    png_color_16 key = {};
    if (options.transparent.size() == 1)
        key.gray = png_uint_16(options.transparent[0]);
    if (options.transparent.size() == 3) {
        key.red = png_uint_16(options.transparent[0]);
        key.green = png_uint_16(options.transparent[1]);
        key.blue = png_uint_16(options.transparent[2]);
    }
    png_init_io(writer.png, writer.file);
    // Fast: the large fixtures are mostly of one colour.
    png_set_compression_level(writer.png, 1);
    png_set_IHDR(writer.png, writer.info, png_uint_32(options.width), png_uint_32(options.height), options.bitDepth,
                 options.colourType, options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) {
        png_set_PLTE(writer.png, writer.info, palette.data(), int(palette.size()));
        // One alpha other than 255 is enough for a tRNS chunk, which then takes the whole list,
        // one alpha per palette entry.
        for (const png_byte alpha : alphas)
            if (alpha != 255) {
                png_set_tRNS(writer.png, writer.info, alphas.data(), int(alphas.size()), nullptr);
                break;
            }
    }
    if (!options.transparent.empty())
        png_set_tRNS(writer.png, writer.info, nullptr, 0, &key);
    std::vector<png_text> texts(static_cast<std::size_t>(options.textsBefore));
    for (png_text& text : texts) {
        text.compression = PNG_ITXT_COMPRESSION_zTXt;
        text.key = const_cast<char*>("Comment");
        text.text = const_cast<char*>("a comment");
        text.itxt_length = 9;
    }
    if (!texts.empty())
        png_set_text(writer.png, writer.info, texts.data(), static_cast<int>(texts.size()));
    if (!options.xmp.isEmpty() && !options.xmpAfterPicture)
        WriteXmp(writer.png, writer.info, options.xmp, options.xmpCompressed);
    png_write_info(writer.png, writer.info);
    // 7 for Adam7, 1 otherwise. libpng picks each pass's pixels itself, so the loop below hands it
    // the full rows again in each pass: 3 interlaced rows take 21 calls.
    const int passes = png_set_interlace_handling(writer.png);
    TestPngOptions rowOptions = options;
    if (!options.everywhere.empty())
        rowOptions.pixel = [&options](int, int) { return options.everywhere; };
    std::vector<png_byte> row;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < options.height; ++y) {
            // With everywhere set the rows are all alike, so one is packed and reused for the
            // whole picture.
            if (row.empty() || options.everywhere.empty())
                row = PackedRow(rowOptions, y, channels);
            png_write_row(writer.png, row.data());
        }
    if (!options.xmp.isEmpty() && options.xmpAfterPicture)
        WriteXmp(writer.png, writer.info, options.xmp, options.xmpCompressed);
    png_write_end(writer.png, writer.info);
}

// libpng long-jumps here from an error; nothing of this frame is in use after the jump.
bool WriteOrFail(Writer& writer, const TestPngOptions& options)
{
    // setjmp gives 0 at first and non-zero when libpng jumps back. The jump is valid only while
    // this function is still running, so Write has to be called from here.
    if (setjmp(png_jmpbuf(writer.png)))
        return false;
    Write(writer, options);
    return true;
}

} // namespace

void WriteTestPng(const QString& path, const TestPngOptions& options)
{
    Writer writer;
    writer.file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!writer.file)
        throw std::runtime_error("cannot create " + path.toStdString());
    // Null handlers keep libpng's own, whose error handler jumps to the point WriteOrFail sets.
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    writer.info = writer.png ? png_create_info_struct(writer.png) : nullptr;
    if (!writer.info)
        throw std::runtime_error("libpng has no memory");
    if (!WriteOrFail(writer, options))
        throw std::runtime_error("libpng could not write " + path.toStdString());
}
