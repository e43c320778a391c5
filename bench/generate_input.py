#!/usr/bin/env python3
"""Write a seeded input file of (base, exponent) pairs for the powers benchmark.

Usage: generate_input.py PAIRS [--seed N] [--output PATH]

The first line is the count, then one "base exponent" pair per line. Bases
come in the forms real input files hold: small integers, plain decimals and
exponent forms (E, e, D, d, and a sign right after the digits). Exponents
are mostly in -20..20, so most results stay finite. The same seed always
gives the same bytes.
"""

import argparse
import random
import sys


def plain_integer(rng):
    return str(rng.randint(-12, 12))


def plain_decimal(rng):
    # Fraction digits of varying length, magnitude mostly near one so that
    # powers up to the twentieth stay in single-precision range.
    whole = rng.choice((0, 0, 1, 1, 2, 3, 5, 7, 10, 12, 99, 1234))
    digits = rng.randint(1, 6)
    frac = rng.randrange(10 ** digits)
    text = f"{whole}.{frac:0{digits}d}"
    if rng.random() < 0.15:
        text = text.rstrip("0")  # "1.5", "2."
    if rng.random() < 0.05 and text.startswith("0.") and len(text) > 2:
        text = text[1:]  # ".125"
    return text


def exponent_form(rng):
    mantissa_digits = rng.randint(0, 4)
    mantissa = f"{rng.randint(1, 9)}"
    if mantissa_digits or rng.random() < 0.7:
        mantissa += "." + "".join(
            str(rng.randrange(10)) for _ in range(mantissa_digits))
    power = rng.randint(-4, 4)
    roll = rng.random()
    if roll < 0.05 and power != 0:
        # Sign straight after the digits: 1.5-3.
        return f"{mantissa}{'-' if power < 0 else '+'}{abs(power)}"
    letter = rng.choice("EEEeeDd")
    sign = "-" if power < 0 else rng.choice(("", "", "+"))
    return f"{mantissa}{letter}{sign}{abs(power)}"


def base_text(rng):
    roll = rng.random()
    if roll < 0.25:
        text = plain_integer(rng)
    elif roll < 0.70:
        text = plain_decimal(rng)
    else:
        text = exponent_form(rng)
    if not text.startswith("-") and rng.random() < 0.3:
        text = "-" + text
    return text


def exponent_text(rng):
    roll = rng.random()
    if roll < 0.94:
        value = rng.randint(-20, 20)
    elif roll < 0.99:
        value = rng.randint(-60, 60)
    else:
        value = rng.randint(-2_000_000_000, 2_000_000_000)
    if value > 0 and rng.random() < 0.05:
        return f"+{value}"
    return str(value)


def generate(pairs, seed):
    rng = random.Random(seed)
    lines = [str(pairs)]
    for _ in range(pairs):
        lines.append(f"{base_text(rng)} {exponent_text(rng)}")
    return "\n".join(lines) + "\n"


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pairs", type=int)
    parser.add_argument("--seed", type=int, default=6)
    parser.add_argument("--output", default="PotenciasEntrada.txt")
    args = parser.parse_args(argv)
    if args.pairs < 0:
        parser.error("pairs must not be negative")
    with open(args.output, "w", encoding="ascii", newline="\n") as out:
        out.write(generate(args.pairs, args.seed))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
