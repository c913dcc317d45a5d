#pragma once
// The recomputors of radial and diametric dimensions: the centre (or far
// chord point) and the chord point, the leader length and the extension arc
// in; the measured radius or diameter with its "R" or "%%c" prefix; the block
// built through the radial engine; the moved chord point and the consumed
// leader length written back.

#include "database/dimrecompute/WzDimRecomputor.h"

class WzRadialRecomputorEngine;

class WzRadialDimRecomputor : public WzDimRecomputor
{
public:
    void getDimParams(const WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext) override;
    void setDimParams(WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext) override;
    void buildDimBlock(WzDimEntityList& entities, WzDbDimStyleTableRecord* pStyle) override;
    void preprocess(WzDbDimStyleTableRecord*) override {}
    double computeMeasurement(WzDbDimStyleTableRecord* pStyle) override;
    // Keeps "\X" as the linear kinds do.
    std::u16string buildMeasurementText(const WzDbDimStyleTableRecord* pStyle) override;
    int dimensionType() const override { return 4; }
    std::u16string measurementPrefix() const override { return dimensionType() == 3 ? u"%%c" : u"R"; }

    WzGePoint3d chordPoint;
    double leaderLength = 0.0;
    bool extArcOn = false;
    double extArcStartAngle = 0.0, extArcEndAngle = 0.0;
    bool leaderLengthChanged = false;

protected:
    void readExtensionArc(const WzDbDimension* pDimension);
};

class WzDiametricDimRecomputor : public WzRadialDimRecomputor
{
public:
    void getDimParams(const WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext) override;
    void setDimParams(WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext) override;
    int dimensionType() const override { return 3; }
};
