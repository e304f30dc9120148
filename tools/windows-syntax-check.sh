#!/usr/bin/env bash
# Parses every C++ source that the Windows build compiles as Windows x64 code, with the
# mingw-w64 compiler and -fsyntax-only, against the installed (Linux) Qt, QCoro, QtKeychain
# and nlohmann headers. No Windows machine or Windows Qt is available to us; this is how a
# Windows-only mistake (a typo under #ifdef Q_OS_WIN, a Linux-only header, a missing
# include that Linux headers happen to pull in) is caught before a Windows user meets it.
#
# Usage: windows-syntax-check.sh --compiler <mingw g++> --settings <dir> --build-dir <dir> [--jobs <n>]
#
# <dir> is written by tests/windows/CMakeLists.txt at generate time; per source group:
#   <group>.folders    folders to search for *.cpp, relative to the source root ("!folder" or
#                      "!file" excludes)
#   <group>.generated  build outputs to check too (moc, QML type registration), one per line
#   <group>.includes   the target's include folders, as the Linux build uses them
#   <group>.defines    the target's definitions plus those the Windows build adds
# The Linux build must have run first: the moc output it generated is checked and included.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
shim_dir="$root/tools/windows-check/shims"
compiler=x86_64-w64-mingw32-g++-posix
settings=
build_dir=
jobs=2
while [ $# -gt 0 ]; do
    case "$1" in
        --compiler) compiler=$2; shift 2 ;;
        --settings) settings=$2; shift 2 ;;
        --build-dir) build_dir=$(cd "$2" && pwd); shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
if [ -z "$settings" ] || ! compgen -G "$settings/*.folders" >/dev/null; then
    echo "No check settings in '$settings': configure the project with CMake first." >&2
    exit 2
fi
if ! command -v "$compiler" >/dev/null 2>&1; then
    echo "$compiler not found: install g++-mingw-w64-x86-64-posix (tools/setup.sh does)." >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$root/tools/windows-check/compiler-flags.sh"
make_library_view

# Lists the sources of a group, one "<flags file> <source>" pair per line.
list_sources() {
    local group=$1 flags="$work/$1.rsp" entry folder
    local -a excluded=()
    while IFS= read -r entry; do
        case "$entry" in "!"*) excluded+=("$root/${entry#!}") ;; esac
    done <"$settings/$group.folders"
    while IFS= read -r folder; do
        case "$folder" in "" | "!"*) continue ;; esac
        find "$root/$folder" -name '*.cpp' -type f | sort | while IFS= read -r source; do
            local skip=
            for prefix in "${excluded[@]+"${excluded[@]}"}"; do
                case "$source" in "$prefix" | "$prefix"/*) skip=1 ;; esac
            done
            [ -n "$skip" ] || printf '%s\t%s\n' "$flags" "$source"
        done
    done <"$settings/$group.folders"
    if [ -f "$settings/$group.generated" ]; then
        while IFS= read -r source; do
            [ -n "$source" ] || continue
            if [ ! -f "$source" ]; then
                echo "Missing generated source $source: build the project first." >&2
                return 1
            fi
            case "$source" in
                */mocs_compilation.cpp) source=$(windows_mocs "$group" "$source" "${excluded[@]+"${excluded[@]}"}") ;;
            esac
            printf '%s\t%s\n' "$flags" "$source"
        done <"$settings/$group.generated"
    fi
}

# The Linux build's moc output holds the Linux-only classes too (the system service's client,
# say); the Windows build has none of them. Writes a copy of <mocs_compilation.cpp> without the
# moc files whose header is excluded from the group (a header counts as its .cpp's), and prints
# its path.
windows_mocs() { # group mocs_compilation.cpp excluded...
    local group=$1 mocs=$2 line moc header prefix keep
    shift 2
    local copy="$work/$group.mocs_compilation.cpp"
    local base
    base=$(dirname "$mocs")
    : >"$copy"
    while IFS= read -r line; do
        case "$line" in
            '#include "'*'"')
                moc="$base/${line#\#include \"}"
                moc=${moc%\"}
                header=$(sed -n 's/^#include "\(.*\)"$/\1/p' "$moc" | head -n 1)
                header=$(realpath -m "$(dirname "$moc")/$header")
                keep=1
                for prefix in "$@"; do
                    case "$header" in "$prefix" | "$prefix"/* | "${prefix%.cpp}.h") keep= ;; esac
                done
                [ -n "$keep" ] && echo "#include \"$moc\"" >>"$copy"
                ;;
            *) echo "$line" >>"$copy" ;;
        esac
    done <"$mocs"
    echo "$copy"
}

: >"$work/sources"
for folders in "$settings"/*.folders; do
    group=$(basename "$folders" .folders)
    write_flags "$group" -fsyntax-only
    list_sources "$group" >>"$work/sources"
done

# Checks source number <index>; its messages and outcome go to files named by the index, so
# parallel runs do not interleave their output.
check_one() {
    local index=$1 flags=$2 source=$3
    local status=ok started=${EPOCHREALTIME//[!0-9]/} tenths
    "$CHECK_COMPILER" "@$flags" "$source" >"$CHECK_LOGS/$index.out" 2>&1 || status=FAIL
    tenths=$(((${EPOCHREALTIME//[!0-9]/} - started) / 100000))
    printf '%s\t%d.%d s\n' "$status" $((tenths / 10)) $((tenths % 10)) >"$CHECK_LOGS/$index.status"
}
export -f check_one
export CHECK_LOGS="$work/logs" CHECK_COMPILER="$compiler"
mkdir -p "$CHECK_LOGS"

mapfile -t sources <"$work/sources"
started=$(date +%s)
echo "Windows syntax check: ${#sources[@]} sources, $(basename "$compiler") $("$compiler" -dumpversion), $jobs at a time"
for index in "${!sources[@]}"; do
    printf '%s\0%s\0%s\0' "$index" "${sources[$index]%%$'\t'*}" "${sources[$index]#*$'\t'}"
done | xargs -0 -n3 -P "$jobs" bash -c 'check_one "$@"' _

failed=0
for index in "${!sources[@]}"; do
    source=${sources[$index]#*$'\t'}
    IFS=$'\t' read -r status seconds <"$CHECK_LOGS/$index.status"
    source=${source#"$root"/}
    printf '%-4s  %s (%s)\n' "$status" "$source" "$seconds"
    if [ -s "$CHECK_LOGS/$index.out" ]; then
        sed 's/^/    /' "$CHECK_LOGS/$index.out"
    fi
    [ "$status" = ok ] || failed=$((failed + 1))
done

echo "$((${#sources[@]} - failed)) of ${#sources[@]} sources parse as Windows code ($(($(date +%s) - started)) s)."
[ "$failed" -eq 0 ]
