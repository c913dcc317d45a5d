#pragma once
// The vectorizer that draws an entity for a line intersection: a base
// vectorizer whose output is a line intersection node. It reports the
// regeneration type of explode (5) and draws nested drawables into itself
// through the base vectorizer's nested draw, with its cycle guard and
// nesting cap.

#include <cstdint>

#include "gi/conveyor/WzGiLineIntersectCalculator.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"

class WzGiContext;
class WzGiDrawable;

class WzGiDrawEntityForIntersection : public WzGiBaseVectorizer
{
public:
    explicit WzGiDrawEntityForIntersection(LineIntersectCalculator& calculator);
    ~WzGiDrawEntityForIntersection() override;

    WzGiRegenType regenType() const override { return WzGiRegenType(5); }
    void setContext(WzGiContext* pContext) override;

private:
    LineIntersectCalculator& m_calculator;
};

// The farthest crossing, along direction, of what the drawable draws in the
// drawing context (null: the vectorizer's default) with the line through
// origin; origin when none lies in front of it.
WzGePoint3d wzGiIntersectLineWithDrawable(WzGiDrawable* pDrawable, WzGiContext* pContext, const WzGePoint3d& origin,
                                          const WzGeVector3d& direction);
