// Every call into the operating system that the run-time makes. The rest of
// the run-time is portable C++ over these.
#ifndef RUNTIME_SYSTEM_H
#define RUNTIME_SYSTEM_H

#include <cstddef>
#include <string_view>

namespace rt::sys {

inline constexpr int kStandardError = 2;
inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;

// Each returns a file descriptor, or -errno. The descriptor is never one of
// the standard streams', even when those were closed at start.
int open_existing_for_reading(const char *path);
// Creates the file only if nothing at all is at path: a dangling symbolic
// link counts as something and is not followed.
int create_new_for_writing(const char *path);

// Bytes read (0 at end of file), or -errno. Retries on interruption.
long read_some(int fd, char *buffer, std::size_t capacity);
// Up to length bytes from offset, for a report that shows input already
// read: the count (short only at the end), or -errno, as a pipe gives. May
// move the descriptor's position.
long read_at(int fd, long long offset, char *buffer, std::size_t length);
// Whether reading fd stopped at a Ctrl+Z, which ends a text file on
// Windows; elsewhere never.
bool ended_at_ctrl_z(int fd);
// 0 once every byte is written, or errno. Loops on short writes; a write
// that takes nothing and gives no reason fails.
int write_all(int fd, const char *data, std::size_t length);
// write_all in two steps, for a caller that keeps nothing in registers
// across the system call: write_once makes the one call that most writes
// need, of length bytes (more than 0), and gives what it took, or -1 with
// errno set; unless that was all, write_rest, called before anything else
// can set errno, goes on as write_all does from there.
long write_once(int fd, const char *data, std::size_t length);
int write_rest(int fd, const char *data, std::size_t length, long put);
// write_all for reports on a standard stream: a pipe whose reader is gone
// fails it with EPIPE instead of ending the process with a signal.
// Async-signal-safe.
int write_all_without_pipe_signal(int fd, const char *data, std::size_t length);
// Cuts a file back to length; used to take back a record written in part.
// 0, or errno. Async-signal-safe.
int truncate_to(int fd, long long length);
// Where the next write to fd goes: the length written so far to a file
// the run-time created. -1 on failure. Async-signal-safe.
long long file_position(int fd);
// 0, or errno.
int close_fd(int fd);

// What tells a regular file's versions apart: its size, the time of its
// last write, and the time the system last changed it, which no program
// sets back as touch -r sets back the first, each as finely as the system
// keeps it.
struct FileVersion {
  long long size = 0;
  long long modified = 0;
  long long changed = 0;
  bool operator==(const FileVersion &) const = default;
};
// False for anything but a regular file, or when the system cannot say.
bool file_version(int fd, FileVersion &version);

// Safe in a signal handler: no stdio, no allocation.
void write_error_text(const char *text, std::size_t length);
void write_error_text(const char *text);
// A signal handler's line: written only where standard error takes it
// without waiting, so that a full pipe nobody reads cannot hold back the
// end of the run; else lost. Async-signal-safe.
void write_error_text_if_room(const char *text);

// path joined to the current directory unless it is absolute, NUL-ended
// in buffer; false when the directory is unknown or buffer too small.
// Allocates nothing.
bool full_path(const char *path, char *buffer, std::size_t size);

// A byte that ends a path's folder part: a slash, and on Windows a
// backslash or a drive's colon too.
#ifdef _WIN32
constexpr bool is_path_separator(char c) { return c == '/' || c == '\\' || c == ':'; }
#else
constexpr bool is_path_separator(char c) { return c == '/'; }
#endif

// Passes the name of each entry of folder to visit, NUL-ended and valid
// for the call only, until visit returns false or limit names have been
// passed, so that a huge folder costs a bounded time. False when the
// folder cannot be read. For a report: allocates nothing of the run-time's
// heap (on Windows the system's search keeps its own state).
bool visit_folder(const char *folder, std::size_t limit,
                  bool (*visit)(const char *name, void *context), void *context);

// The system's text for an errno value.
const char *error_reason(int error);

[[noreturn]] void abort_process();
// abort_process for a fault that its report has told all about: the same
// end and status, without a core file or a dump for a crash reporter.
[[noreturn]] void abort_without_dump();
[[noreturn]] void exit_process(int status);
// Skips exit handlers; async-signal-safe.
[[noreturn]] void exit_immediately(int status);

enum class Signal { FloatingPoint, Abort, Interrupt, Terminate };
inline constexpr int kSignalCount = static_cast<int>(Signal::Terminate) + 1;
using SignalHandler = void (*)(Signal);
// Installs handler for the signal unless the signal is ignored now: what
// whoever started the program ignores stays ignored. A handler runs with
// every other signal held back, so that the first signal decides how the
// run ends.
void catch_signal(Signal signal, SignalHandler handler);
// Back to the default action, so that abort() ends the process quietly.
void restore_default_action(Signal signal);
// Every other signal that ends the process by default, and that finds its
// default action at start (neither ignored nor taken by a sanitizer's
// run-time): before_end runs first, then the signal ends the process as it
// would have, unreported. A fault of the program's own (SIGSEGV and the
// like sent by the kernel, not from outside) ends it without before_end.
// Nothing where no such signal comes from outside.
void catch_default_ending_signals(void (*before_end)());
// A write past a file-size limit then fails with EFBIG, and so takes the
// fatal path, instead of ending the process with a signal. Nothing where
// there is no such signal.
void fail_writes_past_size_limit();

void call_at_exit(void (*handler)());

// Held by a WRITE from its write through what the run-time counts of it, or
// through the taking back of its part: a handler that runs on a thread of
// its own (Windows) waits, and sees only whole records. Nothing on POSIX,
// where a handler interrupts the writing thread itself.
class WriteGate {
public:
#ifdef _WIN32
  WriteGate();
  ~WriteGate();
#else
  WriteGate() {}
#endif
  WriteGate(const WriteGate &) = delete;
  WriteGate &operator=(const WriteGate &) = delete;
};

// What ends a record in a text file here: the line end of the platform's
// text-mode streams. Input accepts both LF and CR LF everywhere.
extern const std::string_view kRecordEnd;

// Whether real output takes the C library's own "%.9G": msvcrt's on
// Windows, the original platform's spelling ("1.E+010", "1.#INF"). Elsewhere
// the run-time's own formatting gives the text that glibc's would.
#ifdef _WIN32
inline constexpr bool kOwnRealFormatting = true;
#else
inline constexpr bool kOwnRealFormatting = false;
#endif
// msvcrt's "%.9G" of value; returns the length written to buffer (at least
// 32 bytes). Defined on Windows alone, and called only where
// kOwnRealFormatting says so.
std::size_t msvcrt_general9(double value, char *buffer);

} // namespace rt::sys

#endif
