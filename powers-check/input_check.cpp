#include "input_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "power_real_int.h"
#include "reader/list_input.h"
#include "report/fault_location.h"
#include "report/value_causes.h"
#include "stream/input_buffer.h"
#include "text/list_bytes.h"
#include "text/list_output.h"
#include "words/report_words.h"

namespace check {

namespace {

namespace words = rt::words;
namespace cw = rt::words::check;
using rt::ListError;
using rt::ReadStep;
using Next = rt::ListReader::Next;
namespace bytes = rt::list_bytes;

enum class Kind {
  EmptyTable,
  DroppedValues,
  DroppedCopies,
  KeptValue,
  SpannedLines,
  PastTheCount,
  ThousandsSeparator,
  Error,
};
constexpr std::size_t kKinds = static_cast<std::size_t>(Kind::Error) + 1;

struct Finding {
  long long offset;
  std::size_t order; // of two at one offset, the one found first goes first
  char *text;
  std::size_t length;
};

// A list that grows, of values copied as bytes: the checker, as the
// programs, takes nothing from the C++ library, and so loads the C library
// alone. Out of memory, it ends the run as a failure to read.
template <typename Value> class Growing {
  static_assert(std::is_trivially_copyable_v<Value>);

public:
  Growing() = default;
  Growing(const Growing &) = delete;
  Growing &operator=(const Growing &) = delete;
  ~Growing() { std::free(values_); }
  void push_back(const Value &value) {
    if (size_ == capacity_) {
      capacity_ = capacity_ == 0 ? 16 : capacity_ * 2;
      values_ = static_cast<Value *>(std::realloc(values_, capacity_ * sizeof(Value)));
      if (values_ == nullptr)
        std::abort();
    }
    values_[size_++] = value;
  }
  std::size_t size() const { return size_; }
  Value *begin() const { return values_; }
  Value *end() const { return values_ + size_; }

private:
  Value *values_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// The items of a pair's READ, by their place in it.
constexpr const char *kPairItems[] = {cw::kTheBase, cw::kTheExponent};

// What one item of a READ received, and where.
struct ItemRead {
  enum class Got { Value, Null, Nothing }; // nothing: a slash ended the READ
  Got got = Got::Nothing;
  long long offset = -1;        // of the value, the null or the slash
  bool from_later_line = false; // a line end came before it
};

// A READ as it went: its items and the rest of its line that it skipped.
struct ReadItems {
  ItemRead items[2];
  int count = 0;
  long long rest = 0;     // where the skipped rest began
  long long rest_end = 0; // and ended, its line end included
  std::uint32_t copies_dropped = 0;
};

// A value's first bytes, up to what ends it; none where the input cannot
// be read again there.
rt::ValueText value_text(const rt::InputStream &input, long long offset) {
  rt::ValueText text;
  rt::read_value(input, offset, text);
  return text;
}

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return bytes::is_digit(c); });
}

// An optional sign, one to three digits that do not begin with 0, a point
// and three digits: 1.500, 12.000.
bool thousands_shaped(std::string_view text) {
  if (!text.empty() && bytes::is_sign(text[0]))
    text.remove_prefix(1);
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos || point == 0 || point > 3 || text[0] == '0' ||
      text.size() != point + 4)
    return false;
  // Not substr(), which would take the C++ library's out_of_range in.
  return all_digits(std::string_view(text.data(), point)) &&
         all_digits(std::string_view(text.data() + point + 1, 3));
}

// A value as powers holds it, as its record would show it, without the
// blanks before it.
struct Shown {
  char text[rt::kMaxItemLength + 1];
  const char *c_str() const {
    const char *start = text;
    while (*start == ' ')
      ++start;
    return start;
  }
};
Shown shown_real(float value) {
  Shown shown;
  shown.text[rt::format_real(value, shown.text)] = '\0';
  return shown;
}
Shown shown_integer(std::int32_t value) {
  Shown shown;
  shown.text[rt::format_integer(value, shown.text)] = '\0';
  return shown;
}

