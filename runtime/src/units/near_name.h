// After an OPEN that found no input: a name in its folder that nearly
// matches, as Explorer's hidden extensions and a spreadsheet's own
// extension make them, read from the folder at the failure only.
#ifndef RUNTIME_NEAR_NAME_H
#define RUNTIME_NEAR_NAME_H

#include <cstddef>

#include "fatal/fatal.h"

namespace rt {

// How many of a folder's names are looked at, so that a huge folder does
// not hold up the report.
inline constexpr std::size_t kNamesExamined = 10000;

// A "note:" and a "help:" line for the nearest such name to path, if its
// folder holds one; nothing otherwise.
void add_near_name_lines(ReportText &report, const char *path);

} // namespace rt

#endif
