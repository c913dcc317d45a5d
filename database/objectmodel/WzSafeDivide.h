#pragma once
// Division that never yields an infinity for finite operands: a zero divisor,
// or a dividend whose base-2 exponent exceeds the divisor's by 997 or more,
// gives +-1e300 instead of the quotient.

double safeDivide(double dividend, double divisor) noexcept;