std::string_view text_of(const rt::ReportText &text) { return {text.text(), text.length()}; }

class Checker {
public:
  Checker(const Options &options, std::FILE *out) : options_(options), out_(out) {}
  ~Checker() {
    for (const Finding &finding : findings_)
      std::free(finding.text);
  }
  Checker(const Checker &) = delete;
  Checker &operator=(const Checker &) = delete;
  Verdict run(int fd);

private:
  enum class Statement { Count, Pair };

  bool read_statement(Statement statement, ReadItems &read);
  template <typename Value, ListError (rt::ListReader::*read_value)(Value &)>
  ListError read_item(Value &value, ItemRead &item);
  void failed(ListError error, ReadStep step);

  void check_count(const ReadItems &read);
  void check_pairs(std::int32_t passes);
  void check_pair(const ReadItems &read, float x_before, std::int32_t y_before);
  void check_dropped(Statement statement, const ReadItems &read);
  void check_base(const ItemRead &base);
  void check_past_the_count();
  bool lone_ctrl_z_from(long long offset) const;
  void add_thousands_finding(long long offset, std::string_view text, float value,
                             const char *guess);
  void add_thousands_findings();
  void show_pair(const ReadItems &read);
  bool values_follow();
  long long first_dropped_value(long long from, long long to) const;
  int row_number_origin(const ReadItems &read, long long dropped) const;

  template <typename Build> void add_finding(Kind kind, long long offset, Build build);
  void add_located(rt::ReportText &text, long long offset, const rt::ReportText &message) {
    rt::add_located(text, input_, options_.file, offset, text_of(message));
  }
  // "warning: read N", where a finding about the READ under way begins.
  void add_read_warning(rt::ReportText &message) const {
    message.add(cw::kWarning);
    message.add(words::kRead);
    message.add(reads_);
  }
  void add_items(rt::ReportText &text, Statement statement, const ReadItems &read);
  void write_findings();

  const Options &options_;
  std::FILE *out_;
  rt::InputStream input_;
  rt::ListReader reader_;
  // powers' variables, as its READs leave them.
  std::int32_t count_ = 0;
  float x_ = 0;
  std::int32_t y_ = 0;
  long long reads_ = 0;
  long long pairs_read_ = 0;
  bool failed_ = false;  // powers stops at the first failure
  bool stopped_ = false; // nothing more can be read
  // Once a failure leaves the count unknown, the end of the input before
  // a pair's first value ends the pairs.
  bool end_ends_pairs_ = false;
  // Where the slash that ended the READ under way was, and the value
  // whose copies go on.
  long long slash_offset_ = -1;
  long long repeated_offset_ = -1;
  // The last pair's line that began with its row number, and where that
  // count began (0 or 1).
  struct {
    long long pair = -2;
    int origin = -1;
  } row_numbers_;

  Growing<Finding> findings_;
  long long found_[kKinds] = {};
  long long first_left_out_[kKinds]; // offset of the first not shown
  // The bases that bear on whether 1.500 is a thousand and a half.
  struct Thousands {
    struct Base {
      long long offset;
      float value;
    };
    Growing<Base> bases; // shaped so, as many as are shown
    long long shaped = 0;
    long long other_points = 0; // bases with a point, not so shaped
    long long without_point = 0;
  } thousands_;
  rt::LineFinder *shown_lines_ = nullptr;
};

template <typename Build> void Checker::add_finding(Kind kind, long long offset, Build build) {
  long long &found = found_[static_cast<std::size_t>(kind)];
  if (options_.limit > 0 && found >= options_.limit) {
    if (found == options_.limit)
      first_left_out_[static_cast<std::size_t>(kind)] = offset;
    ++found;
    return;
  }
  ++found;
  rt::ReportText text;
  build(text);
  char *copy = static_cast<char *>(std::malloc(text.length()));
  if (copy == nullptr)
    std::abort();
  std::memcpy(copy, text.text(), text.length());
  findings_.push_back({offset, findings_.size(), copy, text.length()});
}

