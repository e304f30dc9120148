#!/usr/bin/env bash
# Measures the app against its floor, a bare Qt Quick window of four controls built in the same
# tree (tools/bench_floor), in one run and alternating between the two:
#   - start -> first frame -> exit, wall time, and peak memory (--quit-after-first-frame);
#   - frames presented and CPU time over a fixed span, idle and disconnected, and connected
#     (the sandbox backend, the system service and the stand-in tunnel client, with a stored
#     account);
#   - the system service's resident memory, disconnected and connected;
# offscreen, and in a real X window under Xvfb (software GL). Prints a table of medians and
# ratios. It never fails on a figure: it exits non-zero only when it cannot measure at all.
#
#   tools/bench.sh
#
# Settings (environment): BENCH_RUNS start-up runs per program and platform (default 9),
# BENCH_SPAN_RUNS span runs per case (3), BENCH_SPAN_S length of a span (10), BENCH_SETTLE_S
# wait before an idle span (4), BENCH_CONNECT_SETTLE_S wait before a connected span (9),
# BENCH_APP another build of the app to measure (with the stand-in client beside it as "usque").
# Everything runs in a throw-away home, configuration and keyring; the service runs on a private
# bus of its own with polkit stood in (python3-dbusmock), the stand-in client without a network
# device, and the kill switch is off, so the machine's network is left alone.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TAVRINE_BUILD_DIR:-"$root/build"}
runs=${BENCH_RUNS:-9}
span_runs=${BENCH_SPAN_RUNS:-3}
span_s=${BENCH_SPAN_S:-10}
settle_s=${BENCH_SETTLE_S:-4}
connect_settle_s=${BENCH_CONNECT_SETTLE_S:-9}
grace_s=3 # the app counts the tunnel client as started this long after it began
# The program runs this much past the span, so that its CPU time can still be read at the span's
# end; the script's own waiting overshoots a little, and a fast starter would be gone by then.
tail_ms=2000

app=${BENCH_APP:-"$build_dir/src/tavrine"}
service="$build_dir/src/tavrine-service"
floor="$build_dir/tools/bench_floor/tavrine-bench-floor"
sandbox="$build_dir/tools/tavrine_sandbox/tavrine-sandbox"

say() { echo "bench: $*" >&2; }

