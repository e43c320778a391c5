// Checks every float, or every k-th, on all cores: the text of its record,
// the record read back, and its powers. Exits 1 on any difference.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "float_checks.h"

namespace {

using Clock = std::chrono::steady_clock;

// A 32-bit type cannot hold 2^32, so this count and the indices bounded by it are 64-bit.
constexpr std::uint64_t kPatterns = std::uint64_t{1} << 32;
// Patterns a thread claims at one time. At stride 1 a pass takes 2^32 / 65536 = 65536 claims, so
// the threads seldom meet at the shared counter.
constexpr std::uint64_t kChunk = 1 << 16;
// Differences kept with their text for each check; later ones are only counted, so a check that
// fails everywhere does not fill the memory.
constexpr std::size_t kShown = 5;

struct NamedCheck {
  const char *name; // as --check takes it
  const char *title;
  exhaustive::Check check; // null where it does not apply
};

// A check's place here is also its place in Options::chosen, and main runs the checks in this
// order.
constexpr NamedCheck kChecks[] = {
#ifdef _WIN32
    // The run-time writes what msvcrt's own "%.9G" writes.
    {"formatting", "formatting", nullptr},
#else
    {"formatting", "formatting", exhaustive::check_formatting},
#endif
    {"round-trip", "round trip", exhaustive::check_round_trip},
    {"power", "power, 13 exponents each", exhaustive::check_power},
};
constexpr std::size_t kCheckCount = std::size(kChecks);

struct Options {
  std::uint64_t stride = 1;
  bool special = false;
  bool chosen[kCheckCount] = {}; // none chosen: all
  // 0 stands for not given; parse puts the number of cores in its place.
  unsigned threads = 0;
  // 0 means no progress lines.
  unsigned progress_seconds = 0;
};

[[noreturn]] void usage() {
  std::fprintf(stderr, "usage: exhaustive_check [--stride K] [--special] [--threads N] "
                       "[--progress SECONDS] [--check NAME]...\n"
                       "  --stride K   every K-th bit pattern, from 0 (default 1: all 2^32)\n"
                       "  --special    the special values too (zeros, subnormal edges,\n"
                       "               FLT_MAX, infinities, NaNs)\n"
                       "  --threads N  default: one for each core\n"
                       "  --progress S a line on standard error every S seconds\n"
                       "  --check NAME formatting, round-trip or power (default: all)\n");
  // Status 2 keeps a wrong command line apart from status 1, which means differences.
  std::exit(2);
}

std::uint64_t number_argument(const char *text, std::uint64_t low, std::uint64_t high) {
  char *end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // A text with no digits leaves end at text, and trailing characters leave it short of the NUL.
  // The minus sign needs its own test because strtoull accepts it and wraps the value round. A
  // number too large comes back as the greatest value and so fails against high.
  if (end == text || *end != '\0' || text[0] == '-' || value < low || value > high)
    usage();
  return value;
}

std::size_t check_index(const char *name) {
  for (std::size_t i = 0; i < kCheckCount; ++i)
    if (std::strcmp(name, kChecks[i].name) == 0)
      return i;
  usage();
}

Options parse(int argc, char **argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const char *word = argv[i];
    // An option that lacks its value as the last word matches no branch below and ends in usage().
    const bool has_value = i + 1 < argc;
    if (std::strcmp(word, "--special") == 0)
      options.special = true;
    else if (std::strcmp(word, "--stride") == 0 && has_value)
      options.stride = number_argument(argv[++i], 1, kPatterns);
    else if (std::strcmp(word, "--threads") == 0 && has_value)
      options.threads = static_cast<unsigned>(number_argument(argv[++i], 1, 1024));
    else if (std::strcmp(word, "--progress") == 0 && has_value)
      options.progress_seconds = static_cast<unsigned>(number_argument(argv[++i], 1, 86400));
    else if (std::strcmp(word, "--check") == 0 && has_value)
      options.chosen[check_index(argv[++i])] = true;
    else
      usage();
  }
  // hardware_concurrency may return 0 where the number of cores is unknown; with no thread at all
  // a pass would compare nothing.
  if (options.threads == 0)
    options.threads = std::max(1u, std::thread::hardware_concurrency());
  // Decided only after the last word, since each --check adds one to the choice.
  if (std::find(std::begin(options.chosen), std::end(options.chosen), true) ==
      std::end(options.chosen))
    std::fill(std::begin(options.chosen), std::end(options.chosen), true);
  return options;
}

// The patterns of a run: index i is the i-th strided pattern, and past
// them the special values.
struct Patterns {
  // Declared before total, whose initializer reads it. Pattern 0 is the one added after the
  // division: stride 3 gives 4294967295 / 3 + 1 = 1431655766 patterns, and stride 2^32 gives just
  // pattern 0.
  std::uint64_t strided;
  std::uint64_t total;

  explicit Patterns(const Options &options)
      : strided((kPatterns - 1) / options.stride + 1),
        total(strided + (options.special ? std::size(exhaustive::kSpecialValues) : 0)) {}

