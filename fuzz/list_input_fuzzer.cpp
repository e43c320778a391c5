// Any bytes as the input file of powers, read as powers reads it: the
// program's own MAIN__, in process, on real files. The run must end in its
// stop or in the fatal report, agree with the same READs over the bytes in
// memory, down to where the report says the fault is, and leave exactly
// the records of the pairs read. At each item read in memory, the
// tokeniser's two paths must agree.
//
// The file run reads through the run-time's buffer and its refills, the
// READs in memory through one window: an input may end in a padding
// trailer (see expand) that grows it past the buffer, so that a chosen byte
// of a small input lands at a refill.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

#include "in_process_run.h"
#include "input_check.h"
#include "power_real_int.h"
#include "program_files.h"
#include "reader/list_input.h"
#include "report/fault_location.h"
#include "runtime.h"
#include "state/statement_state.h"
#include "stream/input_buffer.h"
#include "text/list_bytes.h"
#include "text/list_output.h"
#include "words/report_words.h"

namespace {

using testing_support::kPowersInput;
using testing_support::kPowersOutput;

// The program's files, in a scratch directory that each run enters and
// leaves: libFuzzer resolves its own paths against the working directory.
std::string directory;
int first_directory = -1;
// Closes what a failed run left connected; the next OPEN would do the same.
cllist close_input = {0, kPowersInput.unit, nullptr};
cllist close_output = {0, kPowersOutput.unit, nullptr};

// Messages go to a copy of standard error taken before libFuzzer may close
// it (-close_fd_mask=2), so that they reach the log.
int message_fd = STDERR_FILENO;

[[noreturn]] void fail(const char *what, const std::string &detail) {
  dprintf(message_fd, "list_input_fuzzer: %s\n%s\n", what, detail.c_str());
  std::abort();
}

std::string record_of(float x, std::int32_t y) {
  char text[rt::kMaxItemLength];
  return std::string(text, rt::format_real(power_real_int(x, y), text)) + "\n";
}

// A small input may end in a padding trailer that makes it long: four
// bytes, then the mark C0 C1, which no UTF-8 text holds. Into the text
// before it goes the filler that bits 0-2 of the fourth byte name,
// repeated, at the offset of the first two (little-endian, modulo the
// text's size + 1), for as many bytes as put the text's byte lead (the
// third, signed) after that offset at the first byte of the first refill,
// or of the second with bit 3 set; for a negative lead, the padding's last
// -lead bytes. The padding is cut at its start, to end in a whole filler.
constexpr std::size_t kTrailerSize = 6;
constexpr unsigned char kMark[] = {0xC0, 0xC1};
// The pair line is long, for fewer READs a window: each costs more than a
// byte of any other filler.
constexpr std::string_view kPairLine = "1 2                            \n";
constexpr std::string_view kFillers[] = {" ", "\t", "\n", "\r\n", "\r", "0", ",", kPairLine};

// The harness's own loops over bytes carry no coverage: what they reach
// says nothing of the run-time's, and tracing each compare would cost
// more than the run.
#define NO_COVERAGE [[clang::no_sanitize("coverage")]]

NO_COVERAGE std::string expand(const std::uint8_t *data, std::size_t size) {
  if (size < kTrailerSize || data[size - 2] != kMark[0] || data[size - 1] != kMark[1])
    return std::string(reinterpret_cast<const char *>(data), size);
  const std::uint8_t *trailer = data + size - kTrailerSize;
  const std::string_view text(reinterpret_cast<const char *>(data), size - kTrailerSize);
  const std::size_t at = (trailer[0] | trailer[1] << 8) % (text.size() + 1);
  const long long lead = static_cast<std::int8_t>(trailer[2]);
  const std::string_view filler = kFillers[trailer[3] & 7];
  const long long refill_at =
      static_cast<long long>(rt::kInputBufferSize) * (1 + (trailer[3] >> 3 & 1));
  const auto padding =
      static_cast<std::size_t>(std::max(0LL, refill_at - static_cast<long long>(at) - lead));
  std::string repeated(filler);
  while (repeated.size() < padding)
    repeated += repeated;
  std::string expanded(text.substr(0, at));
  expanded.append(repeated, repeated.size() - padding);
  expanded.append(text.substr(at));
  return expanded;
}

// Runs whose READs took bytes past the first refill, and those of them
// that failed there, told at the exit: a session shows that it crossed
// refills.
long long runs = 0;
long long runs_past_a_refill = 0;
long long failures_past_a_refill = 0;

void write_summary() {
  dprintf(message_fd,
          "list_input_fuzzer: %lld of %lld runs read past a refill, %lld of them failed past one\n",
          runs_past_a_refill, runs, failures_past_a_refill);
}

// What the run should give: the records and, if a READ fails, the first
// line of the report and the lines that say where the fault is.
struct Expected {
  std::string records;
  std::string report_line; // empty: the run completes
  std::string location;
  long long read_to = 0; // the offset where the READs stopped
};

// Wherever the tokeniser's short path takes a value, the general path, which
// defines the grammar, must take the same value up to the same place; where
// it declines, it must have taken nothing.
void compare_paths(const rt::InputStream &input, rt::ItemType type) {
  rt::InputStream plain_input = input;
  rt::NumberText plain;
  const bool taken = rt::ListTokenizer(plain_input).next_plain(plain, type);
  if (!taken) {
    if (plain_input.window() != input.window())
      fail("the short path declined but moved", "");
    return;
  }
  rt::InputStream general_input = input;
  rt::ListItem item;
  const rt::ListError error = rt::ListTokenizer(general_input).next(item, type);
  if (error != rt::ListError::None || item.kind != rt::ListItem::Kind::Value || item.repeat != 1)
    fail("the short path took what the general one does not", "");
  if (general_input.window() != plain_input.window())
    fail("the short path ended elsewhere", "");
  std::int32_t plain_value = 0, general_value = 0;
  if (type == rt::ItemType::Real
          ? std::bit_cast<std::uint64_t>(rt::to_double(plain)) !=
                std::bit_cast<std::uint64_t>(rt::to_double(item.number))
          : !rt::cut_to_int32(plain, plain_value) ||
                !rt::cut_to_int32(item.number, general_value) || plain_value != general_value)
    fail("the short path read another value", "");
}

// The first READ to take values from more than one line, found from the
// bytes around each item read in memory: an item that took bytes begins at
// the first after where it started that is no blank and no line end; a
// slash is no value. The reader, which records it on its general path
// alone, must find the same READ, line and value.
class SpannedLines {
public:
  explicit SpannedLines(std::string_view text) : text_(text) {}
  void begin_read(long long read) {
    read_ = read;
    first_line_ = 0;
  }
  // Around each item: from is the position before it, to after it.
  void item(long long from, long long to, rt::ListError error) {
    if (to == from || error == rt::ListError::EndOfFile)
      return;
    const long long start = item_start(from);
    if (start >= static_cast<long long>(text_.size()) || text_[start] == '/')
      return;
    if (first_line_ == 0)
      first_line_ = line_of(start);
    else if (!found_ && line_of(start) > first_line_)
      found_ = Found{read_, first_line_, start};
  }
  // The report counts the READs before it from the lines that hold values:
  // its number must be the one counted here.
  void check_report(const std::string &location) const {
    if (found_ &&
        location.find(": note: read " + std::to_string(found_->read) + ", ") == std::string::npos)
      fail("the report names another READ across lines", location);
  }
  void check(const rt::ListReader &reader, const rt::InputStream &input) {
    const rt::SpannedRead *recorded = reader.spanned_read(input);
    if ((recorded != nullptr) != found_.has_value())
      fail(recorded != nullptr ? "the reader found a READ across lines that the bytes do not show"
                               : "the reader missed the first READ across lines",
           "");
    if (recorded != nullptr && (recorded->later_value != found_->value ||
                                line_of(item_start(recorded->read_start)) != found_->first_line))
      fail("the reader recorded another READ across lines", "");
  }

private:
  NO_COVERAGE long long item_start(long long from) const {
    while (from < static_cast<long long>(text_.size()) &&
           (rt::list_bytes::is_blank(text_[from]) || text_[from] == '\n'))
      ++from;
    return from;
  }
  // Counted on from the last offset asked for, as the items move on; only
  // the check looks back, once.
  NO_COVERAGE long long line_of(long long offset) {
    const auto between = [this](long long from, long long to) {
      return static_cast<long long>(std::count(text_.begin() + from, text_.begin() + to, '\n'));
    };
    if (offset < counted_to_)
      return line_at_counted_ - between(offset, counted_to_);
    line_at_counted_ += between(counted_to_, offset);
    counted_to_ = offset;
    return line_at_counted_;
  }

