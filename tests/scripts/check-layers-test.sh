#!/usr/bin/env bash
# Usage: tests/scripts/check-layers-test.sh SOURCE_ROOT
# Shows that scripts/check-layers.sh passes the tree as it is and fails each include from a
# layer above that once formed a folder cycle, or could: each case adds one file with one
# include to a fresh copy of src/ and expects the check to fail and name it.
source "$(dirname "$0")/fail-loudly.sh"
root=$1
check="$root/scripts/check-layers.sh"
copy=$(mktemp -d "${TMPDIR:-/tmp}/check-layers-test.XXXXXX")
trap 'rm -rf "$copy"' EXIT
cp -r "$root/src" "$copy/src"

failures=0
if ! "$check" "$copy" >/dev/null 2>"$copy/output"; then
    echo "the tree as it is fails the check:" >&2
    cat "$copy/output" >&2
    failures=$((failures + 1))
fi

# file added below src/ | the folder it includes from
cases=(
    "dialog/toolbar/Stray.cpp|dialog/core/FilterDialog.h"
    "dialog/preview/Stray.cpp|dialog/core/PreviewArea.h"
    "dialog/preview/Other.cpp|dialog/navigator/ThumbnailWidget.h"
    "dialog/navigator/Stray.cpp|dialog/strip/MultipleThumbnailsWidget.h"
    "dialog/core/Stray.cpp|dialog/film/ColorFilmDialog.h"
    "dialog/film/Stray.cpp|dialog/RegisterFilterDialogs.h"
    "dialog/newfolder/Stray.cpp|dialog/core/FilterDialog.h"
    "render/blur/Stray.cpp|render/steps/ApplyGrain.h"
    "platform/Stray.cpp|application/display/ReadDisplayIccProfile.h"
    "uninstaller/Stray.cpp|platform/SameFile.h"
    "platform/Stray.h|uninstaller/removal/DeletionGuard.h"
    "uninstaller/root/Stray.cpp|uninstaller/user/UserSteps.h"
    "uninstaller/user/Stray.cpp|uninstaller/root/ProductUninstaller.h"
    "uninstaller/user/window/Stray.cpp|uninstaller/root/PrivilegeSeparation.h"
    "uninstaller/removal/Stray.cpp|uninstaller/channel/PartChannel.h"
    "uninstaller/channel/Stray.cpp|uninstaller/root/ChannelUserPart.h"
    "uninstaller/newpart/Stray.cpp|uninstaller/files/FolderHandle.h"
    "uninstaller/record/Other.cpp|uninstaller/install/StagedTree.h"
    "uninstaller/install/Stray.cpp|uninstaller/root/ProductUninstaller.h"
    "uninstaller/root/Other.cpp|uninstaller/install/StagedPlacement.h"
    "render/newstep/Stray.cpp|render/steps/ApplyGrain.h"
    "platform/Other.cpp|formats/codec/ImageCodecError.h"
    "formats/codec/Stray.cpp|formats/jpeg/JpegDecoder.h"
    "formats/jpeg/Stray.cpp|imaging/model/Image.h"
    "formats/newformat/Stray.cpp|formats/codec/ImageCodecError.h"
    "formats/png/Stray.cpp|formats/jpeg/JpegXmp.h"
    "formats/tiff/Stray.cpp|formats/jpeg/JpegMarkerScan.h"
    "formats/jpeg/Other.cpp|formats/tiff/TiffDecoder.h"
    "formats/jpegstream/Stray.cpp|formats/jpeg/JpegMarkerScan.h"
    "formats/jpegstream/Other.cpp|formats/tiff/TiffDecoder.h"
    "formats/tiff/Other.cpp|formats/photo/PhotoXmp.h"
    "imaging/model/Stray.cpp|imaging/io/ImageIO.h"
    "memory/Stray.cpp|imaging/model/Image.h"
    "threads/Stray.cpp|formats/codec/ImageCodecError.h"
    "formats/codec/Other.cpp|imaging/model/BVResult.h"
    "output/host/Stray.cpp|output/render/RenderFullSize.h"
    "output/render/Stray.cpp|output/batch/PhotoReadAhead.h"
    "output/newpart/Stray.cpp|output/host/IHostAdapter.h"
)
# Each case alone in a fresh copy: the check must fail and name it.
for entry in "${cases[@]}"; do
    file=${entry%%|*}
    rm -rf "$copy/src"
    cp -r "$root/src" "$copy/src"
    mkdir -p "$copy/src/$(dirname "$file")"
    echo "#include \"${entry#*|}\"" >>"$copy/src/$file"
    if "$check" "$copy" >/dev/null 2>"$copy/output"; then
        echo "the check passed src/$file including ${entry#*|}" >&2
        failures=$((failures + 1))
    elif ! grep -qF "src/$file:" "$copy/output" && ! grep -qF "src/$(dirname "$file") is not" "$copy/output"; then
        echo "src/$file including ${entry#*|} was not caught" >&2
        failures=$((failures + 1))
    fi
done
if ((failures > 0)); then
    echo "$failures case(s) failed" >&2
    exit 1
fi
echo "check-layers: the tree passes and ${#cases[@]} includes from above are caught"
