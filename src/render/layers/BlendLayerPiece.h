#pragma once

#include "imaging/model/Image.h"

// Blends a texture piece into a float working tile: for every piece pixel and each of
// the first `channels` colour samples, with t the texture value (byte / 255) and g the
// tile value, the tile becomes g + a * (B(t, g) - g). B is the layer's blend mode
// (SingleLayer::BlendMode: Normal t, Multiply t*g, Screen 1-(1-t)(1-g), Overlay decided
// by g); the weight a is opacity, times alpha / 255 when the piece has alpha (the byte
// after its colour samples). A mode outside the four leaves the tile as it was.
//
// Not turned, piece pixel (x, y) lands on tile pixel (x, y). Turned, the piece is the
// tile seen a quarter turn counter-clockwise: its rows run down the tile's columns,
// the first row on the rightmost column. Pieces that do not fit their tile in that
// sense are not blended at all.
void BlendLayerPiece(const Image<unsigned char>& piece, Image<float>& tile, int channels, float opacity,
                     int blendMode, bool turned);
