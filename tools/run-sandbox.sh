#!/usr/bin/env bash
# Builds the app and the system service on the sandbox profile and starts them together with
# the local sandbox backend; the stand-in tunnel client sits beside them so Connect works. The
# app runs as the calling user and asks the system service for the tunnel, as it would ask the
# installed package's. When the app ends (Quit in the tray, or closing the window), what this
# script started stops: the service (with the tunnel and any block it held) and the sandbox.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TAVRINE_BUILD_DIR:-"$root/build"}
"$root/tools/setup.sh"

# How long the service from the build tree may take to appear on the system bus.
readonly kServiceStartSeconds=15

sandbox_dir=$(grep '^TAVRINE_SANDBOX_DIR:' "$build_dir/CMakeCache.txt" | cut -d= -f2-)
sandbox_log="$sandbox_dir/sandbox.log"
service_pid=
stop_started() {
    if [ -n "$service_pid" ]; then
        # sudo passes the signal on to the service's script, which lifts what it left.
        kill -TERM "$service_pid" 2>/dev/null || true
        wait "$service_pid" 2>/dev/null || true
    fi
    kill "$SANDBOX_PID" 2>/dev/null || true
}
coproc SANDBOX { exec "$build_dir/tools/tavrine_sandbox/tavrine-sandbox" 2>>"$sandbox_log"; }
trap stop_started EXIT
read -r -t 15 ready <&"${SANDBOX[0]}" || { echo "The sandbox did not start; see $sandbox_log" >&2; exit 1; }
echo "Sandbox backend: $ready (log: $sandbox_log)"

service_answers() { busctl --system status app.tavrine.Service >/dev/null 2>&1; }

if service_answers; then
    echo "Using the Tavrine VPN service that runs on the system bus."
elif [ -S /run/dbus/system_bus_socket ]; then
    echo "Starting the Tavrine VPN service from $build_dir as root (sudo may ask for your password)."
    as_root=()
    if [ "$(id -u)" != 0 ]; then
        sudo -v # asks here, in the foreground; the service then starts without a prompt
        as_root=(sudo -n)
    fi
    service_log="$build_dir/service.log"
    "${as_root[@]}" "$root/tools/build-tree-service.sh" "$build_dir" </dev/null >"$service_log" 2>&1 &
    service_pid=$!
    for _ in $(seq 1 $((kServiceStartSeconds * 4))); do
        service_answers && break
        kill -0 "$service_pid" 2>/dev/null || break
        sleep 0.25
    done
    service_answers || { echo "The service did not start; see $service_log" >&2; exit 1; }
    echo "Service log: $service_log"
else
    echo "No system bus on this machine: the app runs without a tunnel service, and its Connect tab says so."
fi
"$build_dir/src/tavrine" "$@"
