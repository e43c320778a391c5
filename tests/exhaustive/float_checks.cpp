/*
 * Puts one float, given by its bits, through the run-time's own code and compares the outcome with
 * an independent expectation. Formatting is held against a printf-based text, reading against the
 * float that was written, and powers against a model. The checks share no state that changes and
 * work in local buffers, each filling the caller's description only when it fails. Results are
 * compared by bits or by text where == would miss a difference, such as the sign of zero.
 */
#include "float_checks.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "power_model.h"
#include "power_real_int.h"
#include "printf_oracle.h"
#include "reader/list_input.h"
#include "stream/input_stream.h"
#include "system/system.h"
#include "text/list_output.h"
#include "words/report_words.h"

namespace exhaustive {

using testing_support::model_power;
using testing_support::same_float;

namespace {

float float_of(std::uint32_t bits) { return std::bit_cast<float>(bits); }
std::uint32_t bits_of(float value) { return std::bit_cast<std::uint32_t>(value); }

// The item as the record shows it, for a description: the line end spelt.
std::string shown(std::string_view text) {
  std::string result;
  for (char c : text)
    result += c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
  return result;
}

} // namespace

bool check_formatting(std::uint32_t bits, char *description) {
  const float value = float_of(bits);
  char item[rt::kMaxItemLength];
  // format_real returns the length, which bounds the view; no NUL is needed after the item.
  const std::string_view written(item, rt::format_real(value, item));
  const std::string expected = testing_support::expected_real_item(value);
  if (written == expected)
    return true;
  std::snprintf(description, kDescriptionSize, "0x%08x (%.9g): run-time \"%s\", printf \"%s\"",
                static_cast<unsigned>(bits), static_cast<double>(value), shown(written).c_str(),
                expected.c_str());
  return false;
}

bool check_round_trip(std::uint32_t bits, char *description) {
  const float value = float_of(bits);
  // The record as the file holds it, with the NUL the stream wants after it.
  char record[rt::kMaxItemLength + 8];
  std::size_t length = rt::format_real(value, record);
  std::memcpy(record + length, rt::sys::kRecordEnd.data(), rt::sys::kRecordEnd.size());
  length += rt::sys::kRecordEnd.size();
  // Not counted in length, so the stream sees the record end as its last bytes.
  record[length] = '\0';

  rt::InputStream input;
  input.attach_memory(record, length);
  rt::ListReader reader;
  // A marker that shows whether read_real stored anything when it failed.
  constexpr std::uint32_t kUntouched = 0x12345678;
  float read = float_of(kUntouched);
  // Each step runs only if those before it succeeded, so error keeps the first failure.
  rt::ListError error = reader.begin(input);
  if (error == rt::ListError::None)
    error = reader.read_real(read);
  if (error == rt::ListError::None)
    error = reader.end();

  bool passes;
  // Negative zero equals 0, so 0x80000000 is expected back as 0x00000000. Any other finite value
  // must return bit for bit, which nine significant digits are enough for.
  if (std::isfinite(value))
    passes = error == rt::ListError::None && bits_of(read) == bits_of(value == 0 ? 0.0f : value);
  else
    passes = error == rt::ListError::InvalidNumber && bits_of(read) == kUntouched;
  if (passes)
    return true;
  // Used below only when there is an error; a wrong value read without one is reported as "no
  // error".
  const rt::words::FailureText failure = rt::words::failure_text(error, rt::ReadStep::ListIn, 0);
  std::snprintf(
      description, kDescriptionSize, "0x%08x (%.9g): record \"%s\" read as 0x%08x (%.9g), %s%s%s",
      static_cast<unsigned>(bits), static_cast<double>(value),
      shown(std::string_view(record, length)).c_str(), static_cast<unsigned>(bits_of(read)),
      static_cast<double>(read), error == rt::ListError::None ? "no error" : failure.context,
      error == rt::ListError::None ? "" : ": ", error == rt::ListError::None ? "" : failure.reason);
  return false;
}

bool check_power(std::uint32_t bits, char *description) {
  const float base = float_of(bits);
  // Stops at the first exponent that differs, so a pattern counts as one difference at most,
  // however many of its powers are wrong.
  for (std::int32_t exponent : kExponents) {
    const float result = power_real_int(base, exponent);
    const float model = model_power(base, exponent);
    if (!same_float(result, model)) {
      std::snprintf(description, kDescriptionSize,
                    "0x%08x (%.9g) ** %ld: power_real_int 0x%08x (%.9g), model 0x%08x (%.9g)",
                    static_cast<unsigned>(bits), static_cast<double>(base),
                    static_cast<long>(exponent), static_cast<unsigned>(bits_of(result)),
                    static_cast<double>(result), static_cast<unsigned>(bits_of(model)),
                    static_cast<double>(model));
      return false;
    }
  }
  return true;
}

} // namespace exhaustive