// Where the items of a READ came from; the reader says it item by item
// from what it keeps, so that the way of a value is the one powers takes.
template <typename Value, ListError (rt::ListReader::*read_value)(Value &)>
ListError Checker::read_item(Value &value, ItemRead &item) {
  const Next next = reader_.next();
  const std::uint64_t general_items = reader_.general_items();
  const long long from = input_.position();
  const char *const window = input_.window();
  const ListError error = (reader_.*read_value)(value);
  if (error != ListError::None)
    return error;
  const rt::ListItem &taken = reader_.last_general_item();
  item = ItemRead{};
  switch (next) {
  case Next::Stopped:
    item.offset = slash_offset_;
    break;
  case Next::Copy:
    item.got = taken.kind == rt::ListItem::Kind::Value ? ItemRead::Got::Value : ItemRead::Got::Null;
    item.offset = repeated_offset_;
    break;
  case Next::Plain:
    if (reader_.general_items() == general_items) {
      // The short path: a value on this line, after blanks, in the window.
      const char *start = window;
      while (bytes::is_blank(static_cast<unsigned char>(*start)))
        ++start;
      item.got = ItemRead::Got::Value;
      item.offset = from + (start - window);
      break;
    }
    item.from_later_line = taken.after_line_end >= 0;
    switch (taken.kind) {
    case rt::ListItem::Kind::Slash:
      item.offset = slash_offset_ = input_.position() - 1;
      break;
    case rt::ListItem::Kind::Null:
      // A null of a factor (3*) has its start; a comma is the byte taken.
      item.got = ItemRead::Got::Null;
      item.offset = taken.start >= from ? taken.start : input_.position() - 1;
      break;
    case rt::ListItem::Kind::Value:
      item.got = ItemRead::Got::Value;
      item.offset = taken.start;
      break;
    }
    repeated_offset_ = item.offset;
    break;
  }
  return ListError::None;
}

// One READ as powers makes it: its start, its items, the skip of its rest.
// False where it fails: the failure is a finding.
bool Checker::read_statement(Statement statement, ReadItems &read) {
  ++reads_;
  read = ReadItems{};
  ListError error = reader_.begin(input_);
  if (error != ListError::None) {
    if (error == ListError::EndOfFile && end_ends_pairs_)
      stopped_ = true;
    else
      failed(error, ReadStep::Start);
    return false;
  }
  if (statement == Statement::Count) {
    read.count = 1;
    error = read_item<std::int32_t, &rt::ListReader::read_integer>(count_, read.items[0]);
  } else {
    read.count = 2;
    error = read_item<float, &rt::ListReader::read_real>(x_, read.items[0]);
    if (error == ListError::None)
      error = read_item<std::int32_t, &rt::ListReader::read_integer>(y_, read.items[1]);
  }
  if (error != ListError::None) {
    if (error == ListError::EndOfFile && end_ends_pairs_ && reader_.item_number() == 1)
      stopped_ = true;
    else
      failed(error, ReadStep::ListIn);
    return false;
  }
  read.copies_dropped = reader_.copies_left();
  read.rest = input_.position();
  const bool nothing_left = *input_.window() == '\n';
  error = reader_.end();
  if (error != ListError::None) {
    failed(error, ReadStep::End);
    return false;
  }
  read.rest_end = nothing_left ? read.rest : input_.position();
  return true;
}

