#!/usr/bin/env bash
# Cross-builds the Windows x64 toolchain the Windows build of the app links against: Qt 6.4.2
# (qtbase, qtdeclarative), QCoro 0.8.0 and QtKeychain 0.13.2, from the source tarballs in
# ../shared/third_party (checked against their SHA-256 sums first), with Debian's mingw-w64
# g++ 12 and Debian's host Qt 6.4.2 tools (moc, rcc, qsb, qmlcachegen, ...).
#
# Only what the app uses is built, release, without debug info, through ccache. Each module
# stamps itself when installed, so a rerun continues where an interrupted one stopped. The
# prefix also gets nlohmann/json's headers (Debian's, the same version) and the licence texts
# of everything in it (share/licenses), which the packages ship. The result is cached by
# version outside the tree:
#   ${TAVRINE_WINDOWS_TOOLCHAIN_CACHE:-~/.cache/tavrine/windows-toolchain}/<toolchain id>/prefix
# tools/windows-toolchain/prefix.sh prints that folder; the Windows build reads it from there.
#
# Usage: build.sh [--sources DIR] [--jobs N]   (nice'd; takes about two hours on 2 cores)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tools/windows-toolchain/toolchain-id.sh"

sources=${TAVRINE_THIRD_PARTY_DIR:-"$root/../shared/third_party"}
jobs=$(nproc)
while [ $# -gt 0 ]; do
    case "$1" in
        --sources) sources=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done

for tool in x86_64-w64-mingw32-g++-posix cmake ninja /usr/lib/qt6/bin/qsb /usr/lib/qt6/libexec/qmlcachegen; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is missing: run tools/setup-windows.sh (or tools/windows-package.sh), which installs it." >&2
        exit 2
    fi
done

work=$toolchain_dir
prefix=$toolchain_prefix
mkdir -p "$work/src" "$work/build" "$work/stamps" "$prefix"
log() { printf '[%(%H:%M:%S)T] %s\n' -1 "$*"; }

(cd "$sources" && sha256sum --check --quiet SHA256SUMS) || {
    echo "The sources in $sources do not match their SHA256SUMS." >&2
    exit 1
}

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
host_qt=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
common=(
    -G Ninja
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_PREFIX_PATH="$prefix"
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
    -DTAVRINE_WINDOWS_QT_PREFIX="$prefix"
    "${launcher[@]}"
)

# unpack <tarball> → the unpacked folder's path on stdout
unpack() {
    local tarball=$1 name
    name=$(tar tf "$sources/$tarball" | head -n1 | cut -d/ -f1)
    if [ ! -f "$work/src/$name/.unpacked" ]; then
        rm -rf "${work:?}/src/$name"
        tar xf "$sources/$tarball" -C "$work/src"
        touch "$work/src/$name/.unpacked"
    fi
    echo "$work/src/$name"
}

# What each module must have installed. A module can configure and build without a part the
# app needs (Qt Quick is left out, with a note only, when the host's shader tools are missing):
# such a build fails here instead of counting as installed.
declare -A proof=(
    [qtbase]=lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake
    [qtdeclarative]=lib/cmake/Qt6QuickControls2/Qt6QuickControls2Config.cmake
    [qcoro]=lib/cmake/QCoro6Network/QCoro6NetworkConfig.cmake
    [qtkeychain]=lib/cmake/Qt6Keychain/Qt6KeychainConfig.cmake
)

