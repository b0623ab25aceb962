#!/bin/sh
# Runs the bunny benchmark twice, with llvmpipe's default thread count and with two threads, so
# the figures can be set beside engines measured with LP_NUM_THREADS=2. Takes the release build
# folder (default build/release) and passes further arguments to the benchmark.
set -eu
build=${1:-build/release}
[ $# -gt 0 ] && shift
bench="$build/bench/bunny_bench"
uptime
SDL_VIDEODRIVER=offscreen "$bench" "$@"
uptime
LP_NUM_THREADS=2 SDL_VIDEODRIVER=offscreen "$bench" "$@"