void Checker::failed(ListError error, ReadStep step) {
  const bool first = !failed_;
  failed_ = true;
  const rt::InputFault fault{&input_,
                             options_.file,
                             error,
                             reads_,
                             reader_.item_number(),
                             step,
                             reader_.value_start(),
                             false,
                             reader_.spanned_read(input_),
                             reader_.has_spanned_lines(),
                             cw::kError};
  const bool at_a_value = error != ListError::EndOfFile && error != ListError::ReadFailed;
  const long long offset = at_a_value ? reader_.value_start() : input_.position();
  add_finding(Kind::Error, offset, [&](rt::ReportText &text) {
    const rt::ReportDetail detail = rt::fault_location_detail(fault);
    detail.add_lines(text, detail.subject);
    text.add(words::kNote);
    if (first) {
      const words::FailureText failure = words::failure_text(error, step, input_.error());
      text.add(cw::kPowersStops);
      text.add(failure.context);
      text.add(": ");
      text.add(failure.reason);
      text.add("\"\n");
    } else {
      text.add(cw::kFoundAfterFirst);
      text.add("\n");
    }
  });
  if (!at_a_value) {
    stopped_ = true;
    return;
  }
  // Past a failure the count says nothing of where the pairs end: every
  // line on to the input's end is read, for the faults it holds.
  end_ends_pairs_ = true;
  // On at the next line, unless the failed value took its line end.
  char before = '\0';
  if (input_.read_back(input_.position() - 1, &before, 1) == 1 && before == '\n')
    return;
  if (reader_.end() != ListError::None)
    stopped_ = true;
}

// The first byte of a value in [from, to): no blank, comma or line end;
// -1 where there is none.
long long Checker::first_dropped_value(long long from, long long to) const {
  char chunk[4096];
  while (from < to) {
    const auto want = static_cast<std::size_t>(std::min<long long>(to - from, sizeof chunk));
    const long got = input_.read_back(from, chunk, want);
    if (got <= 0)
      return -1;
    for (long i = 0; i < got; ++i) {
      const char c = chunk[i];
      if (!bytes::is_blank(c) && c != ',' && c != '\n')
        return from + i;
    }
    from += got;
  }
  return -1;
}

// Where a pair's line may begin with its row number: 0 where its base is
// the line's row number as pandas counts the pairs' lines (0, 1, 2, ...), 1
// as R counts them (1, 2, 3, ...), with one value after the exponent; -1
// where not.
int Checker::row_number_origin(const ReadItems &read, long long dropped) const {
  const ItemRead &base = read.items[0];
  if (base.got != ItemRead::Got::Value || base.from_later_line ||
      read.items[1].got != ItemRead::Got::Value || read.items[1].from_later_line)
    return -1;
  const rt::ValueText last = value_text(input_, dropped);
  if (first_dropped_value(dropped + static_cast<long long>(last.shown().size()), read.rest_end) >=
      0)
    return -1;
  const rt::ValueText base_text = value_text(input_, base.offset);
  const std::string_view text = base_text.shown();
  // As an index writes it: no sign, no point, no leading zero.
  if (!all_digits(text) || text.size() > 18 || (text.size() > 1 && text[0] == '0'))
    return -1;
  long long number = 0;
  for (const char digit : text)
    number = number * 10 + (digit - '0');
  const long long pair = reads_ - 2; // the count's READ is the first
  if (number == pair)
    return 0;
  return number == pair + 1 ? 1 : -1;
}

// "the base "2" and the exponent "5"", as the items were written.
void Checker::add_items(rt::ReportText &text, Statement statement, const ReadItems &read) {
  for (int i = 0; i < read.count; ++i) {
    if (i > 0)
      text.add(cw::kAnd);
    text.add(statement == Statement::Count ? cw::kTheCount : kPairItems[i]);
    const ItemRead &item = read.items[i];
    if (item.got != ItemRead::Got::Value) {
      text.add(cw::kNoValue);
      continue;
    }
    const rt::ValueText value = value_text(input_, item.offset);
    text.add(" \"");
    rt::add_shown(text, value.shown());
    text.add("\"");
  }
}

