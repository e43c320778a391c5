// The Windows side of telling the versions of an input apart, which no run
// of the programs under Wine shows (the tracer sees no read of the input):
// an edit that keeps the size and puts the time of the last write back, as
// touch -r does, or moves it within its second, makes a new version; a
// file left alone keeps its version, however often it is asked.
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "system/system.h"

namespace {

constexpr char kName[] = "input-version-check.txt";
constexpr long long kTicksASecond = 10000000; // of 100 ns

bool write_whole(const char *text, long long ticks_on) {
  const HANDLE file = CreateFileA(kName, GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  FILETIME written;
  DWORD done = 0;
  bool ok = GetFileTime(file, nullptr, nullptr, &written) &&
            WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &done, nullptr) &&
            done == std::strlen(text);
  if (ok && ticks_on >= 0) {
    // The last write's time as it was, or moved within its second.
    ULARGE_INTEGER time;
    time.LowPart = written.dwLowDateTime;
    time.HighPart = written.dwHighDateTime;
    const long long within = static_cast<long long>(time.QuadPart % kTicksASecond);
    time.QuadPart += (within + ticks_on) % kTicksASecond - within;
    written.dwLowDateTime = time.LowPart;
    written.dwHighDateTime = time.HighPart;
    ok = SetFileTime(file, nullptr, nullptr, &written);
  }
  return CloseHandle(file) && ok;
}

int fail(const char *what) {
  std::fprintf(stderr, "input version: %s\n", what);
  _unlink(kName);
  return 1;
}

} // namespace

int main() {
  // Early in a second, so that the edits fall within it: a comparison of
  // whole seconds sees no change.
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const long long within = static_cast<long long>(
      ((static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime) %
      kTicksASecond);
  if (within > kTicksASecond * 7 / 10)
    Sleep(static_cast<DWORD>((kTicksASecond - within) / 10000 + 1));

  _unlink(kName);
  if (!write_whole("2\r\n2 3\r\n4 x\r\n", -1))
    return fail("cannot write the input");
  const int fd = _open(kName, _O_RDONLY | _O_BINARY);
  if (fd < 0)
    return fail("cannot open the input");
  rt::sys::FileVersion before;
  rt::sys::FileVersion again;
  if (!rt::sys::file_version(fd, before) || !rt::sys::file_version(fd, again))
    return fail("no version of a file on disk");
  if (!(again == before))
    return fail("a file left alone has a new version");
  const struct {
    const char *what;
    const char *text;
    long long ticks_on;
  } edits[] = {
      {"an edit within the second of the last write", "2\r\n2 4\r\n4 x\r\n", kTicksASecond / 2},
      {"an edit with the time of the last write put back", "2\r\n2 5\r\n4 x\r\n", 0},
  };
  for (const auto &edit : edits) {
    rt::sys::FileVersion after;
    if (!write_whole(edit.text, edit.ticks_on) || !rt::sys::file_version(fd, after))
      return fail("cannot edit the input");
    if (after.size != before.size)
      return fail("the edit changed the size");
    if (after == before)
      return fail(edit.what);
    std::printf("input version: %s makes a new version\n", edit.what);
    before = after;
  }
  _close(fd);
  _unlink(kName);
  return 0;
}
