// Reading and writing a 24-megapixel photo as the batch loop does for every photo: an
// 8-bit JPEG saved at quality 0.9, and a 16-bit LZW TIFF; and turning a decoded photo
// upright by its orientation. Reported in megapixels per second; the files are made at
// start in a private temporary folder.
#include "measuring/Measurement.h"

#include <QFile>
#include <QTemporaryDir>
#include <boost/make_shared.hpp>
#include <cstdint>
#include <stdexcept>

#include "imaging/model/BVImageBuffer.h"
#include "imaging/io/ImageIO.h"
#include "imaging/resample/TurnUpright.h"
#include "formats/jpeg/JpegEncoder.h"
#include "formats/tiff/TiffEncoder.h"

namespace {

constexpr int Width = 6000;
constexpr int Height = 4000;

// Smooth gradients with a little texture, so that the codecs work about as hard as on a photo.
boost::shared_ptr<BVImageBuffer> Photo(int bytesPerChannel)
{
    auto photo = boost::make_shared<BVImageBuffer>(0, 0, Width, Height, bytesPerChannel, 3);
    for (int y = 0; y < Height; ++y) {
        unsigned char* row = photo->PixelAddress(0, y);
        for (int x = 0; x < Width; ++x)
            for (int c = 0; c < 3; ++c) {
                const unsigned value = (x * (c + 1) / 30 + y / 20 + (x * y) % 7) & 0xFF;
                if (bytesPerChannel == 2)
                    reinterpret_cast<std::uint16_t*>(row)[x * 3 + c] = static_cast<std::uint16_t>(value * 128);
                else
                    row[x * 3 + c] = static_cast<unsigned char>(value);
            }
    }
    return photo;
}

// Writes a photo straight through an encoder, without a source to copy.
void Write(ImageEncoder& encoder, const QString& path, const BVImageBuffer& photo)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        throw std::runtime_error("cannot create " + path.toStdString());
    encoder.Open(file.handle());
    encoder.SetSize(Width, Height);
    encoder.SetResolution(300.0, 300.0);
    encoder.SetPixelFormat(photo.bytesPerChannel == 2 ? PixelFormat::Rgb16() : PixelFormat::Rgb8());
    // Rows of 6000 RGB pixels need no padding, so the buffer is already packed.
    encoder.WritePixels(Height, photo.rowBytes, static_cast<size_t>(photo.rowBytes) * Height, photo.data);
    encoder.CommitFrame();
    encoder.Commit();
}

struct Files
{
    QTemporaryDir folder;
    QString jpeg = folder.filePath("photo.jpg");
    QString tiff = folder.filePath("photo.tif");

    Files()
    {
        JpegEncoder jpegEncoder;
        jpegEncoder.SetQuality(0.9f);
        Write(jpegEncoder, jpeg, *Photo(1));
        TiffEncoder tiffEncoder;
        tiffEncoder.SetCompression(TiffEncoder::Compression::Lzw);
        Write(tiffEncoder, tiff, *Photo(2));
    }
};

const Files& TheFiles()
{
    static const Files files;
    return files;
}

void ReportRate(benchmark::State& state)
{
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * Width * Height / 1.0e6,
                                                benchmark::Counter::kIsRate);
}

void Load(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        ImageIO io;
        io.Load(path);
        benchmark::DoNotOptimize(io.pixels->data);
    }
    ReportRate(state);
}

void Save(benchmark::State& state, const QString& path, const QString& target)
{
    ImageIO io;
    io.Load(path);
    for (auto _ : state)
        io.Save(path, target, io.pixels, 0.9f);
    ReportRate(state);
}

void LoadJpeg(benchmark::State& state)
{
    Load(state, TheFiles().jpeg);
}

void SaveJpeg(benchmark::State& state)
{
    Save(state, TheFiles().jpeg, TheFiles().folder.filePath("saved.jpg"));
}

void LoadTiff16(benchmark::State& state)
{
    Load(state, TheFiles().tiff);
}

void SaveTiff16(benchmark::State& state)
{
    Save(state, TheFiles().tiff, TheFiles().folder.filePath("saved.tif"));
}

// The orientation is the argument: 3 half a turn, 6 and 8 quarter turns.
void TurnEightBit(benchmark::State& state)
{
    const boost::shared_ptr<BVImageBuffer> photo = Photo(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(TurnUpright(*photo, static_cast<int>(state.range(0)))->data);
    ReportRate(state);
}

} // namespace

MEASURE(LoadJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
MEASURE(SaveJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
MEASURE(LoadTiff16)->Unit(benchmark::kMillisecond)->UseRealTime();
MEASURE(SaveTiff16)->Unit(benchmark::kMillisecond)->UseRealTime();
MEASURE(TurnEightBit)->Arg(3)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

MEASUREMENTS_MAIN()
