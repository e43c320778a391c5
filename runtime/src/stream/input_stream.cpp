#include "stream/input_stream.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "system/system.h"

namespace rt {

void InputStream::attach_memory(const char *text, std::size_t length) {
  *this = InputStream{};
  next_ = window_start_ = mark_ = text;
  end_ = text + length;
}

void InputStream::attach_descriptor(int fd, char *buffer, std::size_t capacity) {
  *this = InputStream{};
  fd_ = fd;
  buffer_ = buffer;
  capacity_ = capacity;
  next_ = end_ = window_start_ = mark_ = buffer;
  buffer[0] = '\0';
}

int InputStream::refill_and_get() {
  // An end once met is final, as a stream's end-of-file flag is: bytes that
  // reach a terminal or a growing file later are never joined to a number
  // that the end cut.
  long got = fd_ < 0 || ended_ ? 0 : sys::read_some(fd_, buffer_, capacity_);
  if (buffer_ != nullptr) {
    // The window is dropped; a mark in it lives on as its offset.
    if (mark_ != nullptr) {
      mark_offset_ = offset_of(mark_);
      mark_ = nullptr;
    }
    window_offset_ = offset_of(end_);
    window_start_ = buffer_;
  }
  if (got <= 0) {
    if (got < 0)
      error_ = static_cast<int>(-got);
    ended_ = true;
    if (buffer_ != nullptr) {
      // An empty window, whose NUL no failed read can have overwritten.
      next_ = end_ = buffer_;
      buffer_[0] = '\0';
    }
    return kEnd;
  }
  next_ = buffer_;
  end_ = buffer_ + got;
  buffer_[got] = '\0';
  return static_cast<unsigned char>(*next_++);
}

bool InputStream::ended_at_ctrl_z() const {
  return ended_ && fd_ >= 0 && sys::ended_at_ctrl_z(fd_);
}

long InputStream::read_back(long long offset, char *buffer, std::size_t length) const {
  const long long window_end = offset_of(end_);
  // Past an end that the reads met lies nothing of this input.
  const long long known_end = ended_ || fd_ < 0 ? window_end : LLONG_MAX;
  if (offset < 0 || offset >= known_end)
    return 0;
  length = static_cast<std::size_t>(
      std::min<long long>(static_cast<long long>(length), known_end - offset));
  const bool starts_in_window = offset >= window_offset_ && offset < window_end;
  if (!starts_in_window || offset + static_cast<long long>(length) > window_end) {
    const long got =
        fd_ < 0 || !reads_back_from_file_ ? -1 : sys::read_at(fd_, offset, buffer, length);
    // A pipe still has the window.
    if (got >= 0 || !starts_in_window)
      return got;
    length = static_cast<std::size_t>(window_end - offset);
  }
  std::memcpy(buffer, window_start_ + (offset - window_offset_), length);
  return static_cast<long>(length);
}

} // namespace rt
