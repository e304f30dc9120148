#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, fetches the fonts and builds everything
# into build/. Safe to run again: it only installs and rebuilds what is missing or changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TAVRINE_BUILD_DIR:-"$root/build"}

packages=(
    cmake ninja-build g++ pkg-config openssl ca-certificates
    qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-httpserver-dev qt6-websockets-dev
    qcoro-qt6-dev qtkeychain-qt6-dev nlohmann-json3-dev libgl-dev
    qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
    qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtqml-workerscript
    qml6-module-qttest qml6-module-qtquick-shapes
    qml6-module-qtqml qml6-module-qtqml-models
    libsecret-1-0 libsecret-tools gnome-keyring dbus
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 iproute2 libnftables-dev
    nsis osslsigncode xvfb xdotool unzip qt6-shader-baker
    ccache clang-14 libfuzzer-14-dev
    dpkg-dev desktop-file-utils appstream lintian
    polkitd python3-dbusmock nftables
    qt6-l10n-tools qt6-tools-dev
    xauth at-spi2-core python3-pyatspi
)
command -v npm >/dev/null 2>&1 || packages+=(npm)

"$root/tools/install-packages.sh" "${packages[@]}"

"$root/tools/fetch-fonts.sh"
source "$root/tools/compiler-cache.sh"

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build_dir" -j "$(nproc)"