  std::uint32_t at(std::uint64_t index, std::uint64_t stride) const {
    // The product fits in 32 bits, as the last strided index times the stride is at most 2^32 - 1.
    return index < strided ? static_cast<std::uint32_t>(index * stride)
                           : exhaustive::kSpecialValues[index - strided];
  }
};

// One check over all the patterns, shared by its threads.
class Pass {
public:
  // Keeps a reference to patterns, which must outlive the pass.
  Pass(exhaustive::Check check, const Patterns &patterns, std::uint64_t stride)
      : check_(check), patterns_(patterns), stride_(stride) {}

  // Run by every thread of the pass at once. Each claims chunks from next_ until none is left, so
  // a slow chunk holds up only its own thread.
  void work() {
    char description[exhaustive::kDescriptionSize];
    for (;;) {
      // The addition is atomic, so no two threads get the same chunk. Each thread adds once more
      // after the end, which 64 bits hold easily.
      const std::uint64_t first = next_.fetch_add(kChunk);
      if (first >= patterns_.total)
        return;
      // The last chunk may be short: stride 2^32 with the 18 special values makes 19 patterns, all
      // in one chunk.
      const std::uint64_t last = std::min(first + kChunk, patterns_.total);
      std::uint64_t differences = 0;
      for (std::uint64_t i = first; i < last; ++i) {
        if (check_(patterns_.at(i, stride_), description))
          continue;
        ++differences;
        // Locked only for a difference, so patterns that pass cost no lock.
        const std::lock_guard<std::mutex> lock(shown_mutex_);
        if (shown_.size() < kShown)
          shown_.emplace_back(description);
      }
      // Added before done_, so that once done() reaches the total, differences() is complete too.
      differences_ += differences;
      done_ += last - first;
    }
  }

  std::uint64_t done() const { return done_; }
  std::uint64_t differences() const { return differences_; }
  // The first differences met, in full; which are first depends on the
  // threads' order.
  const std::vector<std::string> &shown() const { return shown_; }

private:
  exhaustive::Check check_;
  const Patterns &patterns_;
  std::uint64_t stride_;
  std::atomic<std::uint64_t> next_{0};
  std::atomic<std::uint64_t> done_{0};
  std::atomic<std::uint64_t> differences_{0};
  // Guards shown_ while the threads work. shown() reads without it, so it may be called only after
  // they are joined.
  std::mutex shown_mutex_;
  std::vector<std::string> shown_;
};

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs one check and prints its line; returns its differences.
std::uint64_t run(const char *name, exhaustive::Check check, const Options &options,
                  const Patterns &patterns) {
  Pass pass(check, patterns, options.stride);
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < options.threads; ++i)
    threads.emplace_back(&Pass::work, &pass);
  // The calling thread does the reporting. It looks every 200 ms, so a line may come that much
  // late, and so may the end of the pass, which the printed time then includes.
  if (options.progress_seconds > 0) {
    Clock::time_point report = start;
    while (pass.done() < patterns.total) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (seconds_since(report) < options.progress_seconds)
        continue;
      report = Clock::now();
      const double elapsed = seconds_since(start);
      std::fprintf(stderr, "%s: %llu of %llu patterns, %llu differences, %.0f s, %.0f patterns/s\n",
                   name, static_cast<unsigned long long>(pass.done()),
                   static_cast<unsigned long long>(patterns.total),
                   static_cast<unsigned long long>(pass.differences()), elapsed,
                   static_cast<double>(pass.done()) / elapsed);
    }
  }
  // Needed before shown() is read below, and before the pass the threads work on goes out of
  // scope.
  for (std::thread &thread : threads)
    thread.join();
  std::printf("%s: %llu patterns compared, %llu differences, %.1f s\n", name,
              static_cast<unsigned long long>(pass.done()),
              static_cast<unsigned long long>(pass.differences()), seconds_since(start));
  for (const std::string &difference : pass.shown())
    std::printf("  %s\n", difference.c_str());
  // Sends each check's result out at once, even where standard output is a file or pipe and would
  // be buffered until the end.
  std::fflush(stdout);
  return pass.differences();
}

} // namespace

int main(int argc, char **argv) {
  const Options options = parse(argc, argv);
  const Patterns patterns(options);
  if (options.stride == 1)
    std::printf("every bit pattern");
  else
    std::printf("every %llu-th bit pattern from 0",
                static_cast<unsigned long long>(options.stride));
  std::printf("%s, %u threads\n", options.special ? ", and the special values" : "",
              options.threads);
  std::fflush(stdout);
  std::uint64_t differences = 0;
  for (std::size_t i = 0; i < kCheckCount; ++i) {
    if (!options.chosen[i])
      continue;
    // A check that does not apply is named in the output but adds nothing to the differences or
    // the exit status.
    if (kChecks[i].check == nullptr)
      std::printf("%s: not compared on Windows, whose records are msvcrt's \"%%.9G\"\n",
                  kChecks[i].title);
    else
      differences += run(kChecks[i].title, kChecks[i].check, options, patterns);
  }
  std::printf("%s\n", differences == 0 ? "no differences" : "DIFFERENCES FOUND");
  return differences == 0 ? 0 : 1;
}
