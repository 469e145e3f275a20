#pragma once

#include <QString>
#include <atomic>
#include <memory>

#include "formats/codec/ImageDecoder.h"

// Chooses the decoder by the file's first bytes (PictureFileKind), whatever its name says;
// a file of another kind is refused as Unrecognised, with what it is where they show it
// ("the file is a PNG picture, not a JPEG or a TIFF"). Only a regular file is opened, and
// never in a way that waits (OpenRegularFile). cancel becomes the decoder's cancel flag
// (see ImageDecoder::SetCancelFlag) before it reads its headers, which a hostile file can
// make long; the opening then throws Cancelled.
std::unique_ptr<ImageDecoder> OpenImageDecoder(const QString& path, const std::atomic<bool>* cancel = nullptr);
