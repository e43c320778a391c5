// Preloaded into a program under test (LD_PRELOAD), makes chosen calls on
// chosen files fail as a failing disk or file system would. The plan comes
// from INJECTED_FAULTS: rules apart by blanks, each CALL:FILE:FAULT[@N],
// where FILE is the file's name without its directory, the fault holds
// from the Nth such call on (the first if no N), and
//   CALL is read, pread, write, close, ftruncate or fstat;
//   FAULT is fail=EIO (or ENOSPC): the call fails so; close still closes,
//         as Linux's does after a late write error;
//         zero: a write takes nothing and returns 0;
//         pieces=K: a read, pread or write moves at most K bytes.
// The run-time calls some of these from its signal handlers, so the
// interposed calls stay async-signal-safe: the plan is read and the real
// calls found at load time.
// With PRELOADED_HANDLER=N it also sets, at load and so before the
// program's start-up, as a user's preloaded library may, a handler of
// signal N that writes kPreloadedHandlerLine (program_run.h) and ends the
// process by the signal.
#undef _FORTIFY_SOURCE // its inline read() would clash with the one here

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

enum class Call { Read, Pread, Write, Close, Ftruncate, Fstat };
enum class Fault { Fail, Zero, Pieces };

struct Rule {
  Call call;
  char file[64];
  Fault fault;
  long value; // errno for Fail, K for Pieces
  long from;  // the first call it holds for
  long calls; // on its file so far
};

constexpr int kMaxRules = 8;
Rule rules[kMaxRules];
int rule_count = 0;

// A write that takes nothing, over and over, means a caller that spins:
// the run ends here, plainly, instead of hanging the test.
constexpr long kZeroWritesBeforeGivingUp = 10000;
long zero_writes = 0;

void complain(const char *text) {
  ssize_t ignored = ::syscall(SYS_write, 2, text, std::strlen(text));
  (void)ignored;
}

[[noreturn]] void give_up(const char *text) {
  complain("fault injection: ");
  complain(text);
  complain("\n");
  ::_exit(125);
}

bool parse_call(const char *word, std::size_t length, Call &call) {
  static constexpr struct {
    const char *name;
    Call call;
  } kCalls[] = {{"read", Call::Read},   {"pread", Call::Pread},         {"write", Call::Write},
                {"close", Call::Close}, {"ftruncate", Call::Ftruncate}, {"fstat", Call::Fstat}};
  for (const auto &known : kCalls)
    if (std::strlen(known.name) == length && std::memcmp(known.name, word, length) == 0) {
      call = known.call;
      return true;
    }
  return false;
}

bool parse_fault(const char *word, std::size_t length, Rule &rule) {
  const auto is = [&](const char *text) {
    return std::strlen(text) == length && std::memcmp(text, word, length) == 0;
  };
  const auto starts = [&](const char *text) {
    return std::strncmp(word, text, std::strlen(text)) == 0;
  };
  if (is("fail=EIO") || is("fail=ENOSPC")) {
    rule.fault = Fault::Fail;
    rule.value = is("fail=EIO") ? EIO : ENOSPC;
    return true;
  }
  if (is("zero")) {
    rule.fault = Fault::Zero;
    return true;
  }
  if (starts("pieces=")) {
    rule.fault = Fault::Pieces;
    rule.value = std::strtol(word + 7, nullptr, 10);
    return rule.value > 0;
  }
  return false;
}

// One rule, CALL:FILE:FAULT[@N], from text up to end.
void parse_rule(const char *text, const char *end) {
  if (rule_count == kMaxRules)
    give_up("too many rules");
  Rule &rule = rules[rule_count++];
  rule = Rule{};
  const char *first = static_cast<const char *>(std::memchr(text, ':', end - text));
  const char *second =
      first ? static_cast<const char *>(std::memchr(first + 1, ':', end - first - 1)) : nullptr;
  if (second == nullptr || !parse_call(text, first - text, rule.call) ||
      static_cast<std::size_t>(second - first - 1) >= sizeof rule.file)
    give_up("a rule is not CALL:FILE:FAULT[@N]");
  std::memcpy(rule.file, first + 1, second - first - 1);
  const char *at = static_cast<const char *>(std::memchr(second + 1, '@', end - second - 1));
  rule.from = at != nullptr ? std::strtol(at + 1, nullptr, 10) : 1;
  if (!parse_fault(second + 1, (at != nullptr ? at : end) - second - 1, rule) || rule.from < 1)
    give_up("unknown fault");
}

using ReadCall = ssize_t (*)(int, void *, size_t);
using PreadCall = ssize_t (*)(int, void *, size_t, off_t);
using Pread64Call = ssize_t (*)(int, void *, size_t, off64_t);
using WriteCall = ssize_t (*)(int, const void *, size_t);
using CloseCall = int (*)(int);
using FtruncateCall = int (*)(int, off_t);
using Ftruncate64Call = int (*)(int, off64_t);
using FstatCall = int (*)(int, struct stat *);
using Fstat64Call = int (*)(int, struct stat64 *);

ReadCall real_read;
PreadCall real_pread;
Pread64Call real_pread64;
WriteCall real_write;
CloseCall real_close;
FtruncateCall real_ftruncate;
Ftruncate64Call real_ftruncate64;
FstatCall real_fstat;
Fstat64Call real_fstat64;

void run_preloaded_handler(int number) {
  complain("the preloaded handler ran\n");
  // Raised as it returns, the signal then ends the process by default.
  struct sigaction by_default = {};
  by_default.sa_handler = SIG_DFL;
  ::sigaction(number, &by_default, nullptr);
  ::raise(number);
}

