/*
 * Takes only the magnitude from the host's snprintf and writes the sign's column apart.
 */
#include "printf_oracle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace testing_support {

std::string expected_real_item(float value) {
  std::string item = value < 0 ? " -" : "  ";
  if (value == 0)
    return item.append("0.");
  char printed[64];
  const int length =
      std::snprintf(printed, sizeof printed, "%.9G", std::fabs(static_cast<double>(value)));
  std::string magnitude(printed, static_cast<std::size_t>(length));
  // Without an 'E', find gives npos and min picks the end: 5 becomes "5.", 1E+10 becomes "1.E+10".
  if (std::isfinite(value) && magnitude.find('.') == std::string::npos)
    magnitude.insert(std::min(magnitude.find('E'), magnitude.size()), 1, '.');
  return item.append(magnitude);
}

} // namespace testing_support
