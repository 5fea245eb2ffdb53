#!/usr/bin/env bash
# Benchmark of the office library: a rescan of a generated library of FILES PDFs in
# FOLDERS folders against find over the same tree, list_documents on it, and saving
# a large version against cp plus sync of the same file. Figures and ratios only.
# Usage: bench/share_library.sh [FILES] [FOLDERS] [MB]   (defaults 20000 2000 100)
# Needs the build folder (cmake --build build --target share_library_bench).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
files="${1:-20000}"; folders="${2:-2000}"; mb="${3:-100}"
tool="$here/build/tests/share/share_library_bench"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
now() { date +%s.%N; }
ratio() { python3 -c "import sys; a,b=float(sys.argv[1]),float(sys.argv[2]); print('%s: %.4f s against %.4f s, ratio %.2f' % (sys.argv[3], a, b, a/b))" "$@"; }

qpdf --empty "$work/template.pdf"
"$tool" generate "$work/lib" "$work/template.pdf" "$files" "$folders"
out="$("$tool" scan "$work/lib" 5)"
echo "$out"
rescan=$(echo "$out" | sed -n 's/^rescan without changes: \([0-9.e-]*\) s$/\1/p')
start=$(now); for _ in 1 2 3 4 5; do find "$work/lib" -name '*.pdf' -printf '%P %s %T@\n' > /dev/null; done; end=$(now)
find_s=$(python3 -c "print((float('$end')-float('$start'))/5)")
ratio "$rescan" "$find_s" "rescan / find -printf over $files PDFs in $folders folders"

rm -rf "$work/lib"; mkdir -p "$work/big"
head -c $((mb * 1000 * 1000)) /dev/urandom > "$work/payload"
{ printf '%%PDF-1.7\n'; cat "$work/payload"; } > "$work/big/big.pdf"
cp "$work/big/big.pdf" "$work/new.pdf"
out="$("$tool" save "$work/big" "$work/new.pdf" 3)"
echo "$out"
save=$(echo "$out" | sed -n 's/.*copied): \([0-9.e-]*\) s$/\1/p')
total=0
for i in 1 2 3; do
  start=$(now); cp "$work/new.pdf" "$work/copy$i.pdf"; sync; end=$(now)
  total=$(python3 -c "print($total + float('$end') - float('$start'))")
done
ratio "$save" "$(python3 -c "print($total/3)")" "save of a $mb MB version / cp + sync"
