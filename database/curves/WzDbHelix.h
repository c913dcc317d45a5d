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
    WZ_DB_FILES_OWN_STATE(WzDbSpline)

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

    // A new plain spline of the helix's curve and common properties.
    WzSmartPtr<WzDbSpline> toSpline() const;

    void copyContentsFrom(const WzRxObject* pSource) override;
    // 137 "Cannot transform by non-uniform scaling matrix" for a matrix that
    // is not uniformly scaled and orthogonal; a mirror swaps the handedness.
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    // The helix end for end: it starts at the top, turning the same way.
    WzResult reverseCurve() override;
    // One plain spline.
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;
    // The spline, and its control frame when SPLFRAME is on.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    // The spline's and the helix's parts of a DWG record without the
    // entity's (a surface keeps its profile curves in this form).
    WzResult readOwnDwgFields(WzDbDwgFiler* pFiler);
    void writeOwnDwgFields(WzDbDwgFiler* pFiler) const;

protected:
    explicit WzDbHelix(WzDbHelixImpl* pImpl) noexcept;
};

using WzDbHelixPtr = WzSmartPtr<WzDbHelix>;
