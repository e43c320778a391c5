// Runs one program in a given directory and prints its wall time, its own
// user and system CPU time, its peak resident set size and its exit status.
// Usage: spawn_measure DIR STDERR_FILE PROGRAM [ARGS...]
// Prints: wall_ns user_us sys_us maxrss_kib status own_hwm_kib
//
// The kernel carries the spawning process's peak RSS into the child at
// exec, so a large parent (the Python harness) would hide a small child's
// peak; this launcher is linked statically to keep that floor low, and
// prints its own peak (own_hwm_kib) as the resolution of maxrss_kib.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

long own_peak_kib() {
  std::FILE *status = std::fopen("/proc/self/status", "r");
  if (status == nullptr)
    return -1;
  char line[256];
  long peak = -1;
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::strncmp(line, "VmHWM:", 6) == 0)
      peak = std::strtol(line + 6, nullptr, 10);
  std::fclose(status);
  return peak;
}

long long microseconds(const timeval &t) {
  return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: spawn_measure DIR STDERR_FILE PROGRAM [ARGS...]\n");
    return 2;
  }
  if (::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "spawn_measure: %s: %s\n", argv[1], std::strerror(errno));
    return 2;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const long own_peak = own_peak_kib();

  timespec start{}, end{};
  pid_t child = 0;
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  const int failed = posix_spawn(&child, argv[3], &actions, nullptr, argv + 3, environ);
  if (failed != 0) {
    std::fprintf(stderr, "spawn_measure: %s: %s\n", argv[3], std::strerror(failed));
    return 2;
  }
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::fprintf(stderr, "spawn_measure: wait4: %s\n", std::strerror(errno));
      return 2;
    }
  }
  ::clock_gettime(CLOCK_MONOTONIC, &end);
  posix_spawn_file_actions_destroy(&actions);

  const long long wall = (static_cast<long long>(end.tv_sec) - start.tv_sec) * 1000000000LL +
                         (end.tv_nsec - start.tv_nsec);
  // A signal's end is shown as minus its number, as Python does.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  std::printf("%lld %lld %lld %ld %d %ld\n", wall, microseconds(usage.ru_utime),
              microseconds(usage.ru_stime), usage.ru_maxrss, code, own_peak);
  return 0;
}
