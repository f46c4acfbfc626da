#!/bin/bash
# The HTTP client over TLS (https_test.cpp), against `openssl s_server` on
# 127.0.0.1 with certificates made here for this run only:
#   https_test.sh HTTPS_TEST             (Linux)
#   https_test.sh HTTPS_TEST.EXE WINE WINE_ONEKI
# A test CA signs the certificate of `localhost`/127.0.0.1 and one of
# another host name; a self-signed certificate is trusted by no one. The
# Windows test puts the CA into the prefix's Root store for its own run and
# takes it out again; the private keys never leave the temporary folder.
# Every wait polls with a bound (BEKLEME_SURESI seconds); CTest's timeout
# bounds the whole run.
set -euo pipefail

test_programi=${1:?test programının yolu gerekli}
wine=${2:-}
if [[ -n $wine ]]; then
  export WINEPREFIX=${3:?Wine öneki gerekli}
  export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
fi
bekleme_suresi=${BEKLEME_SURESI:-30}

kok=$(mktemp -d /tmp/norel-https-XXXXXX)
guvenilir_pid="" kendinden_pid="" baska_pid=""
hata() {
  echo "HATA: $*" >&2
  for f in "$kok"/*.log; do [[ -f $f ]] && sed "s|^|  $(basename "$f"): |" "$f" >&2; done
  exit 1
}
source "$(dirname "$0")/../destek/bekle.sh"
sonunda_temizle "$kok" guvenilir_pid kendinden_pid baska_pid
cd "$kok"

# ---------------------------------------------------------------- certificates
anahtar() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }
sunucu_sertifikasi() {  # ad, subjectAltName
  anahtar "$1.key"
  openssl req -new -key "$1.key" -subj "/CN=$1" -out "$1.csr" 2>/dev/null
  printf 'subjectAltName=%s\nbasicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n' \
    "$2" >"$1.ext"
  openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile "$1.ext" -out "$1.pem" \
    2>/dev/null
}
anahtar ca.key
openssl req -x509 -new -key ca.key -subj "/CN=Norel test CA $$" -days 2 -out ca.pem \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
sunucu_sertifikasi localhost DNS:localhost,IP:127.0.0.1
sunucu_sertifikasi baska.example DNS:baska.example
anahtar kendinden.key
openssl req -x509 -new -key kendinden.key -subj /CN=localhost -days 2 -out kendinden.pem \
  -addext subjectAltName=DNS:localhost,IP:127.0.0.1 2>/dev/null
openssl verify -CAfile ca.pem localhost.pem >/dev/null || hata "sertifika zinciri kurulamadı"

# ---------------------------------------------------------------- servers
# -HTTP answers "GET /name" with the file of that name in the working folder,
# which holds the whole answer.
printf 'HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 12\r\nConnection: close\r\n\r\nmerhaba TLS\n' \
  >merhaba.txt
sunucu() {  # ad, sertifika
  openssl s_server -accept 127.0.0.1:0 -HTTP -cert "$2.pem" -key "$2.key" >"$1.log" 2>&1 &
  printf -v "$1_pid" %s $!
}
sunucu guvenilir localhost
sunucu kendinden kendinden
sunucu baska baska.example
port() { sed -nE 's/^ACCEPT 127\.0\.0\.1:([0-9]+)$/\1/p' "$1.log"; }
port_var() { [[ -n $(port "$1") ]]; }
for ad in guvenilir kendinden baska; do bekle "$ad sunucusunun portu" port_var $ad; done

# ---------------------------------------------------------------- the client
# Wine shows the host's root folder as drive Z:.
ca=$kok/ca.pem
[[ -z $wine ]] || ca="Z:${ca//\//\\}"
NOREL_TEST_CA=$ca NOREL_GUVENILIR_PORT=$(port guvenilir) NOREL_KENDINDEN_PORT=$(port kendinden) \
  NOREL_BASKA_PORT=$(port baska) ${wine:+"$wine"} "$test_programi"
