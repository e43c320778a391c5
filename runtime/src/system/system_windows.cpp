// The system layer on Windows, over the C run-time's descriptors (msvcrt).
// Files are binary: the run-time writes the record end itself, and text
// mode would also turn CR LF into LF. Reading stops at a Ctrl+Z as text
// mode does.
// Standard error stays in text mode, so a report's lines end as the
// platform's do.
#include "system/system.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "system/signal_numbers.h"

namespace rt::sys {

namespace {

// An interrupt's handler runs on a thread of its own, while the main
// thread may be writing a record. One thread at a time writes, closes or
// ends the process, and a WRITE holds the gate until the run-time has
// counted what it wrote or taken its part back (WriteGate); a thread that
// ends the process keeps the gate, so the other stops at its next call and
// can neither add to the report nor change the exit status. Reads pass
// freely: one that fails after the handler's close ends in the fatal
// report, which waits at the gate.
CRITICAL_SECTION &gate() {
  static CRITICAL_SECTION section;
  static const bool ready = (InitializeCriticalSection(&section), true);
  (void)ready;
  return section;
}

class GatePass {
public:
  GatePass() { EnterCriticalSection(&gate()); }
  ~GatePass() { LeaveCriticalSection(&gate()); }
  GatePass(const GatePass &) = delete;
  GatePass &operator=(const GatePass &) = delete;
};

void keep_gate() { EnterCriticalSection(&gate()); }

// Set while a report's write holds the gate: a full pipe that nobody reads
// can keep it there for ever.
volatile LONG report_writing = 0;

// errno for the errors that creating a file meets, so that the report
// gives the C run-time's text for them.
int errno_of(DWORD error) {
  switch (error) {
  case ERROR_FILE_EXISTS:
  case ERROR_ALREADY_EXISTS:
    return EEXIST;
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
  case ERROR_INVALID_DRIVE:
  case ERROR_BAD_NETPATH:
  case ERROR_BAD_PATHNAME:
    return ENOENT;
  case ERROR_ACCESS_DENIED:
  case ERROR_SHARING_VIOLATION:
  case ERROR_LOCK_VIOLATION:
  case ERROR_WRITE_PROTECT:
    return EACCES;
  case ERROR_TOO_MANY_OPEN_FILES:
    return EMFILE;
  case ERROR_DISK_FULL:
  case ERROR_HANDLE_DISK_FULL:
    return ENOSPC;
  case ERROR_NOT_ENOUGH_MEMORY:
  case ERROR_OUTOFMEMORY:
    return ENOMEM;
  default:
    return EINVAL;
  }
}

bool is_directory(const char *path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

// msvcrt keeps descriptors 0 to 2 for the standard streams, present at start
// or not, so a file opened here never takes their place.
int open_existing_for_reading(const char *path) {
  GatePass pass;
  int fd = _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd >= 0)
    return fd;
  int error = errno;
  // Windows refuses a directory with "access denied"; the report says what
  // it is, as on POSIX.
  if (error == EACCES && is_directory(path))
    return -EISDIR;
  return -error;
}

int create_new_for_writing(const char *path) {
  GatePass pass;
  // CREATE_NEW fails on any name that exists. Without the reparse-point
  // flag a symbolic link would be followed and its target created.
  HANDLE handle =
      CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return -errno_of(GetLastError());
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) {
    int error = errno;
    CloseHandle(handle);
    return -error;
  }
  return fd;
}

namespace {
// A Ctrl+Z ends a text file, as files from older Windows tools often end.
constexpr char kEndOfText = 0x1a;
// msvcrt's descriptors are below 2048: 64 blocks of 32.
constexpr unsigned kDescriptors = 2048;
// The descriptors whose input has met a Ctrl+Z: from then on they read as
// ended, whatever follows it.
bool stopped_at_ctrl_z[kDescriptors];
} // namespace

long read_some(int fd, char *buffer, std::size_t capacity) {
  const bool known = static_cast<unsigned>(fd) < kDescriptors;
  if (known && stopped_at_ctrl_z[fd])
    return 0;
  int got = _read(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(capacity, INT_MAX)));
  if (got < 0)
    return -errno;
  if (const void *mark = std::memchr(buffer, kEndOfText, static_cast<std::size_t>(got))) {
    if (known)
      stopped_at_ctrl_z[fd] = true;
    got = static_cast<int>(static_cast<const char *>(mark) - buffer);
  }
  return got;
}

long read_at(int fd, long long offset, char *buffer, std::size_t length) {
  if (_lseeki64(fd, offset, SEEK_SET) < 0)
    return -errno;
  std::size_t got = 0;
  while (got < length) {
    int part = _read(fd, buffer + got,
                     static_cast<unsigned>(std::min<std::size_t>(length - got, INT_MAX)));
    if (part < 0)
      return -errno;
    if (part == 0)
      break;
    got += static_cast<std::size_t>(part);
  }
  // Nothing after a Ctrl+Z was ever input.
  if (const void *mark = std::memchr(buffer, kEndOfText, got))
    got = static_cast<std::size_t>(static_cast<const char *>(mark) - buffer);
  return static_cast<long>(got);
}

