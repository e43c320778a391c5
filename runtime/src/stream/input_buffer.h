// The size of a unit's input buffer: what one read(2) asks for, and where
// a refill drops the window. Shared with the tests whose cases cross a
// refill, so that they go on crossing one if it changes.
#ifndef RUNTIME_INPUT_BUFFER_H
#define RUNTIME_INPUT_BUFFER_H

#include <cstddef>

namespace rt {

inline constexpr std::size_t kInputBufferSize = 64 * 1024;

} // namespace rt

#endif
