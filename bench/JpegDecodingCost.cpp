// What decoding a JPEG costs for each byte of its coded data and each block its scans pass
// over, Huffman-coded against arithmetic-coded, baseline against progressive: the rates the
// reader's judgment of a file's work (JpegDecodingWork) counts with. Each file is decoded by
// libjpeg alone, as the reader would once it has judged the file; the counters give the CPU
// time per coded byte, per block passed over and per unit of work counted.
//
// The pictures: noise at quality 100 (the densest data an honest photo's coding makes),
// a flat grey (blocks and next to no data), and coefficients written directly that make the
// arithmetic decoder decide the most for each bit it reads (every coefficient of the largest
// magnitude, all alike), which no photo's pixels give.
//
// Besides the measurements:
//   bench_JpegDecodingCost --write <noise|flat|dense|photo> <width> <height> <444|420|grey>
//                          <huffman|arithmetic> <baseline|progressive> <file>
// writes such a file (at any size, for measuring the whole program on it), and
//   bench_JpegDecodingCost --open <file>      opens and decodes a photo as the program does
//   bench_JpegDecodingCost --texture <file>   reads a layer texture as the program does
// print what happened, to be run under /usr/bin/time -v.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

#include "formats/codec/ImageCodecError.h"
#include "formats/codec/ImageDecoder.h"
#include "formats/jpeg/JpegDecodingWork.h"
#include "formats/jpeg/JpegErrorManager.h"
#include "formats/jpeg/JpegMarkerScan.h"
#include "formats/photo/OpenImageDecoder.h"
#include "imaging/model/Image.h"
#include "render/layers/LoadTextureImage.h"

namespace {

enum class Content { Noise, Flat, Dense, Photo };
enum class Sampling { Full, Half, Grey };

struct Picture
{
    Content content = Content::Noise;
    int width = 1024;
    int height = 1024;
    Sampling sampling = Sampling::Full;
    bool arithmetic = false;
    bool progressive = false;
};

// What cameras save at.
constexpr int PhotoQuality = 92;

void SetUp(jpeg_compress_struct& compress, const Picture& picture)
{
    const bool grey = picture.sampling == Sampling::Grey;
    compress.image_width = static_cast<JDIMENSION>(picture.width);
    compress.image_height = static_cast<JDIMENSION>(picture.height);
    compress.input_components = grey ? 1 : 3;
    compress.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, picture.content == Content::Photo ? PhotoQuality : 100, TRUE);
    compress.arith_code = picture.arithmetic ? TRUE : FALSE;
    const int luma = picture.sampling == Sampling::Half ? 2 : 1;
    compress.comp_info[0].h_samp_factor = compress.comp_info[0].v_samp_factor = luma;
    for (int c = 1; c < compress.num_components; ++c)
        compress.comp_info[c].h_samp_factor = compress.comp_info[c].v_samp_factor = 1;
    if (picture.progressive)
        jpeg_simple_progression(&compress);
}

// The pixels of noise, of a flat grey or of a stand-in for a photo (smooth shading under
// fine grain, which a camera's encoder codes in about 3 bits a pixel), compressed as an
// encoder does.
// row, owned by the caller, holds one row's samples at a time.
void WritePixels(jpeg_compress_struct& compress, const Picture& picture, std::vector<unsigned char>& row)
{
    jpeg_start_compress(&compress, TRUE);
    const int channels = compress.input_components;
    row.assign(static_cast<std::size_t>(picture.width) * channels, 128);
    std::mt19937 random(1);
    for (int y = 0; y < picture.height; ++y) {
        if (picture.content == Content::Noise)
            for (unsigned char& sample : row)
                sample = static_cast<unsigned char>(random());
        if (picture.content == Content::Photo)
            for (int x = 0; x < picture.width; ++x)
                for (int c = 0; c < channels; ++c) {
                    const int shade = (x * (c + 2) / 40 + y / 24 + ((x / 97) ^ (y / 83)) * 9) & 0xFF;
                    const int grain = static_cast<int>(random() % 41) - 20;
                    row[static_cast<std::size_t>(x * channels + c)] =
                        static_cast<unsigned char>(std::clamp(shade + grain, 0, 255));
                }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&compress, &pointer, 1);
    }
}

