#pragma once
// The measurement text of a dimension block: a value in its unit format with
// rounding, precision, zero suppression and decimal separator, prefix and
// suffix, sub-units, limits or tolerances as stacked text, alternate units in
// brackets, substitution into the user's text and the tolerance alignment
// code. Pure functions of their inputs, so that callers and tests need no
// database.

#include <string>

namespace wzdimfmt
{
// The separators of the user's locale for the desktop unit format (6).
struct LocaleSeparators
{
    char16_t decimalPoint = u'.';
    char16_t thousands = u',';
};

// The separators of the environment's locale, read per call without changing
// the process locale; "." and "," when the locale gives none.
LocaleSeparators environmentSeparators();

// The style variables the text depends on, with the header's MEASUREMENT
// (0 imperial, 1 metric) and the dimension's DIMTALN.
struct FormatVars
{
    int dimlunit = 2, dimdec = 4;
    double dimrnd = 0.0;
    int dimzin = 0, dimdsep = u'.', dimfrac = 0;
    std::u16string dimpost;
    double dimmzf = 100.0;
    std::u16string dimmzs;
    bool dimtol = false, dimlim = false;
    double dimtp = 0.0, dimtm = 0.0;
    int dimtdec = 4, dimtzin = 0;
    double dimtfac = 1.0;
    int dimtolj = 1;
    double dimtxt = 0.18, dimscale = 1.0;
    bool dimalt = false;
    double dimaltf = 25.4;
    int dimaltu = 2, dimaltd = 2;
    double dimaltrnd = 0.0;
    int dimaltz = 0, dimalttd = 2, dimalttz = 0;
    std::u16string dimapost;
    int measurement = 0;
    bool toleranceAlign = false;
    // The kind's mark before a value its template does not place ("R").
    std::u16string valuePrefix;
    // Null: the environment's separators.
    const LocaleSeparators* desktopSeparators = nullptr;
};

// One number of a unit format (1 scientific, 2 decimal, 3 engineering, 4
// architectural, 5 fractional, 6 desktop, 7 fractional not stacked; any
// other code gives ""). Precision is clamped to 0..8; a value that is not
// finite, or whose integer part exceeds 2^53, is written in scientific form.
struct NumberFormat
{
    int unit = 2;
    int precision = 4;
    double roundoff = 0.0;
    int zeroSuppression = 0;
    int separator = u'.';
    int fraction = 0;
    bool escapedSlash = false;
    bool plainSlash = false;
    double heightFactor = 1.0;
    const LocaleSeparators* desktopSeparators = nullptr;
    // An angle in radians in an angular unit (0 and 4 decimal degrees, 1
    // degrees-minutes-seconds, 2 grads, 3 radians); bit 0 of the zero
    // suppression drops leading zeros, bit 1 trailing ones.
    bool angular = false;
};
std::u16string formatNumber(double value, const NumberFormat& format);
// The angular branch of formatNumber; units the units formatter cannot write
// yet raise its error.
std::u16string formatAngularNumber(double radians, const NumberFormat& format);

// A value rounded to a multiple of the increment (ties to an even count of
// increments), then to the precision's decimal step when that is coarser.
double roundToIncrement(double value, double increment, int precision);

// A value with its limits or tolerance and the prefix and suffix of the
// template (DIMPOST for the primary value, DIMAPOST for the alternate one).
struct ToleranceFormat
{
    bool limits = false, tolerance = false;
    double minus = 0.0, plus = 0.0;
    int toleranceZeroSuppression = 0;
    double toleranceHeightFactor = 1.0;
    int tolerancePrecision = 4;
    double textHeight = 0.18;
    bool primary = true;
    bool toleranceAlign = false;
    int measurement = 0;
};
std::u16string formatMeasurementText(double value, const NumberFormat& number, const ToleranceFormat& tolerance,
                                     const std::u16string& textTemplate);

// The complete contents of the measurement text for a measured value and the
// user's text (empty: the value alone; "<>" marks the value; "[]" the
// alternate value).
std::u16string composeMeasurementText(const FormatVars& vars, double measurement, const std::u16string& dimText);

// "%%O" and "%%U" (either case) as toggling overline and underline codes.
std::u16string overlineUnderlineCodes(const std::u16string& text);

// The first "\X" turned into "\P".
std::u16string alternateBelowAsParagraph(const std::u16string& text);
} // namespace wzdimfmt
