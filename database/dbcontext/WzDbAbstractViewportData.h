#pragma once
// The view protocol of database viewports: the abstract view operations plus
// the settings only database viewports carry (UCS per viewport and UCS
// follow, circle sides, grid, snap, UCS icon, brightness, contrast, ambient
// light, the linked graphics view, the view cube display), so that one
// viewport's settings can be copied to another without knowing their
// classes.
//
// Implementations here: the camera and render settings that view and
// viewport records share (stored in the abstract view record), the viewport
// record (rectangle, model-space UCS, grid and snap, model-space extents)
// and the named view (its own UCS association, fixed answers for what it
// does not keep). Setters of the shared settings take temporary write
// access; the viewport record's own setters need it open for write.

#include <cstdint>

#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/objectmodel/WzDbObject.h"
#include "runtime/values/WzCmColor.h"

class WzDbSun;
class WzGiToneOperatorParameters;
class WzGsView;

class WzDbAbstractViewportData : public WzAbstractViewPE
{
    WZ_RX_DECLARE_MEMBERS(WzDbAbstractViewportData)

    // Copies every viewport setting of the source (through its own
    // interface; 63 when it has none).
    virtual void copyViewportSettings(WzRxObject* obj, const WzRxObject* source) const;
    virtual bool isUcsSavedWithViewport(const WzRxObject* obj) const = 0;
    virtual void setUcsPerViewport(WzRxObject* obj, bool on) const = 0;
#define WZ_VIEWPORT_SETTING(Type, Param, get, set, value, viewAnswer) \
    virtual Type get(const WzRxObject* obj) const = 0;                   \
    virtual void set(WzRxObject* obj, Param value) const = 0;
#include "database/dbcontext/WzDbViewportSettings.def"
    virtual double brightness(const WzRxObject* obj) const = 0;
    virtual void setBrightness(WzRxObject* obj, double value) const = 0;
    virtual double contrast(const WzRxObject* obj) const = 0;
    virtual void setContrast(WzRxObject* obj, double value) const = 0;
    virtual WzCmColor ambientLightColor(const WzRxObject* obj) const = 0;
    virtual void setAmbientLightColor(WzRxObject* obj, const WzCmColor& color) const = 0;
    virtual WzDbObjectId sunId(const WzRxObject* obj) const = 0;
    // Makes the sun object (63 for another class) the view's own, added to
    // the view's database (122 without one); answers its id.
    virtual WzDbObjectId setSun(WzRxObject* obj, WzDbObject* pSun) const = 0;
    // The exposure settings kept with the view; the defaults when none are.
    virtual void toneOperatorParameters(const WzRxObject* obj, WzGiToneOperatorParameters& params) const = 0;
    virtual void setToneOperatorParameters(WzRxObject* obj, const WzGiToneOperatorParameters& params) const = 0;
    // The linked graphics view (not counted); a transient link set with read
    // access only.
    virtual WzGsView* gsView(const WzRxObject* obj) const = 0;
    virtual void setGsView(WzRxObject* obj, WzGsView* pView) const = 0;
    // While a graphics view generates a plot, the shade plot of the object's
    // plot settings (its layout, or a viewport entity itself) decides the
    // view's render mode and visual style: as displayed (answers false, the
    // caller copies the object's own), wireframe, hidden, the visual style's
    // render mode, or Gouraud. Answers whether it set them.
    bool applyShadePlot(WzRxObject* gsView, const WzRxObject* source) const override;
    // The "ACAD_NAV_VCDISPLAY" extended data (1070), 3 without it.
    virtual std::int16_t navCubeDisplay(const WzRxObject* obj) const;
    // 145 "Out of range" outside 0 to 3 (nothing changes); else 0.
    virtual WzResult setNavCubeDisplay(WzRxObject* obj, std::int16_t value) const;
};

// What a database view (viewport entity, view or viewport record) stores for
// a camera given as visible target, direction, up vector, field and view
// offset: the target apart from the offset, the offset as view centre (or,
// with targetAtOrigin, the origin as target and the visible target's
// view-plane coordinates as centre), the unit x axis (up × direction) and
// the twist. Every value given and every value worked out must be finite and
// the up vector must lie off the direction, else 5; nothing is stored here.
struct WzDbViewCamera
{
    WzGeVector3d xAxis;
    WzGePoint3d target;
    WzGePoint2d centre;
    double twist = 0.0;
};
WzDbViewCamera wzDbViewCamera(const WzGePoint3d& target, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                              double width, double height, const WzGeVector2d& offset, bool targetAtOrigin);

// The viewport data of a view record, a viewport record (or any object whose
// class carries the protocol), or null.
const WzDbAbstractViewportData* abstractViewportDataOf(const WzRxObject* pObject);

// The static implementations (attached by the database module to the
// record classes).
WzRxObject* wzViewRecordViewportData();
WzRxObject* wzViewportRecordViewportData();

// Write access for the length of a scope: an object open only for read is
// upgraded and brought back to read on every exit; one already open for
// write (or not a database object) is left alone.
WzDbObjectPtr beginTemporaryWriteOpen(WzDbObject* pObject);
void endTemporaryWriteOpen(WzDbObjectPtr& holder);

// The object viewed as a sun: 63 for another class or none.
WzDbSun* sunObjectOf(WzDbObject* pObject);

// Measures what a viewport of a database shows: a temporary graphics view
// showing the block, with the view object's camera, measured in its eye
// coordinates. Registered by the module that can draw (255 without it).
class WzViewExtentsService
{
public:
    virtual ~WzViewExtentsService() = default;
    // False when the view measured nothing; the view's world-to-eye matrix
    // is handed back either way.
    virtual bool measure(WzDbDatabase* pDb, const WzDbObjectId& viewportId, const WzDbObjectId& blockId,
                         const WzRxObject* pViewObject, WzGeBoundBlock3d& extents,
                         WzGeMatrix3d& worldToEye) const = 0;
};
void setViewExtentsService(const WzViewExtentsService* pService) noexcept;
const WzViewExtentsService* viewExtentsService() noexcept;

// The render mode that shows a visual style: by its type 0 -> 3, 1 -> 5,
// 2 -> 4, 4 -> 0, 5 -> 1, 6 -> 2, any other -> 6; 0 for a null id or one
// that does not open as a visual style.
std::int32_t renderModeFromVisualStyle(const WzDbObjectId& visualStyleId);
