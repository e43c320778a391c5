#include "platform.h"

#include <csignal>
#include <cstring>
#include <sys/wait.h>

#include "program_run.h"

namespace testing_support {

namespace {

bool windows() { return programs().platform == Platform::Windows; }

// A value's text where the two C libraries' "%.9G" differ: msvcrt writes
// at least three exponent digits and spells an infinity "1.#INF". Every
// such value that a test expects is here.
struct Spelling {
  const char *posix;
  const char *windows;
};
constexpr Spelling kSpellings[] = {
    {"1.E+10", "1.E+010"},
    {"9.53674316E-07", "9.53674316E-007"},
    {"1.40129846E-45", "1.40129846E-045"},
    {"3.48678426E+09", "3.48678426E+009"},
    {"INF", "1.#INF"},
};

// A record of a real: a blank, the sign or a blank, the magnitude.
constexpr std::size_t kMagnitudeStart = 2;

std::string windows_record(const std::string &record) {
  if (record.size() > kMagnitudeStart)
    for (const Spelling &spelling : kSpellings)
      if (record.compare(kMagnitudeStart, std::string::npos, spelling.posix) == 0)
        return record.substr(0, kMagnitudeStart) + spelling.windows;
  return record;
}

} // namespace

std::string records(const std::string &text) {
  if (!windows())
    return text;
  std::string converted;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    converted += windows_record(text.substr(start, end - start)) + "\r\n";
  return converted + windows_record(text.substr(start));
}

std::string report_lines(const std::string &text) {
  if (!windows())
    return text;
  std::string converted;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      continue;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
      converted += "<LF without CR>";
    converted += text[i];
  }
  return converted;
}

bool is_abnormal_end(int status) {
  if (windows())
    return WIFEXITED(status) && WEXITSTATUS(status) == 3;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT;
}

const char *missing(Feature feature) {
  if (!windows())
    return nullptr;
  switch (feature) {
  case Feature::RunAsAnotherUser:
    return "Wine runs a program only for the owner of its prefix";
  case Feature::FileSizeLimit:
    return "Wine reports a write past the file-size limit as \"Invalid argument\"";
  case Feature::SignalsOtherThanInterrupt:
    return "Windows sends a program no signal from outside but Ctrl+C: under Wine, SIGTERM, "
           "SIGABRT and SIGFPE end it without running its handlers";
  case Feature::InheritedIgnoredInterrupt:
    return "Windows passes an ignored Ctrl+C on through the console; Wine resets it, so the "
           "program handles a SIGINT that its starter ignored";
  case Feature::ClosedStandardStreams:
    return "Wine puts descriptors of its own in place of closed standard streams, and what the "
           "program writes to standard error then reaches the Wine server, which hangs";
  case Feature::PipeSignal:
    return "Windows has no SIGPIPE; the interrupt under Wine is checked with standard error a "
           "file";
  case Feature::TerminalAsInput:
    return "under Wine, a program whose input file is a terminal hangs";
  case Feature::TracedReads:
    return "under Wine, the process the test starts and traces shows no read of the input";
  }
  return nullptr;
}

} // namespace testing_support
