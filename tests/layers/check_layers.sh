#!/bin/bash
# The layers call only downward: platform/ < rules/ < view/ < net/ < app/.
# Fails when a source file includes a header of a higher folder, when the
# build uses a link group, or when a built layer library needs a symbol that
# only a higher one defines.  Usage: check_layers.sh SOURCE_DIR BUILD_DIR
set -u
src=$1
build=$2
layers=(platform rules view net app)
status=0

rank() {
    local i
    for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && echo "$i" && return; done
    echo -1
}

for layer in "${layers[@]}"; do
    own=$(rank "$layer")
    while IFS=: read -r file line folder; do
        r=$(rank "$folder")
        if [ "$r" -gt "$own" ]; then
            echo "upward include: $file:$line reaches $folder/ from $layer/"
            status=1
        fi
    done < <(cd "$src" && grep -rnoE '^#include "[a-z_]+/' "$layer" | sed -E 's/#include "([a-z_]+)\//\1/')
done

if grep -rn 'LINK_GROUP' --include=CMakeLists.txt --include='*.cmake' "$src" | grep -v '/build'; then
    echo "the build uses a link group"
    status=1
fi

# Library files from the bottom up, per platform; rules is shared.
defined() { nm -C --defined-only "$1" 2>/dev/null | awk '$2 ~ /[TDBRVWu]/ { $1 = ""; $2 = ""; sub(/^  /, ""); print }' | sort -u; }
undefined() { nm -C -u "$1" 2>/dev/null | awk '{ $1 = ""; sub(/^ /, ""); print }' | sort -u; }
for platform in fake qt; do
    stack=("$build/libkchess_platform_$platform.a" "$build/libkchess_rules.a" "$build/libkchess_view_$platform.a"
           "$build/libkchess_net_$platform.a" "$build/libkchess_app_$platform.a")
    [ -f "${stack[0]}" ] || continue
    for i in 0 1 2 3; do
        [ -f "${stack[$i]}" ] || continue
        for j in $(seq $((i + 1)) 4); do
            [ -f "${stack[$j]}" ] || continue
            # symbols the lower library needs that the higher one defines and no lower one does
            lower_defs=$(for k in $(seq 0 "$i"); do defined "${stack[$k]}"; done | sort -u)
            upward=$(comm -12 <(undefined "${stack[$i]}") <(defined "${stack[$j]}") | comm -23 - <(echo "$lower_defs"))
            if [ -n "$upward" ]; then
                echo "$(basename "${stack[$i]}") needs from $(basename "${stack[$j]}"):"
                echo "$upward" | sed 's/^/    /'
                status=1
            fi
        done
    done
done

[ $status -eq 0 ] && echo "layers: every include and every symbol points downward"
exit $status