# ---- Outer part: set-up, then the measurements inside their own D-Bus session and keyring.
if [ -z "${TAVRINE_BENCH_WORK:-}" ]; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    if ! command -v Xvfb >/dev/null 2>&1; then
        say "installing xvfb for the X window rows"
        { "${sudo_cmd[@]}" apt-get update -qq && DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" \
            apt-get install -y -qq --no-install-recommends xvfb; } >&2 \
            || say "could not install xvfb: the X window rows are left out"
    fi
    if [ ! -f "$build_dir/CMakeCache.txt" ]; then
        "$root/tools/setup.sh" || { say "the build failed"; exit 1; }
    fi
    cmake --build "$build_dir" --target tavrine tavrine-service tavrine-bench-floor tavrine-sandbox \
        usque-standin tavrine_sandbox_tunnel_client >&2 || { say "the build failed"; exit 1; }
    for program in "$app" "$service" "$floor" "$sandbox" "$(dirname "$service")/usque"; do
        [ -x "$program" ] || { say "missing $program (a sandbox build with the tools is needed)"; exit 1; }
    done

    work=$(mktemp -d /tmp/tavrine-bench.XXXXXX)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/home"
    export TAVRINE_BENCH_WORK=$work HOME=$work/home
    dbus-run-session -- "$root/tools/with-test-keyring.sh" "$0" "$@"
    exit $?
fi

# ---- Inner part: the measurements.
work=$TAVRINE_BENCH_WORK
clock_ticks=$(getconf CLK_TCK)
sandbox_pid=""
xvfb_pid=""
bus_pid=""
polkit_pid=""
service_pid=""
cleanup() {
    stop_service
    # Tunnel clients the app left running (it leaves a running client running when it ends).
    for log in "$work"/standin-*.log; do
        [ -f "$log" ] || continue
        for pid in $(grep -o '"pid":[0-9]*' "$log" | cut -d: -f2); do kill "$pid" 2>/dev/null; done
    done
    [ -n "$sandbox_pid" ] && kill "$sandbox_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "$polkit_pid" ] && kill "$polkit_pid" 2>/dev/null
    [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT

now_ns() { date +%s%N; }
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | awk '{print $12 + $13}'; }
median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) print ""; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# A user profile: configuration, data and cache folders of its own.
profile_env() {
    local profile=$work/$1
    mkdir -p "$profile/config" "$profile/data" "$profile/cache"
    echo "XDG_CONFIG_HOME=$profile/config XDG_DATA_HOME=$profile/data XDG_CACHE_HOME=$profile/cache"
}
idle_profile=$(profile_env idle)
connected_profile=$(profile_env connected)
# Signed in (an account record kept on this machine), auto-connect on, kill switch off.
mkdir -p "$work/connected/config/Tavrine"
cat >"$work/connected/config/Tavrine/Tavrine.conf" <<'EOF'
[General]
autoConnect=true
user_account="{\"accountId\":\"1234567890123456\",\"deviceIds\":[\"d1\"],\"createdAt\":\"2026-01-02T03:04:05.000Z\",\"deviceCount\":1}"
EOF

# The sandbox on the build's own base addresses, with its state in the work folder.
coproc SANDBOX { exec "$sandbox" --state "$work/sandbox-state.json" --release-file "$work/release.json" 2>"$work/sandbox.log"; }
sandbox_pid=$SANDBOX_PID
if ! read -r -t 20 ready <&"${SANDBOX[0]}"; then
    say "the sandbox did not start ($(tail -n 1 "$work/sandbox.log")); the connected rows are left out"
    sandbox_pid=""
else
    say "sandbox: $ready"
fi

# The system bus of these runs: a private one, where the service may take its name and polkit's
# stand-in allows every action (the service asks it for each request, as it asks polkit).
cat >"$work/system-bus.conf" <<BUS
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/system-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
    <allow send_type="signal"/>
  </policy>
</busconfig>
BUS
system_bus="unix:path=$work/system-bus"
dbus-daemon --config-file="$work/system-bus.conf" --nofork 2>>"$work/bus.log" &
bus_pid=$!
for _ in $(seq 1 50); do [ -S "$work/system-bus" ] && break; sleep 0.1; done
DBUS_SYSTEM_BUS_ADDRESS=$system_bus /usr/bin/python3 -m dbusmock --template polkitd >>"$work/polkit.log" 2>&1 &
polkit_pid=$!
for _ in $(seq 1 50); do
    busctl --address="$system_bus" status org.freedesktop.PolicyKit1 >/dev/null 2>&1 && break
    sleep 0.1
done
busctl --address="$system_bus" call org.freedesktop.PolicyKit1 /org/freedesktop/PolicyKit1/Authority \
    org.freedesktop.DBus.Mock SetAllowed as 4 app.tavrine.service.connect app.tavrine.service.disconnect \
    app.tavrine.service.kill-switch app.tavrine.service.lift-block >/dev/null ||
    say "polkit's stand-in did not start; the connected rows will be left out"
export DBUS_SYSTEM_BUS_ADDRESS=$system_bus

# The service, with a state folder of its own (its tunnel client registers afresh, like the
# first connect) and the kill switch off, its stand-in client logging to the file given.
service_state=""
start_service() { # standin_log
    service_state=$work/service-$RANDOM$RANDOM
    mkdir -p "$service_state/Tavrine"
    printf '[General]\nkillSwitch=false\n' >"$service_state/Tavrine/Tavrine.conf"
    USQUE_STANDIN_TUN=0 USQUE_STANDIN_LOG=$1 "$service" --state-dir "$service_state" 2>>"$work/service.log" &
    service_pid=$!
    for _ in $(seq 1 100); do
        busctl --address="$system_bus" status app.tavrine.Service >/dev/null 2>&1 && return 0
        kill -0 "$service_pid" 2>/dev/null || break
        sleep 0.1
    done
    say "the service did not start ($(tail -n 1 "$work/service.log"))"
    return 1
}
# A stop leaves the tunnel up for the next start; the service's own --lift-block ends it.
stop_service() {
    [ -n "$service_pid" ] || return 0
    kill "$service_pid" 2>/dev/null
    wait "$service_pid" 2>/dev/null
    service_pid=""
    "$service" --state-dir "$service_state" --lift-block 2>>"$work/service.log"
}
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null; }

platforms=(offscreen)
if command -v Xvfb >/dev/null 2>&1; then
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    if [ -s "$work/display" ]; then
        x_display=":$(head -n 1 "$work/display")"
        platforms+=(xcb)
    else
        say "Xvfb did not start; the X window rows are left out"
    fi
