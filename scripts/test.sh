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

echo "== fuzzing"
# The readers of outside input under libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer, built with clang apart from the program's build, each
# for a bounded time (all at once): the sharing protocol's readers, seeded from
# fuzz/seeds, the marks interpreter, seeded from fuzz/seeds-marks, and the PDF walks
# behind the adaptation layer, seeded with small documents made at run time
# (fuzz/make_pdf_seeds.py); a crash fails the run.
fuzz_build="${build}-fuzz"
fuzz_log="$(mktemp)"
if cmake -S "$here/fuzz" -B "$fuzz_build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$fuzz_log" 2>&1 &&
   cmake --build "$fuzz_build" --parallel "$(nproc)" >>"$fuzz_log" 2>&1; then
  pdf_seeds="$fuzz_build/pdf-seeds"
  rm -rf "$pdf_seeds" && python3 "$here/fuzz/make_pdf_seeds.py" "$pdf_seeds" >/dev/null
  targets=(share_text share_buffered share_argument share_frames share_records marks_interpreter
           pdf_pages pdf_scan pdf_sanitise pdf_forms pdf_outline)
  pids=()
  for target in "${targets[@]}"; do
    corpus="$fuzz_build/corpus-$target"
    rm -rf "$corpus" && mkdir -p "$corpus"
    case $target in
      pdf_*) cp "$pdf_seeds"/* "$corpus"/; max_len=65536 ;;
      marks_interpreter) cp "$here"/fuzz/seeds-marks/* "$corpus"/; max_len=16384 ;;
      *) cp "$here"/fuzz/seeds/* "$corpus"/; max_len=8192 ;;
    esac
    "$fuzz_build/fuzz_$target" -max_total_time=45 -timeout=10 -rss_limit_mb=2048 -max_len=$max_len \
      -artifact_prefix="$fuzz_build/crash-$target-" "$corpus" >"$fuzz_build/$target.log" 2>&1 &
    pids+=($!)
  done
  i=0
  for target in "${targets[@]}"; do
    if wait "${pids[$i]}"; then
      echo "fuzz_$target: no crash ($(grep -o 'Done [0-9]* runs' "$fuzz_build/$target.log" | tail -1))"
    else
      echo "fuzz_$target: FAILED"; tail -40 "$fuzz_build/$target.log"; status=1
    fi
    i=$((i + 1))
  done
else
  echo "fuzz: build failed"; grep -E "error|undefined reference" "$fuzz_log" | head -20; status=1
fi

rm -f "$fuzz_log"

echo "== thread sanitizer"
# The sharing service's concurrency tests (tests/sharing/concurrency_test.cpp) built
# with -fsanitize=thread apart from the program's build; a data race fails.
tsan_build="${build}-tsan"
tsan_log="$(mktemp)"
if cmake -S "$here/tests/tsan" -B "$tsan_build" -G Ninja >"$tsan_log" 2>&1 &&
   cmake --build "$tsan_build" --parallel "$(nproc)" >>"$tsan_log" 2>&1; then
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$tsan_build/sharing_tsan_tests" >"$tsan_log" 2>&1 &&
    echo "sharing_tsan_tests: no race ($(grep -c '^\[       OK' "$tsan_log") tests)" ||
    { echo "sharing_tsan_tests: FAILED"; tail -60 "$tsan_log"; status=1; }
else
  echo "tsan: build failed"; grep -E "error|undefined reference" "$tsan_log" | head -20; status=1
fi
rm -f "$tsan_log"

echo "== web tests"
report="$(mktemp)"
(cd "$here/web" && npx vitest run --reporter=default --reporter=json --outputFile.json="$report") || status=1
# One plain closing line for the web tests as well.
python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); print("vitest: %d passed, %d failed" % (r["numPassedTests"], r["numFailedTests"]))' "$report" || status=1
rm -f "$report"

echo "== end-to-end tests"
# A web process that crashes fails its test, reported with its backtrace
# (e2e/conftest.py); nothing is run twice.
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 -m pytest -q -p no:cacheprovider -rfER "$here/e2e" || status=1

echo "== benchmarks (short form: they run; their figures judge nothing)"
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/ipc.py" --short 10 || status=1
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/viewer.py" --short || status=1
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/viewer.py" --fair --short || status=1
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/thumbnails.py" --short || status=1
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/marks_page.py" --short || status=1
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/search.py" --short || status=1
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/marks_page.py" --objects --short || status=1
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/startup.py" --short || status=1
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/rotate_save.py" --short || status=1
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/pdf_inspections.py" --short || status=1
"$here/bench/share_forms.sh" 2 || status=1
VELLUMO_BUILD_DIR="$build" "$here/bench/share_host.sh" --short 64 || status=1
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/share_office.py" --short || status=1
node "$here/bench/text_layer.mjs" --short || status=1
node "$here/bench/text_search.mjs" --short || status=1
node "$here/bench/paragraphs.mjs" --short || status=1
node "$here/bench/annotation_redraw.mjs" --short || status=1
node "$here/bench/form_calculations.mjs" --short || status=1
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/xfa_print.py" --short || status=1
node "$here/bench/recognition.mjs" --short || status=1
VELLUMO_BUILD_DIR="$build" node "$here/bench/document_tools.mjs" --short || status=1
node "$here/bench/page_work.mjs" --short || status=1
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/page_work_window.py" --short || status=1

exit $status
