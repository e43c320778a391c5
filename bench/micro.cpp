// Micro-benchmarks of the per-pair work of powers: reading a pair,
// computing its power, formatting the result.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "input_stream.h"
#include "list_input.h"
#include "list_output.h"
#include "power_real_int.h"

namespace {

struct Pair {
  float base;
  std::int32_t exponent;
};

// A fixed table, so that every run measures the same operands and the
// loop cannot be folded into a constant.
std::vector<Pair> make_pairs(std::int32_t lowest, std::int32_t highest) {
  std::mt19937 engine(6);
  std::uniform_real_distribution<float> base(-12.0f, 12.0f);
  std::uniform_int_distribution<std::int32_t> exponent(lowest, highest);
  std::vector<Pair> pairs(4096);
  for (Pair &pair : pairs)
    pair = {base(engine), exponent(engine)};
  return pairs;
}

void run_power(benchmark::State &state, const std::vector<Pair> &pairs) {
  std::size_t next = 0;
  for (auto _ : state) {
    const Pair &pair = pairs[next];
    benchmark::DoNotOptimize(power_real_int(pair.base, pair.exponent));
    next = (next + 1) % pairs.size();
  }
  state.SetItemsProcessed(state.iterations());
}

// Exponents as the benchmark inputs hold them.
void BM_power_real_int_small(benchmark::State &state) {
  static const std::vector<Pair> pairs = make_pairs(-20, 20);
  run_power(state, pairs);
}
BENCHMARK(BM_power_real_int_small);

// The longest squaring chains: 31 steps.
void BM_power_real_int_large(benchmark::State &state) {
  static const std::vector<Pair> pairs = make_pairs(INT32_MIN, INT32_MAX);
  run_power(state, pairs);
}
BENCHMARK(BM_power_real_int_large);

// Input text in the forms bench/generate_input.py writes: small integers,
// decimals of up to six fraction digits, exponent forms with E, e, D, d or a
// bare sign, negative bases and exponents.
std::string base_text(std::mt19937 &engine) {
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> digit(0, 9);
  std::string text = percent(engine) < 30 ? "-" : "";
  const int form = percent(engine);
  if (form < 25) {
    text += std::to_string(std::uniform_int_distribution<int>(0, 12)(engine));
  } else if (form < 70) {
    static const int wholes[] = {0, 0, 1, 1, 2, 3, 5, 7, 10, 12, 99, 1234};
    text += std::to_string(wholes[std::uniform_int_distribution<int>(0, 11)(engine)]) + ".";
    for (int i = std::uniform_int_distribution<int>(1, 6)(engine); i > 0; --i)
      text += static_cast<char>('0' + digit(engine));
  } else {
    text += static_cast<char>('1' + digit(engine) % 9);
    text += '.';
    for (int i = std::uniform_int_distribution<int>(0, 4)(engine); i > 0; --i)
      text += static_cast<char>('0' + digit(engine));
    const int power = std::uniform_int_distribution<int>(-4, 4)(engine);
    static const char letters[] = "EEEeeDd";
    if (percent(engine) >= 5)
      text += letters[std::uniform_int_distribution<int>(0, 6)(engine)];
    text += power < 0 ? '-' : '+';
    text += std::to_string(std::abs(power));
  }
  return text;
}

std::string exponent_text(std::mt19937 &engine) {
  const int form = std::uniform_int_distribution<int>(0, 99)(engine);
  if (form < 94)
    return std::to_string(std::uniform_int_distribution<int>(-20, 20)(engine));
  if (form < 99)
    return std::to_string(std::uniform_int_distribution<int>(-60, 60)(engine));
  return std::to_string(
      std::uniform_int_distribution<std::int32_t>(-2000000000, 2000000000)(engine));
}

constexpr std::int32_t kTextPairs = 10000;

const std::string &input_text() {
  static const std::string *text = [] {
    std::mt19937 engine(6);
    auto *made = new std::string(std::to_string(kTextPairs) + "\n");
    for (std::int32_t i = 0; i < kTextPairs; ++i)
      *made += base_text(engine) + " " + exponent_text(engine) + "\n";
    return made;
  }();
  return *text;
}

// One READ of the count, then one READ of each pair, as powers makes them.
void BM_read_pairs(benchmark::State &state) {
  const std::string &text = input_text();
  rt::InputStream input;
  rt::ListReader reader;
  for (auto _ : state) {
    input.attach_memory(text.data(), text.size());
    std::int32_t count = 0;
    if (reader.begin(input) != rt::ListError::None ||
        reader.read_integer(count) != rt::ListError::None || reader.end() != rt::ListError::None)
      state.SkipWithError("count not read");
    float base = 0;
    std::int32_t exponent = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      rt::ListError error = reader.begin(input);
      if (error == rt::ListError::None)
        error = reader.read_real(base);
      if (error == rt::ListError::None)
        error = reader.read_integer(exponent);
      if (error == rt::ListError::None)
        error = reader.end();
      if (error != rt::ListError::None) {
        state.SkipWithError("pair not read");
        break;
      }
      benchmark::DoNotOptimize(base);
      benchmark::DoNotOptimize(exponent);
    }
  }
  state.SetItemsProcessed(state.iterations() * kTextPairs);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_read_pairs);

// The values powers writes for the input above: mostly plain and exponent
// forms, with some infinities and subnormals among them.
std::vector<float> output_values() {
  const std::string &text = input_text();
  rt::InputStream input;
  input.attach_memory(text.data(), text.size());
  rt::ListReader reader;
  std::int32_t count = 0;
  reader.begin(input);
  reader.read_integer(count);
  reader.end();
  std::vector<float> values;
  for (std::int32_t i = 0; i < count; ++i) {
    float base = 0;
    std::int32_t exponent = 0;
    reader.begin(input);
    reader.read_real(base);
    reader.read_integer(exponent);
    reader.end();
    values.push_back(power_real_int(base, exponent));
  }
  return values;
}

void run_format(benchmark::State &state, const std::vector<float> &values) {
  char text[rt::kMaxItemLength];
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rt::format_real(values[next], text));
    benchmark::ClobberMemory();
    next = next + 1 == values.size() ? 0 : next + 1;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_format_real_powers(benchmark::State &state) {
  static const std::vector<float> values = output_values();
  run_format(state, values);
}
BENCHMARK(BM_format_real_powers);

// Every magnitude single precision has, in equal measure.
void BM_format_real_bit_patterns(benchmark::State &state) {
  static const std::vector<float> values = [] {
    std::mt19937 engine(6);
    std::vector<float> made;
    while (made.size() < 4096) {
      float value = std::bit_cast<float>(static_cast<std::uint32_t>(engine()));
      if (std::isfinite(value))
        made.push_back(value);
    }
    return made;
  }();
  run_format(state, values);
}
BENCHMARK(BM_format_real_bit_patterns);

} // namespace

BENCHMARK_MAIN();
