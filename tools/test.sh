#!/usr/bin/env bash
# Installs what is missing, then runs the CI steps and says how long each took:
#   format    every C++ file laid out as .clang-format says (tools/format.sh --check lists those
#             that are not)
#   release   the release build with the benchmarks, and the whole suite
#   package   the Debian package of the release build, unpacked into a staging root outside the
#             checkout; the demo and a --new game run from there
#   sanitize  the checked build under AddressSanitizer and UBSan, and the whole suite, every label,
#             leaks detected (tools/lsan.supp names what system libraries keep until exit); the
#             layering check is one of its tests
#   threads   ThreadSanitizer over the tests labelled threads (only those are built)
#   fuzz      every fuzz target, each for FUZZ_SECONDS on its checked-in seed corpus
#   scriptfuzz  random script calls on a live game area under ASan and UBSan (build/sanitize),
#             for SCRIPT_FUZZ_SECONDS, seeded by the commit (printed); SCRIPT_FUZZ_SEED picks one
# One step runs only when asked for (--all, or STEPS):
#   checked   the checked build without sanitizers, and the whole suite: the sanitize step runs
#             every test in the checked configuration already, so CI leaves this build out
# Tests that need an X display run under Xvfb; GPU tests use SDL's offscreen driver.
#   --all         every step, checked included
#   JOBS          builds and test runs in parallel (default: every core)
#   FUZZ_SECONDS  time per fuzz target (default: 60)
#   SCRIPT_FUZZ_SECONDS, SCRIPT_FUZZ_SEED  the script fuzzer's time (default: 90) and seed
#   STEPS         the steps to run (default: all of them but checked, in the order above)
set -euo pipefail
cd "$(dirname "$0")/.."

all_steps="format checked release package sanitize threads fuzz scriptfuzz"
case "${1:-}" in
  "") STEPS=${STEPS:-${all_steps/checked /}} ;;
  --all) STEPS=${STEPS:-$all_steps} ;;
  *) echo "usage: tools/test.sh [--all]" >&2; exit 2 ;;
esac

bash tools/install-deps.sh

JOBS=${JOBS:-$(nproc)}
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
SCRIPT_FUZZ_SECONDS=${SCRIPT_FUZZ_SECONDS:-90}
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi

# The builds here carry line tables only (-g1), which is all the sanitizers' and a debugger's
# backtraces read, and lld links them: full debug information was most of what the linker wrote
# for each test executable. The package strips its files either way.
configure() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORPANE_WERROR=$werror \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld "$@" >/dev/null
}

build() {  # dir, extra build args...
  local dir=$1; shift
  cmake --build "$dir" -j "$JOBS" "$@"
}

# The X server the tests share. -noreset: by default it starts afresh whenever its last client
# leaves and refuses connections until it is up again, which on a loaded machine is long enough
# for a test that ends one engine and starts the next to find no server.
XVFB_ARGS="-screen 0 1280x1024x24 -noreset"

run_tests() {  # dir, extra ctest args...
  local dir=$1; shift
  xvfb-run -a -s "$XVFB_ARGS" ctest --test-dir "$dir" -j "$JOBS" --output-on-failure "$@"
}

step_format() {
  bash tools/format.sh --check
}

step_checked() {
  configure build/checked -DVORPANE_CHECKED=ON
  build build/checked
  run_tests build/checked
}

step_release() {
  configure build/release -DVORPANE_CHECKED=OFF -DVORPANE_BENCH=ON
  build build/release
  run_tests build/release
}

# Whether the engine installed under a prefix names that prefix's content and docs (--help) and
# a game it writes with --new names those docs.
installed_paths_hold() {
  local engine=$1 prefix=$2 help game
  help=$("$engine" --help)
  if [ "$(sed -n 's/^Engine content: //p' <<<"$help")" != "$prefix/share/vorpane/content" ] ||
     [ "$(sed -n 's/^Engine docs: //p' <<<"$help")" != "$prefix/share/doc/vorpane" ]; then
    echo "the engine installed in $prefix names other folders:"; echo "$help"; return 1
  fi
  game=$(mktemp -d)/game
  "$engine" --new "$game" >/dev/null
  if ! grep -qF -- "-- key is explained in $prefix/share/doc/vorpane/writing-a-game.md." "$game/Config.lua"; then
    echo "the engine installed in $prefix writes a Config.lua that names other docs:"
    head -3 "$game/Config.lua"; rm -rf "$(dirname "$game")"; return 1
  fi
  rm -rf "$(dirname "$game")"
}

