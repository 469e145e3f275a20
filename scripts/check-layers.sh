#!/usr/bin/env bash
# Usage: scripts/check-layers.sh [ROOT]
# Fails when a source folder includes a folder above it. The folders of src/ are layers,
# listed here once, bottom first; a file may include its own folder and the folders
# below it. The uninstaller is a program of its own and includes nothing of the others.
# The sub-folders of the render, the file formats, the imaging and the filter dialog are
# layers of their own in the same way; a file directly in such a folder stands above all its
# sub-folders. The uninstaller's are too, with its two parts (root's and the user's) above
# what both use and apart: neither includes the other; so are the file formats' own folders
# (jpeg, png, tiff), above the structure of a JPEG stream they both read (jpegstream) and below
# what reads a photo of any format; and so are the output's (the host interface, the full-size
# render, the batch above it). A folder missing from the lists fails
# too, so every new folder gets a place. ROOT (the repository by default) is the tree whose
# src/ is checked.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

engine_layers=(platform threads memory formats imaging parameters render filters output)
gui_layers=(application bridge controls settings dialog sharing product host)
standalone=(uninstaller)
formats_layers=(xml xmp metadata codec jpegstream jpeg png tiff photo)
imaging_layers=(model color compose resample io)
output_layers=(host render batch)
render_layers=(framework pixels curves noise blur layers steps colorfilm blackandwhite)
dialog_layers=(selection toolbar preview navigator strip core panels help film)
uninstaller_layers=(files ways record removal install channel root user)
uninstaller_apart=(install root user)
# The format folders are peers: what reads a photo of any format sits in photo/, above them.
formats_apart=(jpeg png tiff)

declare -A rank
next=0
for folder in "${engine_layers[@]}" "${gui_layers[@]}"; do
    rank[$folder]=$next
    next=$((next + 1))
done
for folder in "${standalone[@]}"; do
    rank[$folder]=standalone
done
# The rank of each sub-folder of a layered folder, as "folder/sub"; "folder/." stands for
# the files directly in it, above every sub-folder.
declare -A sub_rank
rank_sub_folders() {
    local parent=$1 sub
    shift
    local next=0
    for sub in "$@"; do
        sub_rank[$parent/$sub]=$next
        next=$((next + 1))
    done
    sub_rank[$parent/.]=$next
}
rank_sub_folders render "${render_layers[@]}"
rank_sub_folders dialog "${dialog_layers[@]}"
rank_sub_folders uninstaller "${uninstaller_layers[@]}"
rank_sub_folders formats "${formats_layers[@]}"
rank_sub_folders imaging "${imaging_layers[@]}"
rank_sub_folders output "${output_layers[@]}"

failures=0
fail() {
    echo "check-layers: $*" >&2
    failures=$((failures + 1))
}

# The build compiles the same two lists; they must not drift apart from the order here.
cmake_list() {
    sed -n "s/^set($1 \([a-z ]*\))$/\1/p" src/CMakeLists.txt | head -n 1
}
[[ "$(cmake_list OMBREL_ENGINE_FOLDERS)" == "${engine_layers[*]}" ]] ||
    fail "src/CMakeLists.txt lists the engine folders as '$(cmake_list OMBREL_ENGINE_FOLDERS)', not '${engine_layers[*]}'"
[[ "$(cmake_list OMBREL_GUI_FOLDERS)" == "${gui_layers[*]}" ]] ||
    fail "src/CMakeLists.txt lists the GUI folders as '$(cmake_list OMBREL_GUI_FOLDERS)', not '${gui_layers[*]}'"

for path in src/*/; do
    folder=${path%/}; folder=${folder##*/}
    [[ -n "${rank[$folder]:-}" ]] || fail "src/$folder is not in the layer order of $0"
done
for parent in render dialog uninstaller formats imaging output; do
    for path in src/$parent/*/; do
        [[ -d "$path" ]] || continue
        folder=${path%/}; folder=${folder##*/}
        [[ -n "${sub_rank[$parent/$folder]:-}" ]] || fail "src/$parent/$folder is not in the $parent's layer order of $0"
    done
done

