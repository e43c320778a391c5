#include "input_stream.h"

#include "system.h"

namespace rt {

void InputStream::attach_memory(const char *text, std::size_t length) {
  *this = InputStream{};
  next_ = text;
  end_ = text + length;
}

void InputStream::attach_descriptor(int fd, char *buffer, std::size_t capacity) {
  *this = InputStream{};
  fd_ = fd;
  buffer_ = buffer;
  capacity_ = capacity;
  next_ = end_ = buffer;
}

int InputStream::refill_and_get() {
  // An end once met is final, as a stream's end-of-file flag is: bytes that
  // reach a terminal or a growing file later are never joined to a number
  // that the end cut.
  long got = fd_ < 0 || ended_ ? 0 : sys::read_some(fd_, buffer_, capacity_);
  if (got <= 0) {
    if (got < 0)
      error_ = static_cast<int>(-got);
    ended_ = true;
    return kEnd;
  }
  next_ = buffer_;
  end_ = buffer_ + got;
  return static_cast<unsigned char>(*next_++);
}

} // namespace rt
