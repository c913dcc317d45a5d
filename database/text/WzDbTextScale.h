#pragma once
// What the text classes share about annotation scales and their own fields:
// the current scale's data, the ratio between the current and the default
// scale, the rotation rule of the readers and setters, and the copy of the
// text fields and of the per-scale data.

#include "database/annotation/WzDbTextObjectContextData.h"

class WzDbObject;
class WzDbText;
class WzDbTextImpl;

namespace wztext
{
// The data of the current scale (default or not); null without. Data of
// another class throws WzError_NotThatKindOfClass.
WzDbTextObjectContextDataPtr scaleData(const WzDbObject* pText, const WzDbTextImpl* p);
// The same, null when it is the default data.
WzDbTextObjectContextDataPtr nonDefaultScaleData(const WzDbObject* pText, const WzDbTextImpl* p);
// For a text drawn per viewport with non-default current data whose scale
// reads beyond 1e-10: its ratio (current) and that of the default data
// (reference, 1.0 when missing or unreadable); false otherwise.
bool scaleRatios(const WzDbObject* pText, const WzDbTextImpl* p, double& current, double& reference);
// A rotation above 1e16 (or not finite) is 0.
double fileRotation(double angle) noexcept;
// The text fields (not the entity's) of one record into another.
void copyTextFields(WzDbTextImpl* pTarget, const WzDbTextImpl* pSource);
// New text data in the target's annotation-scale list for each entry of the
// source's (the list made when missing).
void copyScaleData(WzDbObject* pTarget, WzDbTextImpl* pTargetImpl, const WzDbObject* pSource,
                   const WzDbTextImpl* pSourceImpl);
} // namespace wztext
