#!/usr/bin/env bash
# Usage: scripts/check-layers.sh [ROOT]
# Fails when a source folder includes a folder above it. The folders of src/ are layers,
# listed here once, bottom first; a file may include its own folder and the folders
# below it. The uninstaller is a program of its own and includes nothing of the others.
# The sub-folders of the render and of the filter dialog are layers of their own in the
# same way; a file directly in such a folder stands above all its sub-folders. A folder
# missing from the lists fails too, so every new folder gets a place. ROOT (the
# repository by default) is the tree whose src/ is checked.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

engine_layers=(platform imaging parameters render filters output)
gui_layers=(application bridge controls settings dialog sharing product host)
standalone=(uninstaller)
render_layers=(framework pixels curves noise blur layers steps colorfilm blackandwhite)
dialog_layers=(selection toolbar preview navigator strip core panels help film)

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
    folder=$(basename "$path")
    [[ -n "${rank[$folder]:-}" ]] || fail "src/$folder is not in the layer order of $0"
done
for parent in render dialog; do
    for path in src/$parent/*/; do
        [[ -d "$path" ]] || continue
        folder=$(basename "$path")
        [[ -n "${sub_rank[$parent/$folder]:-}" ]] || fail "src/$parent/$folder is not in the $parent's layer order of $0"
    done
done

# The sub-folder a path below a layered folder lies in ("." for a file directly in it).
sub_folder_of() {
    local rest=$1
    if [[ "$rest" == */* ]]; then
        echo "${rest%%/*}"
    else
        echo .
    fi
}

# Every quoted include that starts with a folder of src/: "file:line:folder/...".
while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    included=${rest#*:}
    from=$(echo "$file" | cut -d/ -f2)
    to=${included%%/*}
    [[ -n "${rank[$to]:-}" && -n "${rank[$from]:-}" ]] || continue
    if [[ "$from" == "$to" && -n "${sub_rank[$from/.]:-}" ]]; then
        from_sub=$from/$(sub_folder_of "${file#src/"$from"/}")
        to_sub=$to/$(sub_folder_of "${included#"$to"/}")
        [[ -n "${sub_rank[$from_sub]:-}" && -n "${sub_rank[$to_sub]:-}" ]] || continue
        if ((sub_rank[$to_sub] > sub_rank[$from_sub])); then
            fail "$file:$line includes $included from $to_sub, a layer above $from_sub"
        fi
        continue
    fi
    [[ "$from" == "$to" ]] && continue
    if [[ "${rank[$from]}" == standalone || "${rank[$to]}" == standalone ]]; then
        fail "$file:$line includes $included: $from and $to must not include each other"
    elif ((rank[$to] > rank[$from])); then
        fail "$file:$line includes $included from $to, a layer above $from"
    fi
done < <(grep -rnoE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' src |
    sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)"$/:\1/')

if ((failures > 0)); then
    echo "check-layers: $failures problem(s); layers bottom first: ${engine_layers[*]} ${gui_layers[*]};" \
        "render: ${render_layers[*]}; dialog: ${dialog_layers[*]}" >&2
    exit 1
fi
echo "check-layers: every folder includes only its own layer and those below"
