#!/usr/bin/env bash
# Fails when a source folder includes a folder above it. The folders of src/ are layers,
# listed here once, bottom first; a file may include its own folder and the folders
# below it. The uninstaller is a program of its own and includes nothing of the others.
# The render's sub-folders are layers of their own in the same way. A folder missing
# from the lists fails too, so every new folder gets a place.
set -euo pipefail
cd "$(dirname "$0")/.."

engine_layers=(platform imaging parameters render filters output)
gui_layers=(application bridge controls settings dialog sharing product host)
standalone=(uninstaller)
render_layers=(framework pixels curves noise blur layers steps colorfilm blackandwhite)

declare -A rank
next=0
for folder in "${engine_layers[@]}" "${gui_layers[@]}"; do
    rank[$folder]=$next
    next=$((next + 1))
done
for folder in "${standalone[@]}"; do
    rank[$folder]=standalone
done
declare -A render_rank
next=0
for folder in "${render_layers[@]}"; do
    render_rank[$folder]=$next
    next=$((next + 1))
done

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
for path in src/render/*/; do
    folder=$(basename "$path")
    [[ -n "${render_rank[$folder]:-}" ]] || fail "src/render/$folder is not in the render's layer order of $0"
done

# Every quoted include that starts with a folder of src/: "file:line:folder/...".
while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    included=${rest#*:}
    from=$(echo "$file" | cut -d/ -f2)
    to=${included%%/*}
    [[ -n "${rank[$to]:-}" && -n "${rank[$from]:-}" ]] || continue
    if [[ "$from" == render && "$to" == render ]]; then
        from_sub=$(echo "$file" | cut -d/ -f3)
        to_sub=$(echo "$included" | cut -d/ -f2)
        [[ -n "${render_rank[$from_sub]:-}" && -n "${render_rank[$to_sub]:-}" ]] || continue
        ((render_rank[$to_sub] > render_rank[$from_sub])) &&
            fail "$file:$line includes $included from render/$to_sub, a layer above render/$from_sub"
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
        "render: ${render_layers[*]}" >&2
    exit 1
fi
echo "check-layers: every folder includes only its own layer and those below"
