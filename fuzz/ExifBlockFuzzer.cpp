// Exif blocks as photos carry them: read within their own bytes as the loader reads them
// (what is broken left out in place, what is left read as sound), then made to describe a
// saved copy's pixels: every turn and a resize, so that each directory, value and
// thumbnail layout a block can claim reaches the editing, and the check that a copy kept
// the maker notes. The result is never longer than the block and still starts as one, and
// that of a sound block reads as sound; a block always keeps its own maker notes.

#include <cstdint>

#include "FuzzInput.h"
#include "formats/metadata/ExifForNewPixels.h"
#include "formats/metadata/ValidExif.h"

namespace {

// sound: the block was read as sound, and what a saved copy writes of it must read so too.
void DescribeNewPixels(const QByteArray& block, bool sound)
{
    for (const int turn : {1, 3, 6, 8}) {
        const QByteArray edited = ExifForNewPixels(block, ExifPixelChange{4000, 3000, turn, 320, 240, 1});
        RequireFuzz(edited.size() <= block.size());
        RequireFuzz(edited.isEmpty() || edited.startsWith(QByteArray("Exif\0\0", 6)));
        RequireFuzz(!sound || edited.isEmpty() || ValidExif::From(edited).leftOut.isEmpty());
        // The check of a saved copy's maker notes reads both blocks.
        MakerNotesKept(edited, block);
    }
    RequireFuzz(MakerNotesKept(block, block));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray given = FuzzBytes(data, size);
    const ValidExif sound = ValidExif::From(given);
    RequireFuzz(sound.block.isEmpty() || sound.block.size() == given.size());
    const ValidExif again = ValidExif::From(sound.block);
    RequireFuzz(again.leftOut.isEmpty() && again.block == sound.block);
    DescribeNewPixels(given, false);
    DescribeNewPixels(sound.block, !sound.block.isEmpty());
    return 0;
}
