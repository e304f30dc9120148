#!/usr/bin/env bash
# Checks a Windows program's installed tree: every library that a shipped program or library
# imports must either be shipped in the program's folder or be part of Windows. A library
# missing from the deployment list (cmake/WindowsRuntime.cmake) fails here, on Linux, rather
# than on a user's machine with "The code execution cannot proceed".
#
# Usage: windows-check-imports.sh <installed tree>   (the folder that holds bin/tavrine.exe)
set -euo pipefail
tree=${1:?usage: $0 <installed tree>}
objdump=${TAVRINE_MINGW_OBJDUMP:-x86_64-w64-mingw32-objdump}
command -v "$objdump" >/dev/null || { echo "$objdump is missing: install binutils-mingw-w64-x86-64." >&2; exit 2; }

# Libraries of Windows 10 and 11 themselves, and the API sets they forward (api-ms-win-*).
system_libraries=(advapi32 authz bcrypt comctl32 comdlg32 crypt32 d2d1 d3d11 d3d12 d3d9 d3dcompiler_47 dnsapi
    dwmapi dwrite dxgi fwpuclnt gdi32 imm32 iphlpapi kernel32 mpr msvcrt ncrypt netapi32 ntdll ole32 oleaut32
    opengl32 secur32 setupapi shell32 shcore shlwapi user32 userenv uxtheme version winmm winhttp winspool.drv
    wtsapi32 ws2_32)
declare -A system=()
for library in "${system_libraries[@]}"; do system[$library]=1; done

mapfile -t shipped < <(find "$tree" -type f \( -iname '*.dll' -o -iname '*.exe' \) | sort)
declare -A present=()
for file in "${shipped[@]}"; do
    name=$(basename "$file")
    present[${name,,}]=1
done

failed=0
checked=0
for file in "${shipped[@]}"; do
    checked=$((checked + 1))
    while IFS= read -r library; do
        lower=${library,,}
        base=${lower%.dll}
        [ -n "${present[$lower]+x}" ] && continue
        [ -n "${system[$base]+x}" ] || [ -n "${system[$lower]+x}" ] && continue
        [[ "$lower" == api-ms-win-* || "$lower" == ext-ms-win-* ]] && continue
        echo "FAIL  ${file#"$tree"/} needs $library, which is neither shipped nor part of Windows"
        failed=$((failed + 1))
    done < <("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
done
if [ "$failed" -gt 0 ]; then
    echo "Add what is missing to cmake/WindowsRuntime.cmake." >&2
    exit 1
fi
echo "ok    every library that the $checked shipped programs and libraries import is shipped or part of Windows"
