#!/usr/bin/env python3
"""Runs two builds of a benchmark executable in turns and compares their times per item.

    tools/compare_benchmarks.py OLD_BINARY NEW_BINARY [--rounds N] [--filter REGEX]
                                [--pair NAME:BASELINE ...]

The two binaries alternate (old, new, old, ...) so that the load of a shared machine falls on
both alike; each benchmark's figure is the median over the rounds of its nanoseconds per item
(1 / items_per_second, or the iteration's real time when it counts no items). Each --pair prints,
for both builds, how many times its baseline's cost NAME costs (a binding call against the bare
call doing the same work), so the overhead is compared as well as the raw times.
"""
import argparse
import json
import statistics
import subprocess
import sys


def run(binary, pattern):
    command = [binary, "--benchmark_format=json"]
    if pattern:
        command.append(f"--benchmark_filter={pattern}")
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    times = {}
    for row in json.loads(out)["benchmarks"]:
        if row.get("run_type", "iteration") != "iteration":
            continue
        per_second = row.get("items_per_second")
        times[row["name"]] = 1e9 / per_second if per_second else row["real_time"]
    return times


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--filter", default="")
    parser.add_argument("--pair", action="append", default=[], help="NAME:BASELINE")
    args = parser.parse_args()

    times = {"old": {}, "new": {}}
    for r in range(args.rounds):
        for which, binary in (("old", args.old), ("new", args.new)):
            for name, ns in run(binary, args.filter).items():
                times[which].setdefault(name, []).append(ns)
        print(f"round {r + 1}/{args.rounds} done", file=sys.stderr, flush=True)

    median = {which: {name: statistics.median(v) for name, v in rows.items()}
              for which, rows in times.items()}
    print(f"{'benchmark':<28} {'old_ns':>9} {'new_ns':>9} {'new/old':>8}")
    for name, old in median["old"].items():
        new = median["new"].get(name, float("nan"))
        print(f"{name:<28} {old:>9.1f} {new:>9.1f} {new / old:>8.3f}")
    if args.pair:
        print(f"\n{'pair':<48} {'old':>7} {'new':>7}")
    for pair in args.pair:
        name, baseline = pair.split(":")
        ratios = [median[w].get(name, float("nan")) / median[w].get(baseline, float("nan"))
                  for w in ("old", "new")]
        print(f"{name + ' / ' + baseline:<48} {ratios[0]:>7.2f} {ratios[1]:>7.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
