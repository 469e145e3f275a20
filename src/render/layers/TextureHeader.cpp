#include "render/layers/TextureHeader.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <map>
#include <mutex>

#include "platform/FileVersion.h"
#include "formats/codec/ImageCodecError.h"
#include "formats/jpeg/JpegDecoder.h"
#include "formats/png/PngDecoder.h"
#include "render/layers/TextureFile.h"

namespace {

// A setting names a handful of textures, a double exposure a few photos; past this many
// files the kept headers start afresh.
constexpr std::size_t MostKeptHeaders = 256;

struct KeptHeader
{
    FileVersion version;
    TextureHeader header;
};

std::mutex keptLock;
std::map<QString, KeptHeader>& Kept()
{
    static std::map<QString, KeptHeader> kept;
    return kept;
}

std::atomic<int> headerReadsOnTheGuiThread{0};

TextureHeader ReadHeader(TextureFile& file)
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread())
        ++headerReadsOnTheGuiThread;
    TextureHeader header;
    try {
        switch (file.FileKind()) {
        case TextureFile::Kind::Jpeg: {
            const std::unique_ptr<JpegDecoder> decoder = file.OpenJpeg(nullptr);
            header.declared = QSize(decoder->Width(), decoder->Height());
            break;
        }
        case TextureFile::Kind::Png: {
            const std::unique_ptr<PngDecoder> decoder = file.OpenPng(nullptr);
            header.declared = QSize(decoder->Width(), decoder->Height());
            header.refused = TextureFile::PixelRefusal(*decoder);
            break;
        }
        case TextureFile::Kind::Other:
            header.refused = file.KindRefusal();
            break;
        }
    } catch (const ImageCodecError& error) {
        // A damaged file is told by the render that cannot read it.
        if (error.kind() == ImageCodecError::Kind::TooLarge)
            header.refused = QString::fromUtf8(error.what());
    }
    return header;
}

} // namespace

TextureHeader TextureHeader::Of(const QString& path)
{
    std::unique_ptr<TextureFile> file;
    try {
        file = std::make_unique<TextureFile>(path);
    } catch (const ImageCodecError&) {
        return TextureHeader();
    }
    const FileVersion version = file->Version();
    {
        const std::lock_guard<std::mutex> guard(keptLock);
        const auto found = Kept().find(path);
        if (found != Kept().end() && found->second.version == version)
            return found->second.header;
    }
    const TextureHeader header = ReadHeader(*file);
    const std::lock_guard<std::mutex> guard(keptLock);
    if (Kept().size() >= MostKeptHeaders)
        Kept().clear();
    Kept()[path] = KeptHeader{version, header};
    return header;
}

int TextureHeaderReadsOnTheGuiThread()
{
    return headerReadsOnTheGuiThread.load();
}
