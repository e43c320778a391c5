// The classes of bytes in list-directed input: for the tokeniser, which
// splits the input by them, and for the report, which finds a value again
// by them. The grammar they serve: docs/design.md, "The grammar of a value".
#ifndef RUNTIME_LIST_BYTES_H
#define RUNTIME_LIST_BYTES_H

namespace rt::list_bytes {

// A carriage return belongs to no value, so that CR LF ends a record.
constexpr bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r'; }
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }
constexpr bool is_sign(int c) { return c == '+' || c == '-'; }
// E, e, D or d: the case bit set makes E and D the lower-case letters.
constexpr bool is_exponent_letter(int c) { return (c | 0x20) == 'e' || (c | 0x20) == 'd'; }
// A byte that ends a value: a blank, the record's end, a comma, a slash.
constexpr bool is_separator(int c) { return is_blank(c) || c == '\n' || c == ',' || c == '/'; }

} // namespace rt::list_bytes

#endif
