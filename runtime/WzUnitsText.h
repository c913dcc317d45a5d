#pragma once
// Lengths and angles as the text of a drawing, and back: the routines the
// units formatters hand their settings to. Decimal lengths (and scientific
// ones, which decimal switches to for huge values) and decimal degrees are
// made and read here; the other unit modes throw WzError 3 "Not implemented
// yet". Every refused text throws WzError 5 "Invalid input".

#include <cstdint>

#include "runtime/WzString.h"

// Length units: 1 scientific, 2 decimal, 3 engineering, 4 architectural,
// 5 fractional. Zero suppression bits: 4 drops the leading zero of a value
// below 1, 8 drops trailing zeros (and a trailing point). A negative precision
// counts as 0; at most 16 significant digits are written.
WzString formatLengthText(double value, int units, int precision, int zeroSuppression, int unitMode);
// A decimal number with an optional sign and an optional inch mark after it.
double parseLengthText(const WzString& text);

// Angle units: 0 decimal degrees (any value outside 0 to 4 too), 1 degrees
// minutes seconds, 2 grads, 3 radians, 4 surveyor's units. The angle is
// reduced into one turn first.
WzString formatAngleText(double radians, int units, int precision, int zeroSuppression, int unitMode);
// Degrees with an optional mark: none or 'd' degrees, 'g' grads, 'r' radians;
// "E", "N", "W" and "S" alone are 0, 90, 180 and 270 degrees. Signs before
// the number toggle. The result in radians, not reduced.
double parseAngleText(const WzString& text);

// A run of '+' and '-' (each '-' negates) followed by at least one decimal
// digit and nothing else, whose value lies within [lower, upper]. Long digit
// runs never overflow: they are simply out of range.
std::int32_t parseBoundedInteger(const WzString& text, std::int32_t lower, std::int32_t upper);

// The fixed form of |value| with `precision` decimals after the zero
// suppression, with '-' in front for a negative value.
WzString formatDecimalText(double value, int precision, int zeroSuppression);
// Lowers `precision` so that at most 16 significant digits are written.
void limitPrecision(double value, int& precision);
