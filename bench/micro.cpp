// Micro-benchmarks of the per-pair work of powers: reading a pair,
// computing its power, formatting the result.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "power_real_int.h"
#include "reader/list_input.h"
#include "stream/input_stream.h"
#include "text/list_output.h"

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

// The input file of bench/generate_input.py that main loads: the text
// that powers reads, here read from memory.
const std::string *input = nullptr;

const std::string &input_text() { return *input; }

// One READ of the count, then one READ of each pair, as powers makes them.
void BM_read_pairs(benchmark::State &state) {
  const std::string &text = input_text();
  rt::InputStream input;
  rt::ListReader reader;
  std::int32_t count = 0;
  for (auto _ : state) {
    input.attach_memory(text.data(), text.size());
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
  state.SetItemsProcessed(state.iterations() * count);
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

// Usage: micro INPUT_FILE [benchmark options]
int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: micro INPUT_FILE [benchmark options]\n"
                         "INPUT_FILE: as bench/generate_input.py writes it\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  if (!file) {
    std::fprintf(stderr, "micro: cannot read %s\n", argv[1]);
    return 2;
  }
  input = new std::string(text.str());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
