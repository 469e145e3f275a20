#include "formats/png/PngDecoder.h"

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <png.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>
#include <zlib.h>

#include "formats/codec/ImageCodecError.h"
#include "formats/codec/RunUntilLongJump.h"
#include "formats/metadata/ByteOrder.h"

namespace {

// The PNG signature, before the first chunk.
constexpr std::uint64_t PngSignatureBytes = 8;

// The keyword of the iTXt chunk that carries a PNG's XMP.
constexpr char XmpKeyword[] = "XML:com.adobe.xmp";

// libpng asks for a chunk's header 8 bytes at a time and for its data in pieces: read
// through a buffer, a file of many small chunks costs no system call each.
constexpr std::size_t ReadBufferBytes = 64 * 1024;

// Once the picture's last row is decoded, libpng inflates whatever its data goes on with,
// to its end: a megabyte of a file can hold a gigabyte more, seconds of inflating that
// give nothing. It may read this much more of the file, the end of its last data chunk
// with room to spare, and stops there.
constexpr std::size_t MostBytesReadPastPicture = 64 * 1024;

// zlib's inflate state with its 32 KB window, and libpng's own structures.
constexpr std::uint64_t InflateBytes = 64 * 1024;
// libpng keeps the current and the previous row of the widest pixel its transformations
// pass through (four 16-bit samples), each with a few bytes of slack.
constexpr std::uint64_t LibpngRowPixelBytes = 8;
constexpr std::uint64_t LibpngRowSlack = 64;

// The optional chunks libpng would parse and keep; each name ends with a zero byte, as
// libpng's list wants it. None reaches libpng's own parsers: each is handed to
// OnOptionalChunk, which keeps the XMP and lets the rest go. Parsed, they would cost memory
// and time no texture needs: a colour profile, a suggested palette of thousands of
// entries, and texts, which libpng inflates up to its bound of a chunk each, a thousand of
// them (a few kilobytes of a file inflating to gigabytes). Only the transparency (tRNS)
// is read by libpng.
constexpr char IgnoredChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0"
                                 "sRGB\0tEXt\0tIME\0zTXt";
constexpr int IgnoredChunkCount = static_cast<int>(sizeof IgnoredChunks / 5);

// The most bytes of one optional chunk libpng reads into memory, whatever the library was
// built with; a larger one is skipped. The XMP packet a texture carries (for its
// orientation) is a few kilobytes.
constexpr std::size_t MostChunkBytes = 1024 * 1024;

// The optional chunks libpng reads into memory, in all: a few texts, a colour profile and
// an XMP packet come to far less. An optional chunk that would go past it, or is larger
// than MostChunkBytes, is passed over unread; but the first transparency and the first XMP
// packet, which the picture is read with, are read wherever they lie (within
// MostChunkBytes each), so that other chunks before them never take them away.
constexpr std::uint64_t MostOptionalBytes = 8 * 1024 * 1024;

// Chunks besides the picture data: files hold a dozen, texts written by a program that
// logs into its pictures a few thousand. libpng takes about a microsecond for even an
// empty one, and a file of a hundred megabytes holds millions of them.
constexpr int MostChunks = 10000;

// Pieces of the picture data: encoders write it in pieces of 8 KB to a megabyte, a few
// write one a row. libpng takes about as long for an empty piece as for an optional chunk,
// and a file can split its data into a byte a piece (or hold millions of empty ones), which
// takes seconds however small the picture.
constexpr int MostPictureChunks = 1000000;

// The picture data may take more than its pixels stored (filter bytes included) only by
// what deflate and the pieces' headers add, a fraction of it; any more is data no picture
// needs (empty blocks of deflate, empty pieces), which libpng would still inflate through.
constexpr std::uint64_t PictureDataSlackFraction = 8;
constexpr std::uint64_t PictureDataSlackBytes = 1024 * 1024;

// The longest chunk the format allows; a longer one is an error libpng reports.
constexpr std::uint32_t LongestChunk = 0x7FFFFFFF;

// Why reading stopped, where libpng's message would not say it well.
enum class Stop { None, Cancelled, EndOfFile, ReadError, OutOfMemory, PastPicture, TooManyChunks, TooMuchPictureData };

// What libpng's callbacks reach: the file, the cancel flag and the way back from an error.
// libpng reports errors through a handler that must not return; this one long-jumps back
// to the last Run, which returns false, and the caller throws.
struct PngInput
{
    std::FILE* file = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    std::jmp_buf jump;
    char message[256] = {};
    Stop stop = Stop::None;
    int systemError = 0;
    // The first XMP packet of the file's chunks, as stored.
    std::string xmp;
    // The rows libpng is still to decode (unknown before the rows are read); once none
    // is, what it reads is counted.
    std::uint64_t rowsLeft = ~std::uint64_t(0);
    std::size_t readPastPicture = 0;
    // Where libpng is in the file as it sees it (a chunk passed over it sees as empty), and
    // where the next chunk's header starts: libpng reads the file once from its first byte,
    // each header in one read of 8 bytes.
    std::uint64_t offset = 0;
    std::uint64_t nextHeader = PngSignatureBytes;
    int chunks = 0;
    std::uint64_t optionalBytes = 0;
    // Whether the transparency and the XMP packet's chunk were met, read or passed over.
    bool transparencyMet = false;
    bool xmpMet = false;
    // What of the picture's own was passed over, each as a phrase.
    std::vector<std::string> passedOver;
    // The header read, for the size of the pixels the picture data stores; the pieces of
    // the data and their bytes with their headers.
    png_infop info = nullptr;
    int pictureChunks = 0;
    std::uint64_t pictureBytes = 0;
    // The checksum of an empty chunk that stands for one passed over, still to be read.
    unsigned char checksum[4] = {};
    std::size_t checksumLeft = 0;

