#pragma once

#include <QList>
#include <memory>

#include "formats/codec/ImageEncoder.h"

// Writes a baseline JPEG with a JFIF header in dots per inch, through libjpeg-turbo.
// It stores 8-bit RGB only.
class JpegEncoder : public ImageEncoder
{
public:
    JpegEncoder();
    ~JpegEncoder() override;

    // Quality from 0 to 1; refuses anything else (EINVAL). 0.9 is libjpeg's quality 90.
    void SetQuality(float quality);
    // An Exif block (APP1 payload) written after the JFIF header; empty writes none.
    // Refuses a block longer than a marker can hold (EINVAL).
    void SetExifBlock(const QByteArray& block);
    // APP1 payloads of XMP (PhotoXmp::JpegPayloads), written after the Exif block, in
    // order; refuses a payload longer than a marker can hold (EINVAL).
    void SetXmpPayloads(const QList<QByteArray>& payloads);
    // An APP13 payload of Photoshop resources (IptcIim::JpegPayload) written after the
    // profile, and comments written after it, in order; empty writes none. Refuses a payload
    // longer than a marker can hold (EINVAL).
    void SetPhotoshopResources(const QList<QByteArray>& payloads);
    void SetComments(const QList<QByteArray>& comments);
    // Whether a colour profile fits the 255 chunks a JPEG numbers (one byte counts them);
    // one that does not is left out of the file, never written with a count that wrapped.
    static bool CanHoldColourProfile(const QByteArray& profile);
    // Whether an Exif block fits the one segment a JPEG keeps it in (a TIFF's may not).
    static bool CanHoldExifBlock(const QByteArray& block);

    void Open(int descriptor) override;
    PixelFormat SetPixelFormat(const PixelFormat& wanted) override;
    void CommitFrame() override;
    void Commit() override;

protected:
    int MaximumDimension() const override;
    double MaximumResolution() const override { return 65535.0; }
    void EncodeRows(const RowSource& source) override;

private:
    // Refuses (EINVAL) where one of the payloads is longer than a marker can hold.
    static void RefuseLongerThanAMarker(const QList<QByteArray>& payloads, const char* what);

    struct State;
    std::unique_ptr<State> state_;
    int quality_ = 90;
    QByteArray exifBlock_;
    QList<QByteArray> xmpPayloads_;
    QList<QByteArray> photoshopResources_;
    QList<QByteArray> comments_;
};
