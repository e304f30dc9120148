#!/usr/bin/env bash
# The Windows build of the app under Wine, as a user meets it, next to the Linux build doing
# the same on the same X server (Xvfb): it starts from the zip's tree in Program Files, loads
# its QML and shows the window; Connect without an account opens the sign-in sheet, whose
# rendering must match the Linux one (same size, no text or glyph missing); a PIN creates an
# account on the sandbox backend on loopback over HTTPS (the sandbox CA comes in through the
# same build setting as on Linux), registered as a Windows device; the connect that follows
# fails with the app's own notice, as no system service is there, and the app keeps
# running; the Linux build signs in to the same account. The home screen and both Settings
# tabs are compared too, for a person to look at. Every screen is saved as PNG in the
# screenshot folder.
#
# Runs in a network namespace of its own when root (tests/support/own-network.sh), so the
# sandbox's fixed ports and whatever the apps do stay there.
#
# Usage: windows_app_under_wine.sh --wine <wine64> --zip <Tavrine-Windows.zip>
#            --linux-app <tavrine> --sandbox <tavrine-sandbox> --sandbox-dir <certificates>
#            --capture <tavrine-capture-window> --compare <tavrine-compare-renderings>
#            --screenshots <folder>
set -euo pipefail

while [ $# -gt 0 ]; do
    case "$1" in
        --wine) wine=$2; shift 2 ;;
        --zip) zip=$2; shift 2 ;;
        --linux-app) linux_app=$2; shift 2 ;;
        --sandbox) sandbox=$2; shift 2 ;;
        --sandbox-dir) sandbox_dir=$2; shift 2 ;;
        --capture) capture=$2; shift 2 ;;
        --compare) compare=$2; shift 2 ;;
        --screenshots) screenshots=$2; shift 2 ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
source "$(dirname "$0")/wine_session.sh"

# The window is 420x820 (Main.qml) on both systems; these points are in it.
readonly kConnectButton="210 437"
readonly kPinField="210 658"
readonly kAccountIdField="210 594"
readonly kSubmitButton="210 720"
readonly kHaveAccountLink="210 776"
readonly kSettingsTab="350 790"
readonly kPin=2468
# The Linux window goes right of the Windows one (at the left edge).
readonly kLinuxWindowLeft=600
# The app's first start under Wine loads Qt and its QML from scratch.
readonly kWindowSeconds=120
# A sheet slides in and a tab changes with an animation of a few hundred milliseconds; the
# screen is taken once it has surely settled.
readonly kSettleSeconds=2
# The failed connect's notice stays as long as it takes to read (about five seconds for its
# sentence): both Settings tabs are taken once it has gone.
readonly kNoticeSeconds=8
# Sign-in (PBKDF2 on the sandbox's side) and the connect attempt that follows.
readonly kSignInSeconds=60
# The sandbox answers at once; the ports are the build's (TAVRINE_SANDBOX_PORT_1/2).
readonly kSandboxSeconds=30
readonly kSandboxPorts=47811,47812

mkdir -p "$screenshots"
rm -f "$screenshots"/wine-*.png "$screenshots"/linux-*.png "$screenshots"/differences-*.png

# --- the backend, the display, the Windows install ------------------------------------------
state="$session_dir/sandbox-state.json"
echo '{"tag_name": "build-45"}' >"$session_dir/release.json"
"$sandbox" --ports "$kSandboxPorts" --cert "$sandbox_dir/server.crt" --key "$sandbox_dir/server.key" \
    --state "$state" --release-file "$session_dir/release.json" >"$session_dir/sandbox.out" 2>"$session_dir/sandbox.log" &
background_pids+=($!)
if ! wait_until "$kSandboxSeconds" grep -q '^listening' "$session_dir/sandbox.out"; then
    echo "FAIL  the sandbox did not start"
    cat "$session_dir/sandbox.log"
    exit 1
fi

start_display 1280x900
make_prefix
# Both builds draw with Qt Quick's software renderer: Wine's HLSL compiler cannot compile Qt
# Quick's Direct3D shaders (every pipeline fails, the window stays empty), and one rasteriser
# on both sides makes the renderings comparable. The programs of a prefix take their
# environment from its registry, not from the Linux process that starts them.
"$wine" reg add 'HKCU\Environment' /v QT_QUICK_BACKEND /d software /f >/dev/null 2>&1 ||
    { fail "the prefix's environment could not be set"; exit 1; }
