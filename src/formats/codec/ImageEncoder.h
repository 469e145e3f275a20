#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <functional>

#include "formats/codec/PixelFormat.h"

// Writes one frame of RGB pixels into a JPEG or TIFF file, in the order of its steps:
// Open, the settings, WritePixels, CommitFrame, Commit. Every step throws ImageCodecError
// with an errno-style code; a failed encoder is discarded, and the file it leaves is
// incomplete.
class ImageEncoder
{
public:
    virtual ~ImageEncoder();
    ImageEncoder(const ImageEncoder&) = delete;
    ImageEncoder& operator=(const ImageEncoder&) = delete;

    // Writes the file through descriptor, an empty file open for writing (and reading)
    // that stays the caller's: the encoder writes through a duplicate of it, closed by
    // Commit or with the encoder. A writer never opens its output by name: the name may
    // by then be another file's.
    virtual void Open(int descriptor) = 0;
    // Refuses empty sizes and sizes beyond the format's limit (EINVAL).
    void SetSize(int width, int height);
    // Dots per inch; refuses values the file cannot hold, zero and negative ones (EINVAL).
    void SetResolution(double x, double y);
    // Takes the wanted format or the nearest one the container can store, and returns it:
    // the rows must then be in that format.
    virtual PixelFormat SetPixelFormat(const PixelFormat& wanted) = 0;
    // An ICC profile to embed; empty embeds none.
    void SetColourProfile(const QByteArray& profile) { colourProfile_ = profile; }
    // All rows at once: red, green, blue per pixel, bytes for 8-bit samples and native
    // unsigned 16-bit values for 16-bit ones, each row stride bytes long without filler.
    // Rows that do not match the size and format refuse with EINVAL.
    void WritePixels(int lineCount, int stride, std::size_t bufferSize, const unsigned char* rows);
    // Gives row y of the frame, asked for from the top down, in the format above; the
    // bytes stay valid until the next call. It may wait for a row still being made, and
    // throws to stop the frame (which is then incomplete).
    using RowSource = std::function<const unsigned char*(int y)>;
    // The rows one at a time, as they come: a frame written while its picture is made.
    void WriteRows(const RowSource& source);
    // Completes the frame's data.
    virtual void CommitFrame() = 0;
    // Completes and closes the file.
    virtual void Commit() = 0;

protected:
    ImageEncoder() = default;

    virtual int MaximumDimension() const = 0;
    virtual double MaximumResolution() const = 0;
    virtual void EncodeRows(const RowSource& source) = 0;

    [[noreturn]] static void Refuse(const char* what);

    int width_ = 0;
    int height_ = 0;
    double resolutionX_ = 72.0;
    double resolutionY_ = 72.0;
    PixelFormat format_ = PixelFormat::Rgb8();
    QByteArray colourProfile_;
};
