#!/usr/bin/env bash
# Benchmark of the office host with many signed-in computers on 127.0.0.1: the time
# from a change to the news push reaching every client (median, p99), and whoami
# requests per second beside one connection's frames per second (a ratio).
# Figures only. Usage: bench/share_host.sh [--short] [CLIENTS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELLUMO_BUILD_DIR:-$here/build}"
rounds=100 requests=200
if [ "${1:-}" = "--short" ]; then rounds=5 requests=20; shift; fi
clients="${1:-64}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target share_host_bench > /dev/null
echo "== office host: $clients clients"
"$build/tests/share/share_host_bench" "$work" "$clients" "$rounds" "$requests"