fi

platform_env() {
    if [ "$1" = xcb ]; then echo "QT_QPA_PLATFORM=xcb DISPLAY=$x_display"; else echo "QT_QPA_PLATFORM=offscreen"; fi
}

# start -> first frame -> exit: prints "<seconds> <peak RSS KiB>".
first_frame() { # program platform
    local start end
    start=$(now_ns)
    # shellcheck disable=SC2046
    env $(platform_env "$2") $idle_profile /usr/bin/time -f '%M' -o "$work/rss" \
        "$1" --quit-after-first-frame >/dev/null 2>>"$work/runs.log"
    end=$(now_ns)
    echo "$(awk -v d=$((end - start)) 'BEGIN {printf "%.4f", d / 1e9}') $(tail -n 1 "$work/rss")"
}

# Frames and CPU over a span after a settling wait: prints "<frames per second> <CPU %> <the
# service's resident KiB at the span's end>" (the last empty for the floor), or nothing when the
# case could not be set up (connected: the tunnel client did not come up). Runs in a subshell.
span() { # program platform case
    local program=$1 platform=$2 case=$3 settle=$settle_s profile=$idle_profile standin_log=""
    if [ "$case" = connected ]; then
        settle=$connect_settle_s
        profile=$connected_profile
        standin_log=$work/standin-$RANDOM$RANDOM.log
    fi
    # The app asks a service of its own for each span; the floor has none.
    if [ "$program" = "$app" ]; then
        start_service "${standin_log:-$work/standin-idle.log}" || return
    fi
    local settle_ms=$((settle * 1000)) span_ms=$((span_s * 1000))
    # shellcheck disable=SC2046
    env $(platform_env "$platform") $profile TAVRINE_FRAME_REPORT=$settle_ms \
        "$program" --quit-after $((settle_ms + span_ms + tail_ms)) >/dev/null 2>"$work/span.err" &
    local pid=$! started
    started=$(now_ns)
    local run_seen_ns=""
    while [ $(($(now_ns) - started)) -lt $((settle_ms * 1000000)) ]; do
        if [ -n "$standin_log" ] && [ -z "$run_seen_ns" ] && grep -q '"run"' "$standin_log" 2>/dev/null; then
            run_seen_ns=$(now_ns)
        fi
        sleep 0.1
    done
    local cpu0 t0 cpu1 t1
    cpu0=$(cpu_ticks "$pid"); t0=$(now_ns)
    sleep "$span_s"
    cpu1=$(cpu_ticks "$pid"); t1=$(now_ns)
    local service_rss="" alive=""
    [ -n "$service_pid" ] && service_rss=$(rss_kib "$service_pid")
    if [ -n "$standin_log" ]; then
        for client in $(grep -o '"pid":[0-9]*' "$standin_log" | cut -d: -f2); do
            kill -0 "$client" 2>/dev/null && alive=yes
        done
    fi
    wait "$pid"
    stop_service
    cat "$work/span.err" >>"$work/runs.log"
    local report
    report=$(grep -o 'frame report: .*' "$work/span.err" | tail -n 1)
    if [ -z "$report" ] || [ -z "$cpu0" ] || [ -z "$cpu1" ]; then
        say "$case run on $platform gave no report"
        return
    fi
    if [ "$case" = connected ]; then
        if [ -z "$run_seen_ns" ] || [ $((started + settle_ms * 1000000 - run_seen_ns)) -lt $(((grace_s * 1000 + 500) * 1000000)) ]; then
            say "connected run on $platform: the tunnel client was not up in time; run left out"
            return
        fi
        [ -n "$alive" ] || { say "connected run on $platform: the tunnel went down during the span; run left out"; return; }
    fi
    local frames span_ms_seen
    frames=$(sed 's/.* frames=\([0-9]*\).*/\1/' <<<"$report")
    span_ms_seen=$(sed 's/.* span_ms=\([0-9]*\).*/\1/' <<<"$report")
    awk -v f="$frames" -v s="$span_ms_seen" -v c=$((cpu1 - cpu0)) -v hz="$clock_ticks" -v t=$((t1 - t0)) \
        -v r="$service_rss" 'BEGIN {printf "%.3f %.3f %s\n", (s > 0 ? f * 1000 / s : 0), 100 * (c / hz) / (t / 1e9), r}'
}

declare -A samples # key "<measure>|<program>|<platform>" -> values, one a line
add() { samples[$1]+="$2"$'\n'; }

