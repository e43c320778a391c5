// How powers reads an input, by the run-time's own reader, and what of it
// powers reads without a word or fails on.
#ifndef POWERS_CHECK_INPUT_CHECK_H
#define POWERS_CHECK_INPUT_CHECK_H

#include <cstdio>

namespace check {

struct Options {
  const char *file = "PotenciasEntrada.txt"; // as findings name it
  bool show = false;                         // each pair as read
  long long limit = 10;                      // findings of each kind shown; 0: all
};

// The exit status.
enum class Verdict { Clean = 0, Warnings = 1, PowersFails = 2 };

// Reads the input on fd to its end, or to the end of what powers reads,
// and writes the findings, in the order of the input, to out.
Verdict check_input(const Options &options, int fd, std::FILE *out);

} // namespace check

#endif