    // Runs body; false when libpng failed inside it (RunUntilLongJump).
    template <class Body>
    bool Run(Body&& body)
    {
        return RunUntilLongJump(jump, std::forward<Body>(body));
    }

    [[noreturn]] void Throw() const
    {
        switch (stop) {
        case Stop::Cancelled:
            throw ImageCodecError(ImageCodecError::Kind::Cancelled, ECANCELED, "the decoding was cancelled");
        case Stop::EndOfFile:
            throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO, "the PNG file ends before its picture does");
        case Stop::OutOfMemory:
            throw std::bad_alloc();
        case Stop::ReadError:
            throw ImageCodecError(ImageCodecError::Kind::Corrupt, systemError,
                                  std::string("the PNG file could not be read: ") + std::strerror(systemError));
        case Stop::TooManyChunks:
            throw ImageCodecError(ImageCodecError::Kind::TooLarge, EFBIG,
                                  "the PNG file holds more than " + std::to_string(MostChunks)
                                      + " chunks besides its picture data, far more than programs write");
        case Stop::TooMuchPictureData:
            throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO,
                                  "the PNG file's picture data is split into more pieces, or holds more bytes, "
                                  "than any picture of its size is stored in");
        case Stop::None:
        case Stop::PastPicture:
            break;
        }
        throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO,
                              std::string("the PNG file is damaged (") + message + ")");
    }

    bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
};

[[noreturn]] void OnError(png_structp png, png_const_charp message)
{
    auto* input = static_cast<PngInput*>(png_get_error_ptr(png));
    std::snprintf(input->message, sizeof input->message, "%s", message ? message : "");
    std::longjmp(input->jump, 1);
}

// A warning is about data the decoding goes on without (an optional chunk's bad checksum):
// nothing to print.
void OnWarning(png_structp, png_const_charp) {}

[[noreturn]] void StopReading(png_structp png, PngInput& input)
{
    if (std::ferror(input.file)) {
        input.systemError = errno;
        input.stop = Stop::ReadError;
    } else {
        input.stop = Stop::EndOfFile;
    }
    png_error(png, "read error");
}

// A chunk whose name starts with a small letter may be left out without changing the
// picture.
bool IsOptional(const unsigned char* type)
{
    return (type[0] & 0x20) != 0;
}

// Counts a piece of the picture data, whose bytes libpng reads and inflates itself.
void JudgePictureChunk(png_structp png, PngInput& input, std::uint32_t length)
{
    const std::uint64_t stored = (std::uint64_t(png_get_rowbytes(png, input.info)) + 1)
                                 * std::uint64_t(png_get_image_height(png, input.info));
    input.pictureBytes += 8 + std::uint64_t(length) + 4;
    if (++input.pictureChunks > MostPictureChunks
        || input.pictureBytes > stored + stored / PictureDataSlackFraction + PictureDataSlackBytes) {
        input.stop = Stop::TooMuchPictureData;
        png_error(png, "too much picture data");
    }
}

