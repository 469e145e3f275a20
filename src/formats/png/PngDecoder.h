#pragma once

#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Decodes a PNG with libpng. Opening reads the file's chunks up to its picture data: its
// size, bit depth, colour type and interlacing, so that what decoding holds is known
// before a pixel is decoded. The pixels are delivered once, row by row, as 8-bit samples:
// grey, grey and alpha, RGB, or RGB and alpha, in that order within a pixel (palettes and
// samples of fewer bits expanded, a transparent colour made alpha, 16-bit samples rounded
// to the nearest 8-bit value). Of the optional chunks only the transparency and the first
// XMP packet (an iTXt chunk, stored uncompressed as PNG files store XMP) are read; the rest
// are let go unparsed, and no text is ever inflated. An optional chunk of more than a
// megabyte, or past a few megabytes of them in all, is passed over without reading it,
// except that the transparency and the XMP packet are read wherever they lie; where one of
// them is larger than a megabyte, PassedOver names it.
//
// Every failure throws ImageCodecError (Corrupt for a damaged or cut-off file, TooLarge for
// more chunks than any program writes, Cancelled);
// libpng's own messages become the error's text, never output on the terminal. Running
// out of memory throws std::bad_alloc.
class PngDecoder
{
public:
    // Receives one decoded row of Width() pixels of Channels() samples, valid during the
    // call only.
    using RowSink = std::function<void(int y, const unsigned char* row)>;

    // Takes over an open file descriptor (closed even when the constructor throws) and
    // reads the header chunks. cancel (null for none) is looked at before every read of the
    // file and every row: once it is set, opening or decoding throws Cancelled soon.
    PngDecoder(int descriptor, const std::atomic<bool>* cancel);
    ~PngDecoder();
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    int Width() const;
    int Height() const;
    // Bits of one sample as stored: 1, 2, 4, 8 or 16.
    int StoredBitDepth() const;
    // Whether the file stores grey (with or without alpha) rather than colour or a palette.
    bool StoresGrey() const;
    bool Interlaced() const;
    // The bytes of pixels the file stores, which decoding inflates and unfilters whatever
    // size the rows are delivered at: its rows' samples at their stored bit depth.
    std::uint64_t StoredPixelBytes() const;
    // Samples of a delivered pixel: 1 to 4, alpha last where HasAlpha.
    int Channels() const;
    bool HasAlpha() const;

    // What ReadRows holds besides the caller's own memory, in bytes: libpng's rows and
    // zlib's window, the optional chunk being read and the XMP packet kept, and for an
    // interlaced picture its seven passes in delivered samples, kept until the last has
    // arrived: as many bytes as the whole picture.
    std::uint64_t WorkingBytes() const;

    // Decodes the picture from top to bottom, then reads the chunks after it (the XMP may
    // lie there). A file whose picture is complete and whose end is damaged still counts
    // as read; data that goes on far past the picture is left uninflated, and the chunks
    // after it unread. Throws as the constructor does.
    void ReadRows(const RowSink& sink);

    // The first XMP packet of the file's iTXt chunks (empty for none): of the chunks before
    // the picture until ReadRows has run, of all of them after.
    QByteArray XmpText() const;
    // What of the picture's own the file holds but was passed over, each as a phrase ("its
    // transparency, a chunk of 2000000 bytes, more than one may hold"); empty when nothing
    // was. Of the chunks read so far, as XmpText.
    std::vector<std::string> PassedOver() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
