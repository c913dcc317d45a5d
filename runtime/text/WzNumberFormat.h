#pragma once
// Prints doubles in printf's e, f and g notations without the process locale:
// the point is always the full stop, the digits are correctly rounded, and
// exponents have three digits (1.5e+003).

class WzString;

// Writes the text of `value` into `buffer`, which the caller sizes for the
// result (sign, integer digits, point, `precision` digits, exponent part and
// terminator), and returns the number of characters written before the
// terminator. `letter` is 'e', 'E', 'f', 'F', 'g' or 'G'; anything else throws
// WzError 5 "Invalid input". `type` is read by the general notation only:
// 0 removes trailing zeros, 1 keeps them and pads to the precision, 2 removes
// them but keeps one digit after the point. A negative precision means 6, and
// precisions above 4096 count as 4096.
int formatDouble(char* buffer, double value, char letter, int precision, int type);

// The same text as a string.
WzString formatDoubleString(double value, char letter, int precision, int type);
