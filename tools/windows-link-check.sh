#!/usr/bin/env bash
# Compiles the Windows-only sources (src/platform/windows) as Windows x64 objects with mingw-w64
# and links them, with the Windows system libraries the application links, into a throw-away DLL.
# Every symbol left unresolved must be a C++ one (Qt, QCoro, QtKeychain, our own code outside that
# folder, and Qt's few C names: only a Windows Qt could resolve those). A C symbol left over is a Win32 function or
# object whose library the Windows build does not link: the Windows link would fail on it.
#
# Usage: windows-link-check.sh --compiler <mingw g++> --settings <dir> --build-dir <dir>
#                              --libraries "<lib;lib;...>"
# <dir> is the Windows syntax check's settings folder (the "app" group's includes and defines).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
shim_dir="$root/tools/windows-check/shims"
compiler=x86_64-w64-mingw32-g++-posix
settings=
build_dir=
libraries=
while [ $# -gt 0 ]; do
    case "$1" in
        --compiler) compiler=$2; shift 2 ;;
        --settings) settings=$2; shift 2 ;;
        --build-dir) build_dir=$(cd "$2" && pwd); shift 2 ;;
        --libraries) libraries=$2; shift 2 ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
if [ -z "$settings" ] || [ ! -f "$settings/app.includes" ]; then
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
write_flags app -c

started=$(date +%s)
mapfile -t sources < <(find "$root/src/platform/windows" -name '*.cpp' -type f | sort)
objects=()
for source in "${sources[@]}"; do
    object="$work/$(basename "$source" .cpp).o"
    if ! "$compiler" "@$work/app.rsp" -O0 "$source" -o "$object" >"$work/compile.log" 2>&1; then
        cat "$work/compile.log"
        echo "FAIL  ${source#"$root"/} does not compile as Windows code"
        exit 1
    fi
    objects+=("$object")
done

library_flags=()
IFS=';' read -r -a listed <<<"$libraries"
for library in "${listed[@]}"; do
    [ -n "$library" ] && library_flags+=("-l$library")
done

# Links and prints the symbols left unresolved, one per line, C++ ones as mangled names.
unresolved_after_link() {
    "$compiler" -shared -o "$work/check.dll" "${objects[@]}" "$@" \
        -Wl,--no-demangle -Wl,--warn-unresolved-symbols 2>&1 |
        sed -n "s/.*undefined reference to \`\\(.*\\)'.*/\\1/p" | sort -u
}
# C++ names, and the few C names Qt's headers refer to (qt_version_tag_6_4): a Windows Qt's.
is_qt_or_cxx_symbol() {
    case "$1" in _Z* | __imp__Z* | qt_* | __imp_qt_*) return 0 ;; *) return 1 ;; esac
}

mapfile -t unresolved < <(unresolved_after_link "${library_flags[@]}")
win32_missing=()
cxx_count=0
for symbol in "${unresolved[@]}"; do
    if is_qt_or_cxx_symbol "$symbol"; then
        cxx_count=$((cxx_count + 1))
    else
        win32_missing+=("${symbol#__imp_}")
    fi
done

# The same link without our libraries must miss symbols: proof that the check sees a library
# that is not linked, rather than passing because the linker said nothing.
mapfile -t without < <(unresolved_after_link)
control=0
for symbol in "${without[@]}"; do
    is_qt_or_cxx_symbol "$symbol" || control=$((control + 1))
done

names=()
for source in "${sources[@]}"; do names+=("${source#"$root"/}"); done
echo "Windows link check: ${names[*]}"
echo "Windows system libraries: ${listed[*]:-none} (with kernel32 and the C runtime of every link)"
if [ "${#win32_missing[@]}" -gt 0 ]; then
    for symbol in "${win32_missing[@]}"; do
        echo "FAIL  $symbol is in none of these libraries"
        grep -l -- "$symbol" "${objects[@]}" 2>/dev/null | sed "s|$work/|      used by |"
    done
    echo "Add its library to cmake/WindowsSystemLibraries.cmake."
    exit 1
fi
if [ "$control" -eq 0 ]; then
    echo "FAIL  without the listed libraries nothing was missing: the check cannot see a missing library"
    exit 1
fi
echo "ok    every Win32 symbol resolves ($control of them only through the listed libraries);" \
     "$cxx_count Qt and C++ symbols are left to a Windows Qt ($(($(date +%s) - started)) s)"