# module <name> <tarball> <cmake arguments...>: configure, build and install once.
module() {
    local name=$1 tarball=$2 source_dir started
    shift 2
    if [ -f "$work/stamps/$name.done" ] && [ -f "$prefix/${proof[$name]}" ]; then
        log "$name: already installed"
        return
    fi
    # Built again (or for the first time): the prefix is not complete until it is.
    rm -f "$work/stamps/$name.done" "$prefix/.complete"

    source_dir=$(unpack "$tarball")
    started=$SECONDS
    log "$name: configuring"
    # From its options as they are now: a cache from an earlier try would keep the options this
    # script no longer gives. What compiled then is kept, and rebuilt only where it changes.
    rm -f "$work/build/$name/CMakeCache.txt"
    nice -n 19 cmake -S "$source_dir" -B "$work/build/$name" "${common[@]}" "$@" >"$work/build/$name.configure.log" 2>&1 || {
        tail -n 40 "$work/build/$name.configure.log" >&2
        echo "$name: configuring failed; the whole log is $work/build/$name.configure.log" >&2
        exit 1
    }
    log "$name: building with $jobs jobs"
    nice -n 19 cmake --build "$work/build/$name" --parallel "$jobs"
    nice -n 19 cmake --install "$work/build/$name" >/dev/null
    if [ ! -f "$prefix/${proof[$name]}" ]; then
        grep -h "^Note:" "$work/build/$name/config.summary" 2>/dev/null >&2 || true
        echo "$name: built without ${proof[$name]}; run tools/setup-windows.sh, which installs the host tools it needs, and build again." >&2
        exit 1
    fi
    echo "$((SECONDS - started))" >"$work/stamps/$name.done"
    log "$name: installed in $((SECONDS - started)) s"
}

# Qt Base: Core, Gui, Network (Schannel TLS, no OpenSSL to ship), Widgets for the tray, the
# windows and offscreen platform plugins. OpenGL stays at its default (dynamic): without it the
# Windows platform plugin does not compile in 6.4.2. The source has no wintab, iaccessible2 or
# sqlite, so the features that need them are off; D-Bus, SQL, printing and Qt Concurrent are
# not used by the app.
module qtbase qtbase-everywhere-src-6.4.2+dfsg.tar.xz \
    "${host_qt[@]}" \
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_testlib=OFF -DFEATURE_openssl=OFF -DFEATURE_schannel=ON \
    -DFEATURE_vulkan=OFF -DFEATURE_sql_sqlite=OFF -DFEATURE_system_sqlite=OFF \
    -DFEATURE_accessibility=ON

# Qt Declarative: Qml, Quick, Layouts, Templates and Controls with the Basic style only; no QML
# debugging (the host's qmlcachegen and qmltyperegistrar are used). The developer tools stay on:
# with Quick, 6.4.2 does not configure without them (its qmllint plugin needs their module).
module qtdeclarative qtdeclarative-everywhere-src-6.4.2.tar.xz \
    "${host_qt[@]}" \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_qml_debug=OFF -DFEATURE_qml_preview=OFF \
    -DFEATURE_qml_profiler=OFF -DFEATURE_qml_xmllistmodel=OFF -DFEATURE_quick_particles=OFF \
    -DFEATURE_quick_designer=OFF -DFEATURE_quickcontrols2_fusion=OFF \
    -DFEATURE_quickcontrols2_imagine=OFF -DFEATURE_quickcontrols2_material=OFF \
    -DFEATURE_quickcontrols2_universal=OFF -DFEATURE_quickcontrols2_macos=OFF \
    -DFEATURE_quickcontrols2_ios=OFF -DFEATURE_quickcontrols2_windows=OFF

# QCoro: Core and Network only.
module qcoro qcoro-0.8.0.tar.xz \
    -DUSE_QT_VERSION=6 -DBUILD_TESTING=OFF -DQCORO_BUILD_EXAMPLES=OFF \
    -DQCORO_WITH_QTDBUS=OFF -DQCORO_WITH_QTNETWORK=ON -DQCORO_WITH_QTWEBSOCKETS=OFF \
    -DQCORO_WITH_QTQUICK=OFF -DQCORO_WITH_QML=OFF

# QtKeychain: the Windows Credential Store.
module qtkeychain qtkeychain-0.13.2.tar.xz \
    -DBUILD_WITH_QT6=ON -DBUILD_TRANSLATIONS=OFF -DBUILD_TEST_APPLICATION=OFF \
    -DUSE_CREDENTIAL_STORE=ON -DBUILD_SHARED_LIBS=ON

