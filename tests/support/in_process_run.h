// Runs the run-time's statements inside the test process: its fatal end
// and its normal stop are thrown as exceptions instead of ending the
// process. Header-only, for the unit tests and the fuzzers alike.
#ifndef TESTS_IN_PROCESS_RUN_H
#define TESTS_IN_PROCESS_RUN_H

#include <cstddef>
#include <string>

#include "fatal.h"
#include "startup.h"

namespace testing_support {

// The fatal path's report, thrown after the files are closed.
struct Crash {
  std::string report;
};

// s_stop was reached.
struct Stop {};

// While alive, the fatal path throws a Crash and s_stop throws a Stop.
class InProcessRun {
public:
  InProcessRun() {
    rt::set_crash_handler(throw_crash);
    rt::set_stop_handler(throw_stop);
  }
  ~InProcessRun() {
    rt::set_crash_handler(nullptr);
    rt::set_stop_handler(nullptr);
  }
  InProcessRun(const InProcessRun &) = delete;
  InProcessRun &operator=(const InProcessRun &) = delete;

private:
  static void throw_crash(const char *report, std::size_t length) {
    throw Crash{std::string(report, length)};
  }
  static void throw_stop() { throw Stop{}; }
};

} // namespace testing_support

#endif
