#!/bin/sh
# Creates a private CA and a server certificate signed by it, with an unencrypted
# RSA key, in the folder given as the only argument. Files that exist are kept.
# Tollivar makes the same kinds of files itself on its first start; this script makes
# the throwaway ones the tests and benchmarks use.
set -eu
dir=$1
mkdir -p "$dir"
cd "$dir"
if [ -f ca-cert.pem ] && [ -f server-cert.pem ] && [ -f server-key.pem ]; then
    exit 0
fi
umask 077
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
host=$(hostname 2>/dev/null || echo localhost)
openssl genrsa -traditional -out "$work/ca-key.pem" 2048 2>/dev/null
openssl req -x509 -new -key "$work/ca-key.pem" -sha256 -days 3650 \
    -subj "/O=Tollivar/CN=Tollivar Local CA" -out ca-cert.pem
openssl genrsa -traditional -out server-key.pem 2048 2>/dev/null
openssl req -new -key server-key.pem -subj "/O=Tollivar/CN=$host" -out "$work/server.csr"
printf 'subjectAltName=DNS:%s,DNS:localhost,IP:127.0.0.1\n' "$host" > "$work/ext.cnf"
openssl x509 -req -in "$work/server.csr" -CA ca-cert.pem -CAkey "$work/ca-key.pem" \
    -CAcreateserial -CAserial "$work/ca.srl" -sha256 -days 3650 \
    -extfile "$work/ext.cnf" -out server-cert.pem 2>/dev/null
chmod 600 server-key.pem
chmod 644 ca-cert.pem server-cert.pem
