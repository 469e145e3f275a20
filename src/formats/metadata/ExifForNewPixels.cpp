#include "formats/metadata/ExifForNewPixels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "formats/metadata/TiffBlock.h"
#include "formats/metadata/TiffTag.h"
#include "formats/metadata/UprightTurn.h"

namespace {

using namespace TiffTag;

// Bytes of the block, from first up to last.
using Range = std::pair<std::size_t, std::size_t>;

bool StartsAsExifBlock(const QByteArray& block)
{
    return ::StartsAsExifBlock(block.constData(), static_cast<std::size_t>(block.size()));
}

// Where the block's maker notes lie in its TIFF structure; an empty range when it has none
// that fits in it.
Range MakerNotesOf(const QByteArray& block)
{
    if (!StartsAsExifBlock(block))
        return {};
    // A private copy: the reader also serves for changing a block in place.
    std::vector<unsigned char> body(block.begin() + ExifHeaderLength, block.end());
    TiffBlock tiff(body.data(), body.size());
    if (!tiff.ReadByteOrder())
        return {};
    std::uint32_t exif = 0;
    for (const std::size_t entry : tiff.Entries(tiff.Long(4)))
        if (tiff.Tag(entry) == TiffTag::ExifDirectory && !tiff.UnsignedValue(entry, exif))
            return {};
    for (const std::size_t entry : exif != 0 ? tiff.Entries(exif) : std::vector<std::size_t>()) {
        const std::size_t at = tiff.ValueOffset(entry);
        if (tiff.Tag(entry) == TiffTag::MakerNote && at != tiff.Length())
            return {at, at + tiff.ValueSize(entry)};
    }
    return {};
}

// Where a point or a length of the stored pixels lands in the saved ones.
class PixelMapping
{
public:
    explicit PixelMapping(const ExifPixelChange& change) : change_(change)
    {
        const int turnedWidth = QuarterTurn() ? change.storedHeight : change.storedWidth;
        const int turnedHeight = QuarterTurn() ? change.storedWidth : change.storedHeight;
        scaleX_ = turnedWidth > 0 ? double(change.width) / turnedWidth : 1.0;
        scaleY_ = turnedHeight > 0 ? double(change.height) / turnedHeight : 1.0;
    }

    bool QuarterTurn() const { return change_.turn == 6 || change_.turn == 8; }
    double ScaleX() const { return scaleX_; }
    double ScaleY() const { return scaleY_; }

    void MapPoint(std::uint32_t& x, std::uint32_t& y) const
    {
        std::int64_t tx = x;
        std::int64_t ty = y;
        UprightTurn(change_.turn, change_.storedWidth, change_.storedHeight).Turned(x, y, tx, ty);
        x = Scaled(tx, scaleX_, change_.width);
        y = Scaled(ty, scaleY_, change_.height);
    }

    void MapExtent(std::uint32_t& width, std::uint32_t& height) const
    {
        if (QuarterTurn())
            std::swap(width, height);
        width = Scaled(width, scaleX_, 0xFFFF);
        height = Scaled(height, scaleY_, 0xFFFF);
    }

private:
    // A coordinate scaled and kept inside the pixels (or a SHORT, for extents).
    static std::uint32_t Scaled(long long value, double scale, int limit)
    {
        const double scaled = std::floor(static_cast<double>(value) * scale + 0.5);
        return static_cast<std::uint32_t>(std::clamp(scaled, 0.0, std::max(0.0, limit - 1.0)));
    }

    const ExifPixelChange& change_;
    double scaleX_;
    double scaleY_;
};

class ExifEditor
{
public:
    ExifEditor(TiffBlock& tiff, const ExifPixelChange& change) : tiff_(tiff), change_(change), mapping_(change) {}

    // The first directory and the ones it leads to; false when the first does not fit.
    bool Describe()
    {
        // Read once: a value written below may lie over the header in a block made to
        // mislead.
        first_ = tiff_.Long(4);
        const std::size_t first = first_;
        if (!tiff_.Fits(first, 2))
            return false;
        // The byte order and the first directory's place stay, whatever a thumbnail claims.
        kept_.emplace_back(0, TiffType::ClassicHeaderBytes);
        std::size_t exif = 0;
        std::size_t gps = 0;
        for (const std::size_t entry : Directory(first)) {
            switch (tiff_.Tag(entry)) {
            case ImageWidth:
                tiff_.SetUnsignedValue(entry, static_cast<std::uint32_t>(change_.width));
                break;
            case ImageLength:
                tiff_.SetUnsignedValue(entry, static_cast<std::uint32_t>(change_.height));
                break;
            case Orientation:
                tiff_.SetUnsignedValue(entry, static_cast<std::uint32_t>(change_.orientation));
                break;
            case TiffTag::ExifDirectory:
                exif = Pointer(entry);
                break;
            case TiffTag::GpsDirectory:
                gps = Pointer(entry);
                break;
            default:
                break;
            }
        }
        if (exif != 0)
            DescribeExifDirectory(exif);
        if (gps != 0)
            Directory(gps);
        return true;
    }

