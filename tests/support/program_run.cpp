/*
 * Runs a program under test as a child process and gathers its wait status, standard output and
 * standard error into one RunResult that a test can compare. The program paths, launcher and
 * platform sit in one shared object that parse_program_arguments fills, so that call must come
 * before the first run. The RunningProgram constructor starts the child with its streams
 * redirected; wait then reaps it, reads the streams back and classifies the end by platform.
 * run_program does both in one step, while a test that must act on a live program holds the
 * RunningProgram itself. ScratchDir supplies a directory for such a run and removes it afterwards.
 */
#include "program_run.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

namespace {
Programs the_programs;

// The name is unlinked at once, so the file lasts only as long as descriptors to it stay open, and
// nothing is left in /tmp if the test dies. The caller owns the descriptor.
int anonymous_file() {
  char name[] = "/tmp/tables-output-XXXXXX";
  int fd = ::mkostemp(name, O_CLOEXEC);
  if (fd < 0)
    throw std::runtime_error("mkostemp failed");
  ::unlink(name);
  return fd;
}

// Reads from the current offset. An interrupted read is tried again; any other error counts as the
// end, and the text read so far is returned.
std::string read_to_end(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// The child's copy of the descriptor shares this offset, which its writes leave at the end, hence
// the rewind. Call it only once the child has ended: before that, the rewind would move the place
// where the child writes next.
std::string contents(int fd) {
  ::lseek(fd, 0, SEEK_SET);
  return read_to_end(fd);
}

// The reference programs and the native powers are built for this machine
// and run natively; the launcher and the platform are those of the programs
// under test.
bool runs_natively(const std::string &program) {
  // Paths are compared as text, so a caller must pass the strings that programs() holds; another
  // spelling of the same path would count as a program under test.
  return program == the_programs.powers_reference || program == the_programs.factorials_reference ||
         program == the_programs.powers_native;
}

Platform platform_of(const std::string &program) {
  return runs_natively(program) ? Platform::Posix : the_programs.platform;
}

// The abnormal end is tested first because on Windows it is an ordinary exit: status 3 gives
// Abnormal there but Other on POSIX. A signal other than SIGABRT gives Other.
Ending classify(int status, Platform platform) {
  if (is_abnormal_end(status, platform))
    return Ending::Abnormal;
  if (WIFEXITED(status))
    return WEXITSTATUS(status) == 0   ? Ending::Success
           : WEXITSTATUS(status) == 1 ? Ending::ExitOne
                                      : Ending::Other;
  return Ending::Other;
}

pid_t start(const std::string &program, const std::string &directory, const RunOptions &options,
            int error_fd, int output_fd, int input_fd) {
  std::vector<std::string> command;
  if (!runs_natively(program))
    command = the_programs.launcher;
  command.push_back(program);
  command.insert(command.end(), options.arguments.begin(), options.arguments.end());
  // argv points into the strings of command, which must not change from here to the exec. A
  // launcher of two words, L1 and L2, gives L1 L2 program arguments, then the null that execvp
  // needs.
  std::vector<char *> argv;
  for (std::string &word : command)
    argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0)
    throw std::runtime_error("fork failed");
  // dup2 clears close-on-exec on the copies, so just these three descriptors of the run outlive
  // the exec. in_child comes last, to act on the final streams and directory. _exit leaves the
  // parent's buffered output and exit handlers alone, and its 127 is classified as Other.
  if (pid == 0) {
    ::dup2(input_fd, 0);
    ::dup2(output_fd, 1);
    ::dup2(error_fd, 2);
    if (::chdir(directory.c_str()) != 0)
      ::_exit(127);
    if (options.in_child)
      options.in_child();
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// Close-on-exec matters here: a program that inherited the write end of its own input would never
// see that input end. There is no destructor, so whoever makes a Pipe closes both ends.
struct Pipe {
  int read_end = -1, write_end = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");
    read_end = fds[0];
    write_end = fds[1];
  }
};
} // namespace

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tables-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

// The overloads taking an error_code keep a file-system error from being thrown out of the
// destructor.
ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // A test may have taken the write bit away.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::write(const std::string &name, const std::string &contents) const {
  std::ofstream out(file(name), std::ios::binary);
  out << contents;
  if (!out)
    throw std::runtime_error("cannot write " + file(name));
}