# nlohmann/json: header-only, the same 3.11.2 as Debian's package, copied from there with its
# CMake package files (which find the headers relative to themselves): the Windows build may
# not search /usr/include, where Linux's headers are.
if [ ! -f "$work/stamps/nlohmann-json.done" ]; then
    mkdir -p "$prefix/include" "$prefix/share/cmake" "$prefix/share/licenses/nlohmann-json"
    cp -r /usr/include/nlohmann "$prefix/include/"
    cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
    cp /usr/share/doc/nlohmann-json3-dev/copyright "$prefix/share/licenses/nlohmann-json/copyright.txt"
    echo 0 >"$work/stamps/nlohmann-json.done"
    log "nlohmann-json: copied from Debian's nlohmann-json3-dev"
fi

# The licence texts of all of it, for the packages that ship it: each module's own, and for
# Qt the third-party code inside it, as its qt_attribution.json files name it.
copy_attributions() {
    local source_dir=$1 dest=$2 attribution folder name
    while IFS= read -r attribution; do
        folder=$(dirname "$attribution")
        mkdir -p "$dest/${folder#"$source_dir"/}"
        cp "$attribution" "$dest/${folder#"$source_dir"/}/"
        # Some name no licence file (public domain code): nothing to copy for those.
        { grep -o '"LicenseFiles\?"[^]]*' "$attribution" || true; } | { grep -o '"[^"]*"' || true; } |
            { grep -v '"LicenseFiles\?"' || true; } | tr -d '"' |
            while IFS= read -r name; do
                [ -f "$folder/$name" ] && cp "$folder/$name" "$dest/${folder#"$source_dir"/}/" || true
            done
    done < <(find "$source_dir/src" -name qt_attribution.json | sort)
}
if [ ! -f "$work/stamps/licenses.done" ]; then
    licenses="$prefix/share/licenses"
    for entry in qtbase:qtbase-everywhere-src-6.4.2+dfsg.tar.xz qtdeclarative:qtdeclarative-everywhere-src-6.4.2.tar.xz; do
        module=${entry%%:*}
        source_dir=$(unpack "${entry#*:}")
        mkdir -p "$licenses/qt/$module"
        cp "$source_dir"/LICENSES/LGPL-3.0-only.txt "$source_dir"/LICENSES/GPL-3.0-only.txt "$licenses/qt/$module/"
        copy_attributions "$source_dir" "$licenses/qt/$module/third-party"
    done
    cat >"$licenses/qt/README.txt" <<'NOTE'
Qt 6.4.2 (Qt Base, Qt Declarative) is used under the GNU Lesser General Public License v3
(LGPL-3.0-only.txt, with the GPL v3 it builds on), as unmodified libraries loaded at run time
(Qt6*.dll, the plugins under platforms/, tls/, styles/ and the QML modules under qml/), which
may be replaced by other builds of the same version. Its source code is the Qt 6.4.2 release,
https://download.qt.io/archive/qt/6.4/6.4.2/submodules/ (qtbase-everywhere-src-6.4.2,
qtdeclarative-everywhere-src-6.4.2). Third-party code inside Qt is listed under
<module>/third-party with its own licence.
NOTE
    mkdir -p "$licenses/qcoro" "$licenses/qtkeychain"
    cp "$(unpack qcoro-0.8.0.tar.xz)/LICENSE" "$licenses/qcoro/LICENSE.txt"
    cp "$(unpack qtkeychain-0.13.2.tar.xz)/COPYING" "$licenses/qtkeychain/COPYING.txt"
    echo 0 >"$work/stamps/licenses.done"
    log "licences collected in $licenses"
fi

total=0
for stamp in "$work"/stamps/*.done; do total=$((total + $(cat "$stamp"))); done
log "toolchain complete in $prefix ($(du -sh "$prefix" | cut -f1); $((total / 60)) min of building in all)"
touch "$prefix/.complete"
