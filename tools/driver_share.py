#!/usr/bin/env python3
"""Splits a thread's CPU samples between the GL driver and everything else.

The frame benchmarks report main-thread CPU per frame, which includes the GL driver's own work on
that thread (with llvmpipe, state validation, vertex setup and command building all run there).
This reads a `perf script` dump of a run recorded with DWARF call graphs and counts, among the
samples whose stack passes through FRAME_FUNCTION (the engine's per-frame entry), those with any
frame inside a GL driver library. Multiply the main-thread CPU per frame by the "outside" share
to get the engine's own cost.

    perf record -F 999 --call-graph dwarf,16384 -o run.perf build/bench/bench/demo_bench
    perf script -i run.perf --comms demo_bench -F tid,ip,sym,dso > run.txt
    tools/driver_share.py run.txt RunFrame
"""
import collections
import re
import sys

DRIVER = re.compile(r"\(/[^)]*(swrast_dri|libgallium|libGL|libGLX|libglapi|libGLdispatch|libEGL|libLLVM)[^)]*\)")


def stacks(path):
    stack = []
    with open(path, errors="replace") as dump:
        for line in dump:
            if not line.strip():
                if stack:
                    yield stack
                stack = []
            elif line[0] in " \t":
                stack.append(line.strip())
            else:
                stack = []
    if stack:
        yield stack


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    frame_function = sys.argv[2] if len(sys.argv) > 2 else "RunFrame"
    total = in_driver = 0
    leaves = collections.Counter()
    for stack in stacks(sys.argv[1]):
        if not any(frame_function in entry for entry in stack):
            continue
        total += 1
        if any(DRIVER.search(entry) for entry in stack):
            in_driver += 1
        else:
            leaves[stack[0].split(" ", 1)[-1][:100]] += 1
    if total == 0:
        sys.exit(f"no sample passes through {frame_function}")
    print(f"frame samples {total}, in the GL driver {in_driver}, outside {total - in_driver} "
          f"({(total - in_driver) / total:.3f} outside)")
    for leaf, count in leaves.most_common(15):
        print(f"{count:6d} {leaf}")


if __name__ == "__main__":
    main()