  struct Found {
    long long read = 0;
    long long first_line = 0;
    long long value = 0;
  };
  const std::string_view text_;
  long long counted_to_ = 0;
  long long line_at_counted_ = 1;
  long long read_ = 0;
  long long first_line_ = 0;
  std::optional<Found> found_;
};

// The same READs over the bytes in memory (a string, for the NUL that the
// stream reads after the text). Every READ takes at least one byte, so the
// passes are bounded by the input's size.
Expected read_in_memory(const std::string &text) {
  rt::InputStream input;
  input.attach_memory(text.data(), text.size());
  rt::ListReader reader;
  long long reads = 0;
  Expected expected;
  SpannedLines spanned(text);
  auto failed = [&](rt::ListError error, rt::ReadStep step) {
    if (error == rt::ListError::None)
      return false;
    if (error == rt::ListError::ReadFailed)
      fail("a read failed in memory", rt::words::step_name(step));
    const rt::words::FailureText text = rt::words::failure_text(error, step, 0);
    expected.report_line = std::string(text.context) + ": " + text.reason;
    // The run's report names the input by its full path.
    const std::string input_path = directory + "/" + kPowersInput.name;
    spanned.check(reader, input);
    const rt::InputFault fault{&input,
                               input_path.c_str(),
                               error,
                               reads,
                               reader.item_number(),
                               step,
                               reader.value_start(),
                               false,
                               reader.spanned_read(input),
                               reader.has_spanned_lines()};
    const rt::ReportDetail detail = rt::fault_location_detail(fault);
    rt::ReportText lines;
    detail.add_lines(lines, detail.subject);
    expected.location.assign(lines.text(), lines.length());
    spanned.check_report(expected.location);
    expected.read_to = input.position();
    return true;
  };
  auto begin_failed = [&] {
    ++reads;
    spanned.begin_read(reads);
    return failed(reader.begin(input), rt::ReadStep::Start);
  };
  std::int32_t count = 0, y = 0;
  float x = 0;
  auto read_integer = [&](std::int32_t &item) {
    compare_paths(input, rt::ItemType::Integer);
    const long long from = input.position();
    const rt::ListError error = reader.read_integer(item);
    spanned.item(from, input.position(), error);
    return error;
  };
  auto read_real = [&](float &item) {
    compare_paths(input, rt::ItemType::Real);
    const long long from = input.position();
    const rt::ListError error = reader.read_real(item);
    spanned.item(from, input.position(), error);
    return error;
  };
  if (begin_failed() || failed(read_integer(count), rt::ReadStep::ListIn) ||
      failed(reader.end(), rt::ReadStep::End))
    return expected;
  for (std::int32_t pass = 0; pass < count; ++pass) {
    if (begin_failed() || failed(read_real(x), rt::ReadStep::ListIn) ||
        failed(read_integer(y), rt::ReadStep::ListIn) || failed(reader.end(), rt::ReadStep::End))
      return expected;
    expected.records += record_of(x, y);
  }
  spanned.check(reader, input);
  expected.read_to = input.position();
  return expected;
}

// The program's run in the scratch directory. Returns the report, or empty
// when the run reaches its stop.
std::string run_powers() {
  if (chdir(directory.c_str()) != 0)
    fail("cannot enter the scratch directory", directory);
  testing_support::InProcessRun in_process;
  const testing_support::Outcome outcome = in_process.run(MAIN__);
  if (outcome.end == testing_support::End::Returned)
    fail("MAIN__ returned", "");
  if (outcome.end == testing_support::End::Crashed && outcome.report.empty())
    fail("empty report", "");
  if (fchdir(first_directory) != 0)
    fail("cannot go back to the first working directory", "");
  return outcome.report;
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

void write_input(const std::string &text) {
  const std::string name = directory + "/" + kPowersInput.name;
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
      close(fd) != 0)
    fail("cannot write the input file", name);
}

void remove_scratch_directory() {
  unlink((directory + "/" + kPowersInput.name).c_str());
  unlink((directory + "/" + kPowersOutput.name).c_str());
  rmdir(directory.c_str());
}

// powers-check over the same file must read it as powers did: status 0 or
// 1 and the records that --show shows where the run completed, 2 and its
// first error at the report's place where it failed.
void check_as_powers_read(const std::string &report, const std::string &records) {
  const std::string path = directory + "/" + kPowersInput.name;
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0)
    fail("cannot open the input again", path);
  char *output = nullptr;
  std::size_t length = 0;
  std::FILE *out = open_memstream(&output, &length);
  check::Options options;
  options.file = kPowersInput.name;
  options.show = true;
  options.limit = 1;
  const check::Verdict verdict = check::check_input(options, fd, out);
  std::fclose(out);
  close(fd);
  const std::string shown(output, length);
  std::free(output);
  if ((verdict == check::Verdict::PowersFails) != !report.empty())
    fail("the checker and powers disagree on whether the run fails", report + shown);
  if (report.empty()) {
    // The records are what each --show line ends with, in quotes; a line
    // of the input under a caret, which begins with a blank, shows its
    // quotes as they are and may hold the mark.
    std::string shown_records;
    const std::string mark = ", record \"";
    for (std::size_t line = 0; line < shown.size();) {
      const std::size_t line_end = std::min(shown.find('\n', line), shown.size());
      const std::size_t at = shown.find(mark, line);
      if (shown[line] != ' ' && at < line_end) {
        const std::size_t end = shown.find("\"\n", at + mark.size());
        shown_records += shown.substr(at + mark.size(), end - at - mark.size()) + "\n";
      }
      line = line_end + 1;
    }
    if (shown_records != records)
      fail("the checker shows other records", "shown:\n" + shown + "written:\n" + records);
    return;
  }
  // The report's place, after the full path, and the checker's first
  // error, after "error: ".
  const std::size_t lately = report.find("\nlately ");
  const std::string name = kPowersInput.name;
  const std::string located = report.substr(report.find('\n', lately + 1) + 1);
  const std::size_t place_start = located.find(name) + name.size();
  const std::string place = located.substr(place_start, located.find('\n') - place_start);
  // The first line "NAME:LINE:COLUMN: error: ", or with fewer numbers.
  std::string checked;
  for (std::size_t at = 0; checked.empty() && at < shown.size();) {
    const std::size_t end = shown.find('\n', at);
    const std::string line = shown.substr(at, end - at);
    at = end == std::string::npos ? shown.size() : end + 1;
    if (line.compare(0, name.size(), name) != 0)
      continue;
    std::size_t numbers = name.size();
    while (numbers < line.size() &&
           (line[numbers] == ':' || rt::list_bytes::is_digit(line[numbers])))
      ++numbers;
    const std::string severity = " error: ";
    if (line.compare(numbers, severity.size(), severity) == 0)
      checked = line.substr(name.size(), numbers + 1 - name.size()) +
                line.substr(numbers + severity.size());
  }
  if (checked.empty())
    fail("the checker names no error", shown);
  if (checked != place)
    fail("the checker's first error is not where powers failed", place + "\n" + checked);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  message_fd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (message_fd < 0)
    message_fd = STDERR_FILENO;
  char pattern[] = "/tmp/list-input-fuzzer-XXXXXX";
  if (mkdtemp(pattern) == nullptr)
    fail("cannot make a scratch directory", pattern);
  directory = pattern;
  first_directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (first_directory < 0)
    fail("cannot open the working directory", "");
  std::atexit(remove_scratch_directory);
  std::atexit(write_summary);
  f_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string text = expand(data, size);
  write_input(text);
  unlink((directory + "/" + kPowersOutput.name).c_str());
  rt::statement_state() = rt::StatementState{};

  const std::string report = run_powers();
  f_clos(&close_output);
  f_clos(&close_input);

  const Expected expected = read_in_memory(text);
  ++runs;
  if (expected.read_to > static_cast<long long>(rt::kInputBufferSize)) {
    ++runs_past_a_refill;
    failures_past_a_refill += expected.report_line.empty() ? 0 : 1;
  }
  if (expected.report_line.empty()) {
    if (!report.empty())
      fail("the run failed where the reader in memory did not", report);
  } else {
    const std::string whole = expected.report_line + "\n" + apparent_state(kPowersInput) +
                              "last format: list io\n"
                              "lately reading sequential formatted external IO\n" +
                              expected.location;
    if (report != whole)
      fail("wrong report", "got:\n" + report + "expected:\n" + whole);
  }
  const std::string written = read_file(directory + "/" + kPowersOutput.name);
  if (written != expected.records)
    fail("wrong records", "got:\n" + written + "expected:\n" + expected.records);
  check_as_powers_read(report, written);
  return 0;
}