void Checker::check_dropped(Statement statement, const ReadItems &read) {
  if (read.copies_dropped > 0) {
    const long long offset = read.items[read.count - 1].offset;
    add_finding(Kind::DroppedCopies, offset, [&](rt::ReportText &text) {
      rt::ReportText message;
      add_read_warning(message);
      message.add(cw::kDropsCopies);
      message.add(static_cast<long long>(read.copies_dropped));
      message.add(cw::kCopiesOf);
      message.add("\"");
      rt::add_shown(message, value_text(input_, offset).shown());
      message.add("\"");
      add_located(text, offset, message);
      rt::add_help(text, cw::kCopiesHelp);
    });
  }
  if (read.rest_end <= read.rest)
    return;
  const long long dropped = first_dropped_value(read.rest, read.rest_end);
  char first_dropped = '\0';
  // A slash after the values ends the line's list, as a comment's mark.
  if (dropped < 0 || (input_.read_back(dropped, &first_dropped, 1) == 1 && first_dropped == '/'))
    return;
  // A row number on the line before, counted alike, makes this one more
  // than a decimal comma's chance.
  const int origin = statement == Statement::Pair ? row_number_origin(read, dropped) : -1;
  const bool row_numbers_go_on =
      origin >= 0 && row_numbers_.origin == origin && row_numbers_.pair == reads_ - 3;
  if (origin >= 0)
    row_numbers_ = {reads_ - 2, origin};
  add_finding(Kind::DroppedValues, dropped, [&](rt::ReportText &text) {
    rt::ReportText message;
    add_read_warning(message);
    message.add(cw::kReadTakes);
    add_items(message, statement, read);
    message.add(cw::kDropsRest);
    char rest[41];
    const long got = input_.read_back(dropped, rest, sizeof rest);
    std::size_t length = 0;
    while (got > 0 && length < static_cast<std::size_t>(got) && rest[length] != '\n')
      ++length;
    std::size_t shown = std::min<std::size_t>(length, 40);
    while (shown > 0 && bytes::is_blank(rest[shown - 1]))
      --shown;
    message.add("\"");
    rt::add_shown(message, std::string_view(rest, shown));
    message.add(length > 40 ? "...\"" : "\"");
    add_located(text, dropped, message);

    // Two values with a comma between and nothing else: one number, as a
    // spreadsheet wrote it in its language.
    const ItemRead &first = read.items[0];
    const rt::ValueText first_text = value_text(input_, first.offset);
    long long second_offset = -1;
    if (read.count == 2 && read.items[1].got == ItemRead::Got::Value)
      second_offset = read.items[1].offset;
    else if (read.count == 1)
      second_offset = dropped;
    const long long joint = first.offset + static_cast<long long>(first_text.shown().size());
    const rt::ValueText second_text = value_text(input_, second_offset);
    char comma = '\0';
    const bool joined = first.got == ItemRead::Got::Value && second_offset == joint + 1 &&
                        input_.read_back(joint, &comma, 1) == 1 && comma == ',';
    std::string_view digits = first_text.shown();
    if (!digits.empty() && bytes::is_sign(digits[0]))
      digits.remove_prefix(1);
    if (origin >= 0) {
      rt::ReportText note;
      note.add("\"");
      rt::add_shown(note, first_text.shown());
      note.add("\"");
      note.add(cw::kMayBeRowNumber);
      note.add(words::kIndexPutsRowNumber.text);
      rt::add_note_and_help(text, text_of(note), words::kWithoutRowNames.text);
    }
    if (row_numbers_go_on)
      return;
    if (joined && all_digits(digits) && all_digits(second_text.shown())) {
      rt::ReportText note;
      note.add("\"");
      rt::add_shown(note, first_text.shown());
      note.add(",");
      rt::add_shown(note, second_text.shown());
      note.add("\"");
      const bool thousands = digits.size() <= 3 && second_text.shown().size() == 3;
      note.add(thousands ? cw::kThousandsCommaNote : cw::kDecimalCommaNote);
      rt::add_note_and_help(text, text_of(note),
                            thousands ? cw::kThousandsCommaHelp.text : cw::kDecimalCommaHelp);
    } else if (origin < 0) {
      rt::add_note_and_help(text, cw::kExtraValuesNote, cw::kExtraValuesHelp);
    }
  });
}

