// The process entry point: the run-time's start-up around the program's
// MAIN__. Kept in a library of its own so that tests can link the run-time
// with a main of theirs.
#include "runtime.h"
#include "system/system.h"

int main(int argc, char **argv) {
  f_setarg(argc, argv);
  f_setsig();
  f_init();
  rt::sys::call_at_exit(f_exit);
  MAIN__();
  rt::sys::exit_process(0);
}
