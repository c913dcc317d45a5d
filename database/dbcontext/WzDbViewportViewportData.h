#pragma once
// The view protocol of paper-space viewport entities: their camera (a view
// target on the view axis, a view centre, a view height and twist, the
// paper-space rectangle's shape) read and set as the protocol's visible
// target, direction, up vector and field, the UCS a viewport follows, its
// settings, extents and plot data object. Setters take temporary write
// access.

#include "database/dbcontext/WzDbAbstractViewportData.h"

class WzDbAbstractViewportDataForDbViewport : public WzDbAbstractViewportData
{
    WZ_RX_DECLARE_MEMBERS(WzDbAbstractViewportDataForDbViewport)

    WzGePoint2d lowerLeftCorner(const WzRxObject*) const override { return WzGePoint2d(0.0, 0.0); }
    WzGePoint2d upperRightCorner(const WzRxObject*) const override { return WzGePoint2d(1.0, 1.0); }
    void setViewport(WzRxObject*, const WzGePoint2d&, const WzGePoint2d&) const override {}
    bool hasViewportRectangle(const WzRxObject*) const override { return false; }
    WzGePoint3d target(const WzRxObject* obj) const override;
    WzGeVector3d direction(const WzRxObject* obj) const override;
    WzGeVector3d upVector(const WzRxObject* obj) const override;
    double fieldWidth(const WzRxObject* obj) const override;
    double fieldHeight(const WzRxObject* obj) const override;
    bool isPerspective(const WzRxObject* obj) const override;
    WzGeVector2d viewOffset(const WzRxObject* obj) const override;
    bool hasViewOffset(const WzRxObject*) const override { return true; }
    double viewTwist(const WzRxObject* obj) const override;
    using WzAbstractViewPE::setView;
    // The copy holds the viewport open for write.
    void setView(WzRxObject* obj, const WzRxObject* source) const override;
    // Validates every value first: nothing is stored when one is refused (5).
    void setView(WzRxObject* obj, const WzGePoint3d& target, const WzGeVector3d& direction,
                 const WzGeVector3d& upVector, double fieldWidth, double fieldHeight, bool isPerspective,
                 const WzGeVector2d& viewOffset) const override;
#define WZ_VIEW_SETTING(Type, Param, get, set, value) \
    Type get(const WzRxObject* obj) const override;       \
    void set(WzRxObject* obj, Param value) const override;
#include "database/dbcontext/WzAbstractViewSettings.def"
    void frozenLayers(const WzRxObject* obj, WzDbObjectIdArray& ids) const override;
    void setFrozenLayers(WzRxObject* obj, const WzDbObjectIdArray& ids) const override;
    bool hasUcs(const WzRxObject*) const override { return true; }
    std::int32_t orthoUcsType(const WzRxObject* obj, WzDbDatabase* pDb) const override;
    using WzAbstractViewPE::setUcs;
    void setUcs(WzRxObject* obj, const WzGePoint3d& origin, const WzGeVector3d& xAxis,
                const WzGeVector3d& yAxis) const override;
    // The UCS of a UCS record (63 for another class), or the orthographic UCS
    // of a type relative to the base UCS of the viewport's database (or pDb
    // for a viewport of none); true when set.
    bool setUcs(WzRxObject* obj, const WzDbObjectId& ucsId) const override;
    bool setUcs(WzRxObject* obj, std::int32_t orthoType, WzDbDatabase* pDb) const override;
    WzDbObjectId ucsName(const WzRxObject* obj) const override;
    void getUcs(const WzRxObject* obj, WzGePoint3d& origin, WzGeVector3d& xAxis,
                WzGeVector3d& yAxis) const override;
    double elevation(const WzRxObject* obj) const override;
    void setElevation(WzRxObject* obj, double elevation) const override;
    bool viewExtents(const WzRxObject* obj, WzGeBoundBlock3d& extents) const override;
    bool extentsWithViewports(const WzRxObject* obj, WzGeBoundBlock3d& extents, bool viewportsOnly,
                              bool hasExtents, const WzGeMatrix3d* pWorldToEye) const override;
    bool isPlotGeneration(const WzRxObject*) const override { return false; }
    WzRxObjectPtr plotDataObject(const WzRxObject* obj, bool forWrite) const override;
    WzDbObjectId annotationScaleId(const WzRxObject* obj) const override;
    bool isUcsSavedWithViewport(const WzRxObject* obj) const override;
    void setUcsPerViewport(WzRxObject* obj, bool on) const override;
#define WZ_VIEWPORT_SETTING(Type, Param, get, set, value, viewAnswer) \
    Type get(const WzRxObject* obj) const override;                      \
    void set(WzRxObject* obj, Param value) const override;
#include "database/dbcontext/WzDbViewportSettings.def"
    double brightness(const WzRxObject* obj) const override;
    void setBrightness(WzRxObject* obj, double value) const override;
    double contrast(const WzRxObject* obj) const override;
    void setContrast(WzRxObject* obj, double value) const override;
    WzCmColor ambientLightColor(const WzRxObject* obj) const override;
    void setAmbientLightColor(WzRxObject* obj, const WzCmColor& color) const override;
    WzDbObjectId sunId(const WzRxObject* obj) const override;
    WzDbObjectId setSun(WzRxObject* obj, WzDbObject* pSun) const override;
    void toneOperatorParameters(const WzRxObject* obj, WzGiToneOperatorParameters& params) const override;
    void setToneOperatorParameters(WzRxObject* obj, const WzGiToneOperatorParameters& params) const override;
    WzGsView* gsView(const WzRxObject* obj) const override;
    void setGsView(WzRxObject* obj, WzGsView* pView) const override;
};

// The static object attached to the viewport entity class.
WzRxObject* wzViewportEntityViewportData();