step_package() {
  configure build/release -DVORPANE_CHECKED=OFF -DVORPANE_BENCH=ON
  build build/release
  rm -f build/release/vorpane_*.deb
  (cd build/release && cpack -G DEB >/dev/null)
  local deb stage engine content log dep missing=()
  deb=$(echo build/release/vorpane_*.deb)
  # Every package it depends on is one this machine has: the names are real and complete.
  for dep in $(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*)//; s/|.*//'); do
    dpkg-query -W -f='${Status}' "$dep" 2>/dev/null | grep -q 'install ok installed' || missing+=("$dep")
  done
  if [ ${#missing[@]} -ne 0 ]; then echo "the package depends on what is not installed: ${missing[*]}"; return 1; fi
  stage=$(realpath "$(mktemp -d -t vorpane-package-XXXXXX)")
  dpkg -x "$deb" "$stage"
  engine=$stage/usr/bin/Vorpane
  log=$stage/run.log
  # The installed engine must find its own content and docs, never the checkout's; installed
  # under another prefix, it names that prefix's.
  if ! installed_paths_hold "$engine" "$stage/usr" ||
     ! cmake --install build/release --prefix "$stage/elsewhere" >/dev/null ||
     ! installed_paths_hold "$stage/elsewhere/bin/Vorpane" "$stage/elsewhere"; then
    rm -rf "$stage"; return 1
  fi
  local run=(env SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null "$engine" --headless)
  local failed=0
  (cd "$stage" && "${run[@]}" --frames 120 usr/share/vorpane/demo/ >"$log" 2>&1 &&
    grep -q '^demo level loaded' "$log") || failed=1
  if [ $failed -eq 0 ]; then
    # No ERROR report but those that shut-down always gives for resources without storage.
    (cd "$stage" && "$engine" --new game >>"$log" 2>&1 && "${run[@]}" --frames 60 game >"$log" 2>&1 &&
      grep -q '^game loaded' "$log" &&
      [ "$(grep -c 'ERROR' "$log")" = "$(grep -c '^ nothing called for ResourceC::Release()' "$log")" ]) ||
      failed=1
  fi
  if [ $failed -eq 0 ]; then
    echo "package: $(basename "$deb") $(du -k "$deb" | cut -f1) KiB; the demo and a --new game ran from it"
  else
    cat "$log"
  fi
  rm -rf "$stage"
  return $failed
}

step_sanitize() {
  configure build/sanitize -DVORPANE_CHECKED=ON -DVORPANE_SANITIZE=ON
  build build/sanitize
  # Leaks are detected in every test. The sanitized engine and tests keep each library they load
  # until exit (cmake/keep_libraries_loaded.cpp), so the blocks the GL and display drivers keep
  # stay reachable from their data or carry their library's name, which tools/lsan.supp
  # matches; any other block still unreachable at exit fails its test. GCC's sanitizer runtime
  # (up to GCC 13) can take a dynamic TLS block for an old glibc's header and crash the leak
  # checker at exit; with intercept_tls_get_addr=0 such blocks are found through the thread's
  # own pointers instead.
  ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0 \
  LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_tests build/sanitize
}

step_threads() {
  configure build/tsan -DVORPANE_CHECKED=ON -DVORPANE_TSAN=ON
  build build/tsan --target vorpane_threaded_tests
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tools/tsan.supp" \
    run_tests build/tsan -L threads
}

step_fuzz() {
  cmake -S tests/fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  build build/fuzz
  # New inputs go to a scratch folder; the checked-in corpus is only read.
  # The targets write their scratch files in the folder they run in.
  local root=$PWD scratch pids=() target corpus
  scratch=$(mktemp -d -p /dev/shm vorpane-fuzz-XXXXXX)
  for pair in "fuzz_image_readers images" "fuzz_effect_text effects" "fuzz_tiled_map tiled" "fuzz_sound_file sounds"; do
    read -r target corpus <<<"$pair"
    mkdir -p "$scratch/$corpus"
    (cd "$scratch" && "$root/build/fuzz/$target" -max_total_time="$FUZZ_SECONDS" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 "$scratch/$corpus" "$root/tests/fuzz/corpus/$corpus" \
      >"$scratch/$target.log" 2>&1) &
    pids+=($!)
  done
  local failed=0
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  for log in "$scratch"/*.log; do
    if [ $failed -ne 0 ]; then cat "$log"; else grep -E '^stat::number_of_executed_units|^Done' "$log" || true; fi
  done
  rm -rf "$scratch"
  return $failed
}

step_scriptfuzz() {
  # tests/game/script_fuzz_test.cpp: every registered function and game method, called with
  # random arguments between frames of a live game area. The sanitize step has built it already.
  configure build/sanitize -DVORPANE_CHECKED=ON -DVORPANE_SANITIZE=ON
  build build/sanitize --target game_script_fuzz_test
  # The seed is the commit's own by default, so a run can be repeated exactly (and a change is
  # tried against the seed CI will use); SCRIPT_FUZZ_SEED chooses another.
  local seed=${SCRIPT_FUZZ_SEED:-$(( 0x$(git rev-parse --short=7 HEAD 2>/dev/null || echo 1) ))}
  echo "script fuzz: seed $seed, ${SCRIPT_FUZZ_SECONDS} s (again: SCRIPT_FUZZ_SEED=$seed STEPS=scriptfuzz bash tools/test.sh)"
  # The sanitizers' settings are those of step_sanitize; UBSan ends with an abort, on which the
  # fuzzer prints the call it was making (an ASan report it prints anyway).
  ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0 \
  LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1 \
  ALSOFT_DRIVERS=null VORPANE_SCRIPT_FUZZ_SEED=$seed VORPANE_SCRIPT_FUZZ_SECONDS=$SCRIPT_FUZZ_SECONDS \
    xvfb-run -a -s "$XVFB_ARGS" build/sanitize/tests/game/game_script_fuzz_test \
    --gtest_filter='ScriptFuzz*' --gtest_brief=1
}

timings=()
for name in $STEPS; do
  start=$SECONDS
  "step_$name"
  timings+=("$(printf '%-9s %4d s' "$name" $((SECONDS - start)))")
done
echo "Step times (JOBS=$JOBS):"
printf '  %s\n' "${timings[@]}"