mkdir -p "$program_files"
(cd "$program_files" && unzip -q "$zip" && mv Tavrine-Windows "Tavrine VPN")
windows_app="$program_files/Tavrine VPN/bin/tavrine.exe"
check "the zip's tree is in Program Files" test -f "$windows_app"

# The Linux build alone in a folder; like the Windows one it asks the system service over a
# local socket, and neither finds one: both connects end alike. Its settings and data are the test's own, and it has no session bus: no Secret Service
# asks for a keyring password over the windows (unset, the bus would be started on the display).
mkdir -p "$session_dir/linux/bin" "$session_dir/linux/home" "$session_dir/linux/run"
chmod 700 "$session_dir/linux/run"
cp "$linux_app" "$session_dir/linux/bin/tavrine"
linux_environment=(env DBUS_SESSION_BUS_ADDRESS="unix:path=$session_dir/no-session-bus"
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$session_dir/no-system-bus" HOME="$session_dir/linux/home"
    XDG_CONFIG_HOME="$session_dir/linux/home/config" XDG_DATA_HOME="$session_dir/linux/home/data"
    XDG_RUNTIME_DIR="$session_dir/linux/run" QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software PATH=/usr/bin:/bin)

# --- helpers ------------------------------------------------------------------------------------
# --all: xdotool matches any one of the conditions unless told otherwise, and the other app's
# window has the same name.
window_of() { xdotool search --all --onlyvisible --pid "$1" --name '^Tavrine VPN$' 2>/dev/null | head -n1; }
has_window() { [ -n "$(window_of "$1")" ]; }
# Real pointer and key events (XTEST): keys go to the window under the pointer, as there is no
# window manager to give focus.
click() { xdotool mousemove --window "$1" $2 click 1; }
# type_into <window> <text> [replacing]: with no window manager, Wine takes keys only into a
# window that was given the input focus. "replacing" selects what the field holds first.
type_into() {
    xdotool windowfocus "$1"
    [ "${3:-}" != replacing ] || xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 100 "$2"
}
settle() { sleep "$kSettleSeconds"; }
# Wine's own system tray window, made when the app shows its tray icon, sits at the top left
# over the window: moved out of the way before every picture.
wine_tray_aside() {
    local tray
    for tray in $(xdotool search --name '^Wine System Tray$' 2>/dev/null); do
        xdotool windowmove "$tray" 1100 860 2>/dev/null || true
    done
}
shot() {
    wine_tray_aside
    "$capture" "$1" "$screenshots/$2.png" >/dev/null
}
same_screen() {
    "$compare" "$screenshots/linux-$1.png" "$screenshots/wine-$1.png" "$screenshots/differences-$1.png"
}
# The same comparison, reported for a person to look at but not failing the test: on these
# screens small light text on dark or coloured ground (the sandbox strip, a row's label at its
# edge) has shown tiles beyond the tolerance from anti-aliasing alone.
compare_for_a_person() {
    same_screen "$1" | sed 's/^FAIL  /note  /' || true
    echo "      $1: $screenshots/differences-$1.png"
}
catalogue_fetches() { grep -c ' GET /api/servers/all 200' "$session_dir/sandbox.log" 2>/dev/null || true; }
fetched_more_than() { [ "$(catalogue_fetches)" -gt "$1" ]; }
signed_in_from_windows() { grep -q '"platform": "windows"' "$state" 2>/dev/null; }

# --- the Windows build -------------------------------------------------------------------------
# The Windows build draws through its own platform plugin onto Wine's X11 window, whatever the
# test run asks of Linux programs.
env -u QT_QPA_PLATFORM "$wine" "$windows_app" >"$session_dir/windows-app.log" 2>&1 &
windows_pid=$!
background_pids+=("$windows_pid")
started=$SECONDS
if wait_until "$kWindowSeconds" has_window "$windows_pid"; then
    ok "tavrine.exe shows its window under Wine ($((SECONDS - started)) s)"
else
    fail "tavrine.exe showed no window within $kWindowSeconds s"
    cat "$session_dir/windows-app.log"
    exit 1
fi
windows_window=$(window_of "$windows_pid")
# Each app fetches the catalogue once it shows its window; a screen is compared once it has it.
wait_until "$kSandboxSeconds" fetched_more_than 0 || fail "the Windows build never fetched the catalogue"
settle
shot "$windows_window" wine-home
click "$windows_window" "$kConnectButton"
settle
shot "$windows_window" wine-sign-in

