#!/usr/bin/env python3
"""Count what a pair of powers costs under valgrind: instructions, branches
mispredicted, and both by part of the run-time.

Every figure is the difference between a run on a small and a run on a
large input, over the pairs between them, so that start-up and the end of
the run cancel out. Instructions come from callgrind, mispredicted branches
from cachegrind's branch model (conditional and indirect together). The
parts come from callgrind's counts by instruction address in a build with
debugging information, each address put in the part of the innermost
source file of the project that its inlining chain passes through.

Also runnable alone: counts.py --powers P [--profiled P] [--valgrind V]
[--check]. With --check it exits 1 when a count is past its limit below,
as CI runs it.
"""

import argparse
import collections
import os
import shutil
import subprocess
import sys
import tempfile

INSTRUCTIONS_TARGET = 280  # user instructions a pair, marginal
MISPREDICTIONS_TARGET = 3.0  # branches mispredicted a pair, marginal
# What --check holds a tree to: the instructions a pair of main when the
# check came in, plus 3%, and the mispredictions' target. Callgrind counts
# the instructions that ran, the same for the same binary on any machine,
# and the same Debian GCC builds the same binary; of the C library a pair
# runs only write(2)'s wrapper, whose code no processor feature chooses.
# Raised only in a commit that says why.
INSTRUCTIONS_BASELINE = 264.4
INSTRUCTIONS_MARGIN = 0.03
INSTRUCTIONS_LIMIT = round(INSTRUCTIONS_BASELINE * (1 + INSTRUCTIONS_MARGIN), 1)
MISPREDICTIONS_LIMIT = MISPREDICTIONS_TARGET
LOW_PAIRS, HIGH_PAIRS = 1000, 100000
INPUT_NAME = "PotenciasEntrada.txt"
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# The parts of a pair's work, by the stem of the project's source file that
# an instruction comes from. A file of the project in none of them shows
# under its own name.
PARTS = [
    ("tokeniser", ("list_tokenizer", "value_scan", "list_bytes", "input_stream")),
    ("reader", ("list_input",)),
    ("conversion", ("number_conversion",)),
    ("power", ("power_real_int",)),
    ("formatting", ("nine_digits", "list_output")),
    ("statements", ("io_api", "units", "main")),
    ("write", ("system_posix",)),
]
PART_OF_STEM = {stem: part for part, stems in PARTS for stem in stems}
# Functions of the C library without a file of the project around them.
LIBC_PART = {"write": "write", "__libc_write": "write"}


def fresh_directory(scratch, label):
    os.makedirs(scratch, exist_ok=True)
    return tempfile.mkdtemp(prefix=label + "-", dir=scratch)


def seeded_input(pairs, inputs, seed):
    path = os.path.join(inputs, f"{pairs}.txt")
    if not os.path.exists(path):
        os.makedirs(inputs, exist_ok=True)
        subprocess.run([sys.executable, os.path.join(HERE, "generate_input.py"),
                        str(pairs), "--seed", str(seed), "--output", path],
                       check=True)
    return path