// Whether the iTXt chunk whose data the file is at holds an XMP packet: its keyword is
// read, and the file put back where it was.
bool HoldsXmp(PngInput& input, std::uint32_t length)
{
    char keyword[sizeof XmpKeyword] = {};
    if (length < sizeof keyword)
        return false;
    const std::size_t got = std::fread(keyword, 1, sizeof keyword, input.file);
    if (::fseeko(input.file, -static_cast<off_t>(got), SEEK_CUR) != 0) {
        input.systemError = errno;
        input.stop = Stop::ReadError;
    }
    return got == sizeof keyword && std::memcmp(keyword, XmpKeyword, sizeof keyword) == 0;
}

// The first transparency or XMP packet, which the picture is read with; null for any other
// chunk. What it is called where it is passed over.
const char* ReadWithThePicture(PngInput& input, const unsigned char* type, std::uint32_t length)
{
    if (std::memcmp(type, "tRNS", 4) == 0 && !input.transparencyMet) {
        input.transparencyMet = true;
        return "its transparency";
    }
    if (std::memcmp(type, "iTXt", 4) == 0 && !input.xmpMet && HoldsXmp(input, length)) {
        input.xmpMet = true;
        return "its XMP metadata (its orientation among it)";
    }
    return nullptr;
}

// Looks at the header of a chunk libpng is about to read. libpng passes over a chunk it
// does not keep by reading and checksumming it a kilobyte at a time, which for the
// gigabytes a header may declare (a sparse file holds them in a few kilobytes) takes
// seconds a chunk: an optional chunk too large to be kept, or past what all of them may
// hold (unless the picture is read with it), is shown to libpng as an empty chunk of its
// kind, and the file is read on after it. A critical chunk other than the picture data of
// such a length is no PNG's.
void JudgeChunkHeader(png_structp png, PngInput& input, unsigned char* header)
{
    // A chunk's length and type take its header's eight bytes; PNG's numbers are most
    // significant byte first.
    const std::uint32_t length = ByteOrder::Reader(header, 8, true).Long(0);
    const unsigned char* type = header + 4;
    input.nextHeader = input.offset + 8 + std::uint64_t(length) + 4;
    if (length > LongestChunk)
        return; // libpng refuses it itself
    if (std::memcmp(type, "IDAT", 4) == 0) {
        JudgePictureChunk(png, input, length);
        return;
    }
    if (++input.chunks > MostChunks) {
        input.stop = Stop::TooManyChunks;
        png_error(png, "too many chunks");
    }
    const char* ownPart = IsOptional(type) ? ReadWithThePicture(input, type, length) : nullptr;
    if (input.stop == Stop::ReadError)
        png_error(png, "read error");
    if (length <= MostChunkBytes
        && (!IsOptional(type) || ownPart || input.optionalBytes + length <= MostOptionalBytes)) {
        input.optionalBytes += IsOptional(type) ? length : 0;
        return;
    }
    if (!IsOptional(type)) {
        char message[64];
        std::snprintf(message, sizeof message, "%.4s: a chunk of %u bytes", reinterpret_cast<const char*>(type),
                      static_cast<unsigned>(length));
        png_error(png, message);
    }
    if (ownPart)
        input.passedOver.push_back(std::string(ownPart) + ", a chunk of " + std::to_string(length)
                                   + " bytes, more than one may hold");
    if (::fseeko(input.file, static_cast<off_t>(length) + 4, SEEK_CUR) != 0)
        StopReading(png, input);
    std::memset(header, 0, 4);
    const std::uint32_t empty = static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), type, 4));
    for (int b = 0; b < 4; ++b)
        input.checksum[b] = static_cast<unsigned char>(empty >> (24 - 8 * b));
    input.checksumLeft = sizeof input.checksum;
    input.nextHeader = input.offset + 8 + 4;
}

void ReadFromFile(png_structp png, png_bytep data, std::size_t length)
{
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    if (input->Cancelled()) {
        input->stop = Stop::Cancelled;
        png_error(png, "cancelled");
    }
    if (input->rowsLeft == 0 && (input->readPastPicture += length) > MostBytesReadPastPicture) {
        input->stop = Stop::PastPicture;
        png_error(png, "data past the picture");
    }
    // The checksum of a chunk passed over, then the file after it.
    const std::size_t given = std::min(length, input->checksumLeft);
    std::memcpy(data, input->checksum + sizeof input->checksum - input->checksumLeft, given);
    input->checksumLeft -= given;
    if (std::fread(data + given, 1, length - given, input->file) != length - given)
        StopReading(png, *input);
    if (input->offset == input->nextHeader && length == 8)
        JudgeChunkHeader(png, *input, data);
    input->offset += length;
}