bool ended_at_ctrl_z(int fd) {
  return static_cast<unsigned>(fd) < kDescriptors && stopped_at_ctrl_z[fd];
}

long write_once(int fd, const char *data, std::size_t length) {
  GatePass pass;
  return _write(fd, data, static_cast<unsigned>(std::min<std::size_t>(length, INT_MAX)));
}

int write_rest(int fd, const char *data, std::size_t length, long put) {
  GatePass pass;
  for (;;) {
    if (put < 0)
      return errno;
    // A full disk can take part of a write and then nothing.
    if (put == 0)
      return ENOSPC;
    data += put;
    length -= static_cast<std::size_t>(put);
    if (length == 0)
      return 0;
    put = write_once(fd, data, length);
  }
}

int write_all(int fd, const char *data, std::size_t length) {
  GatePass pass;
  return length == 0 ? 0 : write_rest(fd, data, length, write_once(fd, data, length));
}

WriteGate::WriteGate() { EnterCriticalSection(&gate()); }
WriteGate::~WriteGate() { LeaveCriticalSection(&gate()); }

namespace {
// A console shows the bytes written to it in its output code page, the OEM
// one (437, 850, ...), while the names in a report, a folder's among them,
// come from the system's "A" functions in the ANSI code page (1252, ...):
// the 0xE9 of "Jos\xe9" is a Greek theta in 437. To a console the text goes
// as UTF-16, converted from the ANSI code page, in pieces on the stack.
constexpr std::size_t kConsolePiece = 512;

// The length of the longest start of text, at most kConsolePiece bytes,
// that ends at the end of a character of code_page.
std::size_t whole_characters(const char *text, std::size_t length, UINT code_page) {
  if (length <= kConsolePiece)
    return length;
  std::size_t end = 0;
  if (code_page == CP_UTF8) {
    end = kConsolePiece;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
      --end;
  } else {
    // A double-byte code page's trail bytes look like lead bytes: only a
    // walk from the start tells them apart.
    for (std::size_t next = 0; next <= kConsolePiece;
         next += IsDBCSLeadByteEx(code_page, static_cast<BYTE>(text[next])) ? 2 : 1)
      end = next;
  }
  return end > 0 ? end : kConsolePiece;
}

// false where the console refuses a piece: the rest then goes as bytes.
bool write_console(HANDLE console, const char *&data, std::size_t &length) {
  const UINT code_page = GetACP();
  while (length > 0) {
    std::size_t piece = whole_characters(data, length, code_page);
    wchar_t wide[kConsolePiece];
    int count = MultiByteToWideChar(code_page, 0, data, static_cast<int>(piece), wide,
                                    static_cast<int>(kConsolePiece));
    if (count <= 0)
      return false;
    // A line ends in CR LF, as text mode writes it.
    wchar_t lines[2 * kConsolePiece];
    DWORD used = 0;
    for (int i = 0; i < count; ++i) {
      if (wide[i] == L'\n')
        lines[used++] = L'\r';
      lines[used++] = wide[i];
    }
    for (DWORD done = 0, written = 0; done < used; done += written) {
      if (!WriteConsoleW(console, lines + done, used - done, &written, nullptr) || written == 0)
        return false;
    }
    data += piece;
    length -= piece;
  }
  return true;
}
} // namespace

namespace {
// A console is given the text as it reads, a file or a pipe its bytes.
// Without the gate: its caller holds it, or is let through by its holder.
int write_to_stream(int fd, const char *data, std::size_t length) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode;
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) &&
      write_console(handle, data, length))
    return 0;
  while (length > 0) {
    const int put = _write(fd, data, static_cast<unsigned>(std::min<std::size_t>(length, INT_MAX)));
    if (put <= 0)
      return put < 0 ? errno : ENOSPC;
    data += put;
    length -= static_cast<std::size_t>(put);
  }
  return 0;
}

DWORD WINAPI write_handler_line(void *text) {
  write_to_stream(kStandardError, static_cast<const char *>(text),
                  std::strlen(static_cast<const char *>(text)));
  return 0;
}

// How long a handler's line may hold back the end of the run.
constexpr DWORD kHandlerLineWait = 500; // milliseconds
} // namespace

// Windows raises no signal for a pipe without a reader: the write fails.
int write_all_without_pipe_signal(int fd, const char *data, std::size_t length) {
  GatePass pass;
  InterlockedIncrement(&report_writing);
  const int error = write_to_stream(fd, data, length);
  InterlockedDecrement(&report_writing);
  return error;
}

// Windows cannot tell whether a pipe has room, and a console whose output a
// selection paused takes nothing either: the line goes out on a thread of
// its own, past the gate that this thread, the handler's, holds, and is
// lost if it is not out in a moment.
void write_error_text_if_room(const char *text) {
  HANDLE writer =
      CreateThread(nullptr, 0, write_handler_line, const_cast<char *>(text), 0, nullptr);
  if (writer == nullptr)
    return;
  WaitForSingleObject(writer, kHandlerLineWait);
  CloseHandle(writer);
}

