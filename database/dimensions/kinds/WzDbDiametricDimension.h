#pragma once
// The diameter between two opposite points of a curve: its own points and
// values and its DWG and DXF sections (the shared part is WzDbDimension).

#include "database/dimensions/WzDbDimension.h"

class WzDbDiametricDimensionImpl;

class WzDbDiametricDimension : public WzDbDimension
{
    WZ_RX_DECLARE_MEMBERS(WzDbDiametricDimension)
    WZ_DB_FILES_OWN_STATE(WzDbDimension)

    // A new dimension with one reference, open for write.
    static WzSmartPtr<WzDbDiametricDimension> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // 61 unless open for read.
    WzGePoint3d chordPoint() const;
    WzGePoint3d farChordPoint() const;
    double leaderLength() const;
    // A setter runs the write-open step; both chord points live per
    // annotation scale (a scale of its own current: that scale's points).
    void setChordPoint(const WzGePoint3d& point);
    void setFarChordPoint(const WzGePoint3d& point);
    void setLeaderLength(double length);
    bool extArcOn() const { return radialExtArcOn(); }
    double extArcStartAngle() const { return radialExtArcStartAngle(); }
    double extArcEndAngle() const { return radialExtArcEndAngle(); }

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbDiametricDimension(WzDbDiametricDimensionImpl* pImpl) noexcept;
};

using WzDbDiametricDimensionPtr = WzSmartPtr<WzDbDiametricDimension>;
