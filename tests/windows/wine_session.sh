# Sourced by the tests that run the Windows package under Wine: a Wine prefix made for the
# test and, when asked, an X server of its own (Xvfb), both gone when the test ends, whatever
# happens. Every wait is bounded; results are printed as "ok    ..." and "FAIL  ...".
#
# Needs: wine (the wine64 loader) set by the caller.

# Making a prefix takes about 20 s here; far more means Wine is stuck.
readonly kPrefixSeconds=240
# How often a bounded wait looks again.
readonly kPollSeconds=0.2

failures=0
ok() { echo "ok    $*"; }
fail() {
    echo "FAIL  $*"
    failures=$((failures + 1))
}
# check <description> <command...>: ok when the command succeeds.
check() {
    local what=$1
    shift
    if "$@"; then ok "$what"; else fail "$what"; fi
}

# wait_until <seconds> <command...>: polls until the command succeeds; false when time runs out.
wait_until() {
    local seconds=$1 deadline
    shift
    deadline=$((SECONDS + seconds))
    while [ "$SECONDS" -lt "$deadline" ]; do
        "$@" 2>/dev/null && return 0
        sleep "$kPollSeconds"
    done
    "$@" 2>/dev/null
}

session_dir=$(mktemp -d "${TMPDIR:-/tmp}/tavrine-wine-test.XXXXXX")
wineserver="$(dirname "$wine")/wineserver"
xvfb_pid=
background_pids=()
end_session() {
    local pid
    for pid in "${background_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    "$wineserver" -k >/dev/null 2>&1 || true
    "$wineserver" -w >/dev/null 2>&1 || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$session_dir"
}
trap end_session EXIT
trap 'exit 143' TERM INT

export WINEPREFIX="$session_dir/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no offer to install Mono or Gecko
unset DISPLAY WAYLAND_DISPLAY

# make_prefix: the Wine prefix, or the test ends here.
make_prefix() {
    local started=$SECONDS
    timeout "$kPrefixSeconds" "$wine" wineboot --init >/dev/null 2>&1 || true
    timeout "$kPrefixSeconds" "$wineserver" -w || true
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "FAIL  wineboot could not make the prefix"
        exit 1
    fi
    echo "      Wine prefix made in $((SECONDS - started)) s"
}

# start_display <width>x<height>: an X server of the test's own; sets DISPLAY.
start_display() {
    local size=$1 number_file="$session_dir/display"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$number_file" 2>"$session_dir/xvfb.log" &
    xvfb_pid=$!
    if ! wait_until 30 test -s "$number_file"; then
        echo "FAIL  Xvfb did not start"
        cat "$session_dir/xvfb.log"
        exit 1
    fi
    export DISPLAY=":$(cat "$number_file")"
}

# Where a per-machine install lands inside the prefix.
program_files="$WINEPREFIX/drive_c/Program Files"