int truncate_to(int fd, long long length) {
  GatePass pass;
  return _chsize_s(fd, length);
}

long long file_position(int fd) { return _lseeki64(fd, 0, SEEK_CUR); }

int close_fd(int fd) {
  GatePass pass;
  if (static_cast<unsigned>(fd) < kDescriptors)
    stopped_at_ctrl_z[fd] = false;
  return _close(fd) < 0 ? errno : 0;
}

bool file_version(int fd, FileVersion &version) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  FILE_STANDARD_INFO standard;
  FILE_BASIC_INFO times;
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
      !GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) ||
      standard.Directory ||
      !GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times))
    return false;
  version.size = standard.EndOfFile.QuadPart;
  version.modified = times.LastWriteTime.QuadPart;
  // Changed by every write and by SetFileTime, which sets the last write's
  // time back.
  version.changed = times.ChangeTime.QuadPart;
  return true;
}

bool full_path(const char *path, char *buffer, std::size_t size) {
  // The current directory joined to a relative path, and the drive's to a
  // rooted one, as the file system itself resolves them.
  DWORD length = GetFullPathNameA(path, static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD)),
                                  buffer, nullptr);
  return length > 0 && length < size;
}

bool visit_folder(const char *folder, std::size_t limit,
                  bool (*visit)(const char *name, void *context), void *context) {
  // The folder and a pattern of every name in it: "\\*", or "*" after a
  // separator or a drive's colon.
  static char pattern[MAX_PATH + 2];
  const std::size_t length = std::strlen(folder);
  if (length == 0 || length + 2 >= sizeof pattern)
    return false;
  std::memcpy(pattern, folder, length);
  std::size_t end = length;
  if (!is_path_separator(folder[length - 1]))
    pattern[end++] = '\\';
  pattern[end++] = '*';
  pattern[end] = '\0';
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE)
    return false;
  if (limit > 0) {
    do {
      if (!visit(found.cFileName, context))
        break;
    } while (--limit > 0 && FindNextFileA(search, &found));
  }
  FindClose(search);
  return true;
}

void abort_process() {
  keep_gate();
  // abort() of the system's msvcrt adds a text of its own under the report;
  // SIGABRT's default action ends the process with abort's status 3.
  std::raise(SIGABRT);
  _exit(3);
}

// abort_process raises SIGABRT, whose default action exits with status 3:
// no crash that Windows Error Reporting would take up.
void abort_without_dump() { abort_process(); }

void exit_process(int status) {
  keep_gate();
  std::exit(status);
}

void exit_immediately(int status) {
  keep_gate();
  _exit(status);
}

namespace {
void dispatch(int number) {
  // Every handler ends the process. A report's write that holds the gate
  // may never return: the run then ends at once, with the abnormal end
  // that the report's fault gives, and the files as the fatal path, which
  // takes back the part of a record before its report, left them.
  while (!TryEnterCriticalSection(&gate())) {
    if (report_writing != 0)
      _exit(3);
    Sleep(1);
  }
  run_signal_handler(number);
}

// Ctrl+C, Ctrl+Break and the closing of the console come as console
// events, each on a thread of its own, and are all the interrupt. msvcrt's
// SIGINT would let the other two end the process unhandled, and it resets
// itself to the default action before its handler runs, so that a second
// Ctrl+C would end the process at once. Here a second event waits at the
// gate that the first keeps.
BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
  case CTRL_C_EVENT:
  case CTRL_BREAK_EVENT:
  case CTRL_CLOSE_EVENT:
    dispatch(SIGINT);
    return TRUE;
  default:
    return FALSE;
  }
}
} // namespace

// Windows sends no SIGTERM from outside the process: its handler runs only
// for a raise() inside it. A Ctrl+C that whoever started the program
// ignores is never delivered, so it stays ignored.
void catch_signal(Signal signal, SignalHandler handler) {
  set_signal_handler(signal, handler);
  if (signal == Signal::Interrupt)
    SetConsoleCtrlHandler(on_console_event, TRUE);
  else
    std::signal(signal_number(signal), dispatch);
}

// Nothing else from outside reaches a Windows program: its console events
// are the interrupt's.
void catch_default_ending_signals(void (*)()) {}

void restore_default_action(Signal signal) { std::signal(signal_number(signal), SIG_DFL); }

// Windows has no file-size limit signal.
void fail_writes_past_size_limit() {}

void call_at_exit(void (*handler)()) { std::atexit(handler); }

const std::string_view kRecordEnd = "\r\n";

std::size_t msvcrt_general9(double value, char *buffer) {
  // msvcrt's own formatter: libstdc++ sends snprintf to mingw's, which
  // writes exponents and infinities as glibc does.
  int length = _snprintf_s(buffer, 32, _TRUNCATE, "%.9G", value);
  return length < 0 ? 0 : static_cast<std::size_t>(length);
}

} // namespace rt::sys
