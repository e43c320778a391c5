// The C signal numbers behind the run-time's signals, and the handler each
// reaches, the same on every platform's system layer.
#ifndef RUNTIME_SIGNAL_NUMBERS_H
#define RUNTIME_SIGNAL_NUMBERS_H

#include <csignal>

#include "system.h"

namespace rt::sys {

inline int signal_number(Signal signal) {
  switch (signal) {
  case Signal::FloatingPoint:
    return SIGFPE;
  case Signal::Abort:
    return SIGABRT;
  case Signal::Interrupt:
    return SIGINT;
  case Signal::Terminate:
    return SIGTERM;
  }
  return SIGTERM;
}

inline Signal signal_of(int number) {
  return number == SIGFPE    ? Signal::FloatingPoint
         : number == SIGABRT ? Signal::Abort
         : number == SIGINT  ? Signal::Interrupt
                             : Signal::Terminate;
}

// catch_signal's record of the handler for a signal, which run_signal_handler
// then calls.
void set_signal_handler(Signal signal, SignalHandler handler);
// Calls the handler set for the signal number; the platform's own dispatch
// ends in it. Async-signal-safe.
void run_signal_handler(int number);

} // namespace rt::sys

#endif