void Checker::check_pair(const ReadItems &read, float x_before, std::int32_t y_before) {
  const char *const from = pairs_read_ > 0 ? cw::kFromBefore : cw::kFromStart;
  // Each null, and the slash, keep values.
  for (int i = 0; i < read.count; ++i) {
    const ItemRead &item = read.items[i];
    if (item.got == ItemRead::Got::Value)
      continue;
    add_finding(Kind::KeptValue, item.offset, [&](rt::ReportText &text) {
      rt::ReportText message;
      add_read_warning(message);
      auto add_kept = [&](int kept) {
        message.add(kPairItems[kept]);
        message.add(cw::kAt);
        message.add(kept == 0 ? shown_real(x_before).c_str() : shown_integer(y_before).c_str());
      };
      if (item.got == ItemRead::Got::Null) {
        message.add(words::kItem);
        message.add(static_cast<long long>(i + 1));
        message.add(cw::kNullKeeps);
        add_kept(i);
      } else {
        message.add(cw::kSlashBefore);
        message.add(kPairItems[i]);
        message.add(cw::kWhichKeeps);
        add_kept(i);
        for (int kept = i + 1; kept < read.count; ++kept) {
          message.add(cw::kAnd);
          add_kept(kept);
        }
      }
      message.add(from);
      add_located(text, item.offset, message);
      rt::add_help(text, cw::kKeptHelp);
    });
    if (item.got == ItemRead::Got::Nothing)
      break;
  }
  // The second value from a later line than the first.
  const ItemRead &later = read.items[1];
  if (later.from_later_line && later.got != ItemRead::Got::Nothing) {
    add_finding(Kind::SpannedLines, read.items[0].offset, [&](rt::ReportText &text) {
      rt::ReportText message;
      add_read_warning(message);
      message.add(cw::kReadTakes);
      message.add(cw::kTheBase);
      message.add(cw::kFromThisLine);
      message.add(cw::kTheExponent);
      message.add(cw::kFromALaterOne);
      add_located(text, read.items[0].offset, message);
      rt::ReportText note;
      note.add(words::kNote);
      note.add(words::kRead);
      note.add(reads_);
      note.add(cw::kTakesThisOne);
      add_located(text, later.offset, note);
      rt::add_help(text, cw::kSpannedHelp);
    });
  }
  check_dropped(Statement::Pair, read);
  if (read.items[0].got == ItemRead::Got::Value)
    check_base(read.items[0]);
}

// Whether 1.500 may be a thousand and a half: decided at the end, from all
// the bases, but where a decimal comma follows it.
void Checker::check_base(const ItemRead &base) {
  const rt::ValueText text = value_text(input_, base.offset);
  const std::string_view view = text.shown();
  if (!thousands_shaped(view)) {
    if (view.find('.') != std::string_view::npos)
      ++thousands_.other_points;
    else
      ++thousands_.without_point;
    return;
  }
  char after[2];
  const long long end = base.offset + static_cast<long long>(view.size());
  const bool decimal_comma_follows =
      input_.read_back(end, after, 2) == 2 && after[0] == ',' && bytes::is_digit(after[1]);
  if (!decimal_comma_follows) {
    ++thousands_.shaped;
    if (options_.limit == 0 || static_cast<long long>(thousands_.bases.size()) < options_.limit)
      thousands_.bases.push_back({base.offset, x_});
    return;
  }
  add_thousands_finding(base.offset, view, x_, cw::kGuessGerman);
}

// ""1.500" reads as 1.5, but may be ...", with why that is guessed.
void Checker::add_thousands_finding(long long offset, std::string_view text, float value,
                                    const char *guess) {
  add_finding(Kind::ThousandsSeparator, offset, [&](rt::ReportText &out) {
    rt::ReportText message;
    message.add(cw::kWarning);
    message.add("\"");
    rt::add_shown(message, text);
    message.add("\"");
    message.add(cw::kReadsAs);
    message.add(shown_real(value).c_str());
    message.add(cw::kMayBeThousands);
    message.add(guess);
    add_located(out, offset, message);
    rt::add_help(out, cw::kThousandsHelp.text);
  });
}

