// The differences from the reference build (the same program sources linked
// against the system's libf2c) that the project makes on purpose, and the
// one place where the comparison allows them. README.md lists the same ones
// in its table; every other difference fails the comparison.
#ifndef TESTS_CONFORMANCE_KNOWN_DIFFERENCES_H
#define TESTS_CONFORMANCE_KNOWN_DIFFERENCES_H

#include <optional>
#include <string>
#include <vector>

#include "program_run.h"

namespace conformance {

// How one run ended and what it left.
struct Outcome {
  testing_support::Ending ending = testing_support::Ending::Other;
  std::optional<std::string> output; // the output file, if there is one
  std::string report;                // standard error
};

// Differences that only some inputs provoke. Whoever writes an input says
// which of them it provokes: a fixture by the directory it is in, the
// generator by what it put in.
enum class Provoked {
  // "-0" reads as negative zero here and as +0 there, which shows when it
  // is raised to a negative odd power: -INF here, INF there.
  NegativeZero,
  // An integer item outside the 32-bit range: a fatal "invalid integer"
  // here; there it reads as -2147483648 and the run goes on.
  IntegerBeyond32Bits,
  // Text glued to a number ("3x" as a count or exponent, "1e5.5", "1.2.3",
  // "2*5*3"): "invalid number" here; there the number ends at the glued
  // text, which is skipped or read as the next value.
  TextGluedToNumber,
  // A repeat factor with a plus sign ("+2*5"): "bad repetition count"
  // here, as with a minus sign in both; there it is a repeat.
  SignedRepeatFactor,
  // A value without digits before its exponent part ("-", ".", "--5"):
  // "invalid number" here; there, before a comma or a slash, a null value,
  // and an "exponent field" failure for "--".
  NumberWithoutDigits,
  // A repeat ("3*", "2*5") as the last value of a file without a last line
  // end: read here; there that READ fails ("invalid number" or "end of
  // file") even when the copies complete it.
  RepeatAtEndOfFile,
  // A repeat factor of 2^31 or more ("2147483648*5"): it saturates here,
  // which is harmless since copies beyond the READ's items are dropped;
  // there that READ fails ("invalid number", "bad repetition count"), or
  // the factor is misread and the run meets "end of file" after one record
  // of what it misread.
  RepeatFactorBeyond32Bits,
};

// What the inputs in a fixture directory provoke: "same" holds those that
// provoke nothing, the others are named after their difference. Empty for
// a directory of no such name.
std::optional<std::vector<Provoked>> provoked_by_directory(const std::string &name);

// The input as the reference is given it: a carriage return is a blank
// here (so that CR LF files read as on the original platform), and a
// character of no value there.
std::string input_for_reference(const std::string &input);

// Brings both outcomes to the form in which they must be equal, allowing
// the differences that hold for every input and those the input provokes.
void normalise(const std::vector<Provoked> &provoked, Outcome &ours, Outcome &reference);

} // namespace conformance

#endif
