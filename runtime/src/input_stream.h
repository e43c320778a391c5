// Buffered bytes of an input file, or of text in memory.
#ifndef RUNTIME_INPUT_STREAM_H
#define RUNTIME_INPUT_STREAM_H

#include <cstddef>

namespace rt {

class InputStream {
public:
  static constexpr int kEnd = -1;

  void attach_memory(const char *text, std::size_t length);
  // buffer must outlive the stream; it is refilled from fd as needed.
  void attach_descriptor(int fd, char *buffer, std::size_t capacity);

  int get() {
    if (next_ < end_) [[likely]]
      return static_cast<unsigned char>(*next_++);
    return refill_and_get();
  }
  // Only after a get() that returned a byte.
  void unget() { --next_; }
  // For a scanner that keeps the read position in locals of its own: the
  // bytes buffered and not yet got are [window(), window_end()). Past them,
  // refill_from(next) hands the position back and gets the next byte; the
  // window is then the new buffer.
  const char *window() const { return next_; }
  const char *window_end() const { return end_; }
  void skip_to(const char *next) { next_ = next; }
  int refill_from(const char *next) {
    next_ = next;
    return refill_and_get();
  }

  // errno of a failed read, else 0. A failure reads as the end.
  int error() const { return error_; }
  // Whether a get() has met the end; every get() after it meets it too.
  bool ended() const { return ended_; }

private:
  int refill_and_get();

  const char *next_ = nullptr;
  const char *end_ = nullptr;
  char *buffer_ = nullptr;
  std::size_t capacity_ = 0;
  int fd_ = -1;
  int error_ = 0;
  bool ended_ = false;
};

} // namespace rt

#endif
