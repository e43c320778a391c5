#!/usr/bin/env python3
"""Time powers-check against powers on the same seeded inputs.

The checker reads what powers reads and writes nothing for a clean file;
powers also writes a record a pair. Each run goes through spawn_measure, in
a fresh directory, as bench/measure.py runs them: the median wall time of
the runs at each size, the ratio of the checker's to powers', and the peak
resident set of each, which must stay flat as the input grows.
"""

import argparse
import os
import statistics
import subprocess
import sys

import measure

# The checker at the largest size: at most this times powers' wall time.
TARGET_RATIO = 2.0
# Its peak resident set from the smallest size to the largest, in KiB: the
# input is streamed, never held.
FLAT_RSS_KIB = 512


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--powers", required=True)
    parser.add_argument("--checker", required=True)
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--sizes", default="100000 1000000 4000000")
    parser.add_argument("--reps", type=int, default=7)
    parser.add_argument("--seed", type=int, default=6)
    parser.add_argument("--scratch", required=True)
    args = parser.parse_args()
    measure.LAUNCHER = measure.Launcher(os.path.abspath(args.launcher))
    powers = measure.Program("powers", [os.path.abspath(args.powers)])
    checker = measure.Program("powers-check", [os.path.abspath(args.checker)])

    print(f"{'pairs':>9} {'powers s':>9} {'check s':>9} {'ratio':>6} "
          f"{'powers KiB':>11} {'check KiB':>10}")
    rows = []
    for pairs in map(int, args.sizes.split()):
        inputs = os.path.join(args.scratch, "inputs")
        os.makedirs(inputs, exist_ok=True)
        path = os.path.join(inputs, f"{pairs}.txt")
        if not os.path.exists(path):
            subprocess.run([sys.executable, os.path.join(measure.HERE, "generate_input.py"),
                            str(pairs), "--seed", str(args.seed), "--output", path], check=True)
        samples = {powers.name: [], checker.name: []}
        for _ in range(args.reps):
            for program in (powers, checker):
                sample, _ = measure.run_program(program, path, args.scratch, program.name)
                samples[program.name].append(sample)
        wall = {name: statistics.median(s.wall for s in runs) for name, runs in samples.items()}
        rss = {name: max(s.rss_kib for s in runs) for name, runs in samples.items()}
        ratio = wall[checker.name] / wall[powers.name]
        rows.append((pairs, ratio, rss[checker.name]))
        print(f"{pairs:>9} {wall[powers.name]:>9.3f} {wall[checker.name]:>9.3f} {ratio:>6.2f} "
              f"{rss[powers.name]:>11} {rss[checker.name]:>10}")
    print(f"(the launcher's own peak, the resolution of the KiB: {measure.LAUNCHER.own_kib})")

    failed = False
    largest, ratio, _ = rows[-1]
    verdict = "PASS" if ratio <= TARGET_RATIO else "FAIL"
    failed |= ratio > TARGET_RATIO
    print(f"  {verdict}  the checker takes {ratio:.2f} times powers' wall time at {largest} "
          f"pairs <= {TARGET_RATIO}")
    growth = rows[-1][2] - rows[0][2]
    verdict = "PASS" if growth <= FLAT_RSS_KIB else "FAIL"
    failed |= growth > FLAT_RSS_KIB
    print(f"  {verdict}  the checker's peak resident set grows {growth} KiB from {rows[0][0]} "
          f"to {largest} pairs <= {FLAT_RSS_KIB}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
