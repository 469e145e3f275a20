#include "render/layers/TextureFile.h"

#include <QImageReader>
#include <unistd.h>

#include "platform/JpegDecoder.h"
#include "platform/OpenRegularFile.h"

TextureFile::TextureFile(const QString& path) : descriptor_(OpenRegularFile(path))
{
    unsigned char head[2] = {};
    jpeg_ = ::pread(descriptor_, head, sizeof head, 0) == sizeof head && head[0] == 0xFF && head[1] == 0xD8;
    version_ = FileVersion::OfDescriptor(descriptor_);
}

TextureFile::~TextureFile()
{
    file_.close();
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

std::unique_ptr<JpegDecoder> TextureFile::OpenJpeg(const std::atomic<bool>* cancel)
{
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return std::make_unique<JpegDecoder>(descriptor, cancel);
}

std::unique_ptr<QImageReader> TextureFile::OpenQtReader()
{
    if (jpeg_ || !file_.open(descriptor_, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return nullptr;
    // Decided once, from the bytes alone: the reader of that format reads the file, whatever
    // becomes of its bytes.
    const QByteArray format = QImageReader::imageFormat(&file_);
    if (format.isEmpty() || format == "jpeg" || format == "jpg" || format == "tiff" || format == "tif")
        return nullptr;
    auto reader = std::make_unique<QImageReader>(&file_, format);
    reader->setAutoDetectImageFormat(false);
    // The orientation comes from the file's metadata; the reader must not turn the pixels
    // a second time.
    reader->setAutoTransform(false);
    return reader;
}

PhotoXmp TextureFile::ReadXmp() const
{
    return PhotoXmp::Read(descriptor_, file_.pos());
}
