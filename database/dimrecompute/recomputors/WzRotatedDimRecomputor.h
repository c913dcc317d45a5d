/*
 * Adapts the aligned recomputor to a direction held in a field: reading, writing, preprocessing,
 * measuring and the extension line points are replaced, while buildDimBlock is not overridden and
 * stays inherited.
 */
#pragma once
// The recomputor of rotated dimensions: the aligned kind's block, measured
// along the dimension line's fixed direction.

#include "database/dimrecompute/recomputors/WzAlignedDimRecomputor.h"

class WzRotatedDimRecomputor : public WzAlignedDimRecomputor
{
public:
    void getDimParams(const WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext) override;
    void setDimParams(WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext) override;
    void preprocess(WzDbDimStyleTableRecord* pStyle) override;
    double computeMeasurement(WzDbDimStyleTableRecord* pStyle) override;
    int dimensionType() const override { return 0; }
    // Hands the field to code that knows only the base class.
    double dimensionRotation() const override { return rotation; }
    // Being const, it returns its results only through the four reference parameters.
    void extensionLinePoints(WzGePoint3d& origin1, WzGePoint3d& secondEnd, WzGePoint3d& origin2,
                             WzGePoint3d& dimLinePointOut, const WzGePoint3d& givenDimLinePoint,
                             const WzGePoint3d& givenOrigin1, const WzGePoint3d& givenOrigin2) const override;

    double rotation = 0.0;

protected:
    double obliqueCutOff() const override { return 1e10; }
};
