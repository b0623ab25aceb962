#!/usr/bin/env bash
# Installs what is missing, builds the checked and the release configuration, runs the whole test
# suite in both, then builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs the pure
# (unit) tests there. Tests that need an X display run under Xvfb; GPU tests use SDL's offscreen
# driver and need no display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

jobs=$(nproc)
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi

configure_and_build() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORPANE_WERROR=$werror "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

run_tests() {  # dir, extra ctest args...
  local dir=$1; shift
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600 "$@"
}

configure_and_build build/checked -DVORPANE_CHECKED=ON
run_tests build/checked

configure_and_build build/release -DVORPANE_CHECKED=OFF -DVORPANE_BENCH=ON
run_tests build/release

configure_and_build build/sanitize -DVORPANE_CHECKED=ON -DVORPANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 run_tests build/sanitize -L unit
