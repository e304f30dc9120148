#!/usr/bin/env bash
# Builds tavrine.exe and tavrine-service.exe for Windows x64 from this tree with mingw-w64 against the cached Windows
# toolchain (tools/windows-toolchain/build.sh), and makes the packages: the zip and the NSIS
# installer (cmake/WindowsInstaller.cmake), signed when TAVRINE_SIGNING_CERTIFICATE is given.
# Without the toolchain it says so in one line and exits with 77 (a skipped test to ctest).
#
# Usage: windows-build.sh --build-dir <folder> [cmake -D settings...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build_dir=
if [ "${1:-}" = --build-dir ]; then
    build_dir=$2
    shift 2
fi
[ -n "$build_dir" ] || { echo "usage: $0 --build-dir <folder> [cmake -D settings...]" >&2; exit 2; }

if ! prefix=$("$root/tools/windows-toolchain/prefix.sh"); then
    echo "The Windows build needs the Windows toolchain, which is not built here: run tools/windows-toolchain/build.sh (once)."
    exit 77
fi
source "$root/tools/compiler-cache.sh"

started=$SECONDS
mkdir -p "$build_dir"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DTAVRINE_WINDOWS_QT_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DTAVRINE_BUILD_TOOLS=OFF -DTAVRINE_BUILD_TESTS=OFF "$@" >"$build_dir/configure.log" 2>&1 || {
    cat "$build_dir/configure.log" >&2
    exit 1
}
cmake --build "$build_dir" --parallel "$(nproc)"
cmake --build "$build_dir" --target windows_package
echo "Windows build and packages in $((SECONDS - started)) s:"
ls -l "$build_dir"/Tavrine-Windows.zip "$build_dir"/Tavrine-VPN-*-win64.exe
