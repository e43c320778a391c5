#include "known_differences.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace conformance {

namespace {

using testing_support::Ending;

struct Directory {
  const char *name;
  Provoked difference;
};

constexpr std::array kDirectories = {
    Directory{"negative-zero", Provoked::NegativeZero},
    Directory{"integer-beyond-32-bits", Provoked::IntegerBeyond32Bits},
    Directory{"text-glued-to-a-number", Provoked::TextGluedToNumber},
    Directory{"signed-repeat-factor", Provoked::SignedRepeatFactor},
    Directory{"number-without-digits", Provoked::NumberWithoutDigits},
    Directory{"repeat-at-end-of-file", Provoked::RepeatAtEndOfFile},
    Directory{"repeat-factor-beyond-32-bits", Provoked::RepeatFactorBeyond32Bits},
};

std::vector<std::string> split_records(const std::string &text) {
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    records.push_back(text.substr(start, end - start));
    start = end;
  }
  return records;
}

std::string first_line(const std::string &report) { return report.substr(0, report.find('\n')); }

std::string join(const std::vector<std::string> &records) {
  std::string text;
  for (const std::string &record : records)
    text += record;
  return text;
}

// The "lately" line names the kinds of the last transfer. There it says
// "direct" for a sequential file, and names a write before any transfer;
// here it is the true kinds, and only once a READ or WRITE has begun.
std::string without_lately_line(const std::string &report) {
  std::vector<std::string> lines = split_records(report);
  std::erase_if(lines, [](const std::string &line) { return line.starts_with("lately "); });
  return join(lines);
}

// After the lines that both reports have, the report here says where the
// fault is: in the input (its name, line and column, the line and a
// caret), or the file's full path, or how many records the output holds.
// The reference has no such lines; they are left out here.
std::string without_location_lines(const std::string &report) {
  std::vector<std::string> lines = split_records(report);
  const auto located = std::find_if(
      lines.begin() + (lines.empty() ? 0 : 1), lines.end(), [](const std::string &line) {
        return !line.starts_with("apparent state: ") && !line.starts_with("last format: ") &&
               !line.starts_with("lately ") && !line.starts_with("(libf2c f__fatal");
      });
  const auto end = std::find_if(located, lines.end(), [](const std::string &line) {
    return line.starts_with("(libf2c f__fatal");
  });
  lines.erase(located, end);
  return join(lines);
}

// A real below one keeps its leading zero here ("  0.5"), as the
// original platform's formatting writes it; there it is dropped ("  .5").
std::string without_leading_zeros(const std::string &output) {
  std::vector<std::string> records = split_records(output);
  for (std::string &record : records) {
    if (record.size() >= 5 && record[0] == ' ' && (record[1] == ' ' || record[1] == '-') &&
        record[2] == '0' && record[3] == '.' && std::isdigit(static_cast<unsigned char>(record[4])))
      record.erase(2, 1);
  }
  return join(records);
}

void allow_sign_of_infinity(Outcome &ours, const Outcome &reference) {
  if (!ours.output || !reference.output)
    return;
  std::vector<std::string> mine = split_records(*ours.output);
  std::vector<std::string> theirs = split_records(*reference.output);
  for (std::size_t i = 0; i < mine.size() && i < theirs.size(); ++i) {
    if (mine[i] == " -INF\n" && theirs[i] == "  INF\n")
      mine[i] = theirs[i];
  }
  ours.output = join(mine);
}

// Differences where the run here stops, on purpose, at a value that the
// reference reads on from.
struct Stop {
  Provoked difference;
  const char *failure; // first line of the report here
  // Whether the record the reference writes next can come of what it read
  // in place of the value.
  bool (*next_record_allowed)(const std::string &record);
};

bool any_record(const std::string &) { return true; }

// -2147483648 as an exponent, or as the count (no pass, no record).
bool power_of_most_negative_integer(const std::string &record) {
  return record.empty() || record == "  0.\n" || record == "  1.\n" || record == "  INF\n";
}

