#pragma once
// The radius, from the centre to a point on the curve: its own points and
// values and its DWG and DXF sections (the shared part is WzDbDimension).

#include "database/dimensions/WzDbDimension.h"

class WzDbRadialDimensionImpl;

class WzDbRadialDimension : public WzDbDimension
{
    WZ_RX_DECLARE_MEMBERS(WzDbRadialDimension)
    WZ_DB_FILES_OWN_STATE(WzDbDimension)

    // A new dimension with one reference, open for write.
    static WzSmartPtr<WzDbRadialDimension> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // 61 unless open for read.
    WzGePoint3d center() const;
    WzGePoint3d chordPoint() const;
    double leaderLength() const;
    // A setter runs the write-open step; the chord point lives per
    // annotation scale (any current scale's data answer it).
    void setCenter(const WzGePoint3d& point);
    void setChordPoint(const WzGePoint3d& point);
    void setLeaderLength(double length);
    bool extArcOn() const { return radialExtArcOn(); }
    double extArcStartAngle() const { return radialExtArcStartAngle(); }
    double extArcEndAngle() const { return radialExtArcEndAngle(); }

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbRadialDimension(WzDbRadialDimensionImpl* pImpl) noexcept;
};

using WzDbRadialDimensionPtr = WzSmartPtr<WzDbRadialDimension>;
