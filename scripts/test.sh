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
# What failed, repeated at the very end so that the last lines of a long log say it.
failed=()
fail() { failed+=("$1"); status=1; }
echo "== C++ tests"
ctest_log="$(mktemp)"
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600) 2>&1 | tee "$ctest_log" ||
  fail "C++ tests: $(grep -E '^[[:space:]]*[0-9]+ - ' "$ctest_log" | tr -s ' ' | paste -sd ';' -)"
rm -f "$ctest_log"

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
      echo "fuzz_$target: FAILED"; tail -40 "$fuzz_build/$target.log"; fail "fuzz_$target"
    fi
    i=$((i + 1))
  done
else
  echo "fuzz: build failed"; grep -E "error|undefined reference" "$fuzz_log" | head -20; fail "fuzz build"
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
    { echo "sharing_tsan_tests: FAILED"; tail -60 "$tsan_log"; fail "sharing_tsan_tests"; }
else
  echo "tsan: build failed"; grep -E "error|undefined reference" "$tsan_log" | head -20; fail "tsan build"
fi
rm -f "$tsan_log"

echo "== web tests"
report="$(mktemp)"
(cd "$here/web" && npx vitest run --reporter=default --reporter=json --outputFile.json="$report") || fail "web tests"
# One plain closing line for the web tests as well.
python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); print("vitest: %d passed, %d failed%s" % (r["numPassedTests"], r["numFailedTests"], "" if r["success"] else ", and errors outside the tests (above)"))' "$report" || fail "web tests' report"
rm -f "$report"

echo "== end-to-end tests"
# A web process that crashes fails its test, reported with its backtrace
# (e2e/conftest.py); nothing is run twice. Five files at a time (pytest-xdist),
# each test with its own X display, session bus and home; the tests of one file
# stay together in one worker, as some share a display or an office.
e2e_log="$(mktemp)"
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 -m pytest -q -p no:cacheprovider -rfER -n "${VELLUMO_E2E_WORKERS:-5}" \
  --dist loadfile "$here/e2e" 2>&1 | tee "$e2e_log" ||
  fail "end-to-end tests: $(grep -E '^(FAILED|ERROR) ' "$e2e_log" | cut -c1-200 | paste -sd ';' -)"
rm -f "$e2e_log"

echo "== benchmarks (short form: they run; their figures judge nothing)"
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/ipc.py" --short 10 || fail "bench ipc.py --short 10"
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/viewer.py" --short || fail "bench viewer.py --short"
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/viewer.py" --fair --short || fail "bench viewer.py --fair --short"
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/thumbnails.py" --short || fail "bench thumbnails.py --short"
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/marks_page.py" --short || fail "bench marks_page.py --short"
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/search.py" --short || fail "bench search.py --short"
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/marks_page.py" --objects --short || fail "bench marks_page.py --objects --short"
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/startup.py" --short || fail "bench startup.py --short"
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/rotate_save.py" --short || fail "bench rotate_save.py --short"
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/pdf_inspections.py" --short || fail "bench pdf_inspections.py --short"
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/page_ops.py" --short || fail "bench page_ops.py --short"
"$here/bench/share_forms.sh" 2 || fail "bench share_forms.sh 2"
VELLUMO_BUILD_DIR="$build" "$here/bench/share_host.sh" --short 64 || fail "bench share_host.sh --short 64"
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/share_office.py" --short || fail "bench share_office.py --short"
node "$here/bench/text_layer.mjs" --short || fail "bench text_layer.mjs --short"
node "$here/bench/text_search.mjs" --short || fail "bench text_search.mjs --short"
node "$here/bench/paragraphs.mjs" --short || fail "bench paragraphs.mjs --short"
node "$here/bench/annotation_redraw.mjs" --short || fail "bench annotation_redraw.mjs --short"
node "$here/bench/form_calculations.mjs" --short || fail "bench form_calculations.mjs --short"
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/xfa_print.py" --short || fail "bench xfa_print.py --short"
node "$here/bench/recognition.mjs" --short || fail "bench recognition.mjs --short"
VELLUMO_BUILD_DIR="$build" node "$here/bench/document_tools.mjs" --short || fail "bench document_tools.mjs --short"
node "$here/bench/page_work.mjs" --short || fail "bench page_work.mjs --short"
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/page_work_window.py" --short || fail "bench page_work_window.py --short"
VELLUMO_BUILD_DIR="$build" /usr/bin/python3 "$here/bench/document_tools_window.py" --short || fail "bench document_tools_window.py --short"

echo "== summary"
if ((${#failed[@]})); then
  printf 'FAILED: %s\n' "${failed[@]}"
else
  echo "every step passed"
fi
exit $status
