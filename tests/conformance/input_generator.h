// Random inputs for powers from the grammar of its input file: counts,
// pairs over one or two lines, separators, null values, slashes, repeat
// factors, every number form, text after the values, CR LF line ends, a
// last line without its end, and now and then one malformed value. ASCII
// only: bytes above 0x7F read differently from run to run in the reference.
#ifndef TESTS_CONFORMANCE_INPUT_GENERATOR_H
#define TESTS_CONFORMANCE_INPUT_GENERATOR_H

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "known_differences.h"

namespace conformance {

struct GeneratedInput {
  std::string text;
  std::vector<Provoked> provoked;
};

// The same inputs for a seed on every platform: mt19937's sequence is fixed
// by the standard, and its numbers are mapped here by plain arithmetic
// rather than by the library's distributions.
class InputGenerator {
public:
  explicit InputGenerator(std::uint32_t seed) : random_(seed) {}

  GeneratedInput next();

private:
  unsigned below(unsigned bound) { return static_cast<unsigned>(random_() % bound); }
  bool chance(unsigned percent) { return below(100) < percent; }
  const char *one_of(std::initializer_list<const char *> choices) {
    return choices.begin()[below(static_cast<unsigned>(choices.size()))];
  }
  void provoke(Provoked difference);
  bool last_value_is_a_repeat() const;

  std::string digits(unsigned count);
  std::string blanks();
  std::string separator();
  std::string text_after_values();

  int count_line();
  void pair_lines();
  enum class ItemType { Integer, Real };
  std::string malformed_value(ItemType type);
  void malformed_pair();

  static bool beyond_32_bits(const std::string &digits, int scale);
  std::string real();
  // |value| below 1000, so that a repeated copy fits an integer item.
  std::string small_real();
  std::string exponent();

  std::mt19937 random_;
  GeneratedInput input_;
  std::string line_end_;
  bool malformed_due_ = false;
};

} // namespace conformance

#endif