// Every coefficient of every block at the largest magnitude the decoder takes (the
// Huffman coder writes no more than 10 bits of one), all alike: each costs the arithmetic
// decoder about thirty decisions, and only the signs cost bits.
void WriteDenseCoefficients(jpeg_compress_struct& compress)
{
    const JCOEF largest = compress.arith_code ? 16384 : 1023;
    jvirt_barray_ptr arrays[MAX_COMPONENTS] = {};
    int groupWidth = 8;
    int groupHeight = 8;
    for (int c = 0; c < compress.num_components; ++c) {
        groupWidth = std::max(groupWidth, 8 * compress.comp_info[c].h_samp_factor);
        groupHeight = std::max(groupHeight, 8 * compress.comp_info[c].v_samp_factor);
    }
    for (int c = 0; c < compress.num_components; ++c) {
        jpeg_component_info& component = compress.comp_info[c];
        component.width_in_blocks =
            static_cast<JDIMENSION>((compress.image_width + groupWidth - 1) / groupWidth * component.h_samp_factor);
        component.height_in_blocks =
            static_cast<JDIMENSION>((compress.image_height + groupHeight - 1) / groupHeight * component.v_samp_factor);
        arrays[c] = compress.mem->request_virt_barray(reinterpret_cast<j_common_ptr>(&compress), JPOOL_IMAGE, TRUE,
                                                      component.width_in_blocks, component.height_in_blocks,
                                                      static_cast<JDIMENSION>(component.v_samp_factor));
    }
    jpeg_write_coefficients(&compress, arrays);
    for (int c = 0; c < compress.num_components; ++c) {
        const jpeg_component_info& component = compress.comp_info[c];
        for (JDIMENSION y = 0; y < component.height_in_blocks; ++y) {
            JBLOCKARRAY rows = compress.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&compress), arrays[c],
                                                                y, 1, TRUE);
            for (JDIMENSION x = 0; x < component.width_in_blocks; ++x) {
                rows[0][x][0] = 0;
                for (int k = 1; k < DCTSIZE2; ++k)
                    rows[0][x][k] = largest;
            }
        }
    }
}

void Write(const std::string& path, const Picture& picture)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot write " + path);
    // Owned out here: an error jumps over what runs inside.
    std::vector<unsigned char> row;
    JpegErrorManager errors;
    jpeg_compress_struct compress{};
    compress.err = errors.Install();
    const bool written = errors.Run([&] {
        jpeg_create_compress(&compress);
        jpeg_stdio_dest(&compress, file);
        SetUp(compress, picture);
        if (picture.content == Content::Dense)
            WriteDenseCoefficients(compress);
        else
            WritePixels(compress, picture, row);
        jpeg_finish_compress(&compress);
    });
    jpeg_destroy_compress(&compress);
    std::fclose(file);
    if (!written)
        throw std::runtime_error("libjpeg could not write " + path + ": " + errors.message);
}

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Decodes the whole file with libjpeg, as the reader does once it has judged it.
void Decode(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        throw std::runtime_error("cannot read " + path);
    // Owned out here: an error jumps over what runs inside.
    std::vector<unsigned char> row;
    JpegErrorManager errors;
    jpeg_decompress_struct decompress{};
    decompress.err = errors.Install();
    const bool read = errors.Run([&] {
        jpeg_create_decompress(&decompress);
        jpeg_stdio_src(&decompress, file);
        jpeg_read_header(&decompress, TRUE);
        jpeg_start_decompress(&decompress);
        row.resize(static_cast<std::size_t>(decompress.output_width) * decompress.output_components);
        JSAMPROW pointer = row.data();
        while (decompress.output_scanline < decompress.output_height)
            jpeg_read_scanlines(&decompress, &pointer, 1);
    });
    jpeg_destroy_decompress(&decompress);
    std::fclose(file);
    if (!read)
        throw std::runtime_error("libjpeg could not read " + path + ": " + errors.message);
}

JpegMarkerScan Scanned(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        throw std::runtime_error("cannot read " + path);
    JpegMarkerScan scan = JpegMarkerScan::Read(descriptor, nullptr);
    ::close(descriptor);
    return scan;
}

