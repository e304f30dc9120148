#!/usr/bin/env bash
# Fetches the three type families from npm and unpacks their TTFs into .deps/fonts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dest="$root/.deps/fonts"
packages=(
    "@expo-google-fonts/public-sans@0.4.2"
    "@expo-google-fonts/archivo@0.4.2"
    "@expo-google-fonts/jetbrains-mono@0.4.1"
)
if [ -f "$dest/.complete" ]; then exit 0; fi
mkdir -p "$dest"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
( cd "$work" && npm pack --silent "${packages[@]}" >/dev/null )
for archive in "$work"/*.tgz; do
    tar -xzf "$archive" -C "$work" --wildcards 'package/*/*_[4-7]00*.ttf'
    find "$work/package" -name '*_[4-7]00*.ttf' -exec mv {} "$dest/" \;
    rm -rf "$work/package"
done
touch "$dest/.complete"
