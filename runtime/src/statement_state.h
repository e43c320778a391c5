// The I/O statement under way, or the last one: the statements find their
// unit through it, and the fatal report shows it.
#ifndef RUNTIME_STATEMENT_STATE_H
#define RUNTIME_STATEMENT_STATE_H

#include <cstdint>

namespace rt {

// One word, which a statement's start sets in one store.
struct StatementState {
  enum class Kind : std::uint16_t { None, Read, Write };
  // The unit of the statement under way, OPEN and CLOSE included; -1
  // before the first statement or for a number outside the unit table,
  // which the table keeps within this type.
  std::int16_t unit = -1;
  Kind last = Kind::None; // the last READ or WRITE begun
};
inline constinit StatementState statement_state_now;
inline StatementState &statement_state() { return statement_state_now; }

} // namespace rt

#endif
