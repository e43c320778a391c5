// The programs' files and the units they are connected to, as the tests
// and fuzzers expect them. Header-only.
#ifndef TESTS_PROGRAM_FILES_H
#define TESTS_PROGRAM_FILES_H

#include <string>

namespace testing_support {

struct ProgramFile {
  const char *name;
  int unit;
};

inline constexpr ProgramFile kPowersInput{"PotenciasEntrada.txt", 1};
inline constexpr ProgramFile kPowersOutput{"PotenciasSaida.txt", 2};
inline constexpr ProgramFile kFactorialsOutput{"Fatorial.txt", 1};

// The report's line for a failure while the file's unit is in use.
inline std::string apparent_state(const ProgramFile &file) {
  return "apparent state: unit " + std::to_string(file.unit) + " named " + file.name + "\n";
}

} // namespace testing_support

#endif
