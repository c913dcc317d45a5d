#pragma once
// How code that must not depend on the database classes (the graphics
// system, font services, drawing contexts, output devices) works with a
// drawing database: the extension "WzDbBaseDatabasePE" of the database class,
// called with the database (or an object, or an id) first.

#include <cstdint>
#include <vector>

#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/values/WzDateTime.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/host/WzGsDevice.h"
#include "runtime/text/WzString.h"

class WzDbBaseUnitsFormatter;
class WzDbDatabase;
class WzDbDatabaseReactor;
class WzGeBoundBlock3d;
class WzGiContext;
class WzGiTextStyle;
class WzGsDevice;
class WzRxIterator;
struct WzGiLinetype;

class WzDbBaseDatabasePE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbBaseDatabasePE)

    // Told when a database goes away (external references unloading).
    class DatabaseUnloadReactor
    {
    public:
        virtual ~DatabaseUnloadReactor() = default;
        virtual void databaseGoingAway(const WzDbDatabase* pDb) = 0;
    };

    // Line type description flags.
    enum : std::uint32_t
    {
        kLinetypeByBlock = 0x1,
        kLinetypeByLayer = 0x2,
        kLinetypePatternValid = 0x4,
    };

    // The host application services of a database (null for other objects).
    virtual WzRxObject* hostAppServices(const WzRxObject* pDb) const = 0;
    // The drawing's file name (empty for a new drawing).
    virtual WzString fileName(const WzRxObject* pDb) const = 0;
    // A drawing context bound to the database with its reactor (255 while
    // its class is not registered).
    virtual WzRxObjectPtr createGiContext(WzRxObject* pDb) const = 0;
    // Appends the names of the named views belonging to the layout and, per
    // view, its upper-right then lower-left corner.
    virtual void namedViewsOfLayout(WzRxObject* pDb, WzDbObjectId layoutId, std::vector<WzString>& names,
                                    std::vector<WzGePoint3d>& corners) const = 0;
    // The layout helpers' set-up: the views of the current layout or of a
    // layout on a device, and the device's palette for a layout.
    virtual WzRxObjectPtr setupActiveLayoutViews(WzGsDevice* pDevice, WzGiContext* pContext) const = 0;
    virtual WzRxObjectPtr setupLayoutViews(WzGsDevice* pDevice, WzGiContext* pContext,
                                           WzDbObjectId layoutId) const = 0;
    virtual void setupPalette(WzGsDevice* pDevice, WzGiContext* pContext, WzDbObjectId layoutId,
                              std::uint32_t background) const = 0;
    // The plot area of the current layout on a layout helper device at the
    // resolution: the main view aimed, the device's output rectangle set,
    // the printable rectangle of the paper in pixels returned.
    virtual WzGsDCRect setupPlotArea(WzGsDevice* pDevice, WzRxObject* pDb, std::uint32_t flags,
                                     std::uint32_t dpi) const = 0;
    // Gives a layout helper device the output rectangle and zooms its main
    // view (the model helper's active view, the paper helper's overall view)
    // to the extents of its source (the "*Active" viewport record, the
    // current layout's overall viewport), which it first takes the camera
    // of: flag 0x2 measures the source's view extents alone, flag 0x1 keeps
    // the margin tight. The extents come back scaled by the margin.
    virtual void zoomToExtents(const WzGsDCRect& outputRect, WzGsDevice* pDevice, WzRxObject* pDb,
                               WzGeBoundBlock3d& extents, std::uint32_t flags) const = 0;
    // In plot generation, a drawing context whose active layout plots with
    // plot styles loads that layout's style sheet, found through the host's
    // support files; a sheet that is not found or does not open leaves the
    // context's table as it was.
    virtual void applyPlotStyleTable(WzGiContext* pContext, WzRxObject* pDb) const = 0;
    // An iterator over the characters of a text as the style's fonts read it
    // (length -1: up to the terminating 0); the code page is the style's, or
    // the drawing's when the style has none. It is read through
    // WzDbTextCharIterator (asTextCharIterator).
    virtual WzRxObjectPtr createTextIterator(WzRxObject* pDb, const char16_t* pText, std::int32_t length, bool raw,
                                             const WzGiTextStyle& style) const = 0;
    // The layer table's records, erased ones skipped.
    virtual WzSmartPtr<WzRxIterator> layers(WzRxObject* pDb) const = 0;
    // The visual style of the name (the dictionary is not made); null when none.
    virtual WzDbObjectId visualStyleId(WzRxObject* pDb, const WzString& name) const = 0;
    virtual WzDbObjectId findLayoutNamed(WzRxObject* pDb, const WzString& name) const = 0;
    // The layout of the name becomes current; 228 when there is none.
    virtual void setCurrentLayout(WzRxObject* pDb, const WzString& name) const = 0;
    // The layout of the name opened for read; null when there is none.
    virtual WzRxObjectPtr openLayout(WzRxObject* pDb, const WzString& name) const = 0;
    // The entries of the layout and visual style dictionaries (each made
    // when missing).
    virtual WzSmartPtr<WzRxIterator> layouts(WzRxObject* pDb) const = 0;
    virtual WzSmartPtr<WzRxIterator> visualStyles(WzRxObject* pDb) const = 0;
    // The layout of the model-space block.
    virtual WzDbObjectId modelLayoutId(WzRxObject* pDb) const = 0;
    // The layout a viewport (record or entity) shows: the model layout for a
    // viewport record and a floating viewport; null for other objects.
    virtual WzDbObjectId layoutOfViewport(WzRxObject* pDb, WzDbObjectId viewportId) const = 0;
    // The drawing's creation and last update times as local time (the
    // stored universal time when it does not convert).
    virtual WzDateTime creationTime(WzRxObject* pDb) const = 0;
    virtual WzDateTime updateTime(WzRxObject* pDb) const = 0;
    virtual WzString fingerprintGuid(WzRxObject* pDb) const = 0;
    virtual WzString versionGuid(WzRxObject* pDb) const = 0;
    virtual std::int32_t insertionUnits(WzRxObject* pDb) const = 0;
    // The units formatter the database owns.
    virtual WzDbBaseUnitsFormatter* unitsFormatter(WzRxObject* pDb) const = 0;
    virtual std::int32_t measurement(WzRxObject* pDb) const = 0;
    // The pattern of a line type, scaled for the current annotation scale in
    // model space; false (and an empty pattern) when it cannot be opened.
    virtual bool linetypeById(WzDbObjectId linetypeId, WzGiLinetype& linetype) const = 0;
    virtual bool textStyleById(WzDbObjectId textStyleId, WzGiTextStyle& style) const = 0;
    // The id of a database object (61 unless open for read); null otherwise.
    virtual WzDbObjectId idOfObject(const WzRxObject* pObject) const = 0;
    virtual WzDbObjectId idForHandle(WzRxObject* pDb, std::uint64_t handle) const = 0;
    virtual std::uint64_t handleOfId(WzDbObjectId id) const = 0;
    virtual WzDbDatabase* databaseOfId(WzDbObjectId id) const = 0;
    virtual WzDbObjectId ownerOfId(WzDbObjectId id) const = 0;
    // The object stands in for one of a class the drawing's application
    // defined (a proxy): it is drawn from what it keeps, as one entity.
    virtual bool isProxyObject(const WzRxObject* pObject) const = 0;
    virtual std::int32_t codePage(WzRxObject* pDb) const = 0;
    virtual WzDbObjectId modelSpaceBlockId(WzRxObject* pDb) const = 0;
    virtual WzDbObjectId paperSpaceBlockId(WzRxObject* pDb) const = 0;
    // The layout of the active space.
    virtual WzDbObjectId currentLayoutId(WzRxObject* pDb) const = 0;
    virtual WzDbObjectId xrefBlockId(WzRxObject* pDb) const = 0;
    virtual void setMultiThreadedMode(WzRxObject* pDb, bool on) const = 0;
    virtual bool objectHasOpenFlag1(const WzRxObject* pObject) const = 0;
    // Opened for read (not erased ones); null when it cannot be opened.
    virtual WzRxObjectPtr openObject(WzDbObjectId id) const = 0;
    // The database's current long transaction as the long transaction
    // manager knows it; null for a null database or without a manager.
    virtual WzDbObjectId currentLongTransaction(const WzRxObject* pDb) const = 0;
    // With no reactor given, one that tells the notifier; it joins the
    // database's reactors. The caller keeps the returned reference until it
    // removes it or the database is gone.
    virtual WzSmartPtr<WzDbDatabaseReactor> addDatabaseUnloadReactor(WzRxObject* pDb, WzDbDatabaseReactor* pReactor,
                                                                     DatabaseUnloadReactor* pNotifier) const = 0;
    virtual void removeDatabaseUnloadReactor(WzRxObject* pDb, WzDbDatabaseReactor* pReactor) const = 0;
    // The matrix from a viewport entity's model space to paper space, taken
    // from its graphics view, or from a view set up for the purpose when it
    // has none; false when no view can be had (the graphics side is not
    // there, the viewport or its layout is unusable).
    virtual bool modelToPaperTransform(const WzRxObject* pViewport, WzGeMatrix3d& xform) const
    {
        (void)pViewport;
        xform = WzGeMatrix3d::kIdentity;
        return false;
    }
    // Holds a place: 3.
    virtual void unimplementedOperation() const = 0;
};