# Every quoted include that starts with a folder of src/, as "file:line:folder/...", judged in
# one awk program: a process per include made the check take minutes on a loaded machine.
include_findings() {
    grep -rnoE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' src |
        sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)"$/:\1/' |
        awk -v layers="${engine_layers[*]} ${gui_layers[*]}" -v standalone="${standalone[*]}" \
            -v render_layers="${render_layers[*]}" -v dialog_layers="${dialog_layers[*]}" \
            -v uninstaller_layers="${uninstaller_layers[*]}" -v uninstaller_apart="${uninstaller_apart[*]}" \
            -v formats_apart="${formats_apart[*]}" \
            -v formats_layers="${formats_layers[*]}" -v imaging_layers="${imaging_layers[*]}" \
            -v output_layers="${output_layers[*]}" '
        function rank_sub_folders(parent, list,    subs, count, i) {
            count = split(list, subs, " ")
            for (i = 1; i <= count; i++) sub_rank[parent "/" subs[i]] = i - 1
            sub_rank[parent "/."] = count
        }
        # The sub-folder a path below a layered folder lies in ("." for a file directly in it).
        function sub_folder_of(rest) {
            return index(rest, "/") ? substr(rest, 1, index(rest, "/") - 1) : "."
        }
        function first_part(path) {
            return index(path, "/") ? substr(path, 1, index(path, "/") - 1) : path
        }
        BEGIN {
            count = split(layers, names, " ")
            for (i = 1; i <= count; i++) rank[names[i]] = i - 1
            count = split(standalone, names, " ")
            for (i = 1; i <= count; i++) rank[names[i]] = "standalone"
            rank_sub_folders("render", render_layers)
            rank_sub_folders("dialog", dialog_layers)
            rank_sub_folders("uninstaller", uninstaller_layers)
            rank_sub_folders("formats", formats_layers)
            rank_sub_folders("imaging", imaging_layers)
            rank_sub_folders("output", output_layers)
            count = split(uninstaller_apart, names, " ")
            for (i = 1; i <= count; i++) apart["uninstaller/" names[i]] = 1
            count = split(formats_apart, names, " ")
            for (i = 1; i <= count; i++) apart["formats/" names[i]] = 1
        }
        {
            hit = $0
            file = substr(hit, 1, index(hit, ":") - 1)
            rest = substr(hit, index(hit, ":") + 1)
            line = substr(rest, 1, index(rest, ":") - 1)
            included = substr(rest, index(rest, ":") + 1)
            split(file, parts, "/")
            from = parts[2]
            to = first_part(included)
            if (!(to in rank) || !(from in rank)) next
            if (from == to && ((from "/.") in sub_rank)) {
                from_sub = from "/" sub_folder_of(substr(file, length("src/" from "/") + 1))
                to_sub = to "/" sub_folder_of(index(included, "/") ? substr(included, length(to) + 2) : included)
                if (!(from_sub in sub_rank) || !(to_sub in sub_rank)) next
                if (from_sub != to_sub && (from_sub in apart) && (to_sub in apart))
                    print file ":" line " includes " included ": " from_sub " and " to_sub " must not include each other"
                else if (sub_rank[to_sub] > sub_rank[from_sub])
                    print file ":" line " includes " included " from " to_sub ", a layer above " from_sub
                next
            }
            if (from == to) next
            if (rank[from] == "standalone" || rank[to] == "standalone")
                print file ":" line " includes " included ": " from " and " to " must not include each other"
            else if (rank[to] > rank[from])
                print file ":" line " includes " included " from " to ", a layer above " from
        }'
}
while IFS= read -r finding; do
    fail "$finding"
done < <(include_findings)

if ((failures > 0)); then
    echo "check-layers: $failures problem(s); layers bottom first: ${engine_layers[*]} ${gui_layers[*]};" \
        "render: ${render_layers[*]}; dialog: ${dialog_layers[*]};" \
        "uninstaller: ${uninstaller_layers[*]} (${uninstaller_apart[*]} apart);" \
        "formats: ${formats_layers[*]} (${formats_apart[*]} apart); imaging: ${imaging_layers[*]};" \
        "output: ${output_layers[*]}" >&2
    exit 1
fi
echo "check-layers: every folder includes only its own layer and those below"
