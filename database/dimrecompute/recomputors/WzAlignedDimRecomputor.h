#pragma once
// The recomputor of aligned dimensions: reads the two extension line origins,
// the dimension line point, the oblique angle and the jog, moves the
// dimension line point onto extension line 2, measures the distance of the
// origins and builds the block through the linear engine.

#include "database/dimrecompute/WzDimRecomputor.h"

class WzAlignedDimRecomputor : public WzDimRecomputor
{
public:
    void getDimParams(const WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext) override;
    void setDimParams(WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext) override;
    void buildDimBlock(WzDimEntityList& entities, WzDbDimStyleTableRecord* pStyle) override;
    void preprocess(WzDbDimStyleTableRecord* pStyle) override;
    double computeMeasurement(WzDbDimStyleTableRecord* pStyle) override;
    // The linear kinds keep "\X" (the engine splits the text there).
    std::u16string buildMeasurementText(const WzDbDimStyleTableRecord* pStyle) override;
    int dimensionType() const override { return 1; }
    // The dimension line's fixed direction (rotated kind); 0 here.
    virtual double dimensionRotation() const { return 0.0; }
    // The second end of extension line 1 for a given dimension line point.
    virtual void extensionLinePoints(WzGePoint3d& origin1, WzGePoint3d& secondEnd, WzGePoint3d& origin2,
                                     WzGePoint3d& dimLinePointOut, const WzGePoint3d& givenDimLinePoint,
                                     const WzGePoint3d& givenOrigin1, const WzGePoint3d& givenOrigin2) const;

    WzGePoint3d xLine1Point, xLine2Point;
    double oblique = 0.0;
    bool jogSymbolOn = false;
    WzGePoint3d jogSymbolPosition;
    double jogHeightFactor = 5.0;

protected:
    // The oblique angle read as 0 beyond this magnitude (or not a number).
    virtual double obliqueCutOff() const { return 1e17; }
    void readLinearPoints(const WzGePoint3d& origin1, const WzGePoint3d& origin2, const WzGePoint3d& dimLinePoint,
                          double obliqueAngle, const WzDbDimension* pDimension);
    // The dimension line point of the scale's data when given, else own.
    static WzGePoint3d dimLinePointOf(const WzGePoint3d& own, const WzDbDimensionObjectContextData* pContext);
    void writeDimLinePoint(WzDbDimensionObjectContextData* pContext) const;
};