void Checker::add_thousands_findings() {
  if (thousands_.shaped == 0 || thousands_.other_points > 0 || thousands_.without_point == 0)
    return;
  for (const Thousands::Base &base : thousands_.bases)
    add_thousands_finding(base.offset, value_text(input_, base.offset).shown(), base.value,
                          cw::kGuessOthers);
  // Those not kept are counted as left out.
  const long long left = thousands_.shaped - static_cast<long long>(thousands_.bases.size());
  found_[static_cast<std::size_t>(Kind::ThousandsSeparator)] += left;
}

// Whether a value, or what fails as one, follows where powers stops.
bool Checker::values_follow() {
  rt::ListItem item;
  for (;;) {
    const ListError error = rt::ListTokenizer(input_).next(item, rt::ItemType::Real);
    if (error == ListError::EndOfFile || error == ListError::ReadFailed)
      return false;
    if (error != ListError::None || item.kind == rt::ListItem::Kind::Value)
      return true;
  }
}

void Checker::check_count(const ReadItems &read) {
  if (count_ > 0) {
    check_dropped(Statement::Count, read);
    return;
  }
  const ItemRead &item = read.items[0];
  const long long dropped =
      read.rest_end > read.rest ? first_dropped_value(read.rest, read.rest_end) : -1;
  if (dropped < 0 && !values_follow())
    return;
  add_finding(Kind::EmptyTable, item.offset, [&](rt::ReportText &text) {
    rt::ReportText message;
    message.add(cw::kWarning);
    if (item.got == ItemRead::Got::Null) {
      message.add(cw::kCountNull);
    } else if (item.got == ItemRead::Got::Nothing) {
      message.add(cw::kCountSlash);
    } else {
      message.add(cw::kCountIs);
      message.add(shown_integer(count_).c_str());
    }
    message.add(cw::kEmptyTable);
    add_located(text, item.offset, message);
    // An index before the count: its cell empty, or 0, then the values.
    if (item.got == ItemRead::Got::Null || (count_ == 0 && dropped >= 0))
      rt::add_note_and_help(text, cw::kCountIndexNote.text, cw::kCountIndexHelp.text);
    else {
      rt::add_help(text, cw::kCountHelp);
    }
  });
}

void Checker::show_pair(const ReadItems &read) {
  if (!options_.show || failed_)
    return;
  rt::ReportText line;
  line.add_name(options_.file);
  // A pipe past what the reader holds is not read again: no line.
  const long long number = shown_lines_->line_of(read.items[0].offset);
  if (number > 0) {
    line.add(":");
    line.add(number);
  }
  line.add(": ");
  line.add(cw::kShowBase);
  line.add(shown_real(x_).c_str());
  line.add(cw::kShowExponent);
  line.add(shown_integer(y_).c_str());
  line.add(cw::kShowRecord);
  char record[rt::kMaxItemLength];
  line.add(record, rt::format_real(power_real_int(x_, y_), record));
  line.add("\"\n");
  std::fwrite(line.text(), 1, line.length(), out_);
}

// The pairs of the count, or every one to the input's end once a failure
// leaves the count unknown.
void Checker::check_pairs(std::int32_t passes) {
  ReadItems read;
  for (std::int32_t pass = 0; !stopped_ && (end_ends_pairs_ || pass < passes); ++pass) {
    const float x_before = x_;
    const std::int32_t y_before = y_;
    if (!read_statement(Statement::Pair, read))
      continue;
    check_pair(read, x_before, y_before);
    show_pair(read);
    ++pairs_read_;
  }
}

// A Ctrl+Z alone at the file's end, as "copy /a" leaves it: the input's end
// on Windows, and elsewhere nothing that powers reads.
bool Checker::lone_ctrl_z_from(long long offset) const {
  char chunk[256];
  long got = input_.read_back(offset, chunk, 1);
  if (got != 1 || chunk[0] != '\x1A')
    return false;
  for (long long at = offset + 1; (got = input_.read_back(at, chunk, sizeof chunk)) > 0; at += got)
    for (long i = 0; i < got; ++i)
      if (!bytes::is_blank(chunk[i]) && chunk[i] != '\n')
        return false;
  return got == 0;
}

