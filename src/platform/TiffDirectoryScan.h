#pragma once

#include <cstdint>

// The first directory of a TIFF file, read with pread before libtiff reads it. libtiff
// reads every value of the directory into memory as it opens the file, whatever its tag,
// and a file of zeros (or a sparse one, which costs nothing on disk) can declare values of
// gigabytes: three of 1.5 GB in an 8 x 8 photo's file held 5.8 GB for 15 s.
class TiffDirectoryScan
{
public:
    // Values a directory may hold beside its picture's size (tables, profiles, metadata,
    // the layers an editor keeps): far more than cameras and editors write for a small one.
    static constexpr std::uint64_t MostValueBytes = std::uint64_t(64) << 20;
    // And per byte of the picture's samples, for the layers of a large one.
    static constexpr std::uint64_t MostValueBytesPerPictureByte = 16;

    // Throws ImageCodecError (TooLarge) when the values of the file's first directory take
    // more than MostValueBytes and MostValueBytesPerPictureByte allow for the picture it
    // declares. A file whose structure this cannot read is left to libtiff to judge.
    static void Check(int descriptor);
};
