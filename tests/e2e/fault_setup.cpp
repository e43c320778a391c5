/*
 * Supplies the end-to-end fault tests with expected texts, child-side setup and large numbered
 * data. The choice of program selects its path and output file, from which the expected report is
 * built. The functions that change limits, signals or descriptors alter the calling process, so
 * they belong between fork and exec. For long runs, one function writes the input, another polls
 * until output appears, and a third checks the records left behind.
 */
#include "fault_setup.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fault_setup {

using testing_support::programs;
using testing_support::records;
using testing_support::ScratchDir;

const std::string &path_of(Program program) {
  return program == Program::Powers ? programs().powers : programs().factorials;
}

const testing_support::ProgramFile &output_file_of(Program program) {
  return program == Program::Powers ? testing_support::kPowersOutput
                                    : testing_support::kFactorialsOutput;
}

const char *output_of(Program program) { return output_file_of(program).name; }

std::string write_report(Program program, const std::string &reason, int records) {
  return "write end: " + reason + "\n" + apparent_state(output_file_of(program)) +
         "last format: list io\nlately writing sequential formatted external IO\n" +
         testing_support::records_line(output_file_of(program), records);
}

void limit_file_size(rlim_t limit) {
  std::signal(SIGXFSZ, SIG_DFL);
  // Soft and hard limit alike, so an unprivileged program cannot raise it again.
  rlimit size = {limit, limit};
  if (setrlimit(RLIMIT_FSIZE, &size) != 0)
    _exit(126);
}

void no_core_dump() {
  rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

void standard_error_to_a_closed_pipe(PipeSignalAtStart state) {
  int ends[2];
  if (pipe(ends) != 0 || dup2(ends[1], 2) < 0)
    _exit(126);
  // While this process held the reading end, writes would fill the pipe instead of failing with
  // EPIPE.
  close(ends[0]);
  close(ends[1]);
  std::signal(SIGPIPE, SIG_DFL);
  if (state == PipeSignalAtStart::Default)
    return;
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  // The mask and a pending signal both survive exec. Blocking must precede raise, or SIGPIPE would
  // end the child here.
  sigprocmask(SIG_BLOCK, &pipe_signal, nullptr);
  if (state == PipeSignalAtStart::PendingAndBlocked)
    raise(SIGPIPE);
}

void write_numbered_pairs(const ScratchDir &dir, int count) {
  std::ofstream out(dir.file(kInput), std::ios::binary);
  out << count << "\n";
  for (int k = 1; k <= count; ++k)
    out << k << " 1\n";
  ASSERT_TRUE(out.good());
}

int count_numbered_records(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  const std::string end = records("\n");
  std::string text;
  in.seekg(0, std::ios::end);
  // A file that cannot be opened gives -1, so the loop is skipped and the count is 0 with no
  // failure added.
  const std::streamoff size = in.tellg();
  in.seekg(0);
  int count = 0;
  std::streamoff position = 0;
  while (position < size) {
    // Lengths vary with the number: after nine records "  10." is expected, one byte longer than "
    // 9.".
    const std::string expected = "  " + std::to_string(count + 1) + "." + end;
    text.resize(expected.size());
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.gcount() != static_cast<std::streamsize>(expected.size()) || text != expected) {
      ADD_FAILURE() << "record " << count + 1 << " at byte " << position << " is \""
                    << text.substr(0, static_cast<std::size_t>(in.gcount())) << "\"";
      return count;
    }
    position += static_cast<std::streamoff>(expected.size());
    ++count;
  }
  return count;
}

bool wait_for_output(const ScratchDir &dir) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  struct stat status;
  while (std::chrono::steady_clock::now() < deadline) {
    // A file not yet created makes stat fail, which just means another try.
    if (stat(dir.file(kOutput).c_str(), &status) == 0 && status.st_size > 0)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

} // namespace fault_setup
