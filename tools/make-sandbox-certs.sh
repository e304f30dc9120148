#!/bin/sh
# Makes the TLS material of the local sandbox backend in DIR, keeping whatever is there:
#   ca.key, ca.crt          a small CA that only sandbox builds of the client trust
#   server.key, server.crt  the sandbox's certificate for 127.0.0.1, ::1 and localhost, followed
#                           by the CA's: the sandbox sends the whole chain, as servers send
#                           their intermediates (Windows' chain engine looks for the issuer there)
# Usage: make-sandbox-certs.sh DIR
set -eu

if [ "$#" -ne 1 ]; then
    echo "usage: $0 DIR" >&2
    exit 2
fi
dir=$1
command -v openssl >/dev/null 2>&1 || { echo "$0: openssl not found" >&2; exit 1; }

ca_days=3650     # the CA outlives many build trees
server_days=825  # the longest lifetime that strict TLS clients accept for a leaf
umask 077        # keys are born private; certificates are opened up below
mkdir -p "$dir"

work=$(mktemp -d "$dir/.certs.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

make_ca() {
    openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$work/ca.key" 2>/dev/null
    openssl req -x509 -new -sha256 -days "$ca_days" -key "$work/ca.key" \
        -subj "/O=Tavrine sandbox/CN=Tavrine sandbox CA" \
        -addext "basicConstraints=critical,CA:TRUE,pathlen:0" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" \
        -out "$work/ca.crt"
    chmod 600 "$work/ca.key"
    chmod 644 "$work/ca.crt"
    mv "$work/ca.key" "$dir/ca.key"
    mv "$work/ca.crt" "$dir/ca.crt"
}

make_server() {
    openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$work/server.key" 2>/dev/null
    openssl req -new -sha256 -key "$work/server.key" \
        -subj "/O=Tavrine sandbox/CN=localhost" -out "$work/server.csr"
    cat >"$work/server.ext" <<'EOF'
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1, IP:::1, DNS:localhost
EOF
    openssl x509 -req -sha256 -days "$server_days" -in "$work/server.csr" \
        -CA "$dir/ca.crt" -CAkey "$dir/ca.key" -set_serial "0x$(openssl rand -hex 16)" \
        -extfile "$work/server.ext" -out "$work/server.crt" 2>/dev/null
    chmod 600 "$work/server.key"
    chmod 644 "$work/server.crt"
    mv "$work/server.key" "$dir/server.key"
    cat "$dir/ca.crt" >>"$work/server.crt"
    mv "$work/server.crt" "$dir/server.crt"
}

if [ ! -s "$dir/ca.key" ] || [ ! -s "$dir/ca.crt" ]; then
    make_ca
    # A server certificate signed by the CA that was just replaced would never verify.
    rm -f "$dir/server.key" "$dir/server.crt"
    echo "made sandbox CA in $dir"
fi
# A tree made before the chain was part of the file gets a new certificate with it.
if [ -s "$dir/server.crt" ] && [ "$(grep -c 'BEGIN CERTIFICATE' "$dir/server.crt")" -lt 2 ]; then
    rm -f "$dir/server.key" "$dir/server.crt"
fi
if [ ! -s "$dir/server.key" ] || [ ! -s "$dir/server.crt" ]; then
    make_server
    echo "made sandbox server certificate in $dir"
fi
