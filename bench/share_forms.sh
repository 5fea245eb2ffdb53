#!/usr/bin/env bash
# Benchmark of the sharing forms: reading a 100 MB save_document request into its
# record, against coreutils `base64 -d` on the same payload, and peak memory against
# the body's size. Figures only. Usage: bench/share_forms.sh [MB]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mb="${1:-100}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The library's sources and the one platform source it uses (text.cpp), as the
# CMake target vellumo_share builds them.
g++ -std=c++20 -O2 -DNDEBUG -I"$here/share" -I"$here/src" "$here/bench/share_forms.cpp" "$here"/share/forms/*.cpp \
  "$here"/share/protocol/*.cpp "$here/src/platform/text.cpp" -o "$work/share_forms"
for order in command-first args-first; do
  if [ "$order" = args-first ]; then "$work/share_forms" generate "$work/body.json" "$mb" args-first
  else "$work/share_forms" generate "$work/body.json" "$mb"; fi
  echo "== $order"
  for run in 1 2 3; do "$work/share_forms" read "$work/body.json"; done
  start=$(date +%s.%N)
  base64 -d "$work/body.json.b64" > /dev/null
  end=$(date +%s.%N)
  python3 -c "import sys; s=float(sys.argv[2])-float(sys.argv[1]); print('base64 -d on the same payload: %.3f s (%.0f MB/s of Base64)' % (s, float(sys.argv[3])/1e6/s))" \
    "$start" "$end" "$(stat -c %s "$work/body.json.b64")"
done
