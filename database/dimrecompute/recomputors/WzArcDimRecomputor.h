#pragma once
// The recomputor of arc-length dimensions: the length of the measured arc,
// and a block of extension lines, the dimension arc, arrowheads, the text
// with the arc-length symbol, and the leader to the measured arc when the
// dimension arc lies outside it.

#include "database/dimrecompute/WzDimRecomputor.h"

class WzArcDimRecomputor : public WzDimRecomputor
{
public:
    void getDimParams(const WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext) override;
    void setDimParams(WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext) override;
    void buildDimBlock(WzDimEntityList& entities, WzDbDimStyleTableRecord* pStyle) override;
    void preprocess(WzDbDimStyleTableRecord*) override {}
    double computeMeasurement(WzDbDimStyleTableRecord* pStyle) override;
    int dimensionType() const override { return 8; }

    WzGePoint3d arcPoint, xLine1Point, xLine2Point, centerPoint;
    bool isPartial = false;
    double arcStartParam = 0.0, arcEndParam = 0.0;
    bool hasLeader = false;
    int arcSymbolType = 0;
};
