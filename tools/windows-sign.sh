#!/usr/bin/env bash
# Signs one Windows program in place with an Authenticode signature (SHA-256) through
# osslsigncode, from a PKCS#12 certificate: the build passes the TAVRINE_SIGNING_* settings
# here (cmake/WindowsSigning.cmake). With a timestamp server the signature is timestamped
# (RFC 3161), so it stays valid after the certificate expires.
#
# Usage: windows-sign.sh --certificate <file.p12> [--password-file <file>] [--timestamp-url <url>]
#                        [--description <text>] [--url <url>] <file.exe>
set -euo pipefail

certificate=
password_file=
timestamp_url=
description="Tavrine VPN"
url=
while [ $# -gt 1 ]; do
    case "$1" in
        --certificate) certificate=$2; shift 2 ;;
        --password-file) password_file=$2; shift 2 ;;
        --timestamp-url) timestamp_url=$2; shift 2 ;;
        --description) description=$2; shift 2 ;;
        --url) url=$2; shift 2 ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
file=${1:?usage: $0 --certificate <file.p12> [options] <file.exe>}
[ -f "$certificate" ] || { echo "No signing certificate at '$certificate' (TAVRINE_SIGNING_CERTIFICATE)." >&2; exit 2; }
command -v osslsigncode >/dev/null || { echo "osslsigncode is missing: tools/setup-windows.sh installs it." >&2; exit 2; }

arguments=(sign -pkcs12 "$certificate" -h sha256 -n "$description")
[ -z "$password_file" ] || arguments+=(-readpass "$password_file")
[ -z "$url" ] || arguments+=(-i "$url")
[ -z "$timestamp_url" ] || arguments+=(-ts "$timestamp_url")

# osslsigncode writes a new file; it replaces the unsigned one only once complete.
signed="$file.signing"
rm -f "$signed"
if ! osslsigncode "${arguments[@]}" -in "$file" -out "$signed" >"$signed.log" 2>&1; then
    cat "$signed.log" >&2
    rm -f "$signed" "$signed.log"
    echo "Signing $file failed." >&2
    exit 1
fi
rm -f "$signed.log"
mv -f "$signed" "$file"
echo "Signed $(basename "$file")${timestamp_url:+, timestamped by $timestamp_url}"
