// Micro-benchmarks of the per-pair work of powers.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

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

// Reader (count and pairs from an in-memory text) and real formatting:
// their benchmarks go here once the run-time exposes those steps.

} // namespace

BENCHMARK_MAIN();