// The text of an iTXt chunk that holds an XMP packet, stored uncompressed as XMP is in
// PNG files; empty for any other chunk. Its fields: the keyword, a zero byte, the
// compression flag and method, the language tag and the translated keyword, each ended by
// a zero byte, then the text.
std::string XmpOfTextChunk(const png_unknown_chunk& chunk)
{
    if (std::memcmp(chunk.name, "iTXt", 4) != 0)
        return std::string();
    const char* field = reinterpret_cast<const char*>(chunk.data);
    const char* const end = field + chunk.size;
    if (static_cast<std::size_t>(end - field) < sizeof XmpKeyword + 2
        || std::memcmp(field, XmpKeyword, sizeof XmpKeyword) != 0 || field[sizeof XmpKeyword] != 0)
        return std::string();
    field += sizeof XmpKeyword + 2;
    for (int ended = 0; ended < 2; ++ended) {
        field = static_cast<const char*>(std::memchr(field, 0, static_cast<std::size_t>(end - field)));
        if (!field)
            return std::string();
        ++field;
    }
    return std::string(field, end);
}

// Receives every optional chunk but the transparency, unparsed (IgnoredChunks), and every
// chunk libpng does not know: keeps the first XMP packet and lets the optional ones go. 1:
// handled, nothing for libpng to keep; 0 for a critical chunk libpng does not know, which
// it refuses, as the pixels may mean something else with it; -1 makes libpng fail, where
// the packet finds no memory (no C++ exception may pass through it).
int OnOptionalChunk(png_structp png, png_unknown_chunkp chunk)
{
    // A chunk is critical where its name starts with a capital letter.
    if ((chunk->name[0] & 0x20) == 0)
        return 0;
    auto* input = static_cast<PngInput*>(png_get_user_chunk_ptr(png));
    if (!input->xmp.empty())
        return 1;
    try {
        input->xmp = XmpOfTextChunk(*chunk);
    } catch (const std::bad_alloc&) {
        input->stop = Stop::OutOfMemory;
        return -1;
    }
    return 1;
}

// Called by libpng with each row it has decoded, before it goes on to what follows it.
void OnRowDecoded(png_structp png, png_row_infop, png_bytep)
{
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    if (input->rowsLeft > 0)
        --input->rowsLeft;
}

// Puts the pixels of a row of an interlaced picture's pass in their places in a row of the
// picture, step bytes apart. Pixels of a size known when compiled are copied in place; a
// call for each would take longer than decoding them.
template <std::size_t PixelBytes>
void SpreadPixels(const unsigned char* from, png_uint_32 count, unsigned char* to, std::size_t step)
{
    for (png_uint_32 c = 0; c < count; ++c, from += PixelBytes, to += step)
        std::memcpy(to, from, PixelBytes);
}

} // namespace

struct PngDecoder::State
{
    PngInput input;
    png_structp png = nullptr;
    png_infop info = nullptr;
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colourType = 0;
    bool interlaced = false;
    std::size_t storedRowBytes = 0;
    int channels = 0;
    std::size_t rowBytes = 0;

    ~State()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (input.file)
            std::fclose(input.file);
    }

    void ThrowIfCancelled() const
    {
        if (input.Cancelled())
            throw ImageCodecError(ImageCodecError::Kind::Cancelled, ECANCELED, "the decoding was cancelled");
    }

    void ReadHeader();
    // Asks for 8-bit grey, grey and alpha, RGB or RGBA rows, whatever the file stores.
    void ChooseDeliveredRows();
    // The next row libpng decodes: of the picture, or of an interlaced picture's pass.
    void ReadRow(unsigned char* row);
    void ReadRowsInTurn(const RowSink& sink);
    void ReadPasses(const RowSink& sink);
};

