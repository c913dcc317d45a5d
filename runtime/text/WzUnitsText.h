#pragma once
// Lengths, areas and angles as the text of a drawing, and back: the routines
// the units formatters hand their settings to. Every unit mode is made and
// read here. Every refused text throws WzError 5 "Invalid input".

#include <cstddef>
#include <cstdint>

#include "runtime/text/WzString.h"

// Length units: 1 scientific, 2 decimal, 3 engineering, 4 architectural,
// 5 fractional (any other value is decimal). Zero suppression bits: 1 drops
// zero feet, 2 drops zero inches, 4 drops the leading zero of a value below 1,
// 8 drops trailing zeros (and a trailing point). A negative precision counts
// as 0, one above 31 as 31; at most 16 significant digits are written.
// Engineering and architectural units write feet and inches; `unitMode` 0 joins them with '-'
// ("5'-3 1/2\""), otherwise the fraction takes the '-' ("5'3-1/2\""). A value
// too large for its units is written in scientific form. The separators are
// optional: an empty text leaves the point, and no thousands grouping.
WzString formatLengthText(double value, int units, int precision, int zeroSuppression, int unitMode,
                          const WzString& decimalSeparator = WzString(),
                          const WzString& thousandsSeparator = WzString());
// The same for an area when `area` is set: a square foot holds 144 units.
WzString formatLengthOrAreaText(bool area, double value, int units, int precision, int zeroSuppression,
                                int unitMode, const WzString& decimalSeparator = WzString(),
                                const WzString& thousandsSeparator = WzString());
// A length in any of the forms above: a decimal number, "3 1/4", "1/2",
// "5'", "5'3", "5'-3 1/2\"", each with an optional sign in front and an
// optional inch mark at the end. The result is in inches for the feet forms.
double parseLengthText(const WzString& text);

// Angle units: 0 decimal degrees (any value outside 0 to 4 too), 1 degrees
// minutes seconds ("45d30'15\""), 2 grads, 3 radians, 4 surveyor's bearings
// ("N 45d E"; `unitMode` not 0 leaves out the spaces). The angle is reduced
// into one turn first.
WzString formatAngleText(double radians, int units, int precision, int zeroSuppression, int unitMode,
                         const WzString& decimalSeparator = WzString());
// Degrees with optional minutes and seconds, bearings ("N45d30'E") and a unit
// mark: none or 'd' degrees, 'g' grads, 'r' radians; "E", "N", "W" and "S"
// alone are 0, 90, 180 and 270 degrees. Signs before the number toggle. With
// `strict` set, minutes need whole degrees and seconds whole minutes. The
// result in radians, not reduced.
double parseAngleText(const WzString& text, int strict = 0);
// The same (not strict), reduced into [0, 2 pi).
double parseAngleTextNormalized(const WzString& text);
// Degrees, minutes and seconds read from `pos` of `text` onwards ("-12d30'",
// "45.5"); `pos` ends after what was read. The result in degrees.
double parseDegreesText(const WzString& text, std::size_t& pos, int strict);

// A run of '+' and '-' (each '-' negates) followed by at least one decimal
// digit and nothing else, whose value lies within [lower, upper]. Long digit
// runs never overflow: they are simply out of range.
std::int32_t parseBoundedInteger(const WzString& text, std::int32_t lower, std::int32_t upper);

// The fixed form of |value| with `precision` decimals after the zero
// suppression, with '-' in front for a negative value. A decimal separator
// other than "." replaces the point; a thousands separator groups the whole
// digits of a value of 1000 or more, unless it equals the decimal separator.
WzString formatDecimalText(double value, int precision, int zeroSuppression,
                           const WzString& decimalSeparator = WzString(),
                           const WzString& thousandsSeparator = WzString());
// Lowers `precision` so that at most 16 significant digits are written.
void limitPrecision(double value, int& precision);
// The count of angle units in a degree at a precision: 1, 60 for minutes,
// 3600 for seconds and 3600 x 10^(precision - 4) for decimals of a second.
double unitsPerDegree(int precision);
