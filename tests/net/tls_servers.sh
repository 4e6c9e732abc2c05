#!/usr/bin/env bash
# HTTPS servers on 127.0.0.1 for the Windows build's certificate tests, run on
# the host beside Wine (the in-process test server is built on OpenSSL, which
# the Windows sysroot does not have). Each answers GET /ok.txt with 200 and
# "ok\n". The reply carries its length: a body that ends only with the
# connection never ends for curl over Schannel under Wine.
#
#   tls_servers.sh start DIR   makes a test CA, an unrelated CA and four leaf
#                              certificates, starts one server per leaf and
#                              writes DIR/servers.txt: "NAME PORT" lines
#   tls_servers.sh stop DIR    stops them
#
#   good     call5.localhost, signed by the test CA
#   wrong    other.localhost, signed by the test CA (asked for as call5.localhost)
#   expired  call5.localhost, signed by the test CA, expired
#   unknown  call5.localhost, signed by the unrelated CA
set -euo pipefail
command=$1
dir=$2

if [ "$command" = stop ]; then
  for pid_file in "$dir"/*.pid; do
    [ -e "$pid_file" ] || continue
    kill "$(cat "$pid_file")" 2>/dev/null || true
    rm -f "$pid_file"
  done
  exit 0
fi

"$0" stop "$dir"
mkdir -p "$dir"
cd "$dir"
rm -f servers.txt

new_key() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1" 2>/dev/null; }
new_ca() {  # new_ca NAME
  new_key "$1.key"
  openssl req -x509 -new -key "$1.key" -out "$1.pem" -days 30 -subj "/CN=Tovrel $1" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
}
new_leaf() {  # new_leaf NAME HOST CA DAYS
  new_key "$1.key"
  openssl req -new -key "$1.key" -out "$1.csr" -subj "/CN=$2"
  printf 'subjectAltName=DNS:%s\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' "$2" \
    >"$1.ext"
  openssl x509 -req -in "$1.csr" -CA "$3.pem" -CAkey "$3.key" -CAcreateserial -days "$4" \
    -extfile "$1.ext" -out "$1.pem" 2>/dev/null
}

new_ca ca
new_ca other-ca
new_leaf good call5.localhost ca 2
new_leaf wrong other.localhost ca 2
new_leaf expired call5.localhost ca -1
new_leaf unknown call5.localhost other-ca 2
printf 'HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 3\r\nConnection: close\r\n\r\nok\n' \
  >ok.txt

for name in good wrong expired unknown; do
  openssl s_server -accept 127.0.0.1:0 -cert "$name.pem" -key "$name.key" -HTTP \
    </dev/null >"$name.log" 2>&1 &
  echo $! >"$name.pid"
done
for name in good wrong expired unknown; do
  port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/^ACCEPT 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$name.log")
    [ -z "$port" ] || break
    sleep 0.05
  done
  [ -n "$port" ] || { echo "server $name did not start" >&2; cat "$name.log" >&2; exit 1; }
  echo "$name $port" >>servers.txt
done
