#!/usr/bin/env python3
"""Time powers, the reference build and the write floor side by side.

Every run happens in a new scratch directory holding only the input file,
because the programs refuse to overwrite their output. Each run goes
through the small spawn_measure launcher, which reaps the child with wait4
and so reports the child's own rusage (user and system CPU time, peak
resident set size) and the wall time from spawn to reap.
"""

import argparse
import datetime
import math
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile

import counts

LAUNCHER = None  # set from the command line in main
# Targets at the largest size: wall time over the floor's where a write
# costs at least WRITE_COST_FOR_RATIO, and user time beyond the floor's.
WALL_OVER_FLOOR = 1.08
WRITE_COST_FOR_RATIO = 0.6e-6
BEYOND_FLOOR_A_PAIR = 55e-9
STARTUP_PAIRS = 1000
# Start-up targets: wall time of a run over the reference's, paired.
STARTUP_TARGETS = {"factorials": 0.85, "powers": 0.95}
INPUT_NAME = "PotenciasEntrada.txt"
OUTPUT_NAME = "PotenciasSaida.txt"
HERE = os.path.dirname(os.path.abspath(__file__))


class Sample:
    def __init__(self, wall, user, system, rss_kib):
        self.wall = wall
        self.user = user
        self.system = system
        self.rss_kib = rss_kib


def place_input(source, directory):
    target = os.path.join(directory, INPUT_NAME)
    try:
        os.link(source, target)
    except OSError:
        shutil.copyfile(source, target)


class Launcher:
    def __init__(self, path):
        self.path = path
        # Highest peak RSS the launcher reported for itself.
        self.own_kib = 0

    def run(self, argv, directory):
        """Run argv in directory; return its Sample and exit status."""
        # Pending write-back of earlier runs must not land inside this one.
        os.sync()
        line = subprocess.run(
            [self.path, directory, os.path.join(directory, "stderr.txt")]
            + argv, check=True, stdout=subprocess.PIPE, text=True).stdout
        wall_ns, user_us, sys_us, rss_kib, status, own_kib = map(
            int, line.split())
        self.own_kib = max(self.own_kib, own_kib)
        return (Sample(wall_ns / 1e9, user_us / 1e6, sys_us / 1e6, rss_kib),
                status)


class Program:
    def __init__(self, name, argv):
        self.name = name
        self.argv = argv


def fresh_directory(scratch, label):
    os.makedirs(scratch, exist_ok=True)
    # Repeated calls in the same scratch root never reuse a directory.
    return os.path.abspath(tempfile.mkdtemp(prefix=label + "-", dir=scratch))


def run_program(program, input_path, scratch, label):
    """Run program in a fresh directory, holding input_path unless None."""
    directory = fresh_directory(scratch, label)
    if input_path is not None:
        place_input(input_path, directory)
    sample, status = LAUNCHER.run(program.argv, directory)
    if status != 0:
        with open(os.path.join(directory, "stderr.txt"), "rb") as err:
            text = err.read().decode(errors="replace").strip()
        sys.exit(f"{program.name} failed with status {status} in "
                 f"{directory}: {text}")
    return sample, directory


