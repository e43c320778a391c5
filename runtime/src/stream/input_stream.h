// Buffered bytes of an input file, or of text in memory.
#ifndef RUNTIME_INPUT_STREAM_H
#define RUNTIME_INPUT_STREAM_H

#include <cstddef>

namespace rt {

class InputStream {
public:
  static constexpr int kEnd = -1;

  // The bytes buffered are always followed by a NUL, which a scanner's
  // loop may read where it tests the byte anyway (see window()).
  // text[length] must be that NUL, as a std::string's is.
  void attach_memory(const char *text, std::size_t length);
  // buffer, of capacity + 1 bytes, must outlive the stream; it is refilled
  // from fd as needed.
  void attach_descriptor(int fd, char *buffer, std::size_t capacity);

  // The scanners keep the read position in locals of their own: the bytes
  // buffered and not yet taken are [window(), window_end()). Past them,
  // refill_from(next) hands the position back and gets the next byte; the
  // window is then the new buffer. *window_end() is a NUL.
  const char *window() const { return next_; }
  const char *window_end() const { return end_; }
  void skip_to(const char *next) { next_ = next; }
  int refill_from(const char *next) {
    next_ = next;
    return refill_and_get();
  }

  // skip_to() the start of a record, where the next READ begins: kept as a
  // pointer, which the refill that drops its window turns into an offset,
  // so that nothing is counted on the way of a value.
  void skip_to_record_start(const char *next) { next_ = mark_ = next; }
  // Byte offsets in the input, for a report that locates a fault.
  long long position() const { return offset_of(next_); }
  // Of a byte in the window.
  long long offset_of(const char *p) const { return window_offset_ + (p - window_start_); }
  // Where the last record skipped ended, or the start.
  long long record_start() const { return mark_ != nullptr ? offset_of(mark_) : mark_offset_; }
  // Copies up to length bytes of the input from offset into buffer, again:
  // from the window when they are in it, else from the file. Returns the
  // number copied, short at the end, or -1 when they cannot be had (a pipe
  // keeps no bytes already read, nor a file that changed).
  long read_back(long long offset, char *buffer, std::size_t length) const;
  // From now on read_back gives only what the window holds: for a file
  // that changed since it was read, whose bytes may not be those read.
  void keep_to_window() { reads_back_from_file_ = false; }
  // Whether the end that the reads met is a Ctrl+Z, as on Windows.
  bool ended_at_ctrl_z() const;

  // errno of a failed read, else 0. A failure reads as the end.
  int error() const { return error_; }
  // Whether a refill has met the end; every refill after it meets it too.
  bool ended() const { return ended_; }

private:
  // Once a buffer: kept out of the scanners' inlined loops.
  [[gnu::noinline]] int refill_and_get();

  const char *next_ = nullptr;
  const char *end_ = nullptr;
  // The window's first byte and its offset in the input.
  const char *window_start_ = nullptr;
  long long window_offset_ = 0;
  const char *mark_ = nullptr; // null once its window is dropped
  long long mark_offset_ = 0;
  char *buffer_ = nullptr;
  std::size_t capacity_ = 0;
  int fd_ = -1;
  int error_ = 0;
  bool ended_ = false;
  bool reads_back_from_file_ = true;
};

} // namespace rt

#endif
