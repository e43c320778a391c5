// Runs the run-time's statements inside the test process: its fatal end
// and its normal stop jump back to the run instead of ending the process.
// Not a throw: the run-time is built without exceptions, and link-time
// optimisation, seeing it whole, takes its calls for ones that cannot throw.
// Header-only, for the unit tests and the fuzzers alike.
#ifndef TESTS_IN_PROCESS_RUN_H
#define TESTS_IN_PROCESS_RUN_H

#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fatal/fatal.h"
#include "statements/startup.h"

namespace testing_support {

// How a run in process ended.
enum class End { Returned, Stopped, Crashed };

struct Outcome {
  End end = End::Returned;
  std::string report; // the fatal path's, after the files are closed
};

// While alive, the fatal path and s_stop end the run in progress.
class InProcessRun {
public:
  InProcessRun() {
    rt::set_crash_handler(on_crash);
    rt::set_stop_handler(on_stop);
  }
  ~InProcessRun() {
    rt::set_crash_handler(nullptr);
    rt::set_stop_handler(nullptr);
  }
  InProcessRun(const InProcessRun &) = delete;
  InProcessRun &operator=(const InProcessRun &) = delete;

  // The jump out skips destructors: statements must hold no object that
  // has one while they call into the run-time.
  template <typename Statements> Outcome run(Statements &&statements) {
    Outcome outcome;
    std::jmp_buf jump;
    outcome_ = &outcome;
    jump_ = &jump;
    run_until_jump(jump, statements);
    outcome_ = nullptr;
    jump_ = nullptr;
    return outcome;
  }

private:
  // Apart from run, whose variables are then never live across the setjmp.
  template <typename Statements>
  [[gnu::noinline]] static void run_until_jump(std::jmp_buf &jump, Statements &statements) {
    if (setjmp(jump) == 0)
      statements();
  }
  static void end_run(End end, std::string_view report) {
    if (jump_ == nullptr) // outside run: nowhere to go back to
      std::abort();
    outcome_->end = end;
    outcome_->report = report;
    std::longjmp(*jump_, 1);
  }
  static void on_crash(const char *report, std::size_t length) {
    end_run(End::Crashed, std::string_view(report, length));
  }
  static void on_stop() { end_run(End::Stopped, {}); }

  inline static Outcome *outcome_ = nullptr;
  inline static std::jmp_buf *jump_ = nullptr;
};

} // namespace testing_support

#endif
