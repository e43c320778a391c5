// Any bytes as the input file of powers, read as powers reads it: through
// the C entry points on a real file, the count and then the pairs, each
// power written to a real output file. The run must end in values or in
// the fatal report, agree with the same READs over the bytes in memory,
// and leave exactly the records of the pairs read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "fatal.h"
#include "list_input.h"
#include "list_output.h"
#include "power_real_int.h"
#include "runtime.h"
#include "units.h"

namespace {

// Bounds one input's work: a repeat factor lets a few bytes stand for
// billions of pairs.
constexpr std::int32_t kMaxPairs = 64;

// Files in a scratch directory, named by full path: libFuzzer resolves its
// own paths against the working directory.
std::string directory;
std::string input_name;
std::string output_name;
char status_old[] = "OLD";
char status_new[] = "NEW";
olist open_input = {0, 1, nullptr, 0, status_old, nullptr, nullptr, 0, nullptr};
olist open_output = {0, 2, nullptr, 0, status_new, nullptr, nullptr, 0, nullptr};
cilist read_input = {0, 1, 0, nullptr, 0};
cilist write_output = {0, 2, 0, nullptr, 0};
cllist close_input = {0, 1, nullptr};
cllist close_output = {0, 2, nullptr};
ftnint type_integer = TYINT;
ftnint type_real = TYREAL;
ftnint one = 1;

struct Crash {
  std::string report;
};

void throw_crash(const char *report, std::size_t length) {
  throw Crash{std::string(report, length)};
}

[[noreturn]] void fail(const char *what, const std::string &detail) {
  std::fprintf(stderr, "list_input_fuzzer: %s\n%s\n", what, detail.c_str());
  std::abort();
}

std::string record_of(float x, std::int32_t y) {
  char text[rt::kMaxItemLength];
  return std::string(text, rt::format_real(power_real_int(x, y), text)) + "\n";
}

// What the run should give: the records and, if a READ fails, the first
// line of the report.
struct Expected {
  std::string records;
  std::string report_line; // empty: the run completes
};

std::string report_line(rt::ListError error, const char *context) {
  const std::string list_input = ": incomprehensible list input";
  switch (error) {
  case rt::ListError::EndOfFile:
    return std::string(context) + ": end of file";
  case rt::ListError::InvalidNumber:
    return "invalid number" + list_input;
  case rt::ListError::ExponentField:
    return "exponent field" + list_input;
  case rt::ListError::BadRepetitionCount:
    return "bad repetition count" + list_input;
  case rt::ListError::InvalidInteger:
    return "invalid integer: read unexpected character";
  case rt::ListError::IntegerOutOfRange:
    return "invalid integer: value out of the 32-bit range";
  case rt::ListError::ReadFailed:
  case rt::ListError::None:
    break;
  }
  fail("no report for the reader's error", context);
}

// The same READs over the bytes in memory.
Expected read_in_memory(const std::uint8_t *data, std::size_t size) {
  rt::InputStream input;
  input.attach_memory(reinterpret_cast<const char *>(data), size);
  rt::ListReader reader;
  Expected expected;
  auto failed = [&](rt::ListError error, const char *context) {
    if (error == rt::ListError::None)
      return false;
    expected.report_line = report_line(error, context);
    return true;
  };
  std::int32_t count = 0, y = 0;
  float x = 0;
  if (failed(reader.begin(input), "read start") || failed(reader.read_integer(count), "list in") ||
      failed(reader.end(), "read end"))
    return expected;
  for (std::int32_t pass = 0; pass < count && pass < kMaxPairs; ++pass) {
    if (failed(reader.begin(input), "read start") || failed(reader.read_real(x), "list in") ||
        failed(reader.read_integer(y), "list in") || failed(reader.end(), "read end"))
      return expected;
    expected.records += record_of(x, y);
  }
  return expected;
}

// powers' statements, with the passes bounded. Returns the report, or
// empty when the run completes.
std::string run_powers() {
  try {
    float x = 0;
    std::int32_t y = 0, count = 0;
    f_open(&open_input);
    f_open(&open_output);
    s_rsle(&read_input);
    do_lio(&type_integer, &one, reinterpret_cast<char *>(&count), sizeof count);
    e_rsle();
    for (std::int32_t pass = 0; pass < count && pass < kMaxPairs; ++pass) {
      s_rsle(&read_input);
      do_lio(&type_real, &one, reinterpret_cast<char *>(&x), sizeof x);
      do_lio(&type_integer, &one, reinterpret_cast<char *>(&y), sizeof y);
      e_rsle();
      s_wsle(&write_output);
      float power = power_real_int(x, y);
      do_lio(&type_real, &one, reinterpret_cast<char *>(&power), sizeof power);
      e_wsle();
    }
    f_clos(&close_output);
    f_clos(&close_input);
    return "";
  } catch (const Crash &crash) {
    if (crash.report.empty())
      fail("empty report", "");
    return crash.report;
  }
}

std::string read_file(const std::string &name) {
  std::string text;
  int fd = open(name.c_str(), O_RDONLY);
  if (fd < 0)
    return text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(got));
  close(fd);
  return text;
}

void write_input(const std::uint8_t *data, std::size_t size) {
  int fd = open(input_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size) || close(fd) != 0)
    fail("cannot write the input file", input_name);
}

void remove_scratch_directory() {
  unlink(input_name.c_str());
  unlink(output_name.c_str());
  rmdir(directory.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char pattern[] = "/tmp/list-input-fuzzer-XXXXXX";
  if (mkdtemp(pattern) == nullptr)
    fail("cannot make a scratch directory", pattern);
  directory = pattern;
  input_name = directory + "/PotenciasEntrada.txt";
  output_name = directory + "/PotenciasSaida.txt";
  open_input.ofnm = input_name.data();
  open_input.ofnmlen = static_cast<ftnlen>(input_name.size());
  open_output.ofnm = output_name.data();
  open_output.ofnmlen = static_cast<ftnlen>(output_name.size());
  std::atexit(remove_scratch_directory);
  rt::set_crash_handler(throw_crash);
  f_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  write_input(data, size);
  unlink(output_name.c_str());
  rt::report_state() = rt::ReportState{};

  const std::string report = run_powers();
  // After a failure the units are closed but keep their names and buffers
  // until closed again, as the next OPEN would.
  f_clos(&close_output);
  f_clos(&close_input);

  const Expected expected = read_in_memory(data, size);
  if (expected.report_line.empty()) {
    if (!report.empty())
      fail("the run failed where the reader in memory did not", report);
  } else {
    const std::string whole = expected.report_line + "\napparent state: unit 1 named " +
                              input_name +
                              "\nlast format: list io\n"
                              "lately reading sequential formatted external IO\n";
    if (report != whole)
      fail("wrong report", "got:\n" + report + "expected:\n" + whole);
  }
  const std::string written = read_file(output_name);
  if (written != expected.records)
    fail("wrong records", "got:\n" + written + "expected:\n" + expected.records);
  return 0;
}
