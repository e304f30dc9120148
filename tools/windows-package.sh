#!/usr/bin/env bash
# The Windows packages from a fresh Debian 12 machine: installs what is missing, builds the
# Windows toolchain once (Qt, QCoro and QtKeychain cross-built from ../shared/third_party;
# cached outside the tree, see tools/windows-toolchain/build.sh), then tavrine.exe,
# tavrine-service.exe and their packages in build-windows/:
#   Tavrine-Windows.zip                 the programs with everything they load
#   Tavrine-VPN-<version>-win64.exe     the installer
# Arguments are CMake settings: the deployment values, the pinned client and Wintun
# (TAVRINE_USQUE_*, TAVRINE_WINTUN_*), the signing certificate (TAVRINE_SIGNING_*); see README.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup-windows.sh"
"$root/tools/fetch-fonts.sh"
if ! "$root/tools/windows-toolchain/prefix.sh" >/dev/null; then
    echo "Building the Windows toolchain first (once; about 2 to 3 hours on 2 cores)."
    "$root/tools/windows-toolchain/build.sh"
fi
exec "$root/tools/windows-build.sh" --build-dir "${TAVRINE_WINDOWS_BUILD_DIR:-$root/build-windows}" "$@"
