#!/usr/bin/env bash
# Fetches the three type families from npm and unpacks their TTFs into .deps/fonts, their
# licences into .deps/fonts/licenses.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dest="$root/.deps/fonts"
packages=(
    "@expo-google-fonts/public-sans@0.4.2"
    "@expo-google-fonts/archivo@0.4.2"
    "@expo-google-fonts/jetbrains-mono@0.4.1"
)
# The fonts' licence (SIL Open Font License) travels with them: the packages that embed the
# fonts carry it. A folder fetched before the licences were kept is completed.
if [ -f "$dest/.complete" ] && [ -d "$dest/licenses" ]; then exit 0; fi
mkdir -p "$dest/licenses"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
( cd "$work" && npm pack --silent "${packages[@]}" >/dev/null )
for archive in "$work"/*.tgz; do
    family=$(basename "$archive" .tgz)
    family=${family#expo-google-fonts-}
    tar -xzf "$archive" -C "$work" --wildcards 'package/*/*_[4-7]00*.ttf' package/LICENSE_FONT
    find "$work/package" -name '*_[4-7]00*.ttf' -exec mv {} "$dest/" \;
    mv "$work/package/LICENSE_FONT" "$dest/licenses/${family%-*}-OFL.txt"
    rm -rf "$work/package"
done
touch "$dest/.complete"