    // Unlinks the directory after the first (the thumbnail's) and clears what only it used,
    // or cuts it off where it ends the block. Returns the block's new length.
    std::size_t DropThumbnail()
    {
        const std::size_t nextField = tiff_.NextDirectoryField(first_);
        if (!tiff_.Fits(nextField, 4) || tiff_.Long(nextField) == 0)
            return tiff_.Length();
        const std::size_t thumbnail = tiff_.Long(nextField);
        tiff_.SetLong(nextField, 0);
        std::vector<Range> dropped = ThumbnailRanges(thumbnail);
        if (dropped.empty() || Overlaps(dropped, kept_))
            return tiff_.Length();
        std::sort(dropped.begin(), dropped.end());
        // Values are aligned to words: a few bytes between two of them belong to neither.
        constexpr std::size_t alignment = 3;
        std::size_t reached = dropped.front().first;
        for (const Range& range : dropped) {
            if (range.first > reached + alignment)
                break;
            reached = std::max(reached, range.second);
        }
        if (reached + alignment >= tiff_.Length())
            return dropped.front().first;
        for (const Range& range : dropped)
            for (std::size_t i = range.first; i < range.second; ++i)
                tiff_.SetByte(i, 0);
        return tiff_.Length();
    }

private:
    // A directory's entries, its own bytes and its values noted as still in use.
    std::vector<std::size_t> Directory(std::size_t directory)
    {
        std::vector<std::size_t> entries = tiff_.Entries(directory);
        if (entries.empty() && !tiff_.Fits(directory, 2))
            return entries;
        kept_.emplace_back(directory, tiff_.NextDirectoryField(directory) + 4);
        for (const std::size_t entry : entries)
            NoteValue(entry, kept_);
        return entries;
    }

    void NoteValue(std::size_t entry, std::vector<Range>& ranges) const
    {
        const std::size_t size = tiff_.ValueSize(entry);
        const std::size_t at = tiff_.ValueOffset(entry);
        if (size > 4 && at != tiff_.Length())
            ranges.emplace_back(at, at + size);
    }

    std::size_t Pointer(std::size_t entry) const
    {
        std::uint32_t value = 0;
        return tiff_.UnsignedValue(entry, value) ? value : 0;
    }

    void DescribeExifDirectory(std::size_t directory)
    {
        std::size_t interoperability = 0;
        std::size_t focalPlaneX = 0;
        std::size_t focalPlaneY = 0;
        for (const std::size_t entry : Directory(directory)) {
            switch (tiff_.Tag(entry)) {
            case PixelXDimension:
                tiff_.SetUnsignedValue(entry, static_cast<std::uint32_t>(change_.width));
                break;
            case PixelYDimension:
                tiff_.SetUnsignedValue(entry, static_cast<std::uint32_t>(change_.height));
                break;
            case TiffTag::InteroperabilityDirectory:
                interoperability = Pointer(entry);
                break;
            case SubjectArea:
            case SubjectLocation:
                MapSubject(entry);
                break;
            case FocalPlaneXResolution:
                focalPlaneX = entry;
                break;
            case FocalPlaneYResolution:
                focalPlaneY = entry;
                break;
            default:
                break;
            }
        }
        MapFocalPlaneResolution(focalPlaneX, focalPlaneY);
        if (interoperability == 0)
            return;
        for (const std::size_t entry : Directory(interoperability)) {
            if (tiff_.Tag(entry) == RelatedImageWidth)
                tiff_.SetUnsignedValue(entry, static_cast<std::uint32_t>(change_.width));
            else if (tiff_.Tag(entry) == RelatedImageLength)
                tiff_.SetUnsignedValue(entry, static_cast<std::uint32_t>(change_.height));
        }
    }