// The argument: content (0 noise, 1 flat, 2 dense), coding (0 Huffman, 1 arithmetic),
// scans (0 baseline, 1 progressive).
void DecodeJpeg(benchmark::State& state)
{
    Picture picture;
    picture.content = static_cast<Content>(state.range(0));
    picture.arithmetic = state.range(1) != 0;
    picture.progressive = state.range(2) != 0;
    const QTemporaryDir folder;
    const std::string path = folder.filePath("picture.jpg").toStdString();
    Write(path, picture);
    const JpegMarkerScan scan = Scanned(path);
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        Decode(path);
        seconds += CpuSeconds() - start;
    }
    const double nanoseconds = seconds * 1e9 / static_cast<double>(state.iterations());
    state.counters["coded bytes"] = static_cast<double>(scan.codedBytes);
    state.counters["blocks scanned"] = static_cast<double>(scan.scannedBlocks);
    state.counters["ns/byte"] = nanoseconds / std::max<double>(1.0, static_cast<double>(scan.codedBytes));
    state.counters["ns/block"] = nanoseconds / std::max<double>(1.0, static_cast<double>(scan.scannedBlocks));
    state.counters["ns/work"] =
        nanoseconds / std::max<double>(1.0, static_cast<double>(JpegDecodingWork::Of(scan)));
}

int Usage()
{
    std::cerr << "usage: bench_JpegDecodingCost [benchmark options]\n"
                 "       bench_JpegDecodingCost --write <noise|flat|dense|photo> <width> <height> <444|420|grey> "
                 "<huffman|arithmetic> <baseline|progressive> <file>\n"
                 "       bench_JpegDecodingCost --open <file> | --texture <file>\n";
    return 2;
}

int WriteCommand(char** argv)
{
    Picture picture;
    const std::string content = argv[2];
    picture.content = content == "flat"    ? Content::Flat
                      : content == "dense" ? Content::Dense
                      : content == "photo" ? Content::Photo
                                           : Content::Noise;
    picture.width = std::stoi(argv[3]);
    picture.height = std::stoi(argv[4]);
    const std::string sampling = argv[5];
    picture.sampling = sampling == "grey" ? Sampling::Grey : sampling == "420" ? Sampling::Half : Sampling::Full;
    picture.arithmetic = std::string(argv[6]) == "arithmetic";
    picture.progressive = std::string(argv[7]) == "progressive";
    Write(argv[8], picture);
    const JpegMarkerScan scan = Scanned(argv[8]);
    std::cout << argv[8] << ": " << scan.codedBytes << " coded bytes, " << scan.scannedBlocks
              << " blocks scanned, work " << JpegDecodingWork::Of(scan) << "\n";
    return 0;
}

int OpenCommand(const std::string& what, const char* path)
{
    const double start = CpuSeconds();
    try {
        if (what == "--texture") {
            boost::shared_ptr<Image<unsigned char>> texture;
            TextureFailure failure;
            const int code = LoadTextureImage(texture, QString::fromLocal8Bit(path), nullptr, &failure).Code();
            std::cout << (code == 0 ? std::string("read") : "refused: " + failure.why.toStdString());
        } else {
            const std::unique_ptr<ImageDecoder> decoder = OpenImageDecoder(QString::fromLocal8Bit(path));
            std::vector<unsigned char> sum(1);
            decoder->ReadRows([&sum](int, const unsigned char* row) { sum[0] ^= row[0]; });
            std::cout << "read " << decoder->Width() << " x " << decoder->Height();
        }
    } catch (const ImageCodecError& error) {
        std::cout << "refused: " << error.what();
    }
    std::cout << " (" << CpuSeconds() - start << " s of CPU)\n";
    return 0;
}

} // namespace

BENCHMARK(DecodeJpeg)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->ArgNames({"content", "arithmetic", "progressive"})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc > 1 && std::strncmp(argv[1], "--", 2) == 0 && std::strncmp(argv[1], "--benchmark", 11) != 0) {
        const std::string command = argv[1];
        if (command == "--write" && argc == 9)
            return WriteCommand(argv);
        if ((command == "--open" || command == "--texture") && argc == 3)
            return OpenCommand(command, argv[2]);
        return Usage();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
