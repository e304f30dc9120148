#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for the Windows toolchain and the Windows
# package (tools/windows-toolchain/build.sh, tools/windows-package.sh): mingw-w64 (g++ 12,
# POSIX threads), Debian's host Qt tools of the same version as the Windows Qt (moc, rcc, qsb,
# qmlcachegen, ...), NSIS for the installer and osslsigncode for the signatures. Safe to run
# again: it installs only what is missing.
set -euo pipefail

packages=(
    cmake ninja-build ccache pkg-config openssl ca-certificates
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
    qt6-shader-baker qt6-shadertools-dev
    nlohmann-json3-dev
    nsis osslsigncode
)
# npm fetches the fonts; a machine whose Node.js came from elsewhere has it without Debian's package.
command -v npm >/dev/null 2>&1 || packages+=(npm)
"$(dirname "$0")/install-packages.sh" "${packages[@]}"
