#include "platform.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/wait.h>

#include "printf_oracle.h"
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

// msvcrt's spelling of a real's magnitude in glibc's: "1.#INF" as "INF",
// an exponent of three digits ("E+010") as one of two at least.
std::string posix_magnitude(std::string magnitude) {
  if (magnitude == "1.#INF")
    return "INF";
  std::size_t exponent = magnitude.find('E');
  if (exponent != std::string::npos && magnitude.size() == exponent + 5 &&
      magnitude[exponent + 2] == '0')
    magnitude.erase(exponent + 2, 1);
  return magnitude;
}

// Whether value lies exactly halfway between two numbers of nine
// significant digits. glibc writes every digit of a double exactly.
bool is_ninth_digit_tie(float value) {
  char digits[160];
  std::snprintf(digits, sizeof digits, "%.140E", static_cast<double>(value));
  std::string_view text = digits;
  // "d." and eight more digits, then the tenth.
  constexpr std::size_t kTenth = 10;
  std::string_view below = text.substr(kTenth + 1, text.find('E') - kTenth - 1);
  return text[kTenth] == '5' && below.find_first_not_of('0') == std::string_view::npos;
}

std::string posix_record(const std::string &record) {
  if (record.size() <= kMagnitudeStart)
    return record;
  std::string magnitude = posix_magnitude(record.substr(kMagnitudeStart));
  if (magnitude != "INF" && magnitude.find('.') != std::string::npos) {
    float value = std::strtof(magnitude.c_str(), nullptr);
    std::string even = expected_real_item(value).substr(kMagnitudeStart);
    if (even != magnitude && is_ninth_digit_tie(value))
      magnitude = even;
  }
  return record.substr(0, kMagnitudeStart) + magnitude;
}

// Each record of text, ended by from, made another by convert and ended by
// to; what follows the last end is converted too.
std::string convert_records(const std::string &text, std::string_view from, std::string_view to,
                            std::string (*convert)(const std::string &)) {
  std::string converted;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(from, start)) != std::string::npos;
       start = end + from.size())
    converted.append(convert(text.substr(start, end - start))).append(to);
  return converted + convert(text.substr(start));
}

} // namespace

std::string records(const std::string &text) {
  return windows() ? convert_records(text, "\n", "\r\n", windows_record) : text;
}

std::string posix_records(const std::string &output) {
  return windows() ? convert_records(output, "\r\n", "\n", posix_record) : output;
}

// qemu-user's own line under the report when the program it runs ends
// through a signal.
constexpr std::string_view kQemuSignalLine = "qemu: uncaught target signal ";

std::string report_lines(const std::string &text, Platform platform) {
  if (platform == Platform::Qemu) {
    std::size_t line = text.find(kQemuSignalLine);
    if (line != std::string::npos && (line == 0 || text[line - 1] == '\n') &&
        text.find('\n', line) == text.size() - 1)
      return text.substr(0, line);
  }
  if (platform != Platform::Windows)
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

bool is_abnormal_end(int status, Platform platform) {
  if (platform == Platform::Windows)
    return WIFEXITED(status) && WEXITSTATUS(status) == 3;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT;
}

bool input_ends_at_ctrl_z() { return windows(); }

std::string full_path(const std::string &directory, const std::string &name) {
  // The root directory already ends in the separator.
  std::string path = directory + (directory.ends_with('/') ? "" : "/") + name;
  if (!windows())
    return path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

const char *missing(Feature feature) {
  if (feature == Feature::InjectedFaults && !windows() && programs().fault_library.empty())
    return "no library to preload into the programs: the sanitizers' run-time must be the first "
           "library a program loads, so their builds have none";
  if (feature == Feature::StackLimit && programs().platform == Platform::Qemu)
    return "qemu-user gives the program a stack of its own making, and itself needs more than a "
           "small limit";
  if (feature == Feature::CoreDumps && programs().platform == Platform::Qemu)
    return "qemu-user writes the core files of the programs it runs itself, and ends with a "
           "signal of its own";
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
  case Feature::FifoAsInput:
    return "Windows has no named pipes in the file system";
  case Feature::TracedSystemCalls:
    return "under Wine, the process the test starts and traces shows no read of the input";
  case Feature::InjectedFaults:
    return "a Windows program makes its calls through the Windows API, and Wine preloads no "
           "library into it";
  case Feature::CoreDumps:
    return "Windows writes no core files";
  case Feature::StackLimit:
    return "a Windows program's stack size is set in its executable";
  }
  return nullptr;
}

const char *missing(std::initializer_list<Feature> features) {
  for (Feature feature : features)
    if (const char *why = missing(feature))
      return why;
  return nullptr;
}

} // namespace testing_support
