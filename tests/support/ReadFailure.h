#pragma once

#include <QString>

#include "imaging/io/ImageIO.h"
#include "imaging/io/ImageIOException.h"

// The words a read of the photo at path fails with, as the program tells them; empty when
// it reads whole.
inline QString ReadFailure(const QString& path)
{
    try {
        ImageIO().Load(path);
    } catch (const ImageIOException& e) {
        return e.Message();
    }
    return QString();
}
