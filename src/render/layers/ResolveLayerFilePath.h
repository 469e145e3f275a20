#pragma once

#include <QString>

// Whether a layer may name a file by its absolute path. Only the multiple-exposure
// layers may: they name the user's own photos. Every other layer names a file of the
// program's textures folder.
enum class LayerAbsolutePaths
{
    Refused,
    Allowed,
};

// The path a layer's texture is read from, or an empty text when the name must not be
// read. Layer texts come from setting files, which are outside input: a relative name
// resolves inside the textures folder and may not climb out of it with "..", an absolute
// name is taken only where the layer kind allows it, and only an existing regular file is
// read (a folder, a device or a pipe could stall or flood the render).
QString ResolveLayerFilePath(const QString& texturesFolder, const QString& textureFile,
                             LayerAbsolutePaths absolutePaths);

// Why a layer naming textureFile reads nothing, as a phrase naming it ("the texture
// 'Frames/Gone.png' cannot be found"); empty where ResolveLayerFilePath gives a path, and
// where the layer names no file at all, which asks for nothing to be read.
QString WhyLayerFileIsNotRead(const QString& texturesFolder, const QString& textureFile,
                              LayerAbsolutePaths absolutePaths);
