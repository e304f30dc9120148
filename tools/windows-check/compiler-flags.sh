# Compiler flags for checking our sources as Windows x64 code with mingw-w64 against the
# installed (Linux) Qt, QCoro, QtKeychain and nlohmann headers; sourced by
# windows-syntax-check.sh and windows-link-check.sh. The caller sets root, shim_dir, settings,
# build_dir and work (a scratch folder) first.

# The system include folder (/usr/include) holds the Linux C library and everything else;
# putting it on the Windows include path would let Linux headers stand in for missing
# Windows ones. Instead, a folder of links to the few library folders the sources include.
system_include_dir=/usr/include
library_view="$work/library-view"
make_library_view() {
    mkdir -p "$library_view"
    for library in nlohmann qt6keychain; do
        if [ -d "$system_include_dir/$library" ]; then
            ln -s "$system_include_dir/$library" "$library_view/$library"
        fi
    done
}

# Quotes one argument for a GCC response file.
quote() {
    local text=${1//\\/\\\\}
    printf '"%s"\n' "${text//\"/\\\"}"
}

# Turns <group>.includes and <group>.defines into a response file of compiler flags,
# $work/<group>.rsp, that begins with <mode> (-fsyntax-only, or -c to compile).
write_flags() {
    local group=$1 mode=$2 flags="$work/$1.rsp" dir
    local -A seen=()
    {
        echo "$mode"
        echo -std=c++20
        # The Linux Qt headers' configuration is Linux's; the shims come first to fix the
        # few places where that matters for Windows (see tools/windows-check/shims/README.md).
        echo -isystem; quote "$shim_dir"
        while IFS= read -r dir; do
            [ -n "$dir" ] && [ -z "${seen[$dir]+x}" ] || continue
            seen[$dir]=1
            case "$dir" in
                "$root" | "$root"/* | "${build_dir:-$root}" | "${build_dir:-$root}"/*)
                    # Our own folders (sources, generated, moc output): warnings are ours too.
                    echo -I; quote "$dir" ;;
                "$system_include_dir" | "$system_include_dir/")
                    echo -isystem; quote "$library_view" ;;
                */QtDBus)
                    ;; # D-Bus comes with Qt Gui on Linux only
                */mkspecs/*)
                    # The platform's mkspec folder (qplatformdefs.h): Windows has its own.
                    echo -isystem; quote "${dir%/mkspecs/*}/mkspecs/win32-g++" ;;
                *)
                    echo -isystem; quote "$dir" ;;
            esac
        done <"$settings/$group.includes"
        while IFS= read -r define; do
            case "$define" in
                "" | QT_DBUS_LIB) ;; # D-Bus comes with Qt Gui on Linux only
                *) quote "-D$define" ;;
            esac
        done <"$settings/$group.defines"
    } >"$flags"
}

