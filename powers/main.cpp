// Reads a count and that many (base, exponent) pairs from
// PotenciasEntrada.txt and writes each base raised to its exponent, one per
// record, to the new file PotenciasSaida.txt.
#include "power_real_int.h"
#include "runtime.h"

namespace {
char input_name[] = "PotenciasEntrada.txt";
char output_name[] = "PotenciasSaida.txt";
char status_old[] = "OLD";
char status_new[] = "NEW";

const olist open_input = {0, 1, input_name, 20, status_old, nullptr, nullptr, 0, nullptr};
const olist open_output = {0, 2, output_name, 18, status_new, nullptr, nullptr, 0, nullptr};
const cilist read_input = {0, 1, 0, nullptr, 0};
const cilist write_output = {0, 2, 0, nullptr, 0};
const cllist close_input = {0, 1, nullptr};
const cllist close_output = {0, 2, nullptr};

const ftnint type_integer = TYINT;
const ftnint type_real = TYREAL;
const ftnint one = 1;
const char empty_message[] = "";
} // namespace

int MAIN__(void) {
  real x = 0;
  integer y = 0;
  integer qtd = 0;
  integer i = 0;

  f_open(&open_input);
  f_open(&open_output);

  s_rsle(&read_input);
  do_lio(&type_integer, &one, reinterpret_cast<char *>(&qtd), sizeof qtd);
  e_rsle();

  // The trip count is taken once. The test for the last pass comes before
  // the step, so that a count of 2147483647 never steps i past the 32-bit
  // range.
  const integer passes = qtd > 0 ? qtd : 0;
  for (i = 1; i <= passes; ++i) {
    s_rsle(&read_input);
    do_lio(&type_real, &one, reinterpret_cast<char *>(&x), sizeof x);
    do_lio(&type_integer, &one, reinterpret_cast<char *>(&y), sizeof y);
    e_rsle();

    s_wsle(&write_output);
    real r = power_real_int(x, y);
    do_lio(&type_real, &one, reinterpret_cast<char *>(&r), sizeof r);
    e_wsle();
    if (i == passes)
      break;
  }

  f_clos(&close_output);
  f_clos(&close_input);
  s_stop(empty_message, 0);
  return 0;
}
