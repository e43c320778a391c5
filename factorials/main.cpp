// Writes 0! through 12!, one per record, to the new file Fatorial.txt.
#include "runtime.h"

namespace {
char output_name[] = "Fatorial.txt";
char status_new[] = "NEW";

const olist open_output = {0, 1, output_name, 12, status_new, nullptr, nullptr, 0, nullptr};
const cilist write_output = {0, 1, 0, nullptr, 0};
const cllist close_output = {0, 1, nullptr};

const ftnint type_integer = TYINT;
const ftnint one = 1;
const char empty_message[] = "";
} // namespace

int MAIN__(void) {
  integer fatorial = 0;
  integer i = 0;

  f_open(&open_output);

  fatorial = 1;
  s_wsle(&write_output);
  do_lio(&type_integer, &one, reinterpret_cast<char *>(&fatorial), sizeof fatorial);
  e_wsle();

  // 12! is the largest factorial a 32-bit integer holds.
  for (i = 1; i <= 12; ++i) {
    fatorial = fatorial * i;
    s_wsle(&write_output);
    do_lio(&type_integer, &one, reinterpret_cast<char *>(&fatorial), sizeof fatorial);
    e_wsle();
  }

  f_clos(&close_output);
  s_stop(empty_message, 0);
  return 0;
}
