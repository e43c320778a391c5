// The reader's numbers against the C library, and the writer against the
// reader.
//
// Every word of the input that is a list-directed number must read as
// strtod reads it, with the digits past the 40th significant one taken as
// zeros: the same double, then the same float for a real item, and for an
// integer item the value cut toward zero or the out-of-range error. The
// first four bytes, as a float and as an integer, and every real read, must
// come back bit for bit when written as a record and read again.
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "reader/list_input.h"
#include "text/list_output.h"

namespace {

[[noreturn]] void fail(const char *what, const std::string &text) {
  std::fprintf(stderr, "number_fuzzer: %s: \"%s\"\n", what, text.c_str());
  std::abort();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A word in the list-directed grammar of a number, and its text as strtod
// reads it. Written apart from the tokeniser, from the grammar alone.
struct Candidate {
  bool valid = false;
  bool integer_form = true; // no point, no exponent letter
  std::string c_text;
};

Candidate parse_candidate(const std::string &word) {
  Candidate candidate;
  std::size_t i = 0;
  const std::size_t n = word.size();
  std::string &out = candidate.c_text;
  if (i < n && (word[i] == '+' || word[i] == '-'))
    out += word[i++];
  int mantissa_digits = 0;
  int significant = 0;
  auto take_digits = [&] {
    for (; i < n && is_digit(word[i]); ++i, ++mantissa_digits) {
      if (significant > 0 || word[i] != '0')
        ++significant;
      // Dropped without rounding, yet still moving the point.
      out += significant > rt::NumberText::kMaxDigits ? '0' : word[i];
    }
  };
  take_digits();
  if (i < n && word[i] == '.') {
    candidate.integer_form = false;
    out += word[i++];
    take_digits();
  }
  if (mantissa_digits == 0)
    return candidate;
  if (i < n) {
    const char c = word[i];
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
      candidate.integer_form = false;
      ++i;
    } else if (c != '+' && c != '-') {
      return candidate;
    }
    out += 'e';
    if (i < n && (word[i] == '+' || word[i] == '-'))
      out += word[i++];
    const std::size_t first = i;
    std::int64_t exponent = 0;
    for (; i < n && is_digit(word[i]); ++i) {
      exponent = exponent * 10 + (word[i] - '0');
      if (exponent > 99999999)
        return candidate;
      out += word[i];
    }
    if (i == first)
      return candidate;
  }
  candidate.valid = i == n;
  return candidate;
}

float read_real(const std::string &text, rt::ListError &error) {
  rt::InputStream input;
  input.attach_memory(text.data(), text.size());
  rt::ListReader reader;
  float value = 0;
  error = reader.begin(input);
  if (error == rt::ListError::None)
    error = reader.read_real(value);
  return value;
}

void check_word(const std::string &word) {
  const Candidate candidate = parse_candidate(word);
  if (!candidate.valid)
    return;
  const double expected = std::strtod(candidate.c_text.c_str(), nullptr);

  rt::InputStream input;
  input.attach_memory(word.data(), word.size());
  rt::ListItem item;
  if (rt::ListTokenizer(input).next(item, rt::ItemType::Real) != rt::ListError::None ||
      item.kind != rt::ListItem::Kind::Value)
    fail("a number does not scan", word);
  if (std::bit_cast<std::uint64_t>(rt::to_double(item.number)) !=
      std::bit_cast<std::uint64_t>(expected))
    fail("double differs from strtod", word);

  rt::ListError error;
  const float real = read_real(word, error);
  if (error != rt::ListError::None)
    fail("a number does not read as a real", word);
  if (std::bit_cast<std::uint32_t>(real) !=
      std::bit_cast<std::uint32_t>(static_cast<float>(expected)))
    fail("float differs from strtod's double rounded", word);

  input.attach_memory(word.data(), word.size());
  rt::ListReader reader;
  std::int32_t integer = 0;
  reader.begin(input);
  error = reader.read_integer(integer);
  const double cut = std::trunc(expected);
  if (!candidate.integer_form) {
    if (error != rt::ListError::InvalidInteger)
      fail("a point or exponent letter read as an integer", word);
  } else if (cut >= -2147483648.0 && cut <= 2147483647.0) {
    if (error != rt::ListError::None || integer != static_cast<std::int32_t>(cut))
      fail("integer differs from strtod's cut toward zero", word);
  } else if (error != rt::ListError::IntegerOutOfRange) {
    fail("an integer beyond 32 bits is not refused", word);
  }
}

void check_real_round_trip(float value) {
  if (!std::isfinite(value))
    return;
  char text[rt::kMaxItemLength + 1];
  std::size_t length = rt::format_real(value, text);
  const std::string record(text, length);
  rt::ListError error;
  const float back = read_real(record + "\n", error);
  // Negative zero is written like zero.
  const float expected = value == 0 ? 0.0f : value;
  if (error != rt::ListError::None ||
      std::bit_cast<std::uint32_t>(back) != std::bit_cast<std::uint32_t>(expected))
    fail("a real written and read back differs", record);
}

void check_integer_round_trip(std::int32_t value) {
  char text[rt::kMaxItemLength + 1];
  const std::string record(text, rt::format_integer(value, text));
  rt::InputStream input;
  const std::string line = record + "\n";
  input.attach_memory(line.data(), line.size());
  rt::ListReader reader;
  std::int32_t back = 0;
  reader.begin(input);
  if (reader.read_integer(back) != rt::ListError::None || back != value)
    fail("an integer written and read back differs", record);
}

bool separates(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == '/';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size >= 4) {
    std::uint32_t bits;
    std::memcpy(&bits, data, sizeof bits);
    check_real_round_trip(std::bit_cast<float>(bits));
    check_integer_round_trip(std::bit_cast<std::int32_t>(bits));
  }
  const std::string text(reinterpret_cast<const char *>(data), size);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && !separates(text[end]))
      ++end;
    if (end > start) {
      const std::string word = text.substr(start, end - start);
      check_word(word);
      rt::ListError error;
      const float value = read_real(word, error);
      if (error == rt::ListError::None)
        check_real_round_trip(value);
    }
    start = end + 1;
  }
  return 0;
}
