#pragma once
// Extents by drawing: a base vectorizer whose output is an extents
// accumulator. Whatever a drawable draws grows the box; traits are taken as
// set (no layer makes anything invisible), and a drawable that knows its
// extents hands them over and stops.

#include <cstdint>

#include "geometry/base/WzGeExtents3d.h"
#include "gi/conveyor/WzGiExtAccum.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"

class WzGiExtCalc : public WzGiBaseVectorizer
{
public:
    // WzError 255 when the accumulator's class (or the vectorizer's nodes)
    // is not registered.
    WzGiExtCalc();
    ~WzGiExtCalc() override;

    // The accumulated box; false (box untouched) while nothing was drawn.
    bool getExtents(WzGeExtents3d& extents) const;
    WzGiExtAccum& accumulator() const noexcept { return *m_pAccum; }

    WzGiRegenType regenType() const override { return kWzGiForExtents; }
    bool regenAbort() const override { return m_extentsKnown; }
    void setContext(WzGiContext* pContext) override;
    void affectTraits(const WzGiSubEntityTraitsData*, WzGiSubEntityTraitsData&) override {}
    const WzGiSubEntityTraitsData& effectiveTraits() const override;
    void draw(WzGiDrawable* pDrawable) override;
    void setExtents(const WzGeExtents3d& extents) override;

private:
    WzGiExtAccumPtr m_pAccum;
    bool m_extentsKnown = false;
    // The drawables being drawn, for the cycle guard.
    const WzGiDrawable* m_drawing[kMaxNesting] = {};
    WzDbStub* m_drawingIds[kMaxNesting] = {};
};

// The same calculator for the extents of oblique views.
class WzGiForObliqueExtCalc : public WzGiExtCalc
{
public:
    WzGiRegenType regenType() const override { return kWzGiObliqueExtentsCalc; }
};