void set_preloaded_handler() {
  const char *number = std::getenv("PRELOADED_HANDLER");
  if (number == nullptr)
    return;
  struct sigaction action = {};
  action.sa_handler = run_preloaded_handler;
  if (::sigaction(static_cast<int>(std::strtol(number, nullptr, 10)), &action, nullptr) != 0)
    give_up("PRELOADED_HANDLER is no signal");
}

template <typename Function> void find(Function &function, const char *name) {
  function = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

[[gnu::constructor]] void load_plan() {
  find(real_read, "read");
  find(real_pread, "pread");
  find(real_pread64, "pread64");
  find(real_write, "write");
  find(real_close, "close");
  find(real_ftruncate, "ftruncate");
  find(real_ftruncate64, "ftruncate64");
  find(real_fstat, "fstat");
  find(real_fstat64, "fstat64");
  set_preloaded_handler();
  const char *plan = std::getenv("INJECTED_FAULTS");
  if (plan == nullptr)
    return;
  while (*plan != '\0') {
    while (*plan == ' ')
      ++plan;
    const char *end = plan;
    while (*end != '\0' && *end != ' ')
      ++end;
    if (end > plan)
      parse_rule(plan, end);
    plan = end;
  }
}

// Whether fd is open on a file of that name, in any directory.
bool names(int fd, const char *file) {
  char link[32] = "/proc/self/fd/";
  char digits[12];
  int count = 0;
  for (unsigned value = static_cast<unsigned>(fd); count == 0 || value > 0; value /= 10)
    digits[count++] = static_cast<char>('0' + value % 10);
  std::size_t length = std::strlen(link);
  while (count > 0)
    link[length++] = digits[--count];
  link[length] = '\0';
  char target[4096];
  ssize_t got = ::readlink(link, target, sizeof target - 1);
  if (got <= 0)
    return false;
  target[got] = '\0';
  const char *slash = std::strrchr(target, '/');
  return std::strcmp(slash != nullptr ? slash + 1 : target, file) == 0;
}

// What the plan makes of one call on fd: each rule that holds for it
// counts the call; a failure wins over the rest.
struct Effect {
  const Rule *fail = nullptr;
  bool zero = false;
  std::size_t most = static_cast<std::size_t>(-1);
};

Effect effect_on(Call call, int fd) {
  Effect effect;
  for (int i = 0; i < rule_count; ++i) {
    Rule &rule = rules[i];
    if (rule.call != call || !names(fd, rule.file) || ++rule.calls < rule.from)
      continue;
    switch (rule.fault) {
    case Fault::Fail:
      effect.fail = &rule;
      break;
    case Fault::Zero:
      effect.zero = true;
      break;
    case Fault::Pieces:
      if (static_cast<std::size_t>(rule.value) < effect.most)
        effect.most = static_cast<std::size_t>(rule.value);
      break;
    }
  }
  return effect;
}

int failed(const Effect &effect) {
  errno = static_cast<int>(effect.fail->value);
  return -1;
}

} // namespace

extern "C" {

ssize_t read(int fd, void *buffer, size_t capacity) {
  const Effect effect = effect_on(Call::Read, fd);
  if (effect.fail != nullptr)
    return failed(effect);
  return real_read(fd, buffer, capacity < effect.most ? capacity : effect.most);
}

ssize_t pread(int fd, void *buffer, size_t capacity, off_t offset) {
  const Effect effect = effect_on(Call::Pread, fd);
  if (effect.fail != nullptr)
    return failed(effect);
  return real_pread(fd, buffer, capacity < effect.most ? capacity : effect.most, offset);
}

ssize_t pread64(int fd, void *buffer, size_t capacity, off64_t offset) {
  const Effect effect = effect_on(Call::Pread, fd);
  if (effect.fail != nullptr)
    return failed(effect);
  return real_pread64(fd, buffer, capacity < effect.most ? capacity : effect.most, offset);
}

ssize_t write(int fd, const void *data, size_t length) {
  const Effect effect = effect_on(Call::Write, fd);
  if (effect.fail != nullptr)
    return failed(effect);
  if (effect.zero && length > 0) {
    if (++zero_writes > kZeroWritesBeforeGivingUp)
      give_up("the program retries a write that takes nothing, without end");
    return 0;
  }
  return real_write(fd, data, length < effect.most ? length : effect.most);
}

int close(int fd) {
  const Effect effect = effect_on(Call::Close, fd);
  const int result = real_close(fd);
  return effect.fail != nullptr ? failed(effect) : result;
}

int ftruncate(int fd, off_t length) {
  const Effect effect = effect_on(Call::Ftruncate, fd);
  return effect.fail != nullptr ? failed(effect) : real_ftruncate(fd, length);
}

int ftruncate64(int fd, off64_t length) {
  const Effect effect = effect_on(Call::Ftruncate, fd);
  return effect.fail != nullptr ? failed(effect) : real_ftruncate64(fd, length);
}

int fstat(int fd, struct stat *status) {
  const Effect effect = effect_on(Call::Fstat, fd);
  return effect.fail != nullptr ? failed(effect) : real_fstat(fd, status);
}

int fstat64(int fd, struct stat64 *status) {
  const Effect effect = effect_on(Call::Fstat, fd);
  return effect.fail != nullptr ? failed(effect) : real_fstat64(fd, status);
}

} // extern "C"
