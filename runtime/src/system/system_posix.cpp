#include "system/system.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/signal_numbers.h"

namespace rt::sys {

namespace {
// Below 3 a file would take the place of a standard stream that was closed
// at start, and receive what is meant for it: a report into the output.
int clear_of_standard_streams(int fd) {
  if (fd < 0 || fd > kStandardError)
    return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kStandardError + 1);
  int error = errno;
  ::close(fd);
  return moved >= 0 ? moved : -error;
}
} // namespace

int open_existing_for_reading(const char *path) {
  int fd;
  do
    fd = ::open(path, O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return -errno;
  fd = clear_of_standard_streams(fd);
  if (fd < 0)
    return fd;
  // A directory opens for reading but cannot be read as a file of records.
  struct stat status;
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    return -EISDIR;
  }
  return fd;
}

int create_new_for_writing(const char *path) {
  int fd;
  do
    fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  return fd < 0 ? -errno : clear_of_standard_streams(fd);
}

long read_some(int fd, char *buffer, std::size_t capacity) {
  ssize_t got;
  do
    got = ::read(fd, buffer, capacity);
  while (got < 0 && errno == EINTR);
  return got < 0 ? -errno : static_cast<long>(got);
}

long read_at(int fd, long long offset, char *buffer, std::size_t length) {
  std::size_t got = 0;
  while (got < length) {
    ssize_t part = ::pread(fd, buffer + got, length - got, static_cast<off_t>(offset + got));
    if (part < 0 && errno == EINTR)
      continue;
    if (part < 0)
      return -errno;
    if (part == 0)
      break;
    got += static_cast<std::size_t>(part);
  }
  return static_cast<long>(got);
}

bool ended_at_ctrl_z(int) { return false; }

long write_once(int fd, const char *data, std::size_t length) {
  return static_cast<long>(::write(fd, data, length));
}

// Out of line, so that the common write keeps nothing for after it.
[[gnu::noinline]] int write_rest(int fd, const char *data, std::size_t length, long put) {
  for (;;) {
    if (put <= 0) {
      // Nothing taken and no reason given: a file system's fault, not a
      // full disk, which says ENOSPC. Another try would spin.
      if (put == 0)
        return EIO;
      if (errno != EINTR)
        return errno;
    } else {
      data += put;
      length -= static_cast<std::size_t>(put);
      if (length == 0)
        return 0;
    }
    put = write_once(fd, data, length);
  }
}

int write_all(int fd, const char *data, std::size_t length) {
  if (length == 0)
    return 0;
  // Most writes take all of it.
  const long put = write_once(fd, data, length);
  if (put == static_cast<long>(length)) [[likely]]
    return 0;
  return write_rest(fd, data, length, put);
}

namespace {
// sigaction, not signal(): this runs inside signal handlers too. A handler
// holds back every other signal while it runs: one that came second would
// otherwise end the run in its place, with its own status and report.
bool set_action(int number, void (*handler)(int), struct sigaction *previous = nullptr) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  return ::sigaction(number, &action, previous) == 0;
}
} // namespace

int write_all_without_pipe_signal(int fd, const char *data, std::size_t length) {
  // Ignored for this write only. Ignoring also discards a SIGPIPE that the
  // starter blocked and left pending; blocked, it could not have ended the
  // process anyway, so the end stays as it would have been.
  struct sigaction previous;
  const bool ignored = set_action(SIGPIPE, SIG_IGN, &previous);
  int error = write_all(fd, data, length);
  if (ignored)
    ::sigaction(SIGPIPE, &previous, nullptr);
  return error;
}

void write_error_text_if_room(const char *text) {
  // A pipe or a terminal that polls writable takes a line this short whole;
  // poll is async-signal-safe.
  pollfd error = {kStandardError, POLLOUT, 0};
  if (::poll(&error, 1, 0) == 1 && (error.revents & POLLOUT) != 0)
    write_error_text(text);
}

int truncate_to(int fd, long long length) {
  int result;
  do
    result = ::ftruncate(fd, static_cast<off_t>(length));
  while (result < 0 && errno == EINTR);
  return result < 0 ? errno : 0;
}

long long file_position(int fd) { return ::lseek(fd, 0, SEEK_CUR); }

int close_fd(int fd) { return ::close(fd) < 0 && errno != EINTR ? errno : 0; }

bool file_version(int fd, FileVersion &version) {
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    return false;
  version.size = status.st_size;
  auto nanoseconds = [](const timespec &time) {
    return static_cast<long long>(time.tv_sec) * 1000000000 + time.tv_nsec;
  };
  version.modified = nanoseconds(status.st_mtim);
  version.changed = nanoseconds(status.st_ctim);
  return true;
}