void PngDecoder::State::ReadHeader()
{
    png_structp readStruct = png;
    png_infop readInfo = info;
    PngInput* from = &input;
    input.info = info;
    const bool read = input.Run([readStruct, readInfo, from] {
        png_set_read_fn(readStruct, from, ReadFromFile);
        png_set_keep_unknown_chunks(readStruct, PNG_HANDLE_CHUNK_NEVER,
                                    reinterpret_cast<png_const_bytep>(IgnoredChunks), IgnoredChunkCount);
        png_set_read_user_chunk_fn(readStruct, from, OnOptionalChunk);
        png_set_chunk_malloc_max(readStruct, MostChunkBytes);
        png_read_info(readStruct, readInfo);
    });
    if (!read)
        input.Throw();
    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    bitDepth = png_get_bit_depth(png, info);
    colourType = png_get_color_type(png, info);
    interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    storedRowBytes = png_get_rowbytes(png, info);
}

void PngDecoder::State::ChooseDeliveredRows()
{
    png_structp readStruct = png;
    png_infop readInfo = info;
    const int depth = bitDepth;
    const int type = colourType;
    const bool chosen = input.Run([readStruct, readInfo, depth, type] {
        if (depth == 16)
            png_set_scale_16(readStruct);
        if (type == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(readStruct);
        else if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
            png_set_expand_gray_1_2_4_to_8(readStruct);
        if (png_get_valid(readStruct, readInfo, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(readStruct);
        png_set_read_user_transform_fn(readStruct, OnRowDecoded);
        png_read_update_info(readStruct, readInfo);
    });
    if (!chosen)
        input.Throw();
    channels = png_get_channels(png, info);
    rowBytes = png_get_rowbytes(png, info);
    if (png_get_bit_depth(png, info) != 8 || channels < 1 || channels > 4
        || rowBytes != static_cast<std::size_t>(width) * static_cast<std::size_t>(channels))
        throw ImageCodecError(ImageCodecError::Kind::Unsupported, EINVAL, "the PNG file's pixels cannot be read");
}

PngDecoder::PngDecoder(int descriptor, const std::atomic<bool>* cancel) : state_(std::make_unique<State>())
{
    State& state = *state_;
    state.input.cancel = cancel;
    state.input.file = ::fdopen(descriptor, "rb");
    if (!state.input.file) {
        const int error = errno;
        ::close(descriptor);
        throw ImageCodecError(ImageCodecError::Kind::CannotOpen, error, "cannot read the PNG file");
    }
    std::setvbuf(state.input.file, nullptr, _IOFBF, ReadBufferBytes);
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state.input, OnError, OnWarning);
    if (!state.png)
        throw std::bad_alloc();
    state.info = png_create_info_struct(state.png);
    if (!state.info)
        throw std::bad_alloc();
    state.ReadHeader();
    state.ThrowIfCancelled();
    state.ChooseDeliveredRows();
}

PngDecoder::~PngDecoder() = default;

int PngDecoder::Width() const
{
    return state_->width;
}

int PngDecoder::Height() const
{
    return state_->height;
}

int PngDecoder::StoredBitDepth() const
{
    return state_->bitDepth;
}

bool PngDecoder::StoresGrey() const
{
    return (state_->colourType & PNG_COLOR_MASK_COLOR) == 0;
}

bool PngDecoder::Interlaced() const
{
    return state_->interlaced;
}

std::uint64_t PngDecoder::StoredPixelBytes() const
{
    return static_cast<std::uint64_t>(state_->storedRowBytes) * static_cast<std::uint64_t>(state_->height);
}

int PngDecoder::Channels() const
{
    return state_->channels;
}

bool PngDecoder::HasAlpha() const
{
    return state_->channels == 2 || state_->channels == 4;
}

std::uint64_t PngDecoder::WorkingBytes() const
{
    const auto width = static_cast<std::uint64_t>(state_->width);
    const auto rowBytes = static_cast<std::uint64_t>(state_->rowBytes);
    const std::uint64_t libpngRows = 2 * (width * LibpngRowPixelBytes + LibpngRowSlack);
    // An interlaced picture's passes hold as many bytes as its rows, which are put together
    // in one more row.
    const std::uint64_t rows =
        state_->interlaced ? rowBytes * (static_cast<std::uint64_t>(state_->height) + 1) : rowBytes;
    // One optional chunk read at a time, and the XMP packet kept.
    return InflateBytes + libpngRows + rows + 2 * MostChunkBytes;
}

void PngDecoder::ReadRows(const RowSink& sink)
{
    State& state = *state_;
    if (state.interlaced)
        state.ReadPasses(sink);
    else
        state.ReadRowsInTurn(sink);
    // Data past the picture was cut off: libpng cannot go on.
    if (state.input.stop == Stop::PastPicture)
        return;
    // The chunks after the picture, its XMP perhaps among them. A missing end, or damage
    // past the picture, takes nothing from it; a cancel is seen by the caller.
    state.input.readPastPicture = 0;
    state.input.rowsLeft = ~std::uint64_t(0);
    png_structp png = state.png;
    png_infop info = state.info;
    state.input.Run([png, info] { png_read_end(png, info); });
}

void PngDecoder::State::ReadRow(unsigned char* row)
{
    ThrowIfCancelled();
    png_structp readStruct = png;
    // Stopped past the picture, libpng had put the last row together.
    if (!input.Run([readStruct, row] { png_read_row(readStruct, row, nullptr); }) && input.stop != Stop::PastPicture)
        input.Throw();
}

void PngDecoder::State::ReadRowsInTurn(const RowSink& sink)
{
    const std::unique_ptr<unsigned char[]> row(new unsigned char[rowBytes]);
    input.rowsLeft = static_cast<std::uint64_t>(height);
    for (int y = 0; y < height; ++y) {
        ReadRow(row.get());
        sink(y, row.get());
    }
}

void PngDecoder::State::ReadPasses(const RowSink& sink)
{
    // An interlaced picture arrives in seven passes, each a smaller picture of a grid of its
    // pixels spread over the whole of it: its rows are complete only after the last. The
    // passes are kept as they arrive, a row at a time one after the other, and each row of
    // the picture is put together from them at the end. libpng's own spreading widens
    // every row of every pass to the picture's width, and spreading each pass over the
    // whole picture visits all of it seven times: both take longer than decoding.
    const auto pixelBytes = static_cast<std::size_t>(channels);
    const auto width32 = static_cast<png_uint_32>(width);
    const auto height32 = static_cast<png_uint_32>(height);
    struct Pass
    {
        std::size_t rowBytes = 0;
        png_uint_32 rows = 0;
        std::size_t offset = 0;
    } passes[PNG_INTERLACE_ADAM7_PASSES];
    std::size_t total = 0;
    input.rowsLeft = 0;
    for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
        const png_uint_32 columns = PNG_PASS_COLS(width32, pass);
        const png_uint_32 rows = PNG_PASS_ROWS(height32, pass);
        // libpng skips a pass without pixels.
        if (columns == 0 || rows == 0)
            continue;
        passes[pass] = Pass{columns * pixelBytes, rows, total};
        total += passes[pass].rowBytes * rows;
        input.rowsLeft += rows;
    }
    const std::unique_ptr<unsigned char[]> stored(new unsigned char[total]);
    const std::unique_ptr<unsigned char[]> row(new unsigned char[rowBytes]);
    for (const Pass& pass : passes)
        for (png_uint_32 r = 0; r < pass.rows; ++r) {
            ReadRow(row.get());
            std::memcpy(stored.get() + pass.offset + r * pass.rowBytes, row.get(), pass.rowBytes);
        }
    const auto spread = channels == 1   ? SpreadPixels<1>
                        : channels == 2 ? SpreadPixels<2>
                        : channels == 3 ? SpreadPixels<3>
                                        : SpreadPixels<4>;
    for (png_uint_32 y = 0; y < height32; ++y) {
        for (int p = 0; p < PNG_INTERLACE_ADAM7_PASSES; ++p) {
            const Pass& pass = passes[p];
            if (pass.rows == 0 || !PNG_ROW_IN_INTERLACE_PASS(y, p))
                continue;
            const png_uint_32 r = (y - PNG_PASS_START_ROW(p)) >> PNG_PASS_ROW_SHIFT(p);
            spread(stored.get() + pass.offset + r * pass.rowBytes, static_cast<png_uint_32>(pass.rowBytes / pixelBytes),
                   row.get() + PNG_PASS_START_COL(p) * pixelBytes,
                   static_cast<std::size_t>(1u << PNG_PASS_COL_SHIFT(p)) * pixelBytes);
        }
        sink(static_cast<int>(y), row.get());
    }
}

QByteArray PngDecoder::XmpText() const
{
    const std::string& xmp = state_->input.xmp;
    return QByteArray(xmp.data(), static_cast<int>(xmp.size()));
}

std::vector<std::string> PngDecoder::PassedOver() const
{
    return state_->input.passedOver;
}
