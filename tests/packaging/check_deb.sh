#!/usr/bin/env bash
# Makes the Debian package with cpack, the way a release is made, and checks it without
# installing it: its name, its dependencies, its files (the program, the desktop entry, the
# metainfo, every icon size, the system service with its unit, D-Bus and polkit files, the
# manual page; never the stand-in client or the sandbox), the desktop files as the desktop's
# own validators see them in the unpacked tree, and the whole package as lintian sees it.
#   check_deb.sh <build folder> <scratch folder> <version> <app id> <install prefix> <icon sizes...>
set -euo pipefail
build_dir=$1 work_dir=$2 version=$3 app_id=$4 prefix=$5
shift 5
icon_sizes=("$@")

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work_dir"
mkdir -p "$work_dir"
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work_dir" >"$work_dir/cpack.log" 2>&1 \
    || { cat "$work_dir/cpack.log" >&2; fail "cpack -G DEB failed"; }
arch=$(dpkg --print-architecture)
deb="$work_dir/tavrine_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $deb; cpack made: $(ls "$work_dir")"
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"

# Dependencies: what dpkg-shlibdeps found for the linked libraries, and the run-time list.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
depended_on=$(sed 's/([^)]*)//g; s/ //g' <<<"$depends" | tr ',|' '\n\n')
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6qml6 libqt6quick6 libqt6keychain1 \
              libc6 libstdc++6 qml6-module-qtquick-controls qml6-module-qtquick-layouts qt6-qpa-plugins \
              libsecret-1-0; do
    grep -qxF "$needed" <<<"$depended_on" || fail "Depends lacks $needed"
done
[ "$(dpkg-deb -f "$deb" Package)" = tavrine ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version"

# Files: exactly what the application's component installs.
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort)
expected=("$prefix/bin/tavrine" "$prefix/share/applications/$app_id.desktop" "$prefix/share/metainfo/$app_id.metainfo.xml"
          "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" "$prefix/libexec/tavrine/tavrine-service"
          "$prefix/lib/systemd/system/tavrine.service" "$prefix/share/dbus-1/system.d/app.tavrine.Service.conf"
          "$prefix/share/polkit-1/actions/app.tavrine.service.policy" "$prefix/share/man/man1/tavrine.1.gz"
          "$prefix/share/doc/tavrine/copyright" "$prefix/share/doc/tavrine/changelog.gz")
for size in "${icon_sizes[@]}"; do
    expected+=("$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for file in "${expected[@]}"; do
    grep -qxF "$file" <<<"$files" || fail "the package lacks $file"
done
if grep -Eiq 'usque|sandbox|standin|stand-in' <<<"$files"; then
    fail "the package holds a stand-in: $(grep -Ei 'usque|sandbox|standin|stand-in' <<<"$files")"
fi

# The unpacked tree as the desktop sees it.
root="$work_dir/root"
dpkg-deb -x "$deb" "$root"
! readelf -S "$root$prefix/bin/tavrine" | grep -q '\.debug_info' || fail "the program is not stripped"
desktop-file-validate "$root$prefix/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$root$prefix/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
for size in "${icon_sizes[@]}"; do
    png="$root$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    # The PNG header holds width and height as big-endian 32-bit numbers at bytes 16 and 20.
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "$png is ${width}x${height}"
done
grep -q '<svg' "$root$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" || fail "the SVG icon is not SVG"
# The package as Debian's own checker sees it: no error, no warning.
lintian --fail-on error,warning --no-tag-display-limit "$deb" || fail "lintian"
echo "OK"
