#!/usr/bin/env bash
# Builds the app on the sandbox profile and starts it together with the local sandbox
# backend; the stand-in tunnel client sits beside the app so Connect works (see below for who
# holds the tunnel). When the app
# ends (Quit in the tray, or closing the window), the sandbox stops too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TAVRINE_BUILD_DIR:-"$root/build"}
"$root/tools/setup.sh"

sandbox_dir=$(grep '^TAVRINE_SANDBOX_DIR:' "$build_dir/CMakeCache.txt" | cut -d= -f2-)
sandbox_log="$sandbox_dir/sandbox.log"
coproc SANDBOX { exec "$build_dir/tools/tavrine_sandbox/tavrine-sandbox" 2>>"$sandbox_log"; }
trap 'kill "$SANDBOX_PID" 2>/dev/null || true' EXIT
read -r -t 15 ready <&"${SANDBOX[0]}" || { echo "The sandbox did not start; see $sandbox_log" >&2; exit 1; }
echo "Sandbox backend: $ready (log: $sandbox_log)"

# The app asks the system service for the tunnel. Without the package's service on the system
# bus, this build holds the tunnel itself: run as root (sudo) it makes the TUN device, the
# routes and the block; run as a user, the stand-in client runs without them and the app says
# that traffic is not being blocked.
if ! busctl --system status app.tavrine.Service >/dev/null 2>&1; then
    echo "No Tavrine VPN service on the system bus: the app holds the tunnel itself."
    set -- --tunnel-in-process "$@"
fi
"$build_dir/src/tavrine" "$@"
