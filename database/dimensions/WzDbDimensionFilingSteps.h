#pragma once
// What the shared dimension filing and the kinds' own sections both use:
// the report of a field that was not a finite number, and the R12 point
// groups of a kind.

#include "database/curves/WzDbCurveFiling.h"
#include "geometry/base/WzGePoint3d.h"

class WzDbDimensionImpl;
class WzDbDxfFiler;
class WzDbFiler;
class WzDbObject;

namespace wzdim
{
// Reports a field that was not a finite number and took its default:
// through the audit of the load when there is one, else as a warning.
void reportFieldDefault(WzDbFiler* pFiler, WzDbObject* pObject, const char16_t* field);

// The value, or the default (reported) when it is not finite.
template <class T>
T finiteOr(const T& value, const T& fallback, WzDbFiler* pFiler, WzDbObject* pObject, const char16_t* field)
{
    if (wzcurves::isFinite(value)) return value;
    reportFieldDefault(pFiler, pObject, field);
    return fallback;
}

// One coordinate of an R12 point group at gc (x), gc + 10 (y), gc + 20 (z);
// a bag filer gives the whole point under gc. False for another code. A
// coordinate that is not finite becomes 0, reported.
bool takeR12Point(WzDbDxfFiler* pFiler, WzDbObject* pObject, int code, int gc, bool bag, WzGePoint3d& point);
} // namespace wzdim
