#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the C++ tests (CTest),
# the web tests (Vitest) and the end-to-end tests of the real program under Xvfb.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$here/scripts/deps.sh"

echo "== web build"
build_web
echo "== native build"
build_native

status=0
echo "== C++ tests"
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600) || status=1

echo "== web tests"
report="$(mktemp)"
(cd "$here/web" && npx vitest run --reporter=default --reporter=json --outputFile.json="$report") || status=1
# One plain closing line for the web tests as well.
python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); print("vitest: %d passed, %d failed" % (r["numPassedTests"], r["numFailedTests"]))' "$report" || status=1
rm -f "$report"

echo "== end-to-end tests"
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 -m pytest -q -p no:cacheprovider "$here/e2e" || status=1

exit $status
