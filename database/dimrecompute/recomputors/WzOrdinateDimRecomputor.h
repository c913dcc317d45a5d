#pragma once
// The recomputor of ordinate dimensions: the feature's x or y distance from
// the origin in the measuring axes, a leader from the feature to the text
// (straight, or jogged when the text is not level with the feature), the
// text at the leader's end or the leader's end moved to a text the user
// placed, and three definition points.

#include "database/dimrecompute/WzDimRecomputor.h"

class WzOrdinateDimRecomputor : public WzDimRecomputor
{
public:
    void getDimParams(const WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext) override;
    void setDimParams(WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext) override;
    void buildDimBlock(WzDimEntityList& entities, WzDbDimStyleTableRecord* pStyle) override;
    void preprocess(WzDbDimStyleTableRecord*) override {}
    double computeMeasurement(WzDbDimStyleTableRecord* pStyle) override;
    // The linear kinds' text: "\X" stays for the split below the leader.
    std::u16string buildMeasurementText(const WzDbDimStyleTableRecord* pStyle) override
    {
        return composeMeasurementText(pStyle);
    }
    int dimensionType() const override { return 6; }

    WzGePoint3d featurePoint;
    WzGePoint3d leaderEndPoint;
    bool usesXAxis = false;
};