bool full_path(const char *path, char *buffer, std::size_t size) {
  const std::size_t length = std::strlen(path);
  std::size_t directory = 0;
  if (path[0] != '/') {
    if (::getcwd(buffer, size) == nullptr)
      return false;
    directory = std::strlen(buffer);
    // The root directory already ends in the separator.
    if (directory > 0 && buffer[directory - 1] != '/' && directory < size)
      buffer[directory++] = '/';
  }
  if (directory + length >= size)
    return false;
  std::memcpy(buffer + directory, path, length + 1);
  return true;
}

bool visit_folder(const char *folder, std::size_t limit,
                  bool (*visit)(const char *name, void *context), void *context) {
  int fd;
  do
    fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return false;
  // getdents64 into a static buffer: opendir would allocate its own.
  alignas(dirent64) static char entries[16384];
  bool more = true;
  while (more && limit > 0) {
    const ssize_t got = ::getdents64(fd, entries, sizeof entries);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    for (ssize_t at = 0; at < got && more && limit > 0; --limit) {
      const auto *entry = reinterpret_cast<const dirent64 *>(entries + at);
      at += entry->d_reclen;
      more = visit(entry->d_name, context);
    }
  }
  ::close(fd);
  return true;
}

void abort_process() { std::abort(); }

void abort_without_dump() {
  // Not dumpable: the kernel writes no core file and hands nothing to a
  // core_pattern pipe (systemd-coredump, apport), whatever the limits say.
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  std::abort();
}
void exit_process(int status) { std::exit(status); }
void exit_immediately(int status) { ::_exit(status); }

void catch_signal(Signal signal, SignalHandler handler) {
  int number = signal_number(signal);
  struct sigaction current;
  if (::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
    return;
  set_signal_handler(signal, handler);
  set_action(number, run_signal_handler);
}

void restore_default_action(Signal signal) { set_action(signal_number(signal), SIG_DFL); }

namespace {
// Those that end the process by default, apart from Signal's, those that
// nothing can catch, and the program's own faults (below). SIGXFSZ is
// ignored from start-up.
constexpr int kDefaultEndingSignals[] = {
    SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

void (*before_default_end)() = nullptr;

// Raised while its handler blocks it, then let through alone, a signal set
// back to its default ends the process with the status and core dump of
// that action, before any other that came meanwhile.
void raise_alone(int number) {
  ::raise(number);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, number);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void end_as_by_default(int number) {
  before_default_end();
  set_action(number, SIG_DFL);
  raise_alone(number);
}

// The signals of the program's own faults. After one that the kernel sends
// for a fault, the lengths that a cut-back would trust may be what went
// wrong; one sent from outside (kill, sigqueue, tgkill) is no fault of the
// program's, and ends it as the others do.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGTRAP, SIGSYS};

void end_fault_signal(int number, siginfo_t *info, void *) {
  if (info->si_code <= 0) {
    end_as_by_default(number);
    return;
  }
  set_action(number, SIG_DFL);
  // A faulting access or instruction runs again as the handler returns and
  // ends the process at the fault itself, as if there had been no handler.
  // A breakpoint or a refused system call does not come again.
  if (number == SIGTRAP || number == SIGSYS)
    raise_alone(number);
}

// Set, and put back where it was not the default: one call for most, where
// a look first would take two. Every signal is blocked meanwhile (below), so
// that none meets the handler it is about to lose.
void catch_if_default(int number, const struct sigaction &action) {
  struct sigaction previous = {};
  if (::sigaction(number, &action, &previous) == 0 && previous.sa_handler != SIG_DFL)
    ::sigaction(number, &previous, nullptr);
}
} // namespace

void catch_default_ending_signals(void (*before_end)()) {
  before_default_end = before_end;
  sigset_t every, starting_mask;
  sigfillset(&every);
  ::sigprocmask(SIG_BLOCK, &every, &starting_mask);
  struct sigaction ending = {};
  ending.sa_handler = end_as_by_default;
  sigfillset(&ending.sa_mask);
  for (int number : kDefaultEndingSignals)
    catch_if_default(number, ending);
  // Real-time signals end the process by default too.
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
    catch_if_default(number, ending);
  struct sigaction fault = {};
  fault.sa_sigaction = end_fault_signal;
  fault.sa_flags = SA_SIGINFO;
  sigfillset(&fault.sa_mask);
  for (int number : kFaultSignals)
    catch_if_default(number, fault);
  // What came meanwhile goes to the action each signal keeps; one left
  // ignored is dropped.
  ::sigprocmask(SIG_SETMASK, &starting_mask, nullptr);
}

void fail_writes_past_size_limit() { set_action(SIGXFSZ, SIG_IGN); }

void call_at_exit(void (*handler)()) { std::atexit(handler); }

const std::string_view kRecordEnd = "\n";

} // namespace rt::sys
