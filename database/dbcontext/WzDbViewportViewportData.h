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
    void setLensLength(WzRxObject* obj, double lensLength) const override;
    double lensLength(const WzRxObject* obj) const override;
    bool isFrontClipOn(const WzRxObject* obj) const override;
    void setFrontClipOn(WzRxObject* obj, bool on) const override;
    bool isBackClipOn(const WzRxObject* obj) const override;
    void setBackClipOn(WzRxObject* obj, bool on) const override;
    bool isFrontClipAtEye(const WzRxObject* obj) const override;
    void setFrontClipAtEye(WzRxObject* obj, bool on) const override;
    double frontClipDistance(const WzRxObject* obj) const override;
    void setFrontClipDistance(WzRxObject* obj, double distance) const override;
    double backClipDistance(const WzRxObject* obj) const override;
    void setBackClipDistance(WzRxObject* obj, double distance) const override;
    // The low 8 bits; a value above 6 is stored as 0.
    void setRenderMode(WzRxObject* obj, std::int32_t mode) const override;
    std::int32_t renderMode(const WzRxObject* obj) const override;
    void setVisualStyle(WzRxObject* obj, const WzDbObjectId& id) const override;
    WzDbObjectId visualStyle(const WzRxObject* obj) const override;
    void setBackground(WzRxObject* obj, const WzDbObjectId& id) const override;
    WzDbObjectId background(const WzRxObject* obj) const override;
    bool isDefaultLightingOn(const WzRxObject* obj) const override;
    void setDefaultLightingOn(WzRxObject* obj, bool on) const override;
    std::int32_t defaultLightingType(const WzRxObject* obj) const override;
    void setDefaultLightingType(WzRxObject* obj, std::int32_t type) const override;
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
    bool isUcsFollowModeOn(const WzRxObject* obj) const override;
    void setUcsFollowModeOn(WzRxObject* obj, bool on) const override;
    std::uint16_t circleSides(const WzRxObject* obj) const override;
    void setCircleSides(WzRxObject* obj, std::uint16_t sides) const override;
    bool isGridOn(const WzRxObject* obj) const override;
    void setGridOn(WzRxObject* obj, bool on) const override;
    WzGeVector2d gridIncrement(const WzRxObject* obj) const override;
    void setGridIncrement(WzRxObject* obj, const WzGeVector2d& increment) const override;
    bool isGridBoundToLimits(const WzRxObject* obj) const override;
    void setGridBoundToLimits(WzRxObject* obj, bool on) const override;
    bool isGridAdaptive(const WzRxObject* obj) const override;
    void setGridAdaptive(WzRxObject* obj, bool on) const override;
    bool isGridSubdivisionRestricted(const WzRxObject* obj) const override;
    void setGridSubdivisionRestricted(WzRxObject* obj, bool on) const override;
    bool isGridFollow(const WzRxObject* obj) const override;
    void setGridFollow(WzRxObject* obj, bool on) const override;
    std::uint16_t gridMajor(const WzRxObject* obj) const override;
    void setGridMajor(WzRxObject* obj, std::uint16_t count) const override;
    bool isUcsIconVisible(const WzRxObject* obj) const override;
    void setUcsIconVisible(WzRxObject* obj, bool on) const override;
    bool isUcsIconAtOrigin(const WzRxObject* obj) const override;
    void setUcsIconAtOrigin(WzRxObject* obj, bool on) const override;
    bool isSnapOn(const WzRxObject* obj) const override;
    void setSnapOn(WzRxObject* obj, bool on) const override;
    bool isSnapIsometric(const WzRxObject* obj) const override;
    void setSnapIsometric(WzRxObject* obj, bool on) const override;
    double snapAngle(const WzRxObject* obj) const override;
    void setSnapAngle(WzRxObject* obj, double angle) const override;
    WzGePoint2d snapBase(const WzRxObject* obj) const override;
    void setSnapBase(WzRxObject* obj, const WzGePoint2d& base) const override;
    WzGeVector2d snapIncrement(const WzRxObject* obj) const override;
    // A component below 1e-13 leaves the increment as it was.
    void setSnapIncrement(WzRxObject* obj, const WzGeVector2d& increment) const override;
    std::uint16_t snapIsoPair(const WzRxObject* obj) const override;
    void setSnapIsoPair(WzRxObject* obj, std::uint16_t pair) const override;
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