say "start-up: $runs runs each of the app and the floor per platform, alternating"
start_service "$work/standin-idle.log" || say "the app starts without its service"
for ((i = 1; i <= runs; i++)); do
    for platform in "${platforms[@]}"; do
        for program in app floor; do
            [ "$program" = app ] && binary=$app || binary=$floor
            read -r seconds rss <<<"$(first_frame "$binary" "$platform")"
            add "first|$program|$platform" "$seconds"
            add "rss|$program|$platform" "$rss"
        done
    done
done
stop_service

cases=(idle)
[ -n "$sandbox_pid" ] && cases+=(connected)
say "spans: $span_runs runs of ${span_s} s per case and platform, alternating"
for ((i = 1; i <= span_runs; i++)); do
    for platform in "${platforms[@]}"; do
        for case in "${cases[@]}"; do
            for program in app floor; do
                [ "$program" = floor ] && [ "$case" = connected ] && continue
                [ "$program" = app ] && binary=$app || binary=$floor
                result=$(span "$binary" "$platform" "$case")
                [ -n "$result" ] || continue
                read -r fps cpu service_rss <<<"$result"
                add "fps-$case|$program|$platform" "$fps"
                add "cpu-$case|$program|$platform" "$cpu"
                [ -n "$service_rss" ] && add "service-rss-$([ "$case" = connected ] && echo connected || echo disconnected)" "$service_rss"
            done
        done
    done
done

# ---- The table.
med() { printf '%s' "${samples[$1]:-}" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (a == "" || b == "" || b == 0) print "—"; else printf "%.2f×", a / b}'; }
fmt() { awk -v v="$1" -v f="$2" -v u="$3" 'BEGIN {if (v == "") print "—"; else printf f "%s\n", v, u}'; }
platform_name() { [ "$1" = xcb ] && echo "X window (Xvfb)" || echo "offscreen"; }

echo
echo "Tavrine VPN against a bare Qt Quick window of four controls, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores"
echo "(medians; start-up of $runs runs, spans of ${span_s} s, $span_runs runs)"
echo
echo "| measure | where | Tavrine | floor | ratio | goal |"
echo "|---|---|---|---|---|---|"
for platform in "${platforms[@]}"; do
    where=$(platform_name "$platform")
    a=$(med "first|app|$platform"); f=$(med "first|floor|$platform")
    echo "| start → first frame → exit | $where | $(fmt "$a" %.3f " s") | $(fmt "$f" %.3f " s") | $(ratio "$a" "$f") | ≤ 1.5× |"
    a=$(med "rss|app|$platform"); f=$(med "rss|floor|$platform")
    echo "| peak RSS | $where | $(fmt "$(awk -v k="$a" 'BEGIN {if (k != "") print k / 1024}')" %.1f " MiB") | $(fmt "$(awk -v k="$f" 'BEGIN {if (k != "") print k / 1024}')" %.1f " MiB") | $(ratio "$a" "$f") | ≤ 1.3× |"
    a=$(med "fps-idle|app|$platform"); f=$(med "fps-idle|floor|$platform")
    echo "| idle, disconnected: frames per second | $where | $(fmt "$a" %.2f "") | $(fmt "$f" %.2f "") | — | 0 |"
    a=$(med "cpu-idle|app|$platform"); f=$(med "cpu-idle|floor|$platform")
    echo "| idle, disconnected: CPU of one core | $where | $(fmt "$a" %.2f " %") | $(fmt "$f" %.2f " %") | — | ≈ 0 |"
    if [ -n "$sandbox_pid" ]; then
        a=$(med "fps-connected|app|$platform")
        echo "| connected, Connect tab shown: frames per second | $where | $(fmt "$a" %.2f "") | — | — | ≤ 1–2 |"
        a=$(med "cpu-connected|app|$platform")
        echo "| connected, Connect tab shown: CPU of one core | $where | $(fmt "$a" %.2f " %") | — | — | ≤ 0.5 % (offscreen) |"
    fi
done
if [ -n "$sandbox_pid" ]; then
    echo
    echo "| the system service | resident memory |"
    echo "|---|---|"
    for state in disconnected connected; do
        a=$(med "service-rss-$state")
        echo "| $state | $(fmt "$(awk -v k="$a" 'BEGIN {if (k != "") print k / 1024}')" %.1f " MiB") |"
    done
fi
exit 0
