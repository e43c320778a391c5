#include "units/near_name.h"

#include <cstring>

#include "system/system.h"
#include "words/report_words.h"

namespace rt {

namespace {
// Longer than any name a folder holds (255 bytes, or MAX_PATH).
constexpr std::size_t kLongestName = 260;
// Beyond it an extension is taken for part of a name.
constexpr std::size_t kLongestExtension = 16;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The same letters in either case: ASCII only, as names are compared here.
bool same_letters(const char *a, const char *b, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (lower(a[i]) != lower(b[i]))
      return false;
  return true;
}

// An extension as programs write them: letters, digits, '_' or '-', which
// also keeps every name shown here one that a shell takes as it is.
bool is_extension(const char *text) {
  std::size_t length = 0;
  for (; text[length] != '\0'; ++length) {
    const char c = lower(text[length]);
    if (length == kLongestExtension ||
        !((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  }
  return length > 0;
}

bool is_workbook_extension(const char *extension) {
  static constexpr const char *kWorkbooks[] = {"xlsx", "xlsm", "xls", "ods", "numbers"};
  for (const char *workbook : kWorkbooks) {
    const std::size_t length = std::strlen(workbook);
    if (std::strlen(extension) == length && same_letters(extension, workbook, length))
      return true;
  }
  return false;
}

// The search, static: the fatal path allocates nothing.
struct Search {
  const char *wanted = nullptr;
  std::size_t wanted_length = 0;
  std::size_t stem_length = 0; // before the wanted name's last point, or all of it
  bool found = false;
  words::NearName kind = words::NearName::OtherCase;
  char name[kLongestName + 1] = {};
};
Search search;
char folder[4096];

// Whether name nearly matches the wanted name, and how.
bool near_name_kind(const Search &s, const char *name, words::NearName &kind) {
  const std::size_t length = std::strlen(name);
  if (length == s.wanted_length && same_letters(name, s.wanted, length)) {
    kind = words::NearName::OtherCase;
    return std::memcmp(name, s.wanted, length) != 0;
  }
  if (length > s.wanted_length && same_letters(name, s.wanted, s.wanted_length) &&
      name[s.wanted_length] == '.' && is_extension(name + s.wanted_length + 1)) {
    kind = words::NearName::ExtensionMore;
    return true;
  }
  if (s.stem_length == s.wanted_length || !same_letters(name, s.wanted, s.stem_length))
    return false;
  if (length == s.stem_length) {
    kind = words::NearName::NoExtension;
    return true;
  }
  const char *extension = name + s.stem_length + 1;
  if (name[s.stem_length] != '.' || !is_extension(extension))
    return false;
  kind = is_workbook_extension(extension) ? words::NearName::Workbook
                                          : words::NearName::OtherExtension;
  return true;
}

// Keeps the best name seen: the kind that comes first in NearName, then
// the first in byte order, so that the choice does not hang on the order
// in which the folder lists its names.
bool consider(const char *name, void *) {
  words::NearName kind;
  if (std::strlen(name) > kLongestName || !near_name_kind(search, name, kind))
    return true;
  if (!search.found || kind < search.kind ||
      (kind == search.kind && std::strcmp(name, search.name) < 0)) {
    search.found = true;
    search.kind = kind;
    std::strcpy(search.name, name);
  }
  return true;
}
} // namespace

void add_near_name_lines(ReportText &report, const char *path) {
  const std::size_t path_length = std::strlen(path);
  std::size_t name_start = path_length;
  while (name_start > 0 && !sys::is_path_separator(path[name_start - 1]))
    --name_start;
  if (name_start == path_length || name_start >= sizeof folder)
    return;
  if (name_start == 0) {
    std::strcpy(folder, ".");
  } else {
    // With its separator: the root's, or a drive's "C:", is all of it.
    std::memcpy(folder, path, name_start);
    folder[name_start] = '\0';
  }
  search = Search{};
  search.wanted = path + name_start;
  search.wanted_length = path_length - name_start;
  const char *point = std::strrchr(search.wanted, '.');
  search.stem_length = point != nullptr && point != search.wanted
                           ? static_cast<std::size_t>(point - search.wanted)
                           : search.wanted_length;
  if (!sys::visit_folder(folder, kNamesExamined, consider, nullptr) || !search.found)
    return;

  report.add(words::kNote);
  report.add(words::kFolderHolds);
  report.add_name(search.name);
  report.add(words::near_name_note(search.kind));
  report.add("\n");
  report.add(words::kHelp);
  if (search.kind == words::NearName::Workbook) {
    report.add(words::kSaveWorkbookAsCsv);
    report.add_name(search.wanted);
  } else {
    report.add(words::kRenameIt);
    report.add_name(search.name);
    report.add(" ");
    report.add_name(search.wanted);
    report.add(words::kRenameAfter);
  }
  report.add("\n");
}

} // namespace rt
