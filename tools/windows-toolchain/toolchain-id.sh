# Sourced: where the Windows toolchain lives. The folder's name carries every version that
# goes into it, so a change of any of them builds a new toolchain beside the old one.
toolchain_id=qt-6.4.2_qcoro-0.8.0_qtkeychain-0.13.2_mingw-w64-gcc12-posix_v1
toolchain_cache=${TAVRINE_WINDOWS_TOOLCHAIN_CACHE:-"${XDG_CACHE_HOME:-$HOME/.cache}/tavrine/windows-toolchain"}
toolchain_dir="$toolchain_cache/$toolchain_id"
toolchain_prefix="$toolchain_dir/prefix"
