/*
 * Declares three layers of one view protocol: a base that answers for both kinds of view record,
 * and two subclasses that fill in what differs. The named view mostly answers viewport questions
 * with constants and ignores the matching setters, while the tiled viewport declares real
 * accessors for the same questions. Two lists of settings, pulled in through macros, produce the
 * accessor pairs, so both subclasses stay in step with one list. Code that holds an object of
 * either kind can therefore call the same methods without asking which it has.
 */
#pragma once
// The view protocol of the view records: what named views and tiled
// viewports share (camera, clipping, render settings, UCS setters, light),
// the named view's own answers and the tiled viewport's.

#include "database/dbcontext/WzDbAbstractViewportData.h"

// Holds what does not depend on the kind of record. The rectangle, the saved UCS and the graphics
// view are left to the two subclasses.
class WzDbAbstractViewportDataForAbstractViewTabRec : public WzDbAbstractViewportData
{
    WZ_RX_DECLARE_MEMBERS(WzDbAbstractViewportDataForAbstractViewTabRec)

    WzGePoint3d target(const WzRxObject* obj) const override;
    WzGeVector3d direction(const WzRxObject* obj) const override;
    WzGeVector3d upVector(const WzRxObject* obj) const override;
    double fieldWidth(const WzRxObject* obj) const override;
    double fieldHeight(const WzRxObject* obj) const override;
    bool isPerspective(const WzRxObject* obj) const override;
    WzGeVector2d viewOffset(const WzRxObject* obj) const override;
    // Answered without looking at the record, so viewOffset() may be asked of either kind.
    bool hasViewOffset(const WzRxObject*) const override { return true; }
    double viewTwist(const WzRxObject* obj) const override;
    using WzAbstractViewPE::setView;
    // Validates every value first: nothing is stored when one is refused (5).
    void setView(WzRxObject* obj, const WzGePoint3d& target, const WzGeVector3d& direction,
                 const WzGeVector3d& upVector, double fieldWidth, double fieldHeight, bool isPerspective,
                 const WzGeVector2d& viewOffset) const override;
// Expands to one getter and one setter for an entry of the included list. The value argument is
// not used in a declaration. An entry added to the list is declared here at once and then needs
// both definitions.
#define WZ_VIEW_SETTING(Type, Param, get, set, value) \
    Type get(const WzRxObject* obj) const override;       \
    void set(WzRxObject* obj, Param value) const override;
#include "database/dbcontext/WzAbstractViewSettings.def"
    // Frozen layers are not handled for view records: the setter stores nothing, and the getter
    // leaves the array as the caller passed it.
    void frozenLayers(const WzRxObject*, WzDbObjectIdArray&) const override {}
    void setFrozenLayers(WzRxObject*, const WzDbObjectIdArray&) const override {}
    std::int32_t orthoUcsType(const WzRxObject* obj, WzDbDatabase* pDb) const override;
    using WzAbstractViewPE::setUcs;
    // The using line above keeps the base class overloads of setUcs visible; without it the ones
    // declared here would hide them.
    void setUcs(WzRxObject* obj, const WzGePoint3d& origin, const WzGeVector3d& xAxis,
                const WzGeVector3d& yAxis) const override;
    bool setUcs(WzRxObject* obj, const WzDbObjectId& ucsId) const override;
    bool setUcs(WzRxObject* obj, std::int32_t orthoType, WzDbDatabase* pDb) const override;
    void setElevation(WzRxObject* obj, double elevation) const override;
    // applyShadePlot goes no further with a view that gives false here.
    bool isPlotGeneration(const WzRxObject*) const override { return false; }
    // A null id tells the caller that there is no annotation scale.
    WzDbObjectId annotationScaleId(const WzRxObject*) const override { return WzDbObjectId(); }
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
};

// A named view has no place on the screen, so the rectangle, the viewport settings and the
// graphics view get fixed answers. Their setters accept a value and drop it, which lets settings
// be copied onto a named view without a special case.
class WzDbAbstractViewportDataForDbViewTabRec : public WzDbAbstractViewportDataForAbstractViewTabRec
{
    WZ_RX_DECLARE_MEMBERS(WzDbAbstractViewportDataForDbViewTabRec)

