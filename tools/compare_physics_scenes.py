#!/usr/bin/env python3
"""Runs two builds of bench/physics_scenes_bench in turns and compares their awake-phase medians.

    tools/compare_physics_scenes.py BASELINE_BINARY NEW_BINARY [--rounds N] [ROW_FILTER...]

The two binaries alternate (baseline first, then new, then baseline...) so that the load of a
shared machine falls on both alike. Each row's figure is the median over the rounds of the run's
awake_median_us. The final state hashes of both builds must agree: a faster build that simulates
differently is a failure, not a result.
"""
import argparse
import re
import statistics
import subprocess
import sys

ROW = re.compile(r"scene=(\S+) broadphase=(\S+) .*awake_median_us=([0-9.]+) .*state=([0-9a-f]+)")


def run(binary, filters):
    out = subprocess.run([binary, *filters], check=True, capture_output=True, text=True).stdout
    rows = {}
    for line in out.splitlines():
        m = ROW.search(line)
        if m:
            rows[(m.group(1), m.group(2))] = (float(m.group(3)), m.group(4))
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("baseline")
    parser.add_argument("new")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("filters", nargs="*", help="scene or broadphase names passed to both binaries")
    args = parser.parse_intermixed_args()

    times = {"baseline": {}, "new": {}}
    states = {"baseline": {}, "new": {}}
    for r in range(args.rounds):
        for which, binary in (("baseline", args.baseline), ("new", args.new)):
            for key, (us, state) in run(binary, args.filters).items():
                times[which].setdefault(key, []).append(us)
                states[which].setdefault(key, set()).add(state)
        print(f"round {r + 1}/{args.rounds} done", file=sys.stderr, flush=True)

    failed = False
    print(f"{'scene':<12} {'broadphase':<10} {'baseline_us':>12} {'new_us':>10} {'ratio':>6}  state")
    for key in times["baseline"]:
        base = statistics.median(times["baseline"][key])
        new = statistics.median(times["new"].get(key, [float("nan")]))
        same = states["baseline"][key] == states["new"].get(key) and len(states["baseline"][key]) == 1
        failed = failed or not same
        print(f"{key[0]:<12} {key[1]:<10} {base:>12.1f} {new:>10.1f} {new / base:>6.2f}  {'same' if same else 'DIFFERENT'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
