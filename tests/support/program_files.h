// The programs' files and the units they are connected to, as the tests
// and fuzzers expect them. Header-only.
#ifndef TESTS_PROGRAM_FILES_H
#define TESTS_PROGRAM_FILES_H

#include <algorithm>
#include <string>

#include "platform.h"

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

// The report's line after a failed OPEN of file in directory.
enum class OpenFailure { Reading, Creating, InTheWay };
inline std::string open_failure_line(const std::string &directory, const ProgramFile &file,
                                     OpenFailure failure) {
  const char *why = failure == OpenFailure::Reading    ? "cannot open it for reading"
                    : failure == OpenFailure::Creating ? "cannot create it"
                                                       : "an earlier output is in the way: move or "
                                                         "remove it, then run again";
  return full_path(directory, file.name) + ": " + why + "\n";
}

// Report lines written in a test with the input's bare name at their
// starts ("PotenciasEntrada.txt:3:3: ..."), as the report gives them: by
// the input's full path in directory.
inline std::string located_in(const std::string &directory, const std::string &lines) {
  const std::string bare = std::string(kPowersInput.name) + ":";
  const std::string full = full_path(directory, kPowersInput.name) + ":";
  std::string located;
  for (std::size_t start = 0; start < lines.size();) {
    const std::size_t end = std::min(lines.find('\n', start), lines.size() - 1) + 1;
    const std::string line = lines.substr(start, end - start);
    located += line.starts_with(bare) ? full + line.substr(bare.size()) : line;
    start = end;
  }
  return located;
}

// "N | text" and the caret line under it, as a report shows a line of the
// input.
inline std::string shown(std::size_t line, const std::string &text, std::size_t caret) {
  const std::string number = std::to_string(line);
  return " " + number + " | " + text + "\n " + std::string(number.size(), ' ') + " | " +
         std::string(caret, ' ') + "^\n";
}

// The note on the first READ that took values from more than one line:
// read, which began on line first, took the value at later:column. Its
// line and caret follow, then help_for_a_missing_value(first).
inline std::string spanned_read_note(long long read, long long first, long long later,
                                     long long column) {
  return std::string(kPowersInput.name) + ":" + std::to_string(later) + ":" +
         std::to_string(column) + ": note: read " + std::to_string(read) +
         ", the first to take values from more than one line, began on line " +
         std::to_string(first) + " and took this value from line " + std::to_string(later) + "\n";
}
inline std::string help_for_a_missing_value(long long first) {
  return "help: if each line holds the values of one read, a value is missing from line " +
         std::to_string(first) + "\n";
}
// At an end of the input between READs where none did.
inline const std::string kNoReadSpannedLines =
    "note: no read took values from more than one line, so no line lacks a value\n"
    "help: if a count at the input's start says how many lines follow, check it\n";

// The note and help on a line of words where numbers are due.
inline const std::string kHeaderRow =
    "note: the line holds words where numbers are due, as a header row of column names does\n"
    "help: delete the header row, or save the file without column names, so that every line "
    "holds numbers\n";

// The note at the end of the input on the line that holds the first taken
// items of read, shown as text with a caret after it, and its help.
inline std::string short_line_note(long long read, long long line, int taken,
                                   const std::string &text) {
  const std::string at = std::to_string(line);
  return std::string(kPowersInput.name) + ":" + at + ": note: read " + std::to_string(read) +
         " took " + std::to_string(taken) + (taken == 1 ? " item" : " items") + " from line " + at +
         ", and the input ends before its item " + std::to_string(taken + 1) + "\n " + at + " | " +
         text + "\n " + std::string(at.size(), ' ') + " | " + std::string(text.size(), ' ') +
         "^\nhelp: give line " + at +
         " the value it lacks (a spreadsheet writes an empty cell as nothing)\n";
}

// Where a Ctrl+Z ended the input on Windows, at line:column.
inline std::string ctrl_z_ends_the_input(long long line, long long column) {
  return std::string(kPowersInput.name) + ":" + std::to_string(line) + ":" +
         std::to_string(column) +
         ": note: the byte 1A (Ctrl+Z) here ends the input, as Windows reads a text file, so that "
         "nothing after it is read\n"
         "help: remove the Ctrl+Z, which old tools and \"copy /a\" put at the end of a file, so "
         "that the lines after it are read\n";
}
// A value that holds a Ctrl+Z, where it is a byte like any other.
inline const std::string kCtrlZInTheValue =
    "note: the value holds the byte 1A (Ctrl+Z), which old tools and \"copy /a\" put at the end "
    "of a file and which ends its text on Windows\n"
    "help: remove the Ctrl+Z and save the file again\n";

// The last line of a failed READ's report.
inline const std::string kCheckerHelp =
    "help: powers-check, run in this folder, shows every problem in the input and how powers "
    "reads each line\n";

// A failed READ's report's lines after its "lately" line: those that say
// where the fault is, without the help that names the checker, which must
// end them.
inline std::string after_the_lately_line(const std::string &report) {
  const std::size_t lately = report.find("\nlately ");
  if (lately == std::string::npos)
    return "no \"lately\" line in: " + report;
  std::string lines = report.substr(report.find('\n', lately + 1) + 1);
  if (!lines.ends_with(kCheckerHelp))
    return "no help that names the checker at the end of: " + lines;
  lines.resize(lines.size() - kCheckerHelp.size());
  return lines;
}

// The report's line after a failed WRITE or close of file.
inline std::string records_line(const ProgramFile &file, int records) {
  return std::string(file.name) + ": " + std::to_string(records) +
         (records == 1 ? " whole record" : " whole records") + " written before the failure\n";
}

} // namespace testing_support

#endif