def same_file(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        while True:
            x = fa.read(1 << 20)
            y = fb.read(1 << 20)
            if x != y:
                return False
            if not x:
                return True


def first_difference(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        for number, (x, y) in enumerate(zip(fa, fb), start=1):
            if x != y:
                return number, x.rstrip(b"\n"), y.rstrip(b"\n")
    return None


def paired_ratio(ours, theirs):
    """Median over the repetitions of our run's wall time over theirs."""
    return statistics.median(a.wall / b.wall for a, b in zip(ours, theirs))


def median_sample(samples):
    return Sample(statistics.median(s.wall for s in samples),
                  statistics.median(s.user for s in samples),
                  statistics.median(s.system for s in samples),
                  int(statistics.median(s.rss_kib for s in samples)))


def machine_line():
    model = platform.processor() or "unknown CPU"
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return (f"{model}, {os.cpu_count()} CPUs, Linux {platform.release()}, "
            f"{datetime.date.today().isoformat()}")


def ratio(a, b):
    return f"{a / b:6.2f}" if b > 0 else "     -"


def repetitions(pairs, reps):
    """Short runs are noisier and cheap, so they are repeated more: up to ten
    times reps, by the square root of how much shorter than 10^6 pairs."""
    return reps * max(1, min(10, int(math.sqrt(1_000_000 / max(pairs, 1)))))


def seeded_input(pairs, args):
    """The generator's input of pairs pairs, written once per run of this
    script."""
    input_path = os.path.join(args.inputs, f"{pairs}.txt")
    if not os.path.exists(input_path):
        subprocess.run([sys.executable, os.path.join(HERE, "generate_input.py"),
                        str(pairs), "--seed", str(args.seed),
                        "--output", input_path], check=True)
    return input_path


def measure_size(pairs, args, powers, unhardened, reference, floor,
                 floor_load):
    label = f"n{pairs}"
    input_path = seeded_input(pairs, args)

    # A first, untimed run of powers gives the records the floor replays;
    # it also warms the page cache for the input.
    _, first = run_program(powers, input_path, args.scratch, label + "-first")
    expected = os.path.join(args.inputs, f"{pairs}.expected.txt")
    shutil.move(os.path.join(first, OUTPUT_NAME), expected)
    shutil.rmtree(first)

    floor_run = Program(floor.name, floor.argv + [expected])
    load_run = Program(floor_load.name, floor_load.argv + [expected])
    programs = ([powers] + ([unhardened] if unhardened else []) +
                ([reference] if reference else []) + [floor_run, load_run])
    notes = []
    if reference:
        _, ref_dir = run_program(reference, input_path, args.scratch,
                                 label + "-refcheck")
        diff = first_difference(expected, os.path.join(ref_dir, OUTPUT_NAME))
        if diff is None and same_file(expected,
                                      os.path.join(ref_dir, OUTPUT_NAME)):
            notes.append("reference output: identical to powers'")
        elif diff is None:
            notes.append("reference output: differs in length")
        else:
            line, ours, theirs = diff
            notes.append(f"reference output: first differs at record {line}:"
                         f" powers {ours.decode()!r}, reference "
                         f"{theirs.decode()!r}")
        shutil.rmtree(ref_dir)

    samples = {p.name: [] for p in programs}
    # Interleaved, so drift in the machine's state hits all alike.
    for repetition in range(repetitions(pairs, args.reps)):
        # The two builds of powers swap places from one repetition to the
        # next, so that neither always runs first.
        order = list(programs)
        if unhardened and repetition % 2:
            order[0], order[1] = order[1], order[0]
        for program in order:
            sample, directory = run_program(
                program, input_path, args.scratch,
                f"{label}-{program.name}-{repetition}")
            output = os.path.join(directory, OUTPUT_NAME)
            # The reference may format differently; the load writes nothing.
            checked = program is not reference and program is not load_run
            if checked and not same_file(expected, output):
                sys.exit(f"{program.name}: output in {directory} differs "
                         f"from the first run's")
            samples[program.name].append(sample)
            if not args.keep:
                shutil.rmtree(directory)
    medians = {name: median_sample(s) for name, s in samples.items()}
    # Each run of powers over the floor's run of the same repetition, so
    # that load drifting between repetitions touches both sides alike.
    medians["powers"].wall_over_floor = paired_ratio(samples["powers"],
                                                     samples[floor_run.name])
    medians["powers"].user_beyond_floor = statistics.median(
        a.user - b.user for a, b in zip(samples["powers"], samples[floor_run.name]))
    if unhardened:
        medians["powers"].over_unhardened = paired_ratio(
            samples["powers"], samples[unhardened.name])
    return medians, notes


def print_table(results, sizes, reference_name):
    header = (f"{'pairs':>8} {'program':<12} {'wall ms':>9} {'user ms':>9} "
              f"{'sys ms':>9} {'RSS KiB':>8} {'wall/fl':>7} {'user/fl':>7} "
              f"{'wall/ref':>8} {'user/ref':>8}")
    print(header)
    print("-" * len(header))
    for pairs in sizes:
        rows = results[pairs]
        floor = rows["floor"]
        ref = rows.get(reference_name)
        for name, s in rows.items():
            print(f"{pairs:>8} {name:<12} {s.wall * 1e3:9.2f} "
                  f"{s.user * 1e3:9.2f} {s.system * 1e3:9.2f} "
                  f"{s.rss_kib:8d} {ratio(s.wall, floor.wall):>7} "
                  f"{ratio(s.user, floor.user):>7} "
                  f"{ratio(s.wall, ref.wall) if ref else '-':>8} "
                  f"{ratio(s.user, ref.user) if ref else '-':>8}")
        print()


def verdict(ok):
    return "PASS" if ok else "MISS"


def check_targets(results, sizes, reference_name):
    top = max(sizes)
    rows = results[top]
    powers, floor = rows["powers"], rows["floor"]
    ref = rows.get(reference_name)
    print(f"Targets on {top} pairs:")

    paired = powers.wall_over_floor
    write_cost = floor.wall / top
    applies = write_cost >= WRITE_COST_FOR_RATIO
    print(f"  {verdict(paired <= WALL_OVER_FLOOR) if applies else 'SKIP'}  "
          f"wall <= {WALL_OVER_FLOOR} x floor where a write costs "
          f">= {WRITE_COST_FOR_RATIO * 1e6:.1f} us: {paired:.3f} x floor, the "
          f"median of the runs' paired ratios (medians {powers.wall * 1e3:.2f} "
          f"ms and {floor.wall * 1e3:.2f} ms: {powers.wall / floor.wall:.3f}); "
          f"a write costs {write_cost * 1e6:.2f} us here (the floor's wall "
          f"time a record)")
    beyond_a_pair = powers.user_beyond_floor / top
    print(f"  {verdict(beyond_a_pair <= BEYOND_FLOOR_A_PAIR)}  user time beyond "
          f"the floor's <= {BEYOND_FLOOR_A_PAIR * 1e9:.0f} ns a pair: "
          f"{beyond_a_pair * 1e9:.1f} ns, the median of the runs' paired "
          f"differences (medians {powers.user * 1e3:.2f} ms and "
          f"{floor.user * 1e3:.2f} ms)")

    unhardened = rows.get("unhardened")
    if unhardened:
        cost = powers.over_unhardened - 1
        print(f"  {verdict(cost <= 0.02)}  hardening costs <= 2% of wall: "
              f"{cost * 100:+.1f}%, the median of the runs' paired ratios "
              f"(medians {powers.wall * 1e3:.2f} ms and "
              f"{unhardened.wall * 1e3:.2f} ms unhardened)")

    beyond = powers.user - floor.user
    if ref:
        allowed = 0.25 * ref.user
        print(f"  {verdict(beyond <= allowed)}  user CPU beyond floor <= "
              f"0.25 x reference user: {beyond * 1e3:.2f} ms vs limit "
              f"{allowed * 1e3:.2f} ms (reference user {ref.user * 1e3:.2f}"
              f" ms)")
    else:
        print(f"  SKIP  user CPU beyond floor <= 0.25 x reference user: no "
              f"reference build (beyond floor: {beyond * 1e3:.2f} ms)")

    rss = [results[n]["powers"].rss_kib for n in sizes]
    growth = max(rss) - min(rss)
    # Flat: the largest input may add at most 256 KiB over the smallest.
    flat = growth <= 256
    print(f"  {verdict(rss[-1] <= 4096 and flat)}  peak RSS <= 4 MiB and "
          f"flat: {', '.join(f'{r} KiB' for r in rss)} for "
          f"{', '.join(str(n) for n in sizes)} pairs (spread {growth} KiB, "
          f"allowed 256)")

    if len(sizes) >= 3:
        a, b, c = sizes[-3], sizes[-2], sizes[-1]
        wa, wb, wc = (results[n]["powers"].wall for n in (a, b, c))
        # Cost per added pair over the two steps; start-up cancels out.
        lower = (wb - wa) / (b - a)
        upper = (wc - wb) / (c - b)
        growth_ratio = upper / lower if lower > 0 else float("inf")
        linear = 0.8 <= growth_ratio <= 1.25
        print(f"  {verdict(linear)}  time linear in pairs: "
              f"{lower * 1e9:.1f} ns/pair from {a} to {b}, "
              f"{upper * 1e9:.1f} ns/pair from {b} to {c} "
              f"(ratio {growth_ratio:.2f}, allowed 0.80..1.25)")
    else:
        print("  SKIP  time linear in pairs: needs three sizes")


def measure_startup(args, pairs_of_programs):
    """Each program against its reference, on STARTUP_PAIRS pairs for powers:
    runs interleaved, each in a fresh directory, and every run of a program
    paired with the reference's run beside it. The order of the two flips
    from one repetition to the next, so that neither always runs first."""
    input_path = seeded_input(STARTUP_PAIRS, args)
    walls = {}
    for ours, reference, needs_input in pairs_of_programs:
        walls[ours.name] = []
        walls[reference.name] = []
    for repetition in range(args.startup_runs):
        for ours, reference, needs_input in pairs_of_programs:
            order = (ours, reference) if repetition % 2 == 0 else (reference, ours)
            for program in order:
                sample, directory = run_program(
                    program, input_path if needs_input else None,
                    args.scratch, f"start-{program.name}-{repetition}")
                walls[program.name].append(sample.wall)
                if not args.keep:
                    shutil.rmtree(directory)

    print(f"Start-up: {args.startup_runs} interleaved runs of each program, "
          f"each in a fresh directory; powers on {STARTUP_PAIRS} pairs")
    print(f"{'program':<12} {'median ms':>9} {'reference ms':>12} "
          f"{'ratio':>6} {'ratio quartiles':>16} {'target':>6}")
    verdicts = []
    for ours, reference, _ in pairs_of_programs:
        mine, theirs = walls[ours.name], walls[reference.name]
        ratios = [a / b for a, b in zip(mine, theirs)]
        low, middle, high = statistics.quantiles(ratios, n=4)
        target = STARTUP_TARGETS[ours.name]
        print(f"{ours.name:<12} {statistics.median(mine) * 1e3:9.3f} "
              f"{statistics.median(theirs) * 1e3:12.3f} {middle:6.3f} "
              f"{low:7.3f}..{high:<7.3f} {target:6.2f}")
        verdicts.append(f"  {verdict(middle <= target)}  {ours.name}: median "
                        f"paired wall ratio {middle:.3f} <= {target}")
    print("The ratio is the median, over the repetitions, of a run's wall "
          "time over the reference's run beside it.")
    for line in verdicts:
        print(line)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--powers", required=True)
    parser.add_argument("--reference")
    parser.add_argument("--unhardened", help="powers built without hardening")
    parser.add_argument("--factorials")
    parser.add_argument("--factorials-reference")
    parser.add_argument("--startup-runs", type=int, default=150,
                        help="repetitions of the start-up section")
    parser.add_argument("--valgrind",
                        help="valgrind, for the counts a pair")
    parser.add_argument("--profiled",
                        help="powers built with -g, for the counts by part")
    parser.add_argument("--floor", required=True)
    parser.add_argument("--launcher", required=True,
                        help="spawn_measure, which times one run")
    parser.add_argument("--sizes", default="1000 100000 1000000")
    parser.add_argument("--reps", type=int, default=7)
    parser.add_argument("--seed", type=int, default=6)
    parser.add_argument("--scratch", required=True)
    parser.add_argument("--keep", action="store_true",
                        help="keep every run's directory")
    args = parser.parse_args(argv)

    global LAUNCHER
    LAUNCHER = Launcher(os.path.abspath(args.launcher))
    sizes = sorted(int(s) for s in args.sizes.split())
    args.scratch = os.path.abspath(args.scratch)
    args.inputs = os.path.join(args.scratch, "inputs")
    os.makedirs(args.inputs, exist_ok=True)

    powers = Program("powers", [os.path.abspath(args.powers)])
    unhardened = (Program("unhardened", [os.path.abspath(args.unhardened)])
                  if args.unhardened else None)
    reference = (Program("reference", [os.path.abspath(args.reference)])
                 if args.reference else None)
    floor = Program("floor", [os.path.abspath(args.floor)])
    floor_load = Program("floor-load", [os.path.abspath(args.floor), "-n"])

    print(f"Machine: {machine_line()}")
    print(f"powers:     {powers.argv[0]}")
    print(f"unhardened: {unhardened.argv[0] if unhardened else 'absent'}")
    print(f"reference:  {reference.argv[0] if reference else 'absent'}")
    print(f"floor:      {floor.argv[0]}")
    print(f"Seed {args.seed}, median of "
          f"{', '.join(str(repetitions(n, args.reps)) for n in sizes)} runs "
          f"per program for {', '.join(str(n) for n in sizes)} pairs, "
          f"scratch {args.scratch}")
    print("floor-load: the floor loading its records without writing; it is "
          "part of the floor's own figures.")
    print()

    results = {}
    for pairs in sizes:
        results[pairs], notes = measure_size(pairs, args, powers, unhardened,
                                             reference, floor, floor_load)
        for note in notes:
            print(f"{pairs} pairs, {note}")
    print()
    print_table(results, sizes, "reference")
    check_targets(results, sizes, "reference")
    print()

    if reference and args.factorials and args.factorials_reference:
        pairs_of_programs = [
            (Program("factorials", [os.path.abspath(args.factorials)]),
             Program("factorials-ref",
                     [os.path.abspath(args.factorials_reference)]), False),
            (powers, reference, True)]
        measure_startup(args, pairs_of_programs)
    else:
        print("Start-up: skipped, it needs factorials and both references")
    print()
    if args.valgrind:
        counts.report(args.valgrind, powers.argv[0],
                      unhardened.argv[0] if unhardened else None,
                      args.profiled, args)
    else:
        print("Counts a pair: skipped, no valgrind")
    print()
    print(f"Peak RSS resolution: the launcher's own peak, {LAUNCHER.own_kib}"
          f" KiB, is carried into each child at exec; figures at or below it"
          f" are upper bounds only.")
    print("User and system CPU: the kernel splits a child's exact CPU time "
          "by tick samples, so the split of short runs is coarse.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
