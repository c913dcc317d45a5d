#pragma once
// Checks of values records read from files.

#include <cmath>

class WzRxObject;
class WzDbFiler;

// A finite value as read; a NaN or an infinity becomes the field's default
// and is reported to the audit of a recovering read (what names the field).
double finiteFieldValue(double value, double fallback, const WzRxObject* pRecord, WzDbFiler* pFiler,
                        const char16_t* what);
// The same for points and vectors: one coordinate that is no finite number
// gives the whole value its default (reported once).
template <class T>
T finiteFieldValue(const T& value, const T& fallback, const WzRxObject* pRecord, WzDbFiler* pFiler,
                   const char16_t* what)
    requires requires(const T& v) { v.x + v.y; }
{
    bool finite = std::isfinite(value.x) && std::isfinite(value.y);
    if constexpr (requires { value.z; }) finite = finite && std::isfinite(value.z);
    if (finite) return value;
    finiteFieldValue(NAN, 0.0, pRecord, pFiler, what);
    return fallback;
}
