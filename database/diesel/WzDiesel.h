#pragma once
// DIESEL, the string macro language of drawings: calls "$(name,arg,...)" in a
// text are replaced by their results, everything else is copied. The
// expansion is at most 236 characters (overflow ends it with " $(++)"), and
// everything it needs from outside comes through a service, so the evaluator
// holds no state of its own between expansions.

#include <cstdint>

class WzString;

// What an expansion asks of its caller.
class WzDieselService
{
public:
    // True when the variable exists and has a value.
    virtual bool getVar(const WzString& name, WzString& value) = 0;
    // Fills each out integer given: angular units and precision, linear
    // units and precision, zero suppression, unit mode.
    virtual void getUnits(int* pAngularUnits, int* pAngularPrecision, int* pLinearUnits, int* pLinearPrecision,
                          int* pZeroSuppression, int* pUnitMode) = 0;
    // True when the environment variable is set.
    virtual bool getEnv(const WzString& name, WzString& value) = 0;
    // True when the drawing property is known.
    virtual bool getProp(const WzString& name, WzString& value) = 0;

protected:
    ~WzDieselService() = default;
};

// The most characters an expansion writes before its overflow marker.
inline constexpr int kDieselOutputLimit = 236;
// The size of an output buffer (the longest output and its terminator fit).
inline constexpr int kDieselBufferSize = 256;
// How deep expansions may nest (arguments of arguments, EVAL of EVAL) before
// the call that goes deeper fails.
inline constexpr int kDieselMaxDepth = 256;

// Expands a terminated text into pOutput (kDieselBufferSize characters,
// always terminated). 0: expanded (also when plain text overflowed); -1: the
// text ended inside an open double quote; positive: the expansion ended at a
// failed or overflowing call, the value being the characters consumed up to
// the end of that call (the whole text when it was never closed). Never
// throws for any text; what the service throws passes on.
int dieselExpand(WzDieselService& service, const char16_t* pText, char16_t* pOutput);

// The text of a real result: twelve decimals with the trailing zeros (and a
// point left alone at the end) removed.
WzString dieselFormatReal(double value);