def run_tool(valgrind, tool_args, program, input_path, args, label):
    """Runs program under valgrind in a fresh directory; returns the path
    of the tool's output and the directory."""
    directory = fresh_directory(args.scratch, label)
    shutil.copyfile(input_path, os.path.join(directory, INPUT_NAME))
    out = os.path.join(directory, "tool.out")
    tool = tool_args[0].removeprefix("--tool=")
    subprocess.run([valgrind] + tool_args + [f"--{tool}-out-file={out}",
                                             os.path.abspath(program)],
                   cwd=directory, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return out, directory


def summary(path):
    """The totals line of a callgrind or cachegrind output, by event."""
    events = None
    with open(path) as counts:
        for line in counts:
            if line.startswith("events:"):
                events = line.split()[1:]
            elif line.startswith(("summary:", "totals:")) and events:
                return dict(zip(events, map(int, line.split()[1:])))
    sys.exit(f"valgrind: no totals in {path}")


def by_address(path, program):
    """Self cost of each instruction of program, by address in its file,
    and of each function of other objects, by name: {key: [Ir, Bcm + Bim]}."""
    program = os.path.realpath(program)
    costs = collections.defaultdict(lambda: [0, 0])
    events = None
    obj = fn = None
    skip_next = False
    with open(path) as counts:
        for line in counts:
            if line.startswith("events:"):
                events = line.split()[1:]
                continue
            if line.startswith("ob="):
                obj = line[3:].strip()
                continue
            if line.startswith("fn="):
                fn = line[3:].strip()
                continue
            if line.startswith("calls="):
                # The line after it is the call's inclusive cost.
                skip_next = True
                continue
            if not line.startswith("0x"):
                continue
            if skip_next:
                skip_next = False
                continue
            fields = line.split()
            values = dict(zip(events, (int(v) for v in fields[2:])))
            mispredicted = values.get("Bcm", 0) + values.get("Bim", 0)
            if os.path.realpath(obj) == program:
                key = int(fields[0], 16)
            else:
                key = (os.path.basename(obj), fn)
            cost = costs[key]
            cost[0] += values.get("Ir", 0)
            cost[1] += mispredicted
    return costs


def part_of_addresses(program, addresses):
    """The part of each address: the innermost file of the project in the
    chain that addr2line gives, inlined frames first."""
    addr2line = shutil.which("addr2line")
    if addr2line is None:
        sys.exit("counts: no addr2line (Debian: binutils)")
    ordered = sorted(addresses)
    text = "\n".join(f"{a:#x}" for a in ordered) + "\n"
    # -a marks where each address's chain begins.
    output = subprocess.run([addr2line, "-a", "-i", "-e", program],
                            input=text, capture_output=True, text=True,
                            check=True).stdout.splitlines()
    parts = {}
    chain = []
    current = None

    def settle():
        if current is None:
            return
        part = "other"
        for location in chain:
            path = location.rsplit(":", 1)[0]
            if not os.path.realpath(path).startswith(ROOT + os.sep):
                continue
            stem = os.path.splitext(os.path.basename(path))[0]
            part = PART_OF_STEM.get(stem, os.path.basename(path))
            break
        parts[current] = part

    for line in output:
        if line.startswith("0x"):
            settle()
            current = int(line, 16)
            chain = []
        else:
            chain.append(line.strip())
    settle()
    return parts


def parts_a_pair(valgrind, profiled, low_input, high_input, args):
    runs = []
    for pairs, input_path in ((LOW_PAIRS, low_input), (HIGH_PAIRS, high_input)):
        out, directory = run_tool(
            valgrind, ["--tool=callgrind", "--dump-instr=yes",
                       "--compress-strings=no", "--compress-pos=no",
                       "--branch-sim=yes"],
            profiled, input_path, args, f"parts-n{pairs}")
        runs.append(by_address(out, profiled))
        if not args.keep:
            shutil.rmtree(directory)
    low, high = runs
    addresses = [k for k in set(low) | set(high) if isinstance(k, int)]
    part_of = part_of_addresses(profiled, addresses)
    totals = collections.defaultdict(lambda: [0.0, 0.0])
    pairs = HIGH_PAIRS - LOW_PAIRS
    for key in set(low) | set(high):
        if isinstance(key, int):
            part = part_of[key]
        else:
            part = LIBC_PART.get(key[1], "other")
        a, b = low.get(key, [0, 0]), high.get(key, [0, 0])
        total = totals[part]
        total[0] += (b[0] - a[0]) / pairs
        total[1] += (b[1] - a[1]) / pairs
    return totals


def count(valgrind, program, low_input, high_input, args):
    """Instructions (callgrind) and mispredicted branches (cachegrind) a
    pair of program."""
    figures = {}
    for tool, tool_args in (("callgrind", ["--tool=callgrind"]),
                            ("cachegrind", ["--tool=cachegrind", "--cache-sim=no",
                                            "--branch-sim=yes"])):
        totals = []
        for pairs, input_path in ((LOW_PAIRS, low_input), (HIGH_PAIRS, high_input)):
            out, directory = run_tool(valgrind, tool_args, program, input_path,
                                      args, f"{tool}-n{pairs}")
            totals.append(summary(out))
            if not args.keep:
                shutil.rmtree(directory)
        figures[tool] = totals
    low, high = figures["callgrind"]
    branch_low, branch_high = figures["cachegrind"]

    def mispredicted(t):
        return t["Bcm"] + t["Bim"]

    pairs = HIGH_PAIRS - LOW_PAIRS
    return {
        "instructions": (low["Ir"], high["Ir"], (high["Ir"] - low["Ir"]) / pairs),
        "mispredicted": (mispredicted(branch_low), mispredicted(branch_high),
                         (mispredicted(branch_high) - mispredicted(branch_low)) / pairs),
    }


def verdict(ok):
    return "PASS" if ok else "MISS"


def checked(ok):
    return "OK  " if ok else "FAIL"


def within_sign(ok):
    return "<=" if ok else ">"


def report(valgrind, powers, unhardened, profiled, args):
    """Prints the counts; returns whether they are within the limits."""
    low_input = seeded_input(LOW_PAIRS, args.inputs, args.seed)
    high_input = seeded_input(HIGH_PAIRS, args.inputs, args.seed)
    name = os.path.basename(powers)
    figures = count(valgrind, powers, low_input, high_input, args)
    low, high, instructions = figures["instructions"]
    print(f"Instructions of {name} (callgrind, user space, all of the "
          f"process): {low} for {LOW_PAIRS} pairs, {high} for {HIGH_PAIRS} pairs")
    low, high, mispredicted = figures["mispredicted"]
    print(f"Mispredicted branches of {name} (cachegrind's branch model, "
          f"conditional and indirect): {low} for {LOW_PAIRS} pairs, {high} for "
          f"{HIGH_PAIRS} pairs")
    print(f"  {verdict(instructions <= INSTRUCTIONS_TARGET)}  {instructions:.1f} "
          f"instructions a pair from {LOW_PAIRS} to {HIGH_PAIRS} pairs "
          f"<= {INSTRUCTIONS_TARGET}")
    print(f"  {verdict(mispredicted <= MISPREDICTIONS_TARGET)}  "
          f"{mispredicted:.2f} mispredicted branches a pair from {LOW_PAIRS} "
          f"to {HIGH_PAIRS} pairs <= {MISPREDICTIONS_TARGET}")
    within = (instructions <= INSTRUCTIONS_LIMIT and
              mispredicted <= MISPREDICTIONS_LIMIT)
    if args.check:
        print(f"  {checked(instructions <= INSTRUCTIONS_LIMIT)}  "
              f"{instructions:.1f} instructions a pair "
              f"{within_sign(instructions <= INSTRUCTIONS_LIMIT)} {INSTRUCTIONS_LIMIT}, "
              f"the limit: {INSTRUCTIONS_BASELINE} and {INSTRUCTIONS_MARGIN:.0%}")
        print(f"  {checked(mispredicted <= MISPREDICTIONS_LIMIT)}  "
              f"{mispredicted:.2f} mispredicted branches a pair "
              f"{within_sign(mispredicted <= MISPREDICTIONS_LIMIT)} "
              f"{MISPREDICTIONS_LIMIT}, the limit")
    if unhardened:
        other = count(valgrind, unhardened, low_input, high_input, args)
        base = other["instructions"][2]
        print(f"  hardening adds {instructions - base:.1f} instructions a pair "
              f"({instructions / base - 1:+.1%} of the unhardened build's "
              f"{base:.1f})")
    if profiled:
        totals = parts_a_pair(valgrind, profiled, low_input, high_input, args)
        print(f"By part (callgrind by address in {profiled}, which has "
              f"debugging information):")
        print(f"  {'part':<14} {'instructions':>12} {'mispredicted':>12}")
        order = [part for part, _ in PARTS] + sorted(
            p for p in totals if p not in PART_OF_STEM.values())
        shown = [0.0, 0.0]
        for part in order:
            if part not in totals:
                continue
            ir, bm = totals[part]
            if abs(ir) < 0.05 and abs(bm) < 0.005:
                continue
            shown[0] += ir
            shown[1] += bm
            print(f"  {part:<14} {ir:12.1f} {bm:12.2f}")
        print(f"  {'total':<14} {shown[0]:12.1f} {shown[1]:12.2f}")
    return within


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--powers", required=True)
    parser.add_argument("--unhardened")
    parser.add_argument("--profiled",
                        help="the same powers built with -g, for the parts")
    parser.add_argument("--valgrind", default=shutil.which("valgrind"))
    parser.add_argument("--seed", type=int, default=6)
    parser.add_argument("--scratch", default=None)
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--check", action="store_true",
                        help="exit 1 when a count is past its limit")
    args = parser.parse_args(argv)
    if not args.valgrind:
        sys.exit("counts: no valgrind (Debian: valgrind)")
    own_scratch = args.scratch is None
    args.scratch = os.path.abspath(args.scratch or tempfile.mkdtemp(prefix="counts-"))
    args.inputs = os.path.join(args.scratch, "inputs")
    try:
        within = report(args.valgrind, args.powers, args.unhardened, args.profiled, args)
    finally:
        if own_scratch and not args.keep:
            shutil.rmtree(args.scratch, ignore_errors=True)
    if args.check and not within:
        print("counts: past the limit; see INSTRUCTIONS_BASELINE in "
              "bench/counts.py", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
