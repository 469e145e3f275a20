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
// A progressive file's scans each pass over every block of the components they carry, and
// what a pass costs depends on the kind of scan (the first or a refining pass over the DC or
// the AC coefficients), the coding and what the blocks hold, not only on the scan's data:
// ScanPass repeats one scan of a grey picture's standard script (or of a script sending each
// AC coefficient in a scan of its own) and counts the CPU time of each repeated pass over a
// block. A repeated scan decodes as the first one did, as long as it does not change which
// coefficients are zero (a refining scan over noise does; its figure is left out).
//
// On a photo-sized progressive photo (libjpeg's standard script, colour at half size, 18
// or 24 megapixels), ProgressiveScansAndOutput splits the reader's time on one core
// between its scans, decoded into coefficients before any row comes out, and the pass that
// turns those into rows (inverse DCT, upsampling, colour), in memory mapped afresh as for a
// single photo and in memory kept from the photo before as in a batch. The output pass is
// the only part that could run on several threads in bands, and libjpeg makes rows only
// from coded data: CodedCopyForBands measures what a band plan would add to it, each band's
// coefficients coded again as a single-scan copy and decoded from there.
// ProgressiveScansByComponent splits the scans' time between the DC scans, the luma's AC
// scans and the chroma's: the scans of one component can only be read one after another.
//
// Besides the measurements:
//   bench_JpegDecodingCost --write <noise|flat|dense|photo|ones> <width> <height> <444|420|grey>
//                          <huffman|arithmetic> <baseline|progressive|one-wide|two-step> <file> [restarts]
// writes such a file (at any size, for measuring the whole program on it),
//   bench_JpegDecodingCost --repeat-scan <file> <scan>[-<scan>] <scans> <out>
// writes the file with its scan (from 0), or run of scans, repeated after itself until the
// file holds about that many scans, as a hostile file may (libjpeg only warns about it), and
//   bench_JpegDecodingCost --open <file>      opens and decodes a photo as the program does
//   bench_JpegDecodingCost --texture <file>   reads a layer texture as the program does
// print what happened, to be run under /usr/bin/time -v.
#include "measuring/Measurement.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "formats/codec/ImageCodecError.h"
#include "formats/codec/ImageDecoder.h"
#include "formats/jpegstream/JpegDecodingWork.h"
#include "formats/jpeg/JpegErrorManager.h"
#include "formats/jpeg/JpegMarkerScan.h"
#include "memory/JpegWorkingMemory.h"
#include "formats/photo/OpenImageDecoder.h"
#include "imaging/model/Image.h"
#include "render/layers/LoadTextureImage.h"
#include "support/JpegFileWriter.h"

namespace {

enum class Content { Noise, Flat, Dense, Photo, Ones };
enum class Sampling { Full, Half, Grey };

struct Picture
{
    Content content = Content::Noise;
    int width = 1024;
    int height = 1024;
    Sampling sampling = Sampling::Full;
    bool arithmetic = false;
    bool progressive = false;
    // Each AC coefficient of each component in a scan of its own (progressive).
    bool oneWide = false;
    // Each component's AC coefficients in two scans, the first without their last bit, the
    // second refining them (progressive).
    bool twoStep = false;
    // A restart marker after every group of blocks (MCU): no run of empty blocks spans two.
    bool restartEveryGroup = false;
};

// What cameras save at.
constexpr int PhotoQuality = 92;

// The DC coefficients of every component in one scan, then each AC coefficient of each
// component in a scan of its own: the most scans a legal script sends without refining.
// Or (twoStep) each component's AC coefficients without their last bit, then that bit.
void SetOwnScript(jpeg_compress_struct& compress, bool twoStep)
{
    static std::vector<jpeg_scan_info> script;
    script.clear();
    jpeg_scan_info dc{};
    dc.comps_in_scan = compress.num_components;
    for (int c = 0; c < compress.num_components; ++c)
        dc.component_index[c] = c;
    script.push_back(dc);
    for (int c = 0; c < compress.num_components; ++c) {
        jpeg_scan_info ac{};
        ac.comps_in_scan = 1;
        ac.component_index[0] = c;
        if (twoStep) {
            ac.Ss = 1;
            ac.Se = DCTSIZE2 - 1;
            ac.Al = 1;
            script.push_back(ac);
            ac.Ah = 1;
            ac.Al = 0;
            script.push_back(ac);
            continue;
        }
        for (int k = 1; k < DCTSIZE2; ++k) {
            ac.Ss = ac.Se = k;
            script.push_back(ac);
        }
    }
    compress.scan_info = script.data();
    compress.num_scans = static_cast<int>(script.size());
}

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
    if (picture.oneWide || picture.twoStep)
        SetOwnScript(compress, picture.twoStep);
    if (picture.restartEveryGroup)
        compress.restart_interval = 1;
}

