#pragma once

#include <QSize>
#include <QString>

// What a texture file's header declares, read by the reader the file's bytes choose
// (TextureFile) and kept for the process: the checks that tell the user of refused textures
// run for every photo of a batch and every step of a slider, and a hostile file's header
// takes long to read. This version of a file (the same file, unchanged) is never read
// again. Thread-safe; read off the GUI thread, as every file is.
class TextureHeader
{
public:
    // The header of the file at path; read now only when this version of the file has not
    // been read before.
    static TextureHeader Of(const QString& path);

    // The size it declares; invalid where it cannot be read or its reader refuses it.
    QSize declared;
    // Why the file is refused for what it is, as a phrase: a kind of picture no texture is
    // read from, pixels no texture has, or a limit of the JPEG reader (more segments than
    // any camera writes, more pixels than any photo has); empty otherwise.
    QString refused;
};

// How many texture headers TextureHeader has read in this process on the GUI thread, which
// must never wait for a file: for tests.
int TextureHeaderReadsOnTheGuiThread();
