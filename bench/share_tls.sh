#!/usr/bin/env bash
# Benchmark of one sharing connection on 127.0.0.1: frames per second and MB/s of
# small (1 KiB) and large (16 MiB) frames through our TLS stream and frame layer,
# beside openssl s_client piping the same bytes to openssl s_server with the same
# certificate (a ratio); and the time of one pairing proof and one sign-in check.
# Figures only. Usage: bench/share_tls.sh [SMALL_COUNT] [LARGE_COUNT]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
small="${1:-20000}"
large="${2:-16}"
work="$(mktemp -d)"
server_pid= hold_pid=
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; [ -n "$hold_pid" ] && kill "$hold_pid" 2>/dev/null; rm -rf "$work"' EXIT
# Links the program's build of the sharing library (configure and build it first).
build="${BUILD:-$here/build}"
cmake --build "$build" --target vellumo_share > /dev/null
g++ -std=c++20 -O2 -DNDEBUG -I"$here/share" -I"$here/src" "$here/bench/share_tls.cpp" \
  "$build/share/libvellumo_share.a" "$build/src/libvellumo_platform.a" \
  -lssl -lcrypto -largon2 -licuuc -lavahi-client -lavahi-common -pthread -o "$work/share_tls"
"$work/share_tls" identity "$work/office" > /dev/null
cert="$work/office/identity/cert.pem" key="$work/office/identity/key.pem"

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# openssl piping COUNT * (4 + SIZE) bytes through one TLS connection.
openssl_pipe() {
  local size=$1 count=$2 port bytes start end
  bytes=$((count * (size + 4)))
  head -c "$bytes" /dev/zero > "$work/payload"
  port=$(free_port)
  # Its standard input stays open (at its end s_server would close the connection).
  rm -f "$work/hold" && mkfifo "$work/hold"
  sleep 600 > "$work/hold" &
  hold_pid=$!
  openssl s_server -accept "127.0.0.1:$port" -cert "$cert" -key "$key" -quiet -naccept 1 < "$work/hold" > "$work/received" 2>/dev/null &
  server_pid=$!
  # Wait until it listens (a LISTEN line for the port in /proc/net/tcp).
  until python3 -c "import sys; sys.exit(0 if any(l.split()[1].endswith(':%04X' % $port) and l.split()[3] == '0A' for l in open('/proc/net/tcp').readlines()[1:]) else 1)"; do sleep 0.05; done
  start=$(date +%s.%N)
  openssl s_client -connect "127.0.0.1:$port" -servername vellumo-host -quiet -no_ign_eof < "$work/payload" > /dev/null 2>&1
  while [ "$(stat -c %s "$work/received")" -lt "$bytes" ]; do sleep 0.001; done
  end=$(date +%s.%N)
  kill "$server_pid" "$hold_pid" 2>/dev/null || true; wait "$server_pid" "$hold_pid" 2>/dev/null || true
  server_pid= hold_pid=
  python3 -c "import sys; s=float(sys.argv[2])-float(sys.argv[1]); c=int(sys.argv[3]); b=int(sys.argv[4]); print('%d frames of %d bytes: %.3f s, %.0f frames/s, %.1f MB/s (openssl s_client | s_server)' % (c, int(sys.argv[5]), s, c/s, b/s/1e6))" \
    "$start" "$end" "$count" "$bytes" "$size"
}

for spec in "1024 $small" "$((16 * 1024 * 1024)) $large"; do
  set -- $spec
  echo "== frames of $1 bytes"
  ours=$("$work/share_tls" frames "$work/office" "$1" "$2")
  theirs=$(openssl_pipe "$1" "$2")
  echo "ours:    $ours"
  echo "openssl: $theirs"
  python3 -c "import re,sys; o=float(re.search(r'([0-9.]+) s,', sys.argv[1]).group(1)); t=float(re.search(r'([0-9.]+) s,', sys.argv[2]).group(1)); print('time ratio ours/openssl: %.2f' % (o/t))" "$ours" "$theirs"
done
echo "== handshake secrets"
"$work/share_tls" proof 10
"$work/share_tls" signin 10
