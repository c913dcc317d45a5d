#pragma once
// The abstract view protocol of graphics views: every operation reads or
// sets the view's own property. Through it a viewport's whole view is copied
// into the graphics view that draws it with one call.

#include "database/dbcontext/WzAbstractViewPE.h"

class WzGsView;

class WzAbstractViewPeForGsView : public WzAbstractViewPE
{
    WZ_RX_DECLARE_MEMBERS(WzAbstractViewPeForGsView)

    WzGePoint2d lowerLeftCorner(const WzRxObject* obj) const override;
    WzGePoint2d upperRightCorner(const WzRxObject* obj) const override;
    void setViewport(WzRxObject* obj, const WzGePoint2d& lowerLeft, const WzGePoint2d& upperRight) const override;
    bool hasViewportRectangle(const WzRxObject*) const override { return true; }
    WzGePoint3d target(const WzRxObject* obj) const override;
    WzGeVector3d direction(const WzRxObject* obj) const override;
    WzGeVector3d upVector(const WzRxObject* obj) const override;
    double fieldWidth(const WzRxObject* obj) const override;
    double fieldHeight(const WzRxObject* obj) const override;
    bool isPerspective(const WzRxObject* obj) const override;
    WzGeVector2d viewOffset(const WzRxObject*) const override { return WzGeVector2d(0.0, 0.0); }
    bool hasViewOffset(const WzRxObject*) const override { return false; }
    double viewTwist(const WzRxObject* obj) const override;
    // The generic copy; a source clipped in front at its camera gives the
    // view a front clip at the camera's distance.
    void setView(WzRxObject* obj, const WzRxObject* source) const override;
    // Non-finite values are refused with 5 before anything changes; the
    // offset is not used.
    void setView(WzRxObject* obj, const WzGePoint3d& target, const WzGeVector3d& direction,
                 const WzGeVector3d& upVector, double fieldWidth, double fieldHeight, bool isPerspective,
                 const WzGeVector2d& viewOffset) const override;
#define WZ_VIEW_SETTING(Type, Param, get, set, value) \
    Type get(const WzRxObject* obj) const override;       \
    void set(WzRxObject* obj, Param value) const override;
#include "database/dbcontext/WzAbstractViewSettings.def"
    void frozenLayers(const WzRxObject*, WzDbObjectIdArray&) const override {}
    void setFrozenLayers(WzRxObject* obj, const WzDbObjectIdArray& ids) const override;
    bool hasUcs(const WzRxObject*) const override { return false; }
    std::int32_t orthoUcsType(const WzRxObject*, WzDbDatabase*) const override { return 0; }
    void setUcs(WzRxObject*, const WzRxObject*) const override {}
    void setUcs(WzRxObject*, const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&) const override {}
    bool setUcs(WzRxObject*, const WzDbObjectId&) const override { return false; }
    bool setUcs(WzRxObject*, std::int32_t, WzDbDatabase*) const override { return false; }
    WzDbObjectId ucsName(const WzRxObject*) const override { return WzDbObjectId(); }
    double elevation(const WzRxObject*) const override { return 0.0; }
    void setElevation(WzRxObject*, double) const override {}
    // The bounds of the view's drawables in its eye coordinates.
    bool viewExtents(const WzRxObject* obj, WzGeBoundBlock3d& extents) const override;
    bool extentsWithViewports(const WzRxObject* obj, WzGeBoundBlock3d& extents, bool viewportsOnly,
                              bool hasExtents, const WzGeMatrix3d* pWorldToEye) const override;
    WzGeMatrix3d worldToEye(const WzRxObject* obj) const override;
    bool isPlotGeneration(const WzRxObject* obj) const override;
    WzRxObjectPtr plotDataObject(const WzRxObject*, bool) const override { return WzRxObjectPtr(); }
    bool applyShadePlot(WzRxObject* gsView, const WzRxObject* source) const override;
    bool setPlotRenderMode(WzRxObject* obj, std::int32_t mode) const override;
    bool setPlotTransparency(WzRxObject* obj, bool on) const override;
    WzDbObjectId annotationScaleId(const WzRxObject*) const override { return WzDbObjectId(); }
    WzDbObjectId visualStyleInDatabase(const WzRxObject* obj, const WzDbObjectId& id) const override;
};

// The static object attached to the graphics view class.
WzRxObject* wzAbstractViewPeForGsView() noexcept;
// Registers the class and attaches the object to the graphics view class
// (313 when registered already); the reverse (255 when not registered).
void registerAbstractViewPeForGsView();
void unregisterAbstractViewPeForGsView();
