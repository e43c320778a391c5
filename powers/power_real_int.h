#ifndef POWER_REAL_INT_H
#define POWER_REAL_INT_H

#include <cstdint>

// base raised to exponent by repeated squaring, every step rounded to single
// precision. A negative exponent raises the reciprocal of the base.
float power_real_int(float base, std::int32_t exponent);

#endif
