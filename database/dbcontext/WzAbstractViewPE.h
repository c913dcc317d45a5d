#pragma once
// One interface through which graphics views, viewport entities, viewport
// records and named views are read and set alike: viewport rectangle,
// camera, lens, clipping, render settings, frozen layers, UCS, elevation,
// extents and zoom. Each kind of view object carries one stateless static
// implementation as a protocol extension; every operation takes the view
// object first.
//
// The base supplies the bodies shared by all kinds: copying a whole view
// from another view object, the eye coordinate system, zooming to extents
// and copying a UCS.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzDbDatabase;
class WzDbObjectIdArray;

class WzAbstractViewPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzAbstractViewPE)

    // Render modes (the view's, as files store them).
    enum RenderMode : std::int32_t
    {
        k2DOptimized = 0,
        kWireframe = 1,
        kHiddenLine = 2,
        kFlatShaded = 3,
        kGouraudShaded = 4,
        kFlatShadedWithWireframe = 5,
        kGouraudShadedWithWireframe = 6,
    };

    // The implementations are static objects.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    // --- viewport rectangle (normalised device coordinates) ---
    virtual WzGePoint2d lowerLeftCorner(const WzRxObject* obj) const = 0;
    virtual WzGePoint2d upperRightCorner(const WzRxObject* obj) const = 0;
    virtual void setViewport(WzRxObject* obj, const WzGePoint2d& lowerLeft, const WzGePoint2d& upperRight) const = 0;
    virtual bool hasViewportRectangle(const WzRxObject* obj) const = 0;

    // --- camera ---
    // The visible centre (view offset included).
    virtual WzGePoint3d target(const WzRxObject* obj) const = 0;
    // From the target towards the camera.
    virtual WzGeVector3d direction(const WzRxObject* obj) const = 0;
    virtual WzGeVector3d upVector(const WzRxObject* obj) const = 0;
    virtual double fieldWidth(const WzRxObject* obj) const = 0;
    virtual double fieldHeight(const WzRxObject* obj) const = 0;
    virtual bool isPerspective(const WzRxObject* obj) const = 0;
    virtual WzGeVector2d viewOffset(const WzRxObject* obj) const = 0;
    virtual bool hasViewOffset(const WzRxObject* obj) const = 0;
    virtual double viewTwist(const WzRxObject* obj) const = 0;
    // Copies the whole view of another view object through its own protocol
    // (63 when it has none).
    virtual void setView(WzRxObject* obj, const WzRxObject* source) const;
    virtual void setView(WzRxObject* obj, const WzGePoint3d& target, const WzGeVector3d& direction,
                         const WzGeVector3d& upVector, double fieldWidth, double fieldHeight, bool isPerspective,
                         const WzGeVector2d& viewOffset) const = 0;
    // --- lens, clipping and render settings ---
#define WZ_VIEW_SETTING(Type, Param, get, set, value) \
    virtual Type get(const WzRxObject* obj) const = 0;   \
    virtual void set(WzRxObject* obj, Param value) const = 0;
#define WZ_VIEW_SETTING_SETTER_FIRST(Type, Param, get, set, value) \
    virtual void set(WzRxObject* obj, Param value) const = 0;        \
    virtual Type get(const WzRxObject* obj) const = 0;
#include "database/dbcontext/WzAbstractViewSettings.def"

    // --- frozen layers ---
    virtual void frozenLayers(const WzRxObject* obj, WzDbObjectIdArray& ids) const = 0;
    virtual void setFrozenLayers(WzRxObject* obj, const WzDbObjectIdArray& ids) const = 0;

    // --- UCS and elevation ---
    virtual bool hasUcs(const WzRxObject* obj) const = 0;
    virtual std::int32_t orthoUcsType(const WzRxObject* obj, WzDbDatabase* pDb) const = 0;
    // Copies UCS and elevation of another view object (63 without protocol);
    // a source without a UCS changes nothing.
    virtual void setUcs(WzRxObject* obj, const WzRxObject* source) const;
    virtual void setUcs(WzRxObject* obj, const WzGePoint3d& origin, const WzGeVector3d& xAxis,
                        const WzGeVector3d& yAxis) const = 0;
    virtual bool setUcs(WzRxObject* obj, const WzDbObjectId& ucsId) const = 0;
    virtual bool setUcs(WzRxObject* obj, std::int32_t orthoType, WzDbDatabase* pDb) const = 0;
    virtual WzDbObjectId ucsName(const WzRxObject* obj) const = 0;
    virtual void getUcs(const WzRxObject* obj, WzGePoint3d& origin, WzGeVector3d& xAxis,
                        WzGeVector3d& yAxis) const;
    virtual double elevation(const WzRxObject* obj) const = 0;
    virtual void setElevation(WzRxObject* obj, double elevation) const = 0;

    // --- extents and zoom ---
    // In the view's eye coordinates; false when nothing was measured.
    virtual bool viewExtents(const WzRxObject* obj, WzGeBoundBlock3d& extents) const = 0;
    virtual bool extentsWithViewports(const WzRxObject* obj, WzGeBoundBlock3d& extents, bool viewportsOnly,
                                      bool hasExtents, const WzGeMatrix3d* pWorldToEye) const;
    // Fits the view to extents in eye coordinates (measured by viewExtents
    // when none are given); false, with nothing changed, when there is
    // nothing to fit.
    virtual bool zoomExtents(WzRxObject* obj, const WzGeBoundBlock3d* pExtents, double factor) const;
    virtual WzGeMatrix3d worldToEye(const WzRxObject* obj) const;
    virtual WzGeMatrix3d eyeToWorld(const WzRxObject* obj) const;

    // --- plotting, annotation ---
    virtual bool isPlotGeneration(const WzRxObject* obj) const = 0;
    // The object whose plot settings govern the view when plotted, or null.
    virtual WzRxObjectPtr plotDataObject(const WzRxObject* obj, bool forWrite) const = 0;
    virtual bool applyShadePlot(WzRxObject* gsView, const WzRxObject* source) const;
    // Switches a view's own plot mode for wireframe (1) or hidden (2)
    // plotting, which also sets that render mode; false when the view has
    // none (the caller then sets the render mode).
    virtual bool setPlotRenderMode(WzRxObject*, std::int32_t) const { return false; }
    // Switches whether a plotted view shows transparency; false when the
    // view has no such switch.
    virtual bool setPlotTransparency(WzRxObject*, bool) const { return false; }
    virtual WzDbObjectId annotationScaleId(const WzRxObject* obj) const = 0;
    // The id when it belongs to the object's database, else the visual style
    // of the same name there (null when none).
    virtual WzDbObjectId visualStyleInDatabase(const WzRxObject* obj, const WzDbObjectId& id) const;

protected:
    // The eye system of the base (the one worldToEye inverts).
    WzGeMatrix3d baseEyeToWorld(const WzRxObject* obj) const;
};

// The abstract view protocol of an object (its class's extension), or null.
WzSmartPtr<WzAbstractViewPE> abstractViewOf(const WzRxObject* pObject);
// The same; an object without it throws 63 "Not that kind of class".
WzSmartPtr<WzAbstractViewPE> checkedAbstractViewOf(const WzRxObject* pObject);