    WzGePoint2d lowerLeftCorner(const WzRxObject*) const override { return WzGePoint2d(0.0, 0.0); }
    // With the lower left corner at (0, 0) this makes the full unit square, so width and height
    // come out as 1 and a ratio taken from them does not divide by zero.
    WzGePoint2d upperRightCorner(const WzRxObject*) const override { return WzGePoint2d(1.0, 1.0); }
    void setViewport(WzRxObject*, const WzGePoint2d&, const WzGePoint2d&) const override {}
    bool hasViewportRectangle(const WzRxObject*) const override { return false; }
    // Ask this before getUcs(), which throws for a view that has no UCS.
    bool hasUcs(const WzRxObject* obj) const override;
    WzDbObjectId ucsName(const WzRxObject* obj) const override;
    // 162 "Bad UCS" for a view without a UCS.
    void getUcs(const WzRxObject* obj, WzGePoint3d& origin, WzGeVector3d& xAxis,
                WzGeVector3d& yAxis) const override;
    double elevation(const WzRxObject* obj) const override;
    bool viewExtents(const WzRxObject* obj, WzGeBoundBlock3d& extents) const override;
    // A null result makes applyShadePlot return false, so a named view brings no shade plot of its
    // own.
    WzRxObjectPtr plotDataObject(const WzRxObject*, bool) const override { return WzRxObjectPtr(); }
    bool isUcsSavedWithViewport(const WzRxObject* obj) const override;
    // False unties the view's UCS (the view must be open for write); true
    // changes nothing.
    void setUcsPerViewport(WzRxObject* obj, bool on) const override;
// The getter returns the entry's viewAnswer and the setter does nothing. The get, set and
// viewAnswer columns matter here; value and Param's name do not.
#define WZ_VIEWPORT_SETTING(Type, Param, get, set, value, viewAnswer)  \
    Type get(const WzRxObject*) const override { return viewAnswer; } \
    void set(WzRxObject*, Param) const override {}
#include "database/dbcontext/WzDbViewportSettings.def"
    WzGsView* gsView(const WzRxObject*) const override { return nullptr; }
    void setGsView(WzRxObject*, WzGsView*) const override {}
};

// A tiled viewport has a real rectangle and a UCS, so the answers that are constants for a named
// view are read from the record here.
class WzDbAbstractViewportDataForDbVpTabRec : public WzDbAbstractViewportDataForAbstractViewTabRec
{
    WZ_RX_DECLARE_MEMBERS(WzDbAbstractViewportDataForDbVpTabRec)

    WzGePoint2d lowerLeftCorner(const WzRxObject* obj) const override;
    WzGePoint2d upperRightCorner(const WzRxObject* obj) const override;
    // Both corners are checked first (5 outside [0, 1]); nothing is stored
    // when one is refused.
    void setViewport(WzRxObject* obj, const WzGePoint2d& lowerLeft, const WzGePoint2d& upperRight) const override;
    bool hasViewportRectangle(const WzRxObject*) const override { return true; }
    // True for any tiled viewport, so getUcs() needs no test beforehand, unlike for a named view.
    bool hasUcs(const WzRxObject*) const override { return true; }
    WzDbObjectId ucsName(const WzRxObject* obj) const override;
    void getUcs(const WzRxObject* obj, WzGePoint3d& origin, WzGeVector3d& xAxis,
                WzGeVector3d& yAxis) const override;
    double elevation(const WzRxObject* obj) const override;
    // The model space seen through the record (limits when it shows nothing).
    bool viewExtents(const WzRxObject* obj, WzGeBoundBlock3d& extents) const override;
    // The model-space layout.
    WzRxObjectPtr plotDataObject(const WzRxObject* obj, bool forWrite) const override;
    bool isUcsSavedWithViewport(const WzRxObject* obj) const override;
    void setUcsPerViewport(WzRxObject* obj, bool on) const override;
// The same list as for the named view, now declared as real accessors; viewAnswer is ignored.
#define WZ_VIEWPORT_SETTING(Type, Param, get, set, value, viewAnswer) \
    Type get(const WzRxObject* obj) const override;                      \
    void set(WzRxObject* obj, Param value) const override;
#include "database/dbcontext/WzDbViewportSettings.def"
    WzGsView* gsView(const WzRxObject* obj) const override;
    void setGsView(WzRxObject* obj, WzGsView* pView) const override;
};