// The pixels of noise, of a flat grey or of a stand-in for a photo (smooth shading under
// fine grain, which a camera's encoder codes in about 3 bits a pixel), compressed as an
// encoder does; row, owned by the caller, holds one row's samples at a time.
void WritePixels(jpeg_compress_struct& compress, const Picture& picture, std::vector<unsigned char>& row,
                 std::mt19937& random)
{
    jpeg_start_compress(&compress, TRUE);
    const int channels = compress.input_components;
    row.assign(static_cast<std::size_t>(picture.width) * channels, 128);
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
// decoder about thirty decisions, and only the signs cost bits. Or (ones) every AC
// coefficient 1 or -1 at random: the most symbols a block's data holds, each of the
// shortest code and one bit of value, two bits a coefficient.
void WriteDenseCoefficients(jpeg_compress_struct& compress, bool ones, std::mt19937& random)
{
    const JCOEF largest = ones ? 1 : compress.arith_code ? 16384 : 1023;
    WriteEveryBlock(compress, [&](int k) {
        if (k == 0)
            return JCOEF(0);
        return ones && random() % 2 ? static_cast<JCOEF>(-largest) : largest;
    });
}

void Write(const std::string& path, const Picture& picture)
{
    // Owned out here: a libjpeg error jumps over what runs inside.
    std::vector<unsigned char> row;
    std::mt19937 random(1);
    WriteJpegFile(path, [&](jpeg_compress_struct& compress) {
        SetUp(compress, picture);
        if (picture.content == Content::Dense || picture.content == Content::Ones)
            WriteDenseCoefficients(compress, picture.content == Content::Ones, random);
        else
            WritePixels(compress, picture, row, random);
    });
}

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Decodes every row with libjpeg alone, as the reader does once it has judged the file,
// from the source setSource sets on the decompress object (created); what names it in an
// error. Repeated scans make libjpeg warn of an inconsistent progression, which the
// reader's error manager lets by in silence, as the reader does.
template <class Source>
void DecodeEveryRow(Source&& setSource, const std::string& what)
{
    // Owned out here: a libjpeg error jumps over what runs inside.
    std::vector<unsigned char> row;
    JpegErrorManager errors;
    jpeg_decompress_struct decompress{};
    decompress.err = errors.Install();
    const bool read = errors.Run([&] {
        jpeg_create_decompress(&decompress);
        setSource(decompress);
        jpeg_read_header(&decompress, TRUE);
        jpeg_start_decompress(&decompress);
        row.resize(static_cast<std::size_t>(decompress.output_width) * decompress.output_components);
        JSAMPROW pointer = row.data();
        while (decompress.output_scanline < decompress.output_height)
            jpeg_read_scanlines(&decompress, &pointer, 1);
    });
    jpeg_destroy_decompress(&decompress);
    if (!read)
        throw std::runtime_error("libjpeg could not read " + what + ": " + errors.message);
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File OpenToRead(const std::string& path)
{
    File file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    return file;
}

void Decode(const std::string& path)
{
    const File file = OpenToRead(path);
    DecodeEveryRow([&file](jpeg_decompress_struct& decompress) { jpeg_stdio_src(&decompress, file.get()); }, path);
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

std::string ReadAll(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::string bytes;
    char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.append(chunk, got);
    std::fclose(file);
    return bytes;
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        throw std::runtime_error("cannot write " + path);
    std::fclose(file);
}

// A scan as it lies in the file, from its marker to the end of its coded data, and its
// header's band and approximation.
struct ScanSpan
{
    std::size_t start = 0;
    std::size_t end = 0;
    int components = 0;
    int first = 0; // Ss
    int last = 0;  // Se
    int high = 0;  // Ah
    int low = 0;   // Al

    std::string Kind() const
    {
        const std::string pass = high == 0 ? "first" : "refine";
        return (first == 0 ? "DC " : "AC " + std::to_string(first) + "-" + std::to_string(last) + " ") + pass;
    }
};

// The scans of a file libjpeg wrote: segments walked by their lengths, coded data up to
// the first marker that is no restart.
std::vector<ScanSpan> FindScans(const std::string& bytes)
{
    std::vector<ScanSpan> scans;
    const auto at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::size_t i = 2;
    while (i + 4 <= bytes.size() && at(i) == 0xFF && at(i + 1) != 0xD9) {
        const std::size_t length = (std::size_t(at(i + 2)) << 8) | at(i + 3);
        if (at(i + 1) != 0xDA) {
            i += 2 + length;
            continue;
        }
        ScanSpan scan;
        scan.start = i;
        scan.components = at(i + 4);
        const std::size_t band = i + 5 + 2 * std::size_t(scan.components);
        scan.first = at(band);
        scan.last = at(band + 1);
        scan.high = at(band + 2) >> 4;
        scan.low = at(band + 2) & 15;
        std::size_t end = i + 2 + length;
        while (end + 1 < bytes.size()
               && !(at(end) == 0xFF && at(end + 1) != 0 && !(at(end + 1) >= 0xD0 && at(end + 1) <= 0xD7)))
            ++end;
        scan.end = end;
        scans.push_back(scan);
        i = end;
    }
    return scans;
}

// The file with a run of its scans (from first to last) repeated right after itself, under
// the same tables.
std::string WithScansRepeated(const std::string& bytes, const ScanSpan& first, const ScanSpan& last, int times)
{
    std::string repeated = bytes.substr(0, last.end);
    for (int n = 0; n < times; ++n)
        repeated += bytes.substr(first.start, last.end - first.start);
    return repeated + bytes.substr(last.end);
}

double DecodingSeconds(const std::string& path, int times)
{
    const double start = CpuSeconds();
    for (int n = 0; n < times; ++n)
        Decode(path);
    return (CpuSeconds() - start) / times;
}

// The argument: content (0 noise, 1 flat, 2 dense), coding (0 Huffman, 1 arithmetic),
// script (0 libjpeg's standard progressive one, 1 a scan for each AC coefficient), and the
// scan to repeat. Counters: the CPU time of one repeated pass over one block, and the bytes
// of coded data the scan holds a block.
void ScanPass(benchmark::State& state)
{
    constexpr int Repeats = 20;
    Picture picture;
    picture.width = picture.height = 1024;
    picture.sampling = Sampling::Grey;
    picture.content = static_cast<Content>(state.range(0));
    picture.arithmetic = state.range(1) != 0;
    picture.progressive = true;
    picture.oneWide = state.range(2) != 0;
    const QTemporaryDir folder;
    const std::string base = folder.filePath("base.jpg").toStdString();
    const std::string repeated = folder.filePath("repeated.jpg").toStdString();
    Write(base, picture);
    const std::string bytes = ReadAll(base);
    const std::vector<ScanSpan> scans = FindScans(bytes);
    const auto index = static_cast<std::size_t>(state.range(3));
    if (index >= scans.size()) {
        state.SkipWithError("no such scan");
        return;
    }
    const ScanSpan& scan = scans[index];
    const bool changesZeros = scan.high != 0 && scan.first != 0 && picture.content == Content::Noise;
    WriteAll(repeated, WithScansRepeated(bytes, scan, scan, Repeats));
    const qint64 blocks = Scanned(base).frame.Blocks();
    double perPass = 0.0;
    try {
        for (auto _ : state)
            perPass += (DecodingSeconds(repeated, 1) - DecodingSeconds(base, 1)) / Repeats;
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.SetLabel(scan.Kind() + (changesZeros ? " (changes zeros: not a repeat)" : ""));
    state.counters["ns/block pass"] = perPass * 1e9 / static_cast<double>(state.iterations()) / blocks;
    state.counters["bytes/block"] = static_cast<double>(scan.end - scan.start) / blocks;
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

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The progressive photo of megapixels (18: 5640 x 3172, 24: 6000 x 4000), written once for
// every measurement that asks for it.
const std::string& ProgressivePhoto(int megapixels)
{
    static const QTemporaryDir folder;
    static std::string paths[2];
    const bool large = megapixels >= 24;
    std::string& path = paths[large ? 1 : 0];
    if (path.empty()) {
        Picture picture;
        picture.content = Content::Photo;
        picture.width = large ? 6000 : 5640;
        picture.height = large ? 4000 : 3172;
        picture.sampling = Sampling::Half;
        picture.progressive = true;
        const std::string name = folder.filePath(QStringLiteral("progressive-%1.jpg").arg(megapixels)).toStdString();
        Write(name, picture);
        path = name;
    }
    return path;
}

// The arguments: the photo's megapixels (18 or 24), and whether the decoder's working
// memory is kept from one decoding to the next (1, a batch's second photo on) or mapped
// afresh (0, a single photo). Counters in milliseconds of one core's CPU.
void ProgressiveScansAndOutput(benchmark::State& state)
{
    const std::string& path = ProgressivePhoto(static_cast<int>(state.range(0)));
    std::unique_ptr<JpegWorkingMemory::Session> kept;
    if (state.range(1) != 0)
        kept = std::make_unique<JpegWorkingMemory::Session>();
    double scans = 0.0;
    double output = 0.0;
    for (auto _ : state) {
        const std::unique_ptr<ImageDecoder> decoder = OpenImageDecoder(QString::fromStdString(path));
        const double start = ThreadCpuSeconds();
        double firstRow = 0.0;
        unsigned char sum = 0;
        decoder->ReadRows([&](int y, const unsigned char* row) {
            if (y == 0)
                firstRow = ThreadCpuSeconds();
            sum ^= row[0];
        });
        const double end = ThreadCpuSeconds();
        benchmark::DoNotOptimize(sum);
        scans += firstRow - start;
        output += end - firstRow;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["scans ms"] = scans * 1e3 / iterations;
    state.counters["output pass ms"] = output * 1e3 / iterations;
    state.counters["output share %"] = 100.0 * output / std::max(scans + output, 1e-9);
}

// libjpeg's coefficients of the whole file, as a band plan would start from. Once read, no
// libjpeg call may fail on the object (nothing would catch it): it is only read from.
class ReadCoefficients
{
public:
    // progress (null for none) is called as libjpeg reads the scans.
    explicit ReadCoefficients(const std::string& path, jpeg_progress_mgr* progress = nullptr) : file(OpenToRead(path))
    {
        decompress.err = errors.Install();
        const bool read = errors.Run([this, progress] {
            jpeg_create_decompress(&decompress);
            decompress.progress = progress;
            jpeg_stdio_src(&decompress, file.get());
            jpeg_read_header(&decompress, TRUE);
            arrays = jpeg_read_coefficients(&decompress);
        });
        if (!read) {
            jpeg_destroy_decompress(&decompress);
            throw std::runtime_error("libjpeg could not read " + path + ": " + errors.message);
        }
    }
    ~ReadCoefficients() { jpeg_destroy_decompress(&decompress); }
    ReadCoefficients(const ReadCoefficients&) = delete;
    ReadCoefficients& operator=(const ReadCoefficients&) = delete;

    jpeg_decompress_struct& Decompress() { return decompress; }
    jvirt_barray_ptr* Arrays() const { return arrays; }

private:
    JpegErrorManager errors;
    jpeg_decompress_struct decompress{};
    File file;
    jvirt_barray_ptr* arrays = nullptr;
};

// libjpeg calls its progress monitor before each piece of a scan it reads: the time since
// the last call went to the scan it was in then.
struct ScanClock
{
    jpeg_progress_mgr base; // first, so that libjpeg's pointer is also ours
    double last = 0.0;
    double* share = nullptr;
    double dc = 0.0;
    double luma = 0.0;
    double chroma = 0.0;
};

void TimeScan(j_common_ptr object)
{
    auto* clock = reinterpret_cast<ScanClock*>(object->progress);
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(object);
    const double now = ThreadCpuSeconds();
    if (clock->share)
        *clock->share += now - clock->last;
    clock->last = now;
    // A progressive file's AC scans each carry one component.
    clock->share = decompress->Ss == 0                                 ? &clock->dc
                   : decompress->cur_comp_info[0]->component_index == 0 ? &clock->luma
                                                                          : &clock->chroma;
}

// The argument: the photo's megapixels. Counters in milliseconds of one core's CPU: the
// scans of DC coefficients (every component's, together), of the luma's AC coefficients
// and of the chroma's, in working memory kept from one decoding to the next. A decoder
// could take the scans of one component apart from another's, each on a thread of its own,
// but never those of one component; the luma's are the least that would take.
void ProgressiveScansByComponent(benchmark::State& state)
{
    const std::string& path = ProgressivePhoto(static_cast<int>(state.range(0)));
    const JpegWorkingMemory::Session kept;
    ScanClock clock;
    clock.base.progress_monitor = TimeScan;
    for (auto _ : state) {
        clock.share = nullptr;
        const ReadCoefficients read(path, &clock.base);
        if (clock.share)
            *clock.share += ThreadCpuSeconds() - clock.last;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["DC scans ms"] = clock.dc * 1e3 / iterations;
    state.counters["luma AC scans ms"] = clock.luma * 1e3 / iterations;
    state.counters["chroma AC scans ms"] = clock.chroma * 1e3 / iterations;
}

// A destination that codes into memory it owns, whatever way the coding ends. libjpeg's own
// memory destination frees a buffer it outgrew while its caller still holds that buffer's
// address, so a coding that failed after growing it (out of memory under a limit) left the
// caller a pointer to free twice.
class GrowingDestination
{
public:
    GrowingDestination()
    {
        manager.init_destination = [](j_compress_ptr compress) { Of(compress).Grow(compress, 0); };
        manager.empty_output_buffer = [](j_compress_ptr compress) -> boolean {
            GrowingDestination& destination = Of(compress);
            destination.Grow(compress, destination.bytes.size());
            return TRUE;
        };
        manager.term_destination = [](j_compress_ptr compress) {
            GrowingDestination& destination = Of(compress);
            destination.bytes.resize(destination.bytes.size() - destination.manager.free_in_buffer);
        };
    }
    jpeg_destination_mgr* Manager() { return &manager; }
    std::vector<unsigned char> Take() { return std::move(bytes); }

private:
    static GrowingDestination& Of(j_compress_ptr compress)
    {
        return *reinterpret_cast<GrowingDestination*>(compress->dest);
    }

    // Doubles the room once the used bytes fill it; libjpeg's error when it cannot, raised
    // outside the handler so that no exception is left behind by the jump.
    void Grow(j_compress_ptr compress, std::size_t used)
    {
        bool grown = true;
        try {
            bytes.resize(std::max<std::size_t>(64 * 1024, used * 2));
        } catch (const std::bad_alloc&) {
            grown = false;
        }
        if (!grown)
            ERREXIT1(compress, JERR_OUT_OF_MEMORY, 0);
        manager.next_output_byte = bytes.data() + used;
        manager.free_in_buffer = bytes.size() - used;
    }

    jpeg_destination_mgr manager{}; // first, so that libjpeg's pointer is also ours
    std::vector<unsigned char> bytes;
};

// The coefficients coded again into memory as one single-scan picture (libjpeg's standard
// tables, as a copy made for decoding would be).
std::vector<unsigned char> CodedCopy(ReadCoefficients& read)
{
    // Owned out here: a libjpeg error jumps over what runs inside.
    GrowingDestination destination;
    JpegErrorManager errors;
    jpeg_compress_struct compress{};
    compress.err = errors.Install();
    const bool coded = errors.Run([&] {
        jpeg_create_compress(&compress);
        compress.dest = destination.Manager();
        jpeg_copy_critical_parameters(&read.Decompress(), &compress);
        jpeg_write_coefficients(&compress, read.Arrays());
        jpeg_finish_compress(&compress);
    });
    jpeg_destroy_compress(&compress);
    if (!coded)
        throw std::runtime_error(std::string("libjpeg could not code the copy: ") + errors.message);
    return destination.Take();
}

void DecodeCopy(const std::vector<unsigned char>& copy)
{
    DecodeEveryRow(
        [&copy](jpeg_decompress_struct& decompress) {
            jpeg_mem_src(&decompress, copy.data(), static_cast<unsigned long>(copy.size()));
        },
        "the copy");
}

// The argument: the photo's megapixels. Counters in milliseconds of one core's CPU: coding
// the whole picture's copy and decoding it to rows, the work a band plan spreads over its
// threads in place of the output pass (each band adds a row of blocks of context above and
// below to this). "least wall N threads" is the most that plan could save: the copy's
// work shared perfectly among N threads.
void CodedCopyForBands(benchmark::State& state)
{
    const std::string& path = ProgressivePhoto(static_cast<int>(state.range(0)));
    const JpegWorkingMemory::Session kept;
    double coding = 0.0;
    double decoding = 0.0;
    for (auto _ : state) {
        ReadCoefficients read(path);
        const double start = ThreadCpuSeconds();
        const std::vector<unsigned char> copy = CodedCopy(read);
        const double coded = ThreadCpuSeconds();
        DecodeCopy(copy);
        coding += coded - start;
        decoding += ThreadCpuSeconds() - coded;
        state.counters["copy MB"] = static_cast<double>(copy.size()) / 1e6;
    }
    const double iterations = static_cast<double>(state.iterations());
    const double work = (coding + decoding) * 1e3 / iterations;
    state.counters["code copy ms"] = coding * 1e3 / iterations;
    state.counters["decode copy ms"] = decoding * 1e3 / iterations;
    for (const int threads : {2, 8})
        state.counters["least wall " + std::to_string(threads) + " threads ms"] = work / threads;
}

int Usage()
{
    std::cerr << "usage: bench_JpegDecodingCost [benchmark options]\n"
                 "       bench_JpegDecodingCost --write <noise|flat|dense|photo|ones> <width> <height> <444|420|grey> "
                 "<huffman|arithmetic> <baseline|progressive|one-wide|two-step> <file> [restarts]\n"
                 "       bench_JpegDecodingCost --repeat-scan <file> <scan>[-<scan>] <scans> <out>\n"
                 "       bench_JpegDecodingCost --open <file> | --texture <file>\n";
    return 2;
}

int WriteCommand(int argc, char** argv)
{
    Picture picture;
    const std::string content = argv[2];
    picture.content = content == "flat"    ? Content::Flat
                      : content == "dense" ? Content::Dense
                      : content == "photo" ? Content::Photo
                      : content == "ones"  ? Content::Ones
                                           : Content::Noise;
    picture.width = std::stoi(argv[3]);
    picture.height = std::stoi(argv[4]);
    const std::string sampling = argv[5];
    picture.sampling = sampling == "grey" ? Sampling::Grey : sampling == "420" ? Sampling::Half : Sampling::Full;
    picture.arithmetic = std::string(argv[6]) == "arithmetic";
    picture.oneWide = std::string(argv[7]) == "one-wide";
    picture.twoStep = std::string(argv[7]) == "two-step";
    picture.progressive = picture.oneWide || picture.twoStep || std::string(argv[7]) == "progressive";
    picture.restartEveryGroup = argc == 10 && std::string(argv[9]) == "restarts";
    Write(argv[8], picture);
    const JpegMarkerScan scan = Scanned(argv[8]);
    std::cout << argv[8] << ": " << scan.codedBytes << " coded bytes, " << scan.scannedBlocks
              << " blocks scanned, work " << JpegDecodingWork::Of(scan) << "\n";
    return 0;
}

int RepeatScanCommand(char** argv)
{
    const std::string bytes = ReadAll(argv[2]);
    const std::vector<ScanSpan> scans = FindScans(bytes);
    const std::string run = argv[3];
    const auto first = static_cast<std::size_t>(std::stoi(run));
    const std::size_t dash = run.find('-');
    const auto last = dash == std::string::npos ? first : static_cast<std::size_t>(std::stoi(run.substr(dash + 1)));
    const int total = std::stoi(argv[4]);
    const auto length = static_cast<int>(last - first + 1);
    if (last >= scans.size() || first > last || total < static_cast<int>(scans.size())) {
        std::cerr << argv[2] << " holds " << scans.size() << " scans\n";
        return 1;
    }
    const int times = (total - static_cast<int>(scans.size())) / length;
    WriteAll(argv[5], WithScansRepeated(bytes, scans[first], scans[last], times));
    const JpegMarkerScan scan = Scanned(argv[5]);
    std::cout << argv[5] << ": " << scans.size() + std::size_t(times * length) << " scans ("
              << scans[first].Kind() << (length > 1 ? " and on" : "") << " repeated), " << scan.codedBytes
              << " coded bytes, " << scan.scannedBlocks << " blocks scanned, work " << JpegDecodingWork::Of(scan)
              << " of at most " << JpegDecodingWork::MostForPhoto(scan.frame) << " for a photo\n";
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

MEASURE(ScanPass)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0}, {0, 1, 2, 3, 4, 5}})
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {1}, {0, 1, 32, 63}})
    ->ArgNames({"content", "arithmetic", "one-wide", "scan"})
    ->Unit(benchmark::kMillisecond);

MEASURE(DecodeJpeg)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->ArgNames({"content", "arithmetic", "progressive"})
    ->Unit(benchmark::kMillisecond);

MEASURE(ProgressiveScansAndOutput)
    ->ArgsProduct({{18, 24}, {0, 1}})
    ->ArgNames({"megapixels", "kept"})
    ->Unit(benchmark::kMillisecond);
MEASURE(ProgressiveScansByComponent)->Arg(18)->Arg(24)->ArgName("megapixels")->Unit(benchmark::kMillisecond);
MEASURE(CodedCopyForBands)->Arg(18)->Arg(24)->ArgName("megapixels")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc > 1 && std::strncmp(argv[1], "--", 2) == 0 && std::strncmp(argv[1], "--benchmark", 11) != 0) {
        const std::string command = argv[1];
        if (command == "--write" && (argc == 9 || argc == 10))
            return WriteCommand(argc, argv);
        if (command == "--repeat-scan" && argc == 6)
            return RepeatScanCommand(argv);
        if ((command == "--open" || command == "--texture") && argc == 3)
            return OpenCommand(command, argv[2]);
        return Usage();
    }
    return RunBenchmarks(argc, argv);
}
