/*
 * Lets code that holds only a WzRxObject pointer or an object id reach layouts, styles,
 * identifiers, units and device setup of a drawing database. The class declares no fields, and its
 * queries are const and receive the database, device, context, object or id they work on as
 * arguments. Callers can therefore share one object without this class keeping anything between
 * calls. Reference counting is switched off to suit that object's static lifetime, and
 * registration and removal are left to the two free functions at the end.
 */
#pragma once
// The drawing database's answers to code that does not know the database
// classes (its "WzDbBaseDatabasePE" extension): one static object, handed out
// by the creation function of the class "WzDbDatabasePE" that the root module
// registers and the database module attaches to the database class.

#include "database/dbcontext/WzDbBaseDatabasePE.h"

class WzDbDatabasePE : public WzDbBaseDatabasePE
{
    WZ_RX_DECLARE_MEMBERS(WzDbDatabasePE)

    void addReference() override {}
    void releaseReference() override {}
    // A constant, so it says nothing about how many holders there are and can't be used to decide
    // when unregistering is possible.
    std::uint32_t referenceCount() const override { return 1; }

    WzRxObject* hostAppServices(const WzRxObject* pDb) const override;
    WzString fileName(const WzRxObject* pDb) const override;
    WzRxObjectPtr createGiContext(WzRxObject* pDb) const override;
    void namedViewsOfLayout(WzRxObject* pDb, WzDbObjectId layoutId, std::vector<WzString>& names,
                            std::vector<WzGePoint3d>& corners) const override;
    WzRxObjectPtr setupActiveLayoutViews(WzGsDevice* pDevice, WzGiContext* pContext) const override;
    WzRxObjectPtr setupLayoutViews(WzGsDevice* pDevice, WzGiContext* pContext, WzDbObjectId layoutId) const override;
    void setupPalette(WzGsDevice* pDevice, WzGiContext* pContext, WzDbObjectId layoutId,
                      std::uint32_t background) const override;
    WzGsDCRect setupPlotArea(WzGsDevice* pDevice, WzRxObject* pDb, std::uint32_t flags,
                             std::uint32_t dpi) const override;
    void zoomToExtents(const WzGsDCRect& outputRect, WzGsDevice* pDevice, WzRxObject* pDb, WzGeBoundBlock3d& extents,
                       std::uint32_t flags) const override;
    void applyPlotStyleTable(WzGiContext* pContext, WzRxObject* pDb) const override;
    WzRxObjectPtr createTextIterator(WzRxObject* pDb, const char16_t* pText, std::int32_t length, bool raw,
                                     const WzGiTextStyle& style) const override;
    WzSmartPtr<WzRxIterator> layers(WzRxObject* pDb) const override;
    WzDbObjectId visualStyleId(WzRxObject* pDb, const WzString& name) const override;
    WzDbObjectId findLayoutNamed(WzRxObject* pDb, const WzString& name) const override;
    // The const belongs to this stateless adapter, not to the drawing: pDb is passed non-const.
    void setCurrentLayout(WzRxObject* pDb, const WzString& name) const override;
    WzRxObjectPtr openLayout(WzRxObject* pDb, const WzString& name) const override;
    WzSmartPtr<WzRxIterator> layouts(WzRxObject* pDb) const override;
    WzSmartPtr<WzRxIterator> visualStyles(WzRxObject* pDb) const override;
    WzDbObjectId modelLayoutId(WzRxObject* pDb) const override;
    WzDbObjectId layoutOfViewport(WzRxObject* pDb, WzDbObjectId viewportId) const override;
    WzDateTime creationTime(WzRxObject* pDb) const override;
    WzDateTime updateTime(WzRxObject* pDb) const override;
    WzString fingerprintGuid(WzRxObject* pDb) const override;
    WzString versionGuid(WzRxObject* pDb) const override;
    std::int32_t insertionUnits(WzRxObject* pDb) const override;
    WzDbBaseUnitsFormatter* unitsFormatter(WzRxObject* pDb) const override;
    std::int32_t measurement(WzRxObject* pDb) const override;
    // Takes no database, unlike the lookups by name: the id alone has to lead to the record.
    bool linetypeById(WzDbObjectId linetypeId, WzGiLinetype& linetype) const override;
    bool textStyleById(WzDbObjectId textStyleId, WzGiTextStyle& style) const override;
    WzDbObjectId idOfObject(const WzRxObject* pObject) const override;
    // Needs the database next to the handle, while handleOfId, the way back, gets by with the id
    // alone.
    WzDbObjectId idForHandle(WzRxObject* pDb, std::uint64_t handle) const override;
    std::uint64_t handleOfId(WzDbObjectId id) const override;
    WzDbDatabase* databaseOfId(WzDbObjectId id) const override;
    WzDbObjectId ownerOfId(WzDbObjectId id) const override;
    bool isProxyObject(const WzRxObject* pObject) const override;
    std::int32_t codePage(WzRxObject* pDb) const override;
    WzDbObjectId modelSpaceBlockId(WzRxObject* pDb) const override;
    WzDbObjectId paperSpaceBlockId(WzRxObject* pDb) const override;
    WzDbObjectId currentLayoutId(WzRxObject* pDb) const override;
    WzDbObjectId xrefBlockId(WzRxObject* pDb) const override;
    void setMultiThreadedMode(WzRxObject* pDb, bool on) const override;
    bool objectHasOpenFlag1(const WzRxObject* pObject) const override;
    WzRxObjectPtr openObject(WzDbObjectId id) const override;
    WzDbObjectId currentLongTransaction(const WzRxObject* pDb) const override;
    // Keep the returned reactor: its type is the one removeDatabaseUnloadReactor takes, together
    // with the database, to end the notification.
    WzSmartPtr<WzDbDatabaseReactor> addDatabaseUnloadReactor(WzRxObject* pDb, WzDbDatabaseReactor* pReactor,
                                                             DatabaseUnloadReactor* pNotifier) const override;
    void removeDatabaseUnloadReactor(WzRxObject* pDb, WzDbDatabaseReactor* pReactor) const override;
    // Shares its name with the free function that takes a WzDbViewport and returns the matrix.
    // Inside this class the unqualified name finds this member and hides the other, so a method
    // that wants the free function must write ::modelToPaperTransform.
    bool modelToPaperTransform(const WzRxObject* pViewport, WzGeMatrix3d& xform) const override;
    void unimplementedOperation() const override;
};

// Registers "WzDbDatabasePE" (its creation function hands out the static
// object) and takes it out again.
void registerDatabasePE();
void unregisterDatabasePE();
