#pragma once
// The helix entity: a spline whose curve follows a few helix parameters (an
// axis, a start point, the top radius, the turns, the height of a turn and
// the handedness). The spline part is filed and drawn as a spline's; the
// helix files its parameters after it.

#include <cstdint>

#include "database/curves/WzDbSpline.h"

class WzDbHelixImpl;

class WzDbHelix : public WzDbSpline
{
    WZ_RX_DECLARE_MEMBERS(WzDbHelix)

    WzDbHelix();
    static WzSmartPtr<WzDbHelix> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzGePoint3d axisPoint() const;
    WzGePoint3d startPoint() const;
    WzGeVector3d axisVector() const;
    // The radius at the top end (the base radius follows from the start point).
    double radius() const;
    double turns() const;
    double turnHeight() const;
    bool isRightHanded() const;
    std::uint8_t constraint() const;

    void copyContentsFrom(const WzRxObject* pSource) override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbHelix(WzDbHelixImpl* pImpl) noexcept;
};

using WzDbHelixPtr = WzSmartPtr<WzDbHelix>;
