#!/usr/bin/env bash
# Prints the Windows toolchain's prefix when it is complete; exits 1 (printing nothing) when it
# has not been built (tools/windows-toolchain/build.sh builds it).
set -euo pipefail
source "$(dirname "$0")/toolchain-id.sh"
[ -f "$toolchain_prefix/.complete" ] || exit 1
echo "$toolchain_prefix"
