#!/usr/bin/env bash
# Installs what is missing, builds, and opens the editor (with the PDF files given).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$here/scripts/deps.sh"
build_web
build_native
exec "$build/vellumo" "$@"
