#pragma once

#include <QByteArray>

#include "imaging/model/BVImageBuffer.h"

// Every payload byte of the buffer's rows, so that row padding does not count.
inline QByteArray PixelBytes(const BVImageBuffer& buffer)
{
    QByteArray bytes;
    for (int y = buffer.bounds.top; y < buffer.bounds.bottom; ++y)
        bytes.append(reinterpret_cast<const char*>(buffer.PixelAddress(buffer.bounds.left, y)),
                     buffer.bounds.Width() * buffer.bytesPerPixel);
    return bytes;
}