# --- the same on Linux ------------------------------------------------------------------------
# The Linux app built to ask the service over a local socket, as the Windows one does.
"${linux_environment[@]}" "$session_dir/linux/bin/tavrine" >"$session_dir/linux-app.log" 2>&1 &
linux_pid=$!
fetched_before_linux=$(catalogue_fetches)
background_pids+=("$linux_pid")
wait_until "$kWindowSeconds" has_window "$linux_pid" || { fail "the Linux build showed no window"; exit 1; }
linux_window=$(window_of "$linux_pid")
# Side by side: an X server without a compositor keeps no picture of a covered window.
xdotool windowmove "$linux_window" "$kLinuxWindowLeft" 0
wait_until "$kSandboxSeconds" fetched_more_than "$fetched_before_linux" ||
    fail "the Linux build never fetched the catalogue"
settle
shot "$linux_window" linux-home
click "$linux_window" "$kConnectButton"
settle
shot "$linux_window" linux-sign-in

compare_for_a_person home
check "the sign-in sheet renders as on Linux" same_screen sign-in

# --- sign in from Windows ------------------------------------------------------------------------
click "$windows_window" "$kPinField"
type_into "$windows_window" "$kPin"
click "$windows_window" "$kSubmitButton"
check "a PIN on the Windows build creates an account on the sandbox, as a Windows device" \
    wait_until "$kSignInSeconds" signed_in_from_windows
account=$(grep -o '"id": "[0-9]*"' "$state" | head -n1 | grep -o '[0-9]\{8,\}' || true)
echo "      account $account"
# The connect that follows cannot reach the system service: the app says so in a notice (saved
# for a person to read) and runs on.
settle
shot "$windows_window" wine-connect-failed
check "tavrine.exe still runs after the failed connect" kill -0 "$windows_pid"

# --- the same account on Linux, then both Settings tabs ------------------------------------------
logins() { grep -c ' POST /api/accounts/login ' "$session_dir/sandbox.log" 2>/dev/null || true; }
# The sandbox writes its state before it answers, and logs the request once it has answered.
login_answered() { [ "$(logins)" -gt "$logins_before" ]; }
signed_in_from_linux() { grep -q '"platform": "linux"' "$state" 2>/dev/null; }
# fill_in_login <attempt>: the account ID and the PIN typed into the login fields (anything in
# them first selected, so that it is replaced), a picture taken, the form sent.
fill_in_login() {
    click "$linux_window" "$kAccountIdField"
    type_into "$linux_window" "$account" replacing
    click "$linux_window" "$kPinField"
    type_into "$linux_window" "$kPin" replacing
    shot "$linux_window" "linux-login-typed-$1"
    click "$linux_window" "$kSubmitButton"
}
click "$linux_window" "$kHaveAccountLink"
settle
logins_before=$(logins)
fill_in_login 1
# This sign-in once failed on a CI machine busy with other tests, and left no trace of why; the
# same steps pass alone. Keys typed through an X server without a window manager are the
# likeliest loss: the fields are typed again once, which is said, with the sandbox's answers.
wait_until "$kSignInSeconds" login_answered || true
if ! signed_in_from_linux; then
    echo "note  no sign-in from the Linux build after the first typing; the sandbox answered:"
    { grep ' POST /api/accounts/login ' "$session_dir/sandbox.log" || true; } | tail -n +"$((logins_before + 1))" | sed 's/^/      /'
    # The form shows the sandbox's answer and gives a field the focus; typed again once it has.
    settle
    logins_before=$(logins)
    fill_in_login 2
fi
if ! wait_until "$kSignInSeconds" signed_in_from_linux; then
    fail "the Linux build could not sign in to the account"
    { grep ' POST /api/accounts/' "$session_dir/sandbox.log" || true; } | sed 's/^/      sandbox: /'
    tail -n 20 "$session_dir/linux-app.log" | sed 's/^/      linux app: /'
fi
sleep "$kNoticeSeconds"
for pid_window in "$windows_window" "$linux_window"; do
    click "$pid_window" "$kSettingsTab"
done
settle
shot "$windows_window" wine-settings
shot "$linux_window" linux-settings
compare_for_a_person settings
check "tavrine.exe ran to the end without a crash" kill -0 "$windows_pid"

echo "      screenshots: $screenshots"
[ "$failures" -eq 0 ]
