// What the C entry points of the READ and WRITE statements offer the
// signal handlers of start-up.
#ifndef RUNTIME_IO_API_H
#define RUNTIME_IO_API_H

namespace rt {

// Takes back what the WRITE under way has put out of its text, unless it is
// all out, and cuts every other file the run-time writes to its whole
// records. Async-signal-safe.
void take_back_partial_records();

} // namespace rt

#endif
