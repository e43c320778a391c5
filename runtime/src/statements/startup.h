// What start-up offers the rest of the run-time's users: the normal end of
// a run, replaceable so that a test can run a program's MAIN__ in process.
#ifndef RUNTIME_STARTUP_H
#define RUNTIME_STARTUP_H

namespace rt {

// Runs at s_stop in place of the exit; it must not return (a test may
// longjmp out of it, as from the crash handler). Null restores the exit.
using StopHandler = void (*)();
void set_stop_handler(StopHandler handler);

} // namespace rt

#endif
