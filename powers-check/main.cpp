// powers-check [OPTION]... [FILE]: reads FILE as powers reads its input,
// and names what powers would read wrongly without a word, or fail on.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "input_check.h"
#include "system/system.h"
#include "words/report_words.h"

namespace {

namespace cw = rt::words::check;

// The same number as Verdict::PowersFails: the exit status alone does not tell a bad command line
// from an input that powers fails on.
constexpr int kUsageError = 2;

[[noreturn]] void usage_error(const char *what, const char *argument) {
  std::fprintf(stderr, "%s: %s%s%s%s%s", cw::kProgram, what, argument, cw::kQuoteEnd, cw::kUsage,
               cw::kTryHelp);
  std::exit(kUsageError);
}

// The whole text must be one number of 0 or more: "25" gives 25, "5x" stops at the x and is
// refused, and so is "-1". A number too large for long long arrives as LLONG_MAX and is taken as
// that.
bool parse_limit(const char *text, long long &limit) {
  // strtoll would read an empty text as 0, which means no limit.
  if (*text == '\0')
    return false;
  char *end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (*end != '\0' || value < 0)
    return false;
  limit = value;
  return true;
}

} // namespace

int main(int argc, char **argv) {
  check::Options options;
  bool file_given = false;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const char *argument = argv[i];
    // A lone "-" is an operand, standard input, and after "--" so is whatever begins with a dash.
    if (!options_end && argument[0] == '-' && argument[1] != '\0') {
      if (std::strcmp(argument, "--") == 0) {
        options_end = true;
      } else if (std::strcmp(argument, "--help") == 0) {
        std::fputs(cw::kUsage, stdout);
        std::fputs(cw::kHelpText, stdout);
        return 0;
      } else if (std::strcmp(argument, "--version") == 0) {
        std::printf("%s (%s) %s\n%s", cw::kProgram, PACKAGE_NAME, PACKAGE_VERSION,
                    cw::kVersionLicense);
        return 0;
      } else if (std::strcmp(argument, "--show") == 0) {
        options.show = true;
      } else if (std::strncmp(argument, "--limit=", 8) == 0) {
        if (!parse_limit(argument + 8, options.limit))
          usage_error(cw::kBadLimit, argument + 8);
      } else {
        usage_error(cw::kUnknownOption, argument);
      }
      continue;
    }
    if (file_given)
      usage_error(cw::kExtraOperand, argument);
    options.file = argument;
    file_given = true;
  }

  int fd = rt::sys::kStandardInput;
  if (std::strcmp(options.file, "-") != 0) {
    fd = rt::sys::open_existing_for_reading(options.file);
    // A negative result carries the error number, negated.
    if (fd < 0) {
      std::fprintf(stderr, "%s: %s: %s\n", cw::kProgram, options.file, rt::sys::error_reason(-fd));
      return static_cast<int>(check::Verdict::PowersFails);
    }
  }
  const check::Verdict verdict = check::check_input(options, fd, stdout);
  // Findings still in the buffer may fail to go out only here; without this test a full disk could
  // end with the status of a clean input.
  if (std::fflush(stdout) != 0)
    return static_cast<int>(check::Verdict::PowersFails);
  return static_cast<int>(verdict);
}
