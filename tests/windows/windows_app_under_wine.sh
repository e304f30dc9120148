#!/usr/bin/env bash
# The Windows build of the app under Wine, as a user meets it, next to the Linux build doing
# the same on the same X server (Xvfb): it starts from the zip's tree in Program Files, loads
# its QML and shows the window, which must render as the Linux one does (same size, no text or
# glyph missing); Connect without an account opens the sign-in sheet, compared the same way.
# Every screen is saved as PNG in the screenshot folder.
# No backend runs: both show the catalogue they start with. (Signing in under Wine is not part
# of it yet: the Windows build's TLS, Qt's Schannel backend on Wine's GnuTLS, did not reach the
# sandbox backend on loopback, and keys typed with no window manager did not reach the Wine
# window.)
#
# Runs in a network namespace of its own when root (tests/support/own-network.sh), so whatever
# the apps try on the network stays there.
#
# Usage: windows_app_under_wine.sh --wine <wine64> --zip <Tavrine-Windows.zip>
#            --linux-app <tavrine>
#            --capture <tavrine-capture-window> --compare <tavrine-compare-renderings>
#            --screenshots <folder>
set -euo pipefail

while [ $# -gt 0 ]; do
    case "$1" in
        --wine) wine=$2; shift 2 ;;
        --zip) zip=$2; shift 2 ;;
        --linux-app) linux_app=$2; shift 2 ;;
        --capture) capture=$2; shift 2 ;;
        --compare) compare=$2; shift 2 ;;
        --screenshots) screenshots=$2; shift 2 ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
source "$(dirname "$0")/wine_session.sh"

# The window is 420x820 (Main.qml) on both systems; these points are in it.
readonly kConnectButton="210 437"
# The Linux window goes right of the Windows one (at the left edge).
readonly kLinuxWindowLeft=600
# The app's first start under Wine loads Qt and its QML from scratch.
readonly kWindowSeconds=120
# A sheet slides in and a tab changes with an animation of a few hundred milliseconds; the
# screen is taken once it has surely settled.
readonly kSettleSeconds=2

mkdir -p "$screenshots"
rm -f "$screenshots"/wine-*.png "$screenshots"/linux-*.png "$screenshots"/differences-*.png

# --- the backend, the display, the Windows install ------------------------------------------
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

# The Linux build alone in a folder, so that neither finds a tunnel client: both connects end
# alike. Its settings, data and keyring are the test's own (no Secret Service: no prompt).
mkdir -p "$session_dir/linux/bin" "$session_dir/linux/home" "$session_dir/linux/run"
chmod 700 "$session_dir/linux/run"
cp "$linux_app" "$session_dir/linux/bin/tavrine"
linux_environment=(env -u DBUS_SESSION_BUS_ADDRESS HOME="$session_dir/linux/home"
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
settle
shot "$windows_window" wine-home
click "$windows_window" "$kConnectButton"
settle
shot "$windows_window" wine-sign-in

# --- the same on Linux ------------------------------------------------------------------------
# The tunnel in the app's own process, as on Windows (no system service runs here).
"${linux_environment[@]}" "$session_dir/linux/bin/tavrine" --tunnel-in-process >"$session_dir/linux-app.log" 2>&1 &
linux_pid=$!
background_pids+=("$linux_pid")
wait_until "$kWindowSeconds" has_window "$linux_pid" || { fail "the Linux build showed no window"; exit 1; }
linux_window=$(window_of "$linux_pid")
# Side by side: an X server without a compositor keeps no picture of a covered window.
xdotool windowmove "$linux_window" "$kLinuxWindowLeft" 0
settle
shot "$linux_window" linux-home
click "$linux_window" "$kConnectButton"
settle
shot "$linux_window" linux-sign-in

check "the home screen renders as on Linux" same_screen home
check "the sign-in sheet renders as on Linux" same_screen sign-in

check "tavrine.exe ran to the end without a crash" kill -0 "$windows_pid"

echo "      screenshots: $screenshots"
[ "$failures" -eq 0 ]
