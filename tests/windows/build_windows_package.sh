#!/usr/bin/env bash
# The Windows packages as CI makes them: tavrine.exe and tavrine-service.exe built from this
# tree by tools/windows-build.sh against the cached Windows toolchain, trusting the sandbox CA of the
# Linux build (the same build setting), signed with a throw-away code-signing certificate made
# here; then every signature verified against that certificate. Without the toolchain,
# tools/windows-build.sh says so in one line and this exits with 77 (skipped).
#
# Usage: build_windows_package.sh --build-dir <folder> --sandbox-dir <folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
while [ $# -gt 0 ]; do
    case "$1" in
        --build-dir) build_dir=$2; shift 2 ;;
        --sandbox-dir) sandbox_dir=$2; shift 2 ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
"$root/tools/windows-toolchain/prefix.sh" >/dev/null || exec "$root/tools/windows-build.sh" --build-dir "$build_dir"

# A certificate for code signing that lives as long as the test run needs it.
signing="$build_dir-signing"
rm -rf "$signing"
mkdir -p "$signing"
chmod 700 "$signing"
head -c 24 /dev/urandom | base64 >"$signing/password"
openssl req -x509 -newkey rsa:3072 -sha256 -days 2 -nodes -keyout "$signing/key.pem" -out "$signing/certificate.pem" \
    -subj "/CN=Tavrine VPN test signing/O=Tavrine" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
openssl pkcs12 -export -out "$signing/certificate.p12" -inkey "$signing/key.pem" -in "$signing/certificate.pem" \
    -passout "file:$signing/password"
rm "$signing/key.pem"

"$root/tools/windows-build.sh" --build-dir "$build_dir" \
    -DTAVRINE_SANDBOX_DIR="$sandbox_dir" \
    -DTAVRINE_SIGNING_CERTIFICATE="$signing/certificate.p12" \
    -DTAVRINE_SIGNING_PASSWORD_FILE="$signing/password"

failed=0
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
(cd "$unpacked" && cmake -E tar xf "$build_dir/Tavrine-Windows.zip")
for program in "$build_dir"/Tavrine-VPN-*-win64.exe "$unpacked"/Tavrine-Windows/bin/tavrine{,-service}.exe; do
    if osslsigncode verify -CAfile "$signing/certificate.pem" -in "$program" >"$unpacked/verify.log" 2>&1 &&
        grep -q "^Message digest algorithm *: SHA256" "$unpacked/verify.log"; then
        echo "ok    $(basename "$program") carries a valid Authenticode signature (SHA-256)"
    else
        cat "$unpacked/verify.log"
        echo "FAIL  $(basename "$program") is not signed as it should be"
        failed=1
    fi
done
exit "$failed"