    // A point, a circle (point and diameter) or a rectangle (centre, width and height) in
    // pixels of the stored photo.
    void MapSubject(std::size_t entry)
    {
        std::uint32_t values[4] = {};
        const std::uint32_t count = std::min<std::uint32_t>(tiff_.Count(entry), 4);
        for (std::uint32_t i = 0; i < count; ++i)
            if (!tiff_.UnsignedValue(entry, values[i], i))
                return;
        if (count < 2)
            return;
        mapping_.MapPoint(values[0], values[1]);
        if (count == 3) {
            std::uint32_t diameter = values[2];
            std::uint32_t same = values[2];
            mapping_.MapExtent(diameter, same);
            values[2] = std::max(diameter, same);
        } else if (count == 4) {
            mapping_.MapExtent(values[2], values[3]);
        }
        for (std::uint32_t i = 0; i < count; ++i)
            tiff_.SetUnsignedValue(entry, values[i], i);
    }

    // Pixels per unit of the sensor along the width and the height of the picture: a
    // reader works out the sensor's size (and the lens's equivalent focal length) from
    // them and the picture's size, which both change together.
    void MapFocalPlaneResolution(std::size_t xEntry, std::size_t yEntry)
    {
        double x = xEntry != 0 ? tiff_.Rational(xEntry) : 0.0;
        double y = yEntry != 0 ? tiff_.Rational(yEntry) : 0.0;
        if (mapping_.QuarterTurn())
            std::swap(x, y);
        if (xEntry != 0 && x > 0.0)
            tiff_.SetRational(xEntry, x * mapping_.ScaleX());
        if (yEntry != 0 && y > 0.0)
            tiff_.SetRational(yEntry, y * mapping_.ScaleY());
    }

    // The thumbnail's directory, its values and its picture.
    std::vector<Range> ThumbnailRanges(std::size_t directory) const
    {
        std::vector<Range> ranges;
        const std::vector<std::size_t> entries = tiff_.Entries(directory);
        if (entries.empty())
            return ranges;
        ranges.emplace_back(directory, std::min(tiff_.NextDirectoryField(directory) + 4, tiff_.Length()));
        std::size_t offsets = 0;
        std::size_t lengths = 0;
        for (const std::size_t entry : entries) {
            NoteValue(entry, ranges);
            if (tiff_.Tag(entry) == ThumbnailOffset || tiff_.Tag(entry) == StripOffsets)
                offsets = entry;
            else if (tiff_.Tag(entry) == ThumbnailLength || tiff_.Tag(entry) == StripByteCounts)
                lengths = entry;
        }
        std::uint32_t at = 0;
        std::uint32_t length = 0;
        for (std::uint32_t i = 0; offsets != 0 && lengths != 0 && tiff_.UnsignedValue(offsets, at, i)
                                  && tiff_.UnsignedValue(lengths, length, i);
             ++i) {
            if (tiff_.Fits(at, length))
                ranges.emplace_back(at, std::size_t{at} + length);
        }
        return ranges;
    }

    static bool Overlaps(const std::vector<Range>& a, const std::vector<Range>& b)
    {
        for (const Range& x : a)
            for (const Range& y : b)
                if (x.first < y.second && y.first < x.second)
                    return true;
        return false;
    }

    TiffBlock& tiff_;
    const ExifPixelChange& change_;
    PixelMapping mapping_;
    std::size_t first_ = 0;
    // Bytes the directories that stay use: their entries and their values.
    std::vector<Range> kept_;
};

} // namespace

QByteArray ExifForNewPixels(const QByteArray& block, const ExifPixelChange& change)
{
    if (!StartsAsExifBlock(block))
        return QByteArray();
    QByteArray edited = block;
    TiffBlock tiff(reinterpret_cast<unsigned char*>(edited.data()) + ExifHeaderLength,
                   static_cast<std::size_t>(edited.size()) - ExifHeaderLength);
    ExifEditor editor(tiff, change);
    if (!tiff.ReadByteOrder() || !editor.Describe())
        return QByteArray();
    edited.truncate(static_cast<int>(ExifHeaderLength + editor.DropThumbnail()));
    return edited;
}

bool MakerNotesKept(const QByteArray& written, const QByteArray& original)
{
    const Range notes = MakerNotesOf(original);
    if (notes.first == notes.second)
        return true;
    const int at = static_cast<int>(ExifHeaderLength + notes.first);
    const int length = static_cast<int>(notes.second - notes.first);
    return MakerNotesOf(written) == notes && written.mid(at, length) == original.mid(at, length);
}