void Checker::check_past_the_count() {
  long long first = -1;
  long long lines = 0;
  rt::ListItem item;
  for (;;) {
    const long long from = input_.position();
    const ListError error = rt::ListTokenizer(input_).next(item, rt::ItemType::Real);
    if (error == ListError::EndOfFile || error == ListError::ReadFailed)
      break;
    if (error == ListError::None && item.kind != rt::ListItem::Kind::Value)
      continue;
    if (first < 0)
      first = item.start >= from ? item.start : input_.position() - 1;
    ++lines;
    char before = '\0';
    if (input_.read_back(input_.position() - 1, &before, 1) == 1 && before == '\n')
      continue;
    if (rt::ListTokenizer(input_).skip_rest_of_record() != ListError::None)
      break;
  }
  if (first < 0 || (lines == 1 && lone_ctrl_z_from(first)))
    return;
  add_finding(Kind::PastTheCount, first, [&](rt::ReportText &text) {
    rt::ReportText message;
    message.add(cw::kWarning);
    message.add(cw::kPastTheCount);
    message.add(static_cast<long long>(count_));
    message.add(count_ == 1 ? cw::kOnePair.text : cw::kPastTheCountPairs.text);
    add_located(text, first, message);
    text.add(words::kNote);
    text.add(lines);
    text.add(lines == 1 ? cw::kOneMoreLine.text : cw::kMoreLines.text);
    text.add("\n");
    text.add(words::kHelp);
    text.add(cw::kPastTheCountHelp);
    text.add(static_cast<long long>(count_) + lines);
    text.add("\n");
  });
}

void Checker::write_findings() {
  std::sort(findings_.begin(), findings_.end(), [](const Finding &a, const Finding &b) {
    return a.offset < b.offset || (a.offset == b.offset && a.order < b.order);
  });
  for (const Finding &finding : findings_)
    std::fwrite(finding.text, 1, finding.length, out_);
  for (std::size_t kind = 0; kind < kKinds; ++kind) {
    const long long left = options_.limit > 0 ? found_[kind] - options_.limit : 0;
    if (left <= 0)
      continue;
    rt::ReportText text;
    text.add_name(options_.file);
    text.add(": ");
    text.add(words::kNote);
    text.add(left);
    rt::LineFinder lines(input_);
    const long long offset = first_left_out_[kind];
    const long long line = offset >= 0 ? lines.line_of(offset) : 0;
    if (line > 0) {
      text.add(cw::kMoreLike);
      text.add(line);
    } else {
      text.add(cw::kMoreLikeUnplaced);
    }
    text.add(cw::kLeftOut);
    std::fwrite(text.text(), 1, text.length(), out_);
  }
}

Verdict Checker::run(int fd) {
  // One byte more for the NUL after the bytes read.
  char *const buffer = static_cast<char *>(std::malloc(rt::kInputBufferSize + 1));
  if (buffer == nullptr)
    std::abort();
  input_.attach_descriptor(fd, buffer, rt::kInputBufferSize);
  rt::LineFinder shown_lines(input_);
  shown_lines_ = &shown_lines;
  std::fill(std::begin(first_left_out_), std::end(first_left_out_), -1);

  ReadItems read;
  if (read_statement(Statement::Count, read)) {
    check_count(read);
    if (count_ > 0) {
      check_pairs(count_);
      if (!stopped_ && !failed_)
        check_past_the_count();
    }
  } else {
    check_pairs(0);
  }
  add_thousands_findings();
  write_findings();
  std::free(buffer);

  if (found_[static_cast<std::size_t>(Kind::Error)] > 0)
    return Verdict::PowersFails;
  for (const long long found : found_)
    if (found > 0)
      return Verdict::Warnings;
  return Verdict::Clean;
}

} // namespace

Verdict check_input(const Options &options, int fd, std::FILE *out) {
  Checker checker(options, out);
  return checker.run(fd);
}

} // namespace check
