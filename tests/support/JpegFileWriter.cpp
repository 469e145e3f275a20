/*
 * Runs a whole libjpeg compression inside the error manager, so that a libjpeg failure ends as a
 * false result and then an exception.
 */
#include "support/JpegFileWriter.h"

#include <memory>
#include <stdexcept>

#include "formats/jpeg/JpegErrorManager.h"

void WriteJpegFile(const std::string& path, const std::function<void(jpeg_compress_struct&)>& write)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file)
        throw std::runtime_error("cannot create " + path);
    JpegErrorManager errors;
    jpeg_compress_struct compress{};
    compress.err = errors.Install();
    std::FILE* const stream = file.get();
    const bool written = errors.Run([&] {
        jpeg_create_compress(&compress);
        jpeg_stdio_dest(&compress, stream);
        write(compress);
        jpeg_finish_compress(&compress);
    });
    // Reached after success and failure alike, before the throw, so libjpeg's memory is freed
    // either way; the file closes later, with its owner.
    jpeg_destroy_compress(&compress);
    if (!written)
        throw std::runtime_error("libjpeg could not write " + path + ": " + errors.message);
}
