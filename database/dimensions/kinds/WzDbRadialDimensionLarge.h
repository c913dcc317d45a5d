#pragma once
// The jogged radius, drawn from a substitute centre with a jog: its own points and
// values and its DWG and DXF sections (the shared part is WzDbDimension).

#include "database/dimensions/WzDbDimension.h"

class WzDbRadialDimensionLargeImpl;

class WzDbRadialDimensionLarge : public WzDbDimension
{
    WZ_RX_DECLARE_MEMBERS(WzDbRadialDimensionLarge)
    WZ_DB_FILES_OWN_STATE(WzDbDimension)

    // A new dimension with one reference, open for write.
    static WzSmartPtr<WzDbRadialDimensionLarge> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // 61 unless open for read.
    WzGePoint3d center() const;
    WzGePoint3d chordPoint() const;
    WzGePoint3d centerOverride() const;
    WzGePoint3d jogPoint() const;
    // A setter runs the write-open step; the centre is one, the other three
    // points live per annotation scale (any current scale's data answer them).
    void setCenter(const WzGePoint3d& point);
    void setChordPoint(const WzGePoint3d& point);
    void setCenterOverride(const WzGePoint3d& point);
    void setJogPoint(const WzGePoint3d& point);
    bool extArcOn() const { return radialExtArcOn(); }
    double extArcStartAngle() const { return radialExtArcStartAngle(); }
    double extArcEndAngle() const { return radialExtArcEndAngle(); }

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbRadialDimensionLarge(WzDbRadialDimensionLargeImpl* pImpl) noexcept;
};

using WzDbRadialDimensionLargePtr = WzSmartPtr<WzDbRadialDimensionLarge>;
