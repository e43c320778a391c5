// The least a program can do to produce the power table record by record:
// write each record of a ready-made output file with one write(2), into a
// new file in the current directory. Usage:
//   write_floor RECORDS [OUTPUT]   write RECORDS' lines to OUTPUT
//                                  (default PotenciasSaida.txt)
//   write_floor -n RECORDS         load RECORDS only, write nothing
// The records are loaded into memory before the first write, so that the
// writes are all that happens per record; -n measures that load alone.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char *what, const char *name) {
  std::fprintf(stderr, "write_floor: %s %s: %s\n", what, name, std::strerror(errno));
  std::_Exit(1);
}

std::string load(const char *name) {
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    fail("cannot open", name);
  struct stat info {};
  if (::fstat(fd, &info) != 0)
    fail("cannot stat", name);
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      fail("cannot read", name);
    if (got == 0)
      break;
    done += static_cast<std::size_t>(got);
  }
  text.resize(done);
  ::close(fd);
  return text;
}

void write_record(int fd, std::string_view record, const char *name) {
  // A regular file takes the whole record in one call; the loop only
  // guards against a short write.
  while (!record.empty()) {
    const ssize_t put = ::write(fd, record.data(), record.size());
    if (put < 0 && errno == EINTR)
      continue;
    if (put < 0)
      fail("cannot write", name);
    record.remove_prefix(static_cast<std::size_t>(put));
  }
}

} // namespace

int main(int argc, char **argv) {
  const bool load_only = argc == 3 && std::strcmp(argv[1], "-n") == 0;
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: write_floor [-n] RECORDS [OUTPUT]\n");
    return 2;
  }
  const std::string text = load(load_only ? argv[2] : argv[1]);
  if (load_only)
    return 0;

  const char *output = argc == 3 ? argv[2] : "PotenciasSaida.txt";
  // Refuses to overwrite, as the program it stands in for does.
  const int fd = ::open(output, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0)
    fail("cannot create", output);

  const std::string_view all(text);
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\n', start);
    end = end == std::string_view::npos ? all.size() : end + 1;
    write_record(fd, all.substr(start, end - start), output);
    start = end;
  }
  if (::close(fd) != 0)
    fail("cannot close", output);
  return 0;
}
