#pragma once
// Checks of values records read from files.

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"

class WzRxObject;
class WzDbFiler;

// A finite value as read; a NaN or an infinity becomes the field's default
// and is reported to the audit of a recovering read (what names the field).
double finiteFieldValue(double value, double fallback, const WzRxObject* pRecord, WzDbFiler* pFiler,
                        const char16_t* what);
// The same for points and vectors: one coordinate that is no finite number
// gives the whole value its default.
WzGePoint2d finiteFieldValue(const WzGePoint2d& value, const WzGePoint2d& fallback, const WzRxObject* pRecord,
                             WzDbFiler* pFiler, const char16_t* what);
WzGePoint3d finiteFieldValue(const WzGePoint3d& value, const WzGePoint3d& fallback, const WzRxObject* pRecord,
                             WzDbFiler* pFiler, const char16_t* what);
WzGeVector2d finiteFieldValue(const WzGeVector2d& value, const WzGeVector2d& fallback, const WzRxObject* pRecord,
                              WzDbFiler* pFiler, const char16_t* what);
WzGeVector3d finiteFieldValue(const WzGeVector3d& value, const WzGeVector3d& fallback, const WzRxObject* pRecord,
                              WzDbFiler* pFiler, const char16_t* what);
