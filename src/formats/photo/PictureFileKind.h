#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>

// The one rule for what kind of picture a file is, which everything that offers, lists or
// reads photos and textures follows. A file's name decides what is offered: the photos a
// folder or the command line brings, what a file dialog shows, the textures a layer lists;
// only the suffix after the name's last dot counts, in any case. A file's first bytes
// decide what is read, whatever its name says: a reader opens the file by them, and names
// what they hold where it reads no such file.
class PictureFileKind
{
public:
    enum class Kind { Unknown, Jpeg, Tiff, Png };

    // The kind the name (a path's last part; a path ending in "/" names none) names.
    static Kind OfName(const QString& name);
    // Whether the name names a photo the program takes: a JPEG.
    static bool NamesPhoto(const QString& name);
    // Whether the name names a texture a layer may use: a JPEG or a PNG.
    static bool NamesTexture(const QString& name);
    // Glob patterns of the names NamesPhoto takes, for a file dialog's filter. Each letter
    // is written in both cases: some dialogs match patterns case by case, and a camera's
    // "IMG_0001.JPG" would not be shown.
    static QStringList PhotoNamePatterns();

    // How many of a file's first bytes OfFirstBytes and PictureOfFirstBytes look at.
    static constexpr std::size_t FirstBytesLength = 12;
    // The kind the file's first bytes show (length of them, fewer in a shorter file).
    static Kind OfFirstBytes(const unsigned char* head, std::size_t length);
    // What the first bytes show as a phrase ("a PNG picture", "a GIF picture"), pictures no
    // reader here reads among them, so that a refusal can say what the file is; empty
    // where they show no picture this rule knows.
    static QString PictureOfFirstBytes(const unsigned char* head, std::size_t length);
};