// A file that cannot be opened gives nullopt, an empty one an empty string, so a test can tell
// them apart.
std::optional<std::string> ScratchDir::read(const std::string &name) const {
  std::ifstream in(file(name), std::ios::binary);
  if (!in)
    return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string RunResult::first_error_line() const {
  return standard_error.substr(0, standard_error.find('\n'));
}

// An empty first_line demands that nothing at all was written, not merely that the first line is
// blank.
void expect_first_error_line(const RunResult &result, const std::string &first_line) {
  if (first_line.empty())
    EXPECT_EQ(result.standard_error, "");
  else
    EXPECT_EQ(result.first_error_line(), first_line);
}

std::string RunResult::describe() const {
  std::ostringstream text;
  if (WIFEXITED(status))
    text << "exit " << WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    text << "signal " << WTERMSIG(status);
  text << ", stderr: \"" << standard_error << "\"";
  return text.str();
}

const Programs &programs() { return the_programs; }

void parse_program_arguments(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    // Each prefix includes its "=", so "--powers=" does not match "--powers-check=x". An argument
    // that matches no prefix is passed over.
    auto value = [&](const char *prefix) -> std::optional<std::string> {
      std::size_t length = std::strlen(prefix);
      if (argument.compare(0, length, prefix) == 0)
        return argument.substr(length);
      return std::nullopt;
    };
    // Absolute, since the programs run in directories of their own.
    if (auto path = value("--powers="))
      the_programs.powers = std::filesystem::absolute(*path).string();
    else if (auto path = value("--factorials="))
      the_programs.factorials = std::filesystem::absolute(*path).string();
    else if (auto path = value("--powers-check="))
      the_programs.powers_check = std::filesystem::absolute(*path).string();
    else if (auto path = value("--powers-reference="))
      the_programs.powers_reference = std::filesystem::absolute(*path).string();
    else if (auto path = value("--factorials-reference="))
      the_programs.factorials_reference = std::filesystem::absolute(*path).string();
    else if (auto path = value("--powers-native="))
      the_programs.powers_native = std::filesystem::absolute(*path).string();
    else if (auto path = value("--fault-library="))
      the_programs.fault_library = std::filesystem::absolute(*path).string();
    else if (auto word = value("--launcher="))
      the_programs.launcher.push_back(*word);
    else if (auto platform = value("--platform=")) {
      if (*platform == "posix")
        the_programs.platform = Platform::Posix;
      else if (*platform == "qemu")
        the_programs.platform = Platform::Qemu;
      else if (*platform == "windows")
        the_programs.platform = Platform::Windows;
      else
        throw std::invalid_argument("--platform= takes posix, qemu or windows");
    }
  }
}

RunResult run_program(const std::string &program, const std::string &directory,
                      const RunOptions &options) {
  RunningProgram running(program, directory, options);
  return running.wait();
}

// Changes the environment of the calling process, which execvp hands on. Called from in_child, it
// affects that one child alone.
void inject_faults(const std::string &plan) {
  ::setenv("INJECTED_FAULTS", plan.c_str(), 1);
  // qemu would preload the library into itself too; it hands this on to the
  // program alone.
  if (the_programs.platform == Platform::Qemu)
    ::setenv("QEMU_SET_ENV", ("LD_PRELOAD=" + the_programs.fault_library).c_str(), 1);
  else
    ::setenv("LD_PRELOAD", the_programs.fault_library.c_str(), 1);
}

RunningProgram::RunningProgram(const std::string &program, const std::string &directory,
                               const RunOptions &options)
    : platform_(platform_of(program)) {
  // Output goes to unlinked files, so that a test may signal the program
  // while it runs without a pipe filling up.
  error_file_ = anonymous_file();
  output_file_ = anonymous_file();
  Pipe input;
  int error_fd = error_file_;
  if (options.error_through_pipe) {
    Pipe error;
    error_pipe_ = error.read_end;
    error_fd = error.write_end;
  }
  pid_ = start(program, directory, options, error_fd, output_file_, input.read_end);
  ::close(input.read_end);
  // While this process kept the write end open, read_to_end in wait would never reach the pipe's
  // end.
  if (error_fd != error_file_)
    ::close(error_fd);
  // Small inputs only: the pipe's buffer holds them.
  if (!options.standard_input.empty())
    (void)!::write(input.write_end, options.standard_input.data(), options.standard_input.size());
  ::close(input.write_end);
}

// pid_ is still positive only if wait was not called; the child is then killed and reaped, so none
// outlives the test.
RunningProgram::~RunningProgram() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ::close(error_file_);
  ::close(output_file_);
  if (error_pipe_ >= 0)
    ::close(error_pipe_);
}

RunResult RunningProgram::wait() {
  RunResult result;
  // The pipe ends when the program does; it is read first so that the
  // program never waits on a full pipe.
  if (error_pipe_ >= 0)
    result.standard_error = read_to_end(error_pipe_);
  // wait4 reports the usage of this child, where getrusage for all children would give the largest
  // peak of any run so far.
  rusage usage{};
  while (::wait4(pid_, &result.status, 0, &usage) < 0 && errno == EINTR) {
  }
  // Once reaped, the number may go to another process, which the destructor must not kill. wait
  // may be called only once, since wait4 takes -1 to mean any child.
  pid_ = -1;
  result.peak_rss_kib = usage.ru_maxrss;
  if (error_pipe_ < 0)
    result.standard_error = contents(error_file_);
  result.standard_output = contents(output_file_);
  result.ending = classify(result.status, platform_);
  result.standard_error = report_lines(result.standard_error, platform_);
  return result;
}

} // namespace testing_support
