#pragma once
// The recomputor of jogged radius dimensions: the centre, chord point,
// override centre and jog point in; the true radius measured; the block of
// the line from the override centre, the jog, the chord-side segment with
// its text gap, the arrowhead and the extension arc.

#include "database/dimrecompute/WzDimRecomputor.h"

class WzRadialDimLargeRecomputor : public WzDimRecomputor
{
public:
    void getDimParams(const WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext) override;
    void buildDimBlock(WzDimEntityList& entities, WzDbDimStyleTableRecord* pStyle) override;
    void preprocess(WzDbDimStyleTableRecord*) override {}
    double computeMeasurement(WzDbDimStyleTableRecord* pStyle) override;
    int dimensionType() const override { return 9; }
    // "R" unless the user's text places the value itself.
    std::u16string measurementPrefix() const override;

    WzGePoint3d center, chordPoint, overrideCenter, jogPoint;
    double jogAngle = 0.0;
    bool extArcOn = false;
    double extArcStartAngle = 0.0, extArcEndAngle = 0.0;
    // Set when the jog angle had no usable direction and took the default.
    bool jogAngleReplaced = false;
};