constexpr std::array kStops = {
    Stop{Provoked::IntegerBeyond32Bits, "invalid integer: value out of the 32-bit range",
         power_of_most_negative_integer},
    Stop{Provoked::TextGluedToNumber, "invalid number: incomprehensible list input", any_record},
    Stop{Provoked::SignedRepeatFactor, "bad repetition count: incomprehensible list input",
         any_record},
    Stop{Provoked::NumberWithoutDigits, "invalid number: incomprehensible list input", any_record},
};

// The records written here before the stop must be the reference's first
// ones; what the reference did after them is not compared.
void allow_stop(const Stop &stop, const Outcome &ours, Outcome &reference) {
  if (ours.ending != Ending::Abnormal || !ours.output || !reference.output)
    return;
  if (first_line(ours.report) != stop.failure)
    return;
  if (!reference.output->starts_with(*ours.output))
    return;
  std::string rest = reference.output->substr(ours.output->size());
  if (!stop.next_record_allowed(rest.substr(0, rest.find('\n') + 1)))
    return;
  reference = ours;
}

// The reference fails the READ that here the copies complete: here it
// writes the same records and at most that READ's one more.
void allow_read_on_at_end(Outcome &ours, Outcome &reference) {
  if (reference.ending != Ending::Abnormal || !ours.output || !reference.output)
    return;
  std::string failure = first_line(reference.report);
  if (failure != "invalid number: incomprehensible list input" && failure != "list in: end of file")
    return;
  if (!ours.output->starts_with(*reference.output) ||
      split_records(ours.output->substr(reference.output->size())).size() > 1)
    return;
  reference = ours;
}

// A run that here reads a huge repeat factor to its end; there it fails,
// at the READ that holds the factor, or one record of a misread later.
void allow_failure_at_huge_factor(const Outcome &ours, Outcome &reference) {
  if (ours.ending != Ending::Success || reference.ending != Ending::Abnormal || !ours.output ||
      !reference.output)
    return;
  std::vector<std::string> theirs = split_records(*reference.output);
  const std::string failure = first_line(reference.report);
  if (failure == "list in: end of file" && !theirs.empty())
    theirs.pop_back();
  else if (failure != "invalid number: incomprehensible list input" &&
           failure != "bad repetition count: incomprehensible list input")
    return;
  if (!ours.output->starts_with(join(theirs)))
    return;
  reference = ours;
}

} // namespace

std::optional<std::vector<Provoked>> provoked_by_directory(const std::string &name) {
  if (name == "same")
    return std::vector<Provoked>{};
  for (const Directory &directory : kDirectories) {
    if (name == directory.name)
      return std::vector<Provoked>{directory.difference};
  }
  return std::nullopt;
}

std::string input_for_reference(const std::string &input) {
  std::string blanked = input;
  std::replace(blanked.begin(), blanked.end(), '\r', ' ');
  return blanked;
}

void normalise(const std::vector<Provoked> &provoked, Outcome &ours, Outcome &reference) {
  ours.report = without_lately_line(without_location_lines(ours.report));
  reference.report = without_lately_line(reference.report);
  if (ours.output)
    ours.output = without_leading_zeros(*ours.output);

  auto provokes = [&](Provoked difference) {
    return std::find(provoked.begin(), provoked.end(), difference) != provoked.end();
  };
  if (provokes(Provoked::NegativeZero))
    allow_sign_of_infinity(ours, reference);
  for (const Stop &stop : kStops) {
    if (provokes(stop.difference))
      allow_stop(stop, ours, reference);
  }
  if (provokes(Provoked::RepeatAtEndOfFile))
    allow_read_on_at_end(ours, reference);
  if (provokes(Provoked::RepeatFactorBeyond32Bits))
    allow_failure_at_huge_factor(ours, reference);
}

} // namespace conformance
