#!/usr/bin/env bash
# Installs the Debian package for real with apt-get, runs the installed program from its
# installed path (--version; `status` with no window or service running; the window offscreen
# for a moment), checks what dpkg lists for it (the service, its unit, its D-Bus and polkit
# files, the manual page) and that everything the program loads at run time comes from a
# package it depends on, then removes the package while a block stands and checks that the
# block went with it; the package is removed also on failure.
#   install_deb.sh <build folder> <scratch folder> <version> <app id> <install prefix>
# Needs root; without it the test is skipped (exit 77) and says why.
set -euo pipefail
build_dir=$1 work_dir=$2 version=$3 app_id=$4 prefix=$5

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing a Debian package needs root (CI runs the suite as root)"
    exit 77
fi
fail() { echo "FAIL: $*" >&2; exit 1; }
installed() { dpkg-query -W -f='${Status}' tavrine 2>/dev/null | grep -q "install ok installed"; }
if installed; then
    fail "a tavrine package is already installed on this machine; this test neither replaces nor removes it"
fi

rm -rf "$work_dir"
mkdir -p "$work_dir"
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work_dir" >"$work_dir/cpack.log" 2>&1 \
    || { cat "$work_dir/cpack.log" >&2; fail "cpack -G DEB failed"; }
deb="$work_dir/tavrine_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb"

scratch=$(mktemp -d)
remove_package() {
    if installed; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=300 tavrine >/dev/null 2>&1 \
            || dpkg -r tavrine >/dev/null 2>&1 || true
    fi
    rm -rf "$scratch"
}
trap remove_package EXIT

# Every dependency is already on a machine that built the package: nothing is downloaded.
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 "$deb" \
    >"$work_dir/apt-install.log" 2>&1 || { cat "$work_dir/apt-install.log" >&2; fail "apt-get install"; }
installed || fail "dpkg does not list tavrine as installed"

program="$prefix/bin/tavrine"
[ "$(command -v tavrine)" = "$program" ] || fail "tavrine is not on PATH at $program"
version_line=$("$program" --version)
[ "$version_line" = "Tavrine $version (45)" ] || fail "--version printed: $version_line"

# A user with no window running and no service to ask: a clear message, exit code 5, no window
# (there is no display). The system bus named is one that does not exist, so the answer is the
# same whether or not this machine runs the service. The message is in the user's language: an
# English locale and preferences of its own (no language chosen) make it the English one.
mkdir -m 700 "$scratch/runtime" "$scratch/config"
set +e
status_output=$(env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=xcb \
                LC_ALL=C.UTF-8 LANGUAGE= XDG_CONFIG_HOME="$scratch/config" \
                DBUS_SYSTEM_BUS_ADDRESS="unix:path=$scratch/runtime/no-system-bus" "$program" status 2>&1)
status_code=$?
set -e
[ "$status_code" -eq 5 ] || fail "tavrine status exited $status_code: $status_output"
[ "$status_output" = "tavrine: The Tavrine VPN service is not running. Start it with “sudo systemctl start tavrine”." ] \
    || fail "tavrine status printed: $status_output"

service="$prefix/libexec/tavrine/tavrine-service"
listed=$(dpkg -L tavrine)
for file in "$program" "$service" "$prefix/lib/systemd/system/tavrine.service" \
            "$prefix/share/dbus-1/system.d/app.tavrine.Service.conf" \
            "$prefix/share/polkit-1/actions/app.tavrine.service.policy" "$prefix/share/man/man1/tavrine.1.gz" \
            "$prefix/share/applications/$app_id.desktop" "$prefix/share/metainfo/$app_id.metainfo.xml" \
            "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" "$prefix/share/icons/hicolor/256x256/apps/$app_id.png"; do
    grep -qxF "$file" <<<"$listed" || fail "dpkg -L tavrine lacks $file"
    [ -e "$file" ] || fail "$file is listed but missing"
done

# The window for a moment, offscreen: every part of Qt it opens at run time (plugins, QML
# modules) and libsecret must belong to a package that the package depends on directly.
mkdir -p "$scratch/home" "$scratch/config" "$scratch/data"
env HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
    XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software LD_DEBUG=files \
    "$program" --quit-after 3000 >"$work_dir/run.log" 2>&1 || fail "the installed program failed: $(tail -20 "$work_dir/run.log")"
grep -q 'libqtquickcontrols2plugin\|qtquickcontrols2' "$work_dir/run.log" || fail "the window's QML modules never loaded"
depends=$(dpkg-query -W -f='${Depends}' tavrine | sed 's/([^)]*)//g; s/ //g' | tr ',|' '\n\n' | sort -u)
missing=()
while read -r loaded; do
    owner=$(dpkg -S "$loaded" 2>/dev/null | head -1 | cut -d: -f1) || true
    [ -n "$owner" ] || continue
    grep -qxF "$owner" <<<"$depends" || missing+=("$loaded ($owner)")
done < <(grep -o 'file=[^ ]* \[0\];  dynamically loaded' "$work_dir/run.log" | sed 's/^file=//; s/ \[0\].*//' \
         | grep -E '/qt6/|libsecret' | sort -u)
[ ${#missing[@]} -eq 0 ] || fail "loaded at run time but not depended on: ${missing[*]}"

# Removed while a block stands: the package takes it away, so uninstalling never leaves the
# machine offline. The block stands in a network namespace of this test's own, and the removal
# runs there, so the machine's own firewall is never touched.
namespace="tvrndeb$$"
ip netns add "$namespace"
trap 'ip netns delete "$namespace" 2>/dev/null || true; remove_package' EXIT
ip netns exec "$namespace" nft -f - <<'RULES'
table inet tavrine {
    chain output { type filter hook output priority 0; policy drop; }
}
RULES
ip netns exec "$namespace" nft list table inet tavrine >/dev/null || fail "no block stood before the removal"
DEBIAN_FRONTEND=noninteractive timeout 300 ip netns exec "$namespace" \
    apt-get remove -y -qq -o DPkg::Lock::Timeout=300 tavrine >"$work_dir/apt-remove.log" 2>&1 \
    || { cat "$work_dir/apt-remove.log" >&2; fail "apt-get remove"; }
! ip netns exec "$namespace" nft list table inet tavrine >/dev/null 2>&1 || fail "the block still stands after removal"
! installed || fail "still installed after apt-get remove"
[ ! -e "$program" ] || fail "$program is still there after removal"
[ ! -e "$prefix/share/applications/$app_id.desktop" ] || fail "the desktop entry is still there after removal"
echo "OK: installed, ran and removed $(basename "$deb")"
