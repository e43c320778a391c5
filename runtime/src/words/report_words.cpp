/*
 * Turns the run-time's enumerators into the fixed texts its reports print. Reader errors and input
 * causes are looked up in two constant tables indexed by the enumerator's own value, so the rows
 * must stay in the enums' order, which is checked at compile time. Steps, near names and signals
 * go through switches instead, with a return after the switch for what no case returned.
 * failure_text builds on the lookups: it takes an error's row and fills its null fields from the
 * step's name or from the system's reason.
 */
#include "words/report_words.h"

#include <cstddef>

namespace rt::words {

namespace {
constexpr char kListInput[] = "incomprehensible list input";

// Each row keyed by its enumerator, and in the enum's order, which
// in_order checks: a row is found by its enumerator's value.
template <typename Key, typename Words> struct Row {
  // Read by in_order alone: the lookups index by position and return only the words.
  Key key;
  Words words;
};
// kCount is deduced from the array itself, so the check sees the real number of rows. last must be
// the enum's final enumerator, because that is how the function learns where the enum ends.
template <typename Key, typename Words, std::size_t kCount>
constexpr bool in_order(const Row<Key, Words> (&rows)[kCount], Key last) {
  for (std::size_t i = 0; i < kCount; ++i)
    if (static_cast<std::size_t>(rows[i].key) != i)
      return false;
  // Catches rows missing at the end, which the loop cannot see. With IntegerOutOfRange, value 7,
  // the table must have 7 + 1 = 8 rows.
  return static_cast<std::size_t>(last) + 1 == kCount;
}

// The fields are context, reason and what_is_wrong. A null context or reason is a request to
// failure_text to supply it. ReadFailed leaves both null, since only the errno can say why the
// read failed. InvalidNumber fills both and reads "invalid number: incomprehensible list input".
constexpr Row<ListError, ReaderErrorWords> kReaderErrors[] = {
    {ListError::None, {nullptr, "no failure", nullptr}},
    {ListError::EndOfFile, {nullptr, "end of file", nullptr}},
    {ListError::ReadFailed, {nullptr, nullptr, nullptr}},
    {ListError::InvalidNumber, {"invalid number", kListInput, "is not a number"}},
    {ListError::ExponentField,
     {"exponent field", kListInput, "has an exponent part without digits or beyond 99999999"}},
    {ListError::BadRepetitionCount,
     {"bad repetition count", kListInput,
      "has a bad repeat factor: it must be an unsigned integer of 1 or more"}},
    {ListError::InvalidInteger,
     {"invalid integer", "read unexpected character",
      "is not an integer: it has a decimal point or an exponent letter"}},
    {ListError::IntegerOutOfRange,
     {"invalid integer", "value out of the 32-bit range", "is outside the 32-bit integer range"}},
};
// An enumerator appended to ListError needs its row above and must replace the argument here, or
// the lookup for it would run past the table.
static_assert(in_order(kReaderErrors, ListError::IntegerOutOfRange));

// Shared by the three UTF-16 causes: the two byte order marks and the NUL byte.
constexpr char kSaveAsUtf8[] =
    "save the file as CSV or text in UTF-8 or ANSI, not as \"Unicode\" (UTF-16)";
// Dropping the quotes alone would leave the comma, which splits the
// number into two values that read without a word.
constexpr char kPointAndNoGroups[] =
    "give the numbers a point as the decimal mark and no thousands separator (in the cells' "
    "number format, or by setting the sheet's or the system's language to one that writes a "
    "point), and only then save without quotes: dropping the quotes alone splits the number at "
    "its comma into two values";
// A named constant rather than a join inside the row, because the table keeps a pointer to the
// joined characters and they must outlive it. The type is auto since join works out the array's
// size from its parts.
constexpr auto kRowNumberCause =
    join("the line holds three values, the first an unsigned integer, as a line does where ",
         kIndexPutsRowNumber.text);
constexpr char kNoGroups[] = "save the numbers without a thousands separator";

// Every row has both a note and a help, so a caller need not test either for null. The texts carry
// no prefix and no line end.
constexpr Row<InputCause, CauseWords> kCauses[] = {
    {InputCause::HeaderRow,
     {"the line holds words where numbers are due, as a header row of column names does",
      "delete the header row, or save the file without column names, so that every line holds "
      "numbers"}},
    {InputCause::HeaderRowOverIndex,
     {"the line holds words where numbers are due after an empty first cell, as a header row "
      "of column names over a column of row numbers does",
      "delete the header row and the column of row numbers, or save without both (pandas: "
      "to_csv(index=False, header=False); R: write.table(row.names = FALSE, col.names = FALSE))"}},
    {InputCause::Utf8ByteOrderMark,
     {"the input begins with a UTF-8 byte order mark, the bytes EF BB BF, which some editors "
      "and spreadsheets put before the text",
      "save the file as CSV or text without a byte order mark"}},
    {InputCause::Utf16LittleEndianMark,
     {"the input begins with the bytes FF FE, the byte order mark of UTF-16 text, in which "
      "each character takes two bytes",
      kSaveAsUtf8}},
    {InputCause::Utf16BigEndianMark,
     {"the input begins with the bytes FE FF, the byte order mark of UTF-16 text, in which "
      "each character takes two bytes",
      kSaveAsUtf8}},
    {InputCause::Utf16Nul,
     {"the value holds a NUL byte (00) beside an ASCII character, as UTF-16 text does, in "
      "which each character takes two bytes",
      kSaveAsUtf8}},
    {InputCause::Semicolon,
     {"a semicolon (;) does not separate values here: a spreadsheet set to a decimal comma "
      "writes one between cells",
      "use a point as the decimal mark and blanks or commas between values"}},
    {InputCause::QuotedDecimalComma,
     {"the quotes hold a number with a decimal comma (2,5 for 2.5), which a spreadsheet set to "
      "a decimal comma puts in quotes where commas separate the cells",
      kPointAndNoGroups}},
    {InputCause::QuotedThousands,
     {"the quotes hold a number with a thousands separator (1,500 for 1500), which a "
      "spreadsheet puts in quotes where commas separate the cells",
      kPointAndNoGroups}},
    {InputCause::QuotedCommaBeforeThreeDigits,
     {"the quotes hold a number with a comma before three digits, a thousands separator (1,500 "
      "for 1500) or a decimal comma (1,500 for 1.5), which a spreadsheet puts in quotes where "
      "commas separate the cells",
      kPointAndNoGroups}},
    {InputCause::QuotedRowName,
     {"the line's first cell is in quotes and the numbers after it are not, as R writes the "
      "row names before the cells of each row",
      kWithoutRowNames.text}},
    {InputCause::Quotes,
     {"the value is in quotes (\"), as a spreadsheet writes a cell that holds text",
      "format the cells as numbers, or save the file without quotes"}},
    {InputCause::RowNumber, {kRowNumberCause.text, kWithoutRowNames.text}},
    {InputCause::NoBreakSpace,
     {"the value holds a no-break space, the bytes C2 A0, which a spreadsheet may write between "
      "groups of digits",
      kNoGroups}},
    {InputCause::NoBreakSpaceByte,
     {"the value holds a no-break space, the byte A0 alone, which a spreadsheet saving in "
      "Windows-1252 (\"ANSI\") may write between groups of digits",
      kNoGroups}},
    {InputCause::UnicodeMinus,
     {"the value holds the minus sign of Unicode, the bytes E2 88 92, which word processors "
      "write in place of the hyphen-minus (-)",
      "type the minus as the hyphen-minus (-)"}},
    {InputCause::CtrlZ,
     {"the value holds the byte 1A (Ctrl+Z), which old tools and \"copy /a\" put at the end of "
      "a file and which ends its text on Windows",
      "remove the Ctrl+Z and save the file again"}},
    {InputCause::CarriageReturnsAlone,
     {"the input's lines end in a CR byte (0D) alone, as old Mac files do, so that it reads "
      "as one line",
      "save the file with Windows (CR LF) or Unix (LF) line ends"}},
    {InputCause::ChangedWhileRead,
     {"the input changed during the run (its size or the time of its last change is not what "
      "it was), so that only what the run-time still holds of it is shown",
      "leave the input as it is while a run reads it, then run again"}},
};
static_assert(in_order(kCauses, InputCause::ChangedWhileRead));
} // namespace

// Gives the context for errors whose row names none, such as an end of file.
const char *step_name(ReadStep step) {
  switch (step) {
  case ReadStep::Start:
    return kReadStart;
  case ReadStep::ListIn:
    return "list in";
  case ReadStep::End:
    return "read end";
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler that warns
  // of unhandled enumerators can point out a new step.
  return kReadStart;
}

// error must be a named enumerator, as its value is the index. The reference is to static data and
// stays valid for the whole run, but its fields may be null; failure_text resolves the context and
// the reason.
const ReaderErrorWords &reader_error(ListError error) {
  return kReaderErrors[static_cast<int>(error)].words;
}

// An EndOfFile while items are read gives "list in" and "end of file"; a ReadFailed in the closing
// skip gives "read end" and the system's words for read_error. For the other errors read_error is
// ignored, because their rows have a reason.
FailureText failure_text(ListError error, ReadStep step, int read_error) {
  const ReaderErrorWords &words = reader_error(error);
  return {words.context != nullptr ? words.context : step_name(step),
          words.reason != nullptr ? words.reason : sys::error_reason(read_error)};
}

// As with reader_error, the value is the index, so cause must be a named enumerator.
const CauseWords &cause(InputCause cause) { return kCauses[static_cast<int>(cause)].words; }

// Each text starts with a comma because it continues the line that has just given the name found:
// "the folder holds NAME, the name with another extension".
const char *near_name_note(NearName kind) {
  switch (kind) {
  case NearName::OtherCase:
    return ", which differs only in letter case: file names here tell cases apart";
  case NearName::ExtensionMore:
#ifdef _WIN32
    return ", the name with a second extension, which Explorer hides while its \"File name "
           "extensions\" setting is off";
#else
    return ", the name with a second extension";
#endif
  case NearName::OtherExtension:
    return ", the name with another extension";
  case NearName::NoExtension:
    return ", the name without its extension";
  // Leaves the switch for the return below it, so that every path returns a text.
  case NearName::Workbook:
    break;
  }
  return ", a spreadsheet's workbook, which is not text";
}

#ifdef _WIN32
// The header declares these two extern because their text depends on the platform. That
// declaration also gives them external linkage, which a const at namespace scope would otherwise
// lack, so the header must stay included here.
const char kRenameIt[] = "rename it: ren ";
const char kRenameAfter[] = " (in cmd or PowerShell), or in Explorer once \"File name "
                            "extensions\" is on in its View menu";
#else
const char kRenameIt[] = "rename it: mv ";
const char kRenameAfter[] = "";
#endif

// Unlike the other texts here, each is a complete line with its line end. All are literals, so
// nothing is built or allocated when a signal arrives.
const char *signal_report(sys::Signal signal) {
  switch (signal) {
  case sys::Signal::FloatingPoint:
    return "Floating Exception\n";
  case sys::Signal::Abort:
    return "IOT Trap\n";
  case sys::Signal::Interrupt:
    return "Interrupt\n";
  case sys::Signal::Terminate:
    break;
  }
  // Terminate's report, and that of any value without a case above.
  return "Killed\n";
}

} // namespace rt::words
