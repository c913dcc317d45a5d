/*
 * Answers the render code's questions about a drawing database: it checks the runtime object or id
 * it is given, opens the tables, blocks, layouts or dictionaries involved and returns ids,
 * iterators or filled structures. Layout views, palettes, plot areas and text iteration are handed
 * on to helper functions. One static object is shared by all callers, so results depend on the
 * database, device and context passed in. Methods that take a database mostly go through
 * databaseOf, which throws for a wrong object. Lookups tend to answer null or false when an id
 * does not open, while work that cannot go on without an object opens it with openOrThrow.
 */
#include "render/views/WzDbDatabasePE.h"

#include <algorithm>
#include <cmath>

#include "database/annotation/WzDbObjectContext.h"
#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/dbcontext/WzDbDatabaseWalk.h"
#include "database/dbcontext/WzDbLinetypeDescription.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/longtransactions/WzApLongTransactionManager.h"
#include "database/objects/WzDbDictionary.h"
#include "database/units/WzDbUnitsFormatter.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseReactor.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/symboltables/WzDbViewTableRecord.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "gi/linetype/WzGiLinetypeApplier.h"
#include "gi/gsinterface/WzGsView.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "render/layout/WzDbLayoutViews.h"
#include "render/layout/WzDbPlotArea.h"
#include "render/layout/WzGsLayoutHelper.h"
#include "render/text/WzDbTextIterator.h"
#include "render/views/WzHvMSToPSTemporaryGsView.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
WzStaticRxObject<WzDbDatabasePE> g_databasePE;

// Given to the class definition below as its creation function, so asking the class for an
// instance yields the one static object instead of a new one.
WzRxObjectPtr handOutDatabasePE()
{
    return WzRxObjectPtr(&g_databasePE);
}

// Casts const away so that reading and changing methods can share it. Null is refused separately
// because the second error names the class of the object it is given.
WzDbDatabase* databaseOf(const WzRxObject* pDb)
{
    if (!pDb) throw WzError(eNotThatKindOfClass);
    auto* p = dynamic_cast<WzDbDatabase*>(const_cast<WzRxObject*>(pDb));
    if (!p) rxThrowNotThatKindOfClass(pDb, WzDbDatabase::desc());
    return p;
}

// Compares runtime class descriptors instead of C++ types, so a derived class counts too. A null
// object or a class without a descriptor answers false.
bool isOfClass(const WzDbObject* pObject, WzDbClass::Id id)
{
    const WzRxClass* pClass = wzDbClassDesc(id);
    return pObject && pClass && pObject->dynamicClass() && pObject->dynamicClass()->isDerivedFrom(pClass);
}

// The layout a block presents (null when the block does not open).
WzDbObjectId layoutOfBlock(const WzDbObjectId& blockId)
{
    const WzDbObjectPtr pObject = blockId.open(WzDb::kForRead);
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = tryCast<WzDbBlockTableRecord>(pObject.get());
    return pBlock ? pBlock->getLayoutId() : WzDbObjectId();
}

// Tells the notifier when the database goes away; nothing else.
class XrefUnloadReactor : public WzDbDatabaseReactor
{
public:
    explicit XrefUnloadReactor(WzDbBaseDatabasePE::DatabaseUnloadReactor* pNotifier) : m_pNotifier(pNotifier) {}
    void databaseGoingAway(const WzDbDatabase* pDb) override
    {
        if (m_pNotifier) m_pNotifier->databaseGoingAway(pDb);
    }

private:
    // Not owned and may be null. The notifier has to stay alive as long as this reactor can still
    // be called by the database.
    WzDbBaseDatabasePE::DatabaseUnloadReactor* m_pNotifier;
};

// Layers walked as runtime objects, each opened for read.
class LayerIterator : public WzDbDatabaseWalk<WzDbSymbolTableIterator>
{
public:
    using WzDbDatabaseWalk::WzDbDatabaseWalk;

private:
    // Uses the same two flags that layers() passes when it creates the iterator, so the first
    // record and the later ones are chosen by one rule.
    void step(WzDbSymbolTableIterator& iter) override { iter.step(true, true); }
    WzRxObjectPtr current(WzDbSymbolTableIterator& iter) const override
    {
        // Records are opened one at a time as the walk reaches them; one that does not open comes
        // out as null, so callers should test each item.
        return iter.getRecordId().open(WzDb::kForRead);
    }
};

// A dictionary's entries, each opened as the dictionary's iterator opens them.
class DictionaryEntries : public WzDbDatabaseWalk<WzDbDictionaryIterator>
{
public:
    using WzDbDatabaseWalk::WzDbDatabaseWalk;

private:
    void step(WzDbDictionaryIterator& iter) override { iter.next(); }
    WzRxObjectPtr current(WzDbDictionaryIterator& iter) const override { return iter.object(); }
};
} // namespace

WZ_RX_DEFINE_MEMBERS_CONS(WzDbDatabasePE, WzDbBaseDatabasePE, &handOutDatabasePE)

void registerDatabasePE()
{
    WzDbBaseDatabasePE::rxInit();
    try
    {
        WzDbDatabasePE::rxInit();
    }
    catch (...)
    {
        // The base class was registered just above. Taking it back before rethrowing means a
        // failed registration leaves nothing behind and can be tried again.
        WzDbBaseDatabasePE::rxUninit();
        throw;
    }
}

void unregisterDatabasePE()
{
    // The derived class goes first, since its descriptor is built on the one of the base class.
    WzDbDatabasePE::rxUninit();
    WzDbBaseDatabasePE::rxUninit();
}

WzRxObject* WzDbDatabasePE::hostAppServices(const WzRxObject* pDb) const
{
    // Unlike the methods that use databaseOf, a null or foreign object answers null here instead
    // of throwing.
    const auto* p = dynamic_cast<const WzDbDatabase*>(pDb);
    return p ? p->appServices() : nullptr;
}

WzString WzDbDatabasePE::fileName(const WzRxObject* pDb) const
{
    return databaseOf(pDb)->getFilename();
}

WzRxObjectPtr WzDbDatabasePE::createGiContext(WzRxObject* pDb) const
{
    WzDbDatabase* p = databaseOf(pDb);
    const WzSmartPtr<WzGiContextForDbDatabase> pContext = createInstance<WzGiContextForDbDatabase>();
    // The context is created through its registered class, so null means that the class has not
    // been registered yet.
    if (!pContext) throw WzError(eNotInitializedYet);
    pContext->setDatabase(p, true);
    return WzRxObjectPtr(pContext.get());
}

// Appends to both vectors without clearing them. Each view adds one name and two corners, so if
// both vectors start empty the corners of name i are at 2i and 2i + 1. Only model views are
// listed, and only for the model layout; another layout adds nothing.
void WzDbDatabasePE::namedViewsOfLayout(WzRxObject* pDb, WzDbObjectId layoutId, std::vector<WzString>& names,
                                        std::vector<WzGePoint3d>& corners) const
{
    WzDbDatabase* p = databaseOf(pDb);
    const WzDbObjectPtr pTableObject = p->viewTableId().openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbSymbolTable> pTable = checkedCast<WzDbSymbolTable>(pTableObject.get());
    const WzDbObjectId modelLayout = layoutOfBlock(p->modelSpaceBlockId());
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(true, true); !it->done(); it->step(true, true))
    {
        const WzDbObjectPtr pObject = it->getRecordId().openOrThrow(WzDb::kForRead);
        const WzSmartPtr<WzDbViewTableRecord> pView = checkedCast<WzDbViewTableRecord>(pObject.get());
        // View records keep no layout of their own yet: model views belong to
        // the model layout.
        const bool belongs = !pView->isPaperspaceView() && layoutId == modelLayout;
        if (!belongs) continue;
        const WzSmartPtr<WzAbstractViewPE> pe = checkedAbstractViewOf(pView.get());
        const WzGePoint3d t = pe->target(pView.get());
        const double w = pe->fieldWidth(pView.get()), h = pe->fieldHeight(pView.get());
        names.push_back(pView->getName());
        // The upper right corner comes before the lower left one. A view with target (10, 5),
        // width 4 and height 2 gives (12, 6) and then (8, 4), with z set to 0 whatever the
        // target's height.
        corners.emplace_back(t.x + w / 2, t.y + h / 2, 0.0);
        corners.emplace_back(t.x - w / 2, t.y - h / 2, 0.0);
    }
}

WzRxObjectPtr WzDbDatabasePE::setupActiveLayoutViews(WzGsDevice* pDevice, WzGiContext* pContext) const
{
    return WzRxObjectPtr(buildActiveLayoutViews(pDevice, pContext).get());
}

WzRxObjectPtr WzDbDatabasePE::setupLayoutViews(WzGsDevice* pDevice, WzGiContext* pContext,
                                               WzDbObjectId layoutId) const
{
    return WzRxObjectPtr(buildLayoutViews(layoutId, pDevice, pContext).get());
}

void WzDbDatabasePE::setupPalette(WzGsDevice* pDevice, WzGiContext* pContext, WzDbObjectId layoutId,
                                  std::uint32_t background) const
{
    applyLayoutPalette(pDevice, pContext, layoutId, background);
}

WzGsDCRect WzDbDatabasePE::setupPlotArea(WzGsDevice* pDevice, WzRxObject* pDb, std::uint32_t flags,
                                         std::uint32_t dpi) const
{
    return ::setupPlotArea(pDevice, databaseOf(pDb), flags, dpi);
}

// Fits the device's main view to the drawing and returns the measured extents enlarged by the same
// margin. The view settings come from a source object in the database, which is also what measures
// the extents, so a device without a view still gets its extents computed.
void WzDbDatabasePE::zoomToExtents(const WzGsDCRect& outputRect, WzGsDevice* pDevice, WzRxObject* pDbObject,
                                   WzGeBoundBlock3d& extents, std::uint32_t flags) const
{
    WzDbDatabase* pDb = databaseOf(pDbObject);
    if (!pDevice) throw WzError(eNullObjectPointer);
    pDevice->onSize(outputRect);

    WzSmartPtr<WzGsView> pView;
    WzDbObjectId sourceId;
    // The kind of device decides the pair: a model layout device uses its active view with the
    // active viewport table record, a paper layout device its overall view with the overall
    // viewport of the current layout. A device of another kind throws.
    const auto* pModel = dynamic_cast<WzGsModelLayoutHelper*>(pDevice);
    if (pModel)
    {
        pView = pModel->activeView();
        const WzDbObjectPtr pTable = pDb->viewportTableId().openOrThrow(WzDb::kForRead);
        sourceId = checkedCast<WzDbViewportTable>(pTable.get())->activeRecordId();
    }
    else
    {
        const auto* pPaper = dynamic_cast<WzGsPaperLayoutHelper*>(pDevice);
        if (!pPaper) rxThrowNotThatKindOfClass(pDevice, WzGsPaperLayoutHelper::desc());
        pView = pPaper->overallView();
        const WzDbObjectPtr pLayout = pDb->currentLayoutId().openOrThrow(WzDb::kForRead);
        sourceId = checkedCast<WzDbLayout>(pLayout.get())->overallViewportId();
    }
    if (sourceId.isNull()) throw WzError(eNullObjectId);
    const WzDbObjectPtr pSource = sourceId.openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzAbstractViewPE> pSourcePE = checkedAbstractViewOf(pSource.get());

    WzSmartPtr<WzAbstractViewPE> pViewPE;
    if (pView)
    {
        pViewPE = checkedAbstractViewOf(pView.get());
        pViewPE->setView(pView.get(), pSource.get());
        // The copied view may bring the rectangle of one tile of the model window; here the single
        // view has to fill the whole device.
        if (pModel) pViewPE->setViewport(pView.get(), WzGePoint2d(0.0, 0.0), WzGePoint2d(1.0, 1.0));
    }
    // Bit 0x2 measures the source's own view only; without it, what is seen through viewports
    // counts as well.
    if (flags & 0x2)
        pSourcePE->viewExtents(pSource.get(), extents);
    else
        pSourcePE->extentsWithViewports(pSource.get(), extents, false, true, nullptr);

    // The tight margin is half a unit on the larger field side, at most 1.001
    // (and 1.001 for a field that has no size).
    double margin = 1.02;
    if (flags & 0x1)
    {
        margin = 1.001;
        if (pView)
        {
            // Read after setView above, so these are the field sides copied from the source. A
            // side of 1000 gives 1000.5 / 1000 = 1.0005, while a side of 100 would give 1.005 and
            // is held at 1.001; the limit takes over below 500.
            const double side = std::max(pViewPE->fieldWidth(pView.get()), pViewPE->fieldHeight(pView.get()));
            if (side > 0.0 && std::isfinite(side)) margin = std::min((side + 0.5) / side, 1.001);
        }
    }
    // The view is zoomed with the unscaled extents because the margin is passed along with them.
    // Scaling them first would apply the margin twice.
    if (pView) pViewPE->zoomExtents(pView.get(), &extents, margin);
    const auto scaled = [margin](const WzGePoint3d& p) { return WzGePoint3d(p.x * margin, p.y * margin, p.z * margin); };
    // A box along the axes is scaled through its two corners. Any other block is scaled through
    // its base point and three sides, which keeps its orientation.
    if (extents.isBox())
    {
        WzGePoint3d lo, hi;
        extents.getMinMaxPoints(lo, hi);
        extents.set(scaled(lo), scaled(hi));
    }
    else
    {
        WzGePoint3d base;
        WzGeVector3d side1, side2, side3;
        extents.get(base, side1, side2, side3);
        extents.set(scaled(base), side1 * margin, side2 * margin, side3 * margin);
    }
}

// Loads the layout's plot style sheet into the context. A wrong database or context throws, as
// does a block or layout that does not open, but a sheet that is not wanted, named or found
// returns quietly and leaves the context's table as it was.
void WzDbDatabasePE::applyPlotStyleTable(WzGiContext* pContext, WzRxObject* pDbObject) const
{
    WzDbDatabase* pDb = databaseOf(pDbObject);
    auto* pDbContext = dynamic_cast<WzGiContextForDbDatabase*>(pContext);
    if (!pDbContext) rxThrowNotThatKindOfClass(pContext, WzGiContextForDbDatabase::desc());
    // TILEMODE tells which space is current, and the layout is reached through the block of that
    // space.
    const WzDbObjectId blockId = pDb->getTILEMODE() ? pDb->modelSpaceBlockId() : pDb->paperSpaceBlockId();
    const WzDbObjectPtr pBlock = blockId.openOrThrow(WzDb::kForRead);
    const WzDbObjectPtr pLayoutObject =
        checkedCast<WzDbBlockTableRecord>(pBlock.get())->getLayoutId().openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbLayout> pLayout = checkedCast<WzDbLayout>(pLayoutObject.get());
    if (!pDbContext->isPlotGeneration() || !pLayout->usesPlotStyles()) return;
    const WzString name = pLayout->styleSheet();
    if (name.isEmpty()) return;
    // The host resolves the name inside its support folders only.
    WzDbHostAppServices* pHost = pDb->appServices();
    const WzString path = pHost ? pHost->findFile(name, nullptr, 0) : WzString();
    if (path.isEmpty()) return;
    WzRxSystemServices* pServices = rxSystemServices();
    if (!pServices) return;
    WzSmartPtr<WzStreamBuf> pStream;
    try
    {
        // Sharing is left open so that a sheet in use elsewhere can still be read. Only the
        // opening is guarded: an error raised while the sheet is being loaded further down reaches
        // the caller.
        pStream = pServices->createFile(path, kWzFileRead, kWzShareDenyNone, kWzOpenExisting);
    }
    catch (const WzError&)
    {
        // A sheet that does not open keeps the table the context has.
        return;
    }
    if (pStream) pDbContext->loadPlotStyleTable(pStream.get());
}

WzRxObjectPtr WzDbDatabasePE::createTextIterator(WzRxObject* pDb, const char16_t* pText, std::int32_t length,
                                                 bool raw, const WzGiTextStyle& style) const
{
    return WzRxObjectPtr(createDbTextIterator(databaseOf(pDb), pText, length, raw, style).get());
}

WzSmartPtr<WzRxIterator> WzDbDatabasePE::layers(WzRxObject* pDb) const
{
    const WzDbObjectPtr pTableObject = databaseOf(pDb)->layerTableId().openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbSymbolTable> pTable = checkedCast<WzDbSymbolTable>(pTableObject.get());
    // The iterator is given the database along with the table's own iterator, and the layers are
    // opened later, while the caller walks.
    return WzRxObjectImpl<LayerIterator, WzRxIterator>::createObject(databaseOf(pDb), pTable->newIterator(true, true));
}

WzDbObjectId WzDbDatabasePE::visualStyleId(WzRxObject* pDb, const WzString& name) const
{
    // False asks for the dictionary without making it, so a lookup does not change the drawing. If
    // there is none, nothing opens, the cast gives null and the answer is a null id.
    const WzDbObjectPtr pDictObject = databaseOf(pDb)->visualStyleDictionaryId(false).open(WzDb::kForRead);
    const WzSmartPtr<WzDbDictionary> pDict = tryCast<WzDbDictionary>(pDictObject.get());
    WzDbObjectId id;
    return pDict && pDict->getAt(name, id) ? id : WzDbObjectId();
}

WzDbObjectId WzDbDatabasePE::findLayoutNamed(WzRxObject* pDb, const WzString& name) const
{
    // Here the dictionary is made when missing, unlike in visualStyleId, so even a failed search
    // can add it to the drawing.
    const WzDbObjectPtr pDictObject = databaseOf(pDb)->layoutDictionaryId(true).open(WzDb::kForRead);
    const WzSmartPtr<WzDbDictionary> pDict = tryCast<WzDbDictionary>(pDictObject.get());
    WzDbObjectId id;
    return pDict && pDict->getAt(name, id) ? id : WzDbObjectId();
}

void WzDbDatabasePE::setCurrentLayout(WzRxObject* pDb, const WzString& name) const
{
    databaseOf(pDb)->setCurrentLayout(name);
}

WzRxObjectPtr WzDbDatabasePE::openLayout(WzRxObject* pDb, const WzString& name) const
{
    // An unknown name gives a null pointer, not an error, so callers have to test the result.
    const WzDbObjectId id = findLayoutNamed(pDb, name);
    return id.isNull() ? WzRxObjectPtr() : openObject(id);
}

namespace
{
// The entries of a dictionary of the database (made when missing), which
// must open.
WzSmartPtr<WzRxIterator> dictionaryEntries(WzDbDatabase* pDb, const WzDbObjectId& dictId)
{
    const WzDbObjectPtr pObject = dictId.openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbDictionary> pDict = checkedCast<WzDbDictionary>(pObject.get());
    return WzRxObjectImpl<DictionaryEntries, WzRxIterator>::createObject(pDb, pDict->newIterator(1));
}
} // namespace

WzSmartPtr<WzRxIterator> WzDbDatabasePE::layouts(WzRxObject* pDb) const
{
    WzDbDatabase* pDatabase = databaseOf(pDb);
    return dictionaryEntries(pDatabase, pDatabase->layoutDictionaryId(true));
}

WzSmartPtr<WzRxIterator> WzDbDatabasePE::visualStyles(WzRxObject* pDb) const
{
    WzDbDatabase* pDatabase = databaseOf(pDb);
    // Listing passes true, so it may create the visual style dictionary, where a lookup by name
    // through visualStyleId does not.
    return dictionaryEntries(pDatabase, pDatabase->visualStyleDictionaryId(true));
}

WzDbObjectId WzDbDatabasePE::modelLayoutId(WzRxObject* pDb) const
{
    // Opens the block with openOrThrow, so an unreadable model space is an error here, where
    // layoutOfBlock would answer a null id.
    const WzDbObjectPtr pObject = databaseOf(pDb)->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
    return checkedCast<WzDbBlockTableRecord>(pObject.get())->getLayoutId();
}

// Finds the layout whose contents a viewport shows, which need not be the one it sits in. A
// viewport table record gives the model layout, the overall viewport of a paper layout gives that
// layout, and any other viewport on the same sheet gives the model layout.
WzDbObjectId WzDbDatabasePE::layoutOfViewport(WzRxObject* pDb, WzDbObjectId viewportId) const
{
    WzDbDatabase* p = databaseOf(pDb);
    const WzDbObjectPtr pViewport = viewportId.open(WzDb::kForRead);
    if (!pViewport) return WzDbObjectId();
    WzDbObjectId blockId;
    // Viewport table records are not placed in a block, so model space is assumed for them; a
    // viewport entity is owned by the block of its layout. Other objects leave the id null and are
    // answered with a null id below.
    if (hasProtocol<WzDbViewportTableRecord>(pViewport.get()))
        blockId = p->modelSpaceBlockId();
    else if (isOfClass(pViewport.get(), WzDbClass::AcDbViewport))
        blockId = pViewport->ownerId();
    if (blockId.isNull()) return WzDbObjectId();
    const WzDbObjectId layoutId = layoutOfBlock(blockId);
    const WzDbObjectPtr pLayoutObject = layoutId.open(WzDb::kForRead);
    const WzSmartPtr<WzDbLayout> pLayout = tryCast<WzDbLayout>(pLayoutObject.get());
    if (!pLayout) return WzDbObjectId();
    // A viewport of a paper layout other than its overall one shows model
    // space.
    if (pLayout->blockTableRecordId() != p->modelSpaceBlockId() && pLayout->overallViewportId() != viewportId)
        return layoutOfBlock(p->modelSpaceBlockId());
    return layoutId;
}

WzDateTime WzDbDatabasePE::creationTime(WzRxObject* pDb) const
{
    return databaseOf(pDb)->localCreationDate();
}

WzDateTime WzDbDatabasePE::updateTime(WzRxObject* pDb) const
{
    return databaseOf(pDb)->localUpdateDate();
}

WzString WzDbDatabasePE::fingerprintGuid(WzRxObject* pDb) const
{
    return databaseOf(pDb)->getFINGERPRINTGUID();
}

WzString WzDbDatabasePE::versionGuid(WzRxObject* pDb) const
{
    return databaseOf(pDb)->getVERSIONGUID();
}

std::int32_t WzDbDatabasePE::insertionUnits(WzRxObject* pDb) const
{
    return databaseOf(pDb)->getINSUNITS();
}

WzDbBaseUnitsFormatter* WzDbDatabasePE::unitsFormatter(WzRxObject* pDb) const
{
    return databaseOf(pDb)->unitsFormatter();
}

std::int32_t WzDbDatabasePE::measurement(WzRxObject* pDb) const
{
    return databaseOf(pDb)->getMEASUREMENT();
}

bool WzDbDatabasePE::linetypeById(WzDbObjectId linetypeId, WzGiLinetype& linetype) const
{
    const WzDbObjectPtr pObject = linetypeId.open(WzDb::kForRead);
    if (!pObject)
    {
        wzClearGiLinetype(linetype);
        // Keeps a failed lookup from being taken for a linetype that follows its layer.
        linetype.m_flags &= ~kLinetypeByLayer;
        return false;
    }
    const WzSmartPtr<WzDbLinetypeTableRecord> pRecord = checkedCast<WzDbLinetypeTableRecord>(pObject.get());
    WzDbDatabase* pDb = pRecord->database();
    // The two special linetypes are recognised by id and not by name. Both stay false when the
    // record has no database.
    const bool byLayer = pDb && linetypeId == pDb->byLayerLinetypeId();
    const bool byBlock = pDb && linetypeId == pDb->byBlockLinetypeId();
    // In model space with MSLTSCALE on, patterns follow the annotation scale.
    double divisor = 1.0;
    if (pDb && !byLayer && !byBlock && pDb->getTILEMODE() && pDb->getMSLTSCALE())
    {
        double scale = 1.0;
        const WzDbAnnotationScalePtr pScale = pDb->currentAnnotationScale();
        // A usable ratio becomes the divisor as it is, so 0.02 is passed on as 0.02. A ratio that
        // is not finite or lies within 1e-10 of zero falls back to 1, so the pattern is never
        // divided by almost nothing.
        if (pScale && pScale->scaleRatio(scale) == eOk)
            divisor = std::isfinite(scale) && std::fabs(scale) > 1e-10 ? scale : 1.0;
    }
    wzFillGiLinetype(*pRecord, divisor, linetype);
    // Both marks are cleared and then set again from the ids alone, so at most one of them is on,
    // whatever the fill left in the flags.
    linetype.m_flags &= ~(kLinetypeByLayer | kLinetypeByBlock);
    if (byLayer)
        linetype.m_flags |= kLinetypeByLayer;
    else if (byBlock)
        linetype.m_flags |= kLinetypeByBlock;
    return true;
}

bool WzDbDatabasePE::textStyleById(WzDbObjectId textStyleId, WzGiTextStyle& style) const
{
    if (textStyleId.isNull()) return false;
    const WzDbObjectPtr pObject = textStyleId.open(WzDb::kForRead);
    if (!pObject) return false;
    // The result is dropped because only the check matters: an id that opens as something other
    // than a text style throws here, before the style is filled from the id.
    checkedCast<WzDbTextStyleTableRecord>(pObject.get());
    return fillGiTextStyleFromId(textStyleId, style);
}

WzDbObjectId WzDbDatabasePE::idOfObject(const WzRxObject* pObject) const
{
    const auto* p = dynamic_cast<const WzDbObject*>(pObject);
    if (!p) return WzDbObjectId();
    // An object that is not open for reading is refused with an error, while something that is no
    // database object simply has a null id.
    if (!p->isReadEnabled()) throw WzError(eNotOpenedForRead);
    return p->objectId();
}

WzDbObjectId WzDbDatabasePE::idForHandle(WzRxObject* pDb, std::uint64_t handle) const
{
    return databaseOf(pDb)->objectIdForHandle(WzDbHandle(handle), false);
}

// Reads the handle from the id's stub without opening the object, as databaseOfId and ownerOfId do
// for theirs. The null test comes first because the value is reached through the stub, and 0
// stands for no object.
std::uint64_t WzDbDatabasePE::handleOfId(WzDbObjectId id) const
{
    return id.isNull() ? 0 : id.stub()->handle().value();
}

WzDbDatabase* WzDbDatabasePE::databaseOfId(WzDbObjectId id) const
{
    return id.isNull() ? nullptr : id.stub()->database();
}

bool WzDbDatabasePE::isProxyObject(const WzRxObject* pObject) const
{
    // Recognises proxy entities only, by their C++ type; null answers false.
    return dynamic_cast<const WzDbProxyEntity*>(pObject) != nullptr;
}

WzDbObjectId WzDbDatabasePE::ownerOfId(WzDbObjectId id) const
{
    return id.isNull() ? WzDbObjectId() : id.stub()->ownerId();
}

std::int32_t WzDbDatabasePE::codePage(WzRxObject* pDb) const
{
    return databaseOf(pDb)->getDWGCODEPAGE();
}

WzDbObjectId WzDbDatabasePE::modelSpaceBlockId(WzRxObject* pDb) const
{
    return databaseOf(pDb)->modelSpaceBlockId();
}

WzDbObjectId WzDbDatabasePE::paperSpaceBlockId(WzRxObject* pDb) const
{
    return databaseOf(pDb)->paperSpaceBlockId();
}

WzDbObjectId WzDbDatabasePE::currentLayoutId(WzRxObject* pDb) const
{
    WzDbDatabase* p = databaseOf(pDb);
    // Looks up the block of the current space and then its layout, so the answer is null when that
    // block does not open.
    return layoutOfBlock(p->getTILEMODE() ? p->modelSpaceBlockId() : p->paperSpaceBlockId());
}

WzDbObjectId WzDbDatabasePE::xrefBlockId(WzRxObject* pDb) const
{
    return databaseOf(pDb)->xrefBlockId();
}

void WzDbDatabasePE::setMultiThreadedMode(WzRxObject* pDb, bool on) const
{
    // A null database is ignored here, whereas databaseOf would throw; a foreign object still
    // does.
    if (!pDb) return;
    databaseOf(pDb)->setMultiThreadedMode(on ? 1 : 0);
}

bool WzDbDatabasePE::objectHasOpenFlag1(const WzRxObject* pObject) const
{
    const auto* p = dynamic_cast<const WzDbObject*>(pObject);
    // Answers whether the object calls itself a proxy. Null, or something that is no database
    // object, answers false.
    return p && p->isProxy();
}

WzRxObjectPtr WzDbDatabasePE::openObject(WzDbObjectId id) const
{
    return WzRxObjectPtr(id.open(WzDb::kForRead).get());
}

WzDbObjectId WzDbDatabasePE::currentLongTransaction(const WzRxObject* pDb) const
{
    // No database, or no long transaction manager, means no active transaction, so both give a
    // null id and not an error.
    if (!pDb) return WzDbObjectId();
    const WzDbDatabase* p = databaseOf(pDb);
    const WzSmartPtr<WzApLongTransactionManager> pManager = longTransactionManager();
    return pManager ? pManager->activeTransactionOf(p) : WzDbObjectId();
}

// Attaches the caller's reactor if there is one, in which case the notifier is not used; otherwise
// it makes a reactor that passes the database's going away on to the notifier. The returned
// reactor is the one to hand to removeDatabaseUnloadReactor, so a caller who passed null has to
// keep it.
WzSmartPtr<WzDbDatabaseReactor> WzDbDatabasePE::addDatabaseUnloadReactor(WzRxObject* pDb, WzDbDatabaseReactor* pReactor,
                                                                         DatabaseUnloadReactor* pNotifier) const
{
    WzDbDatabase* p = databaseOf(pDb);
    WzSmartPtr<WzDbDatabaseReactor> pHeld(pReactor);
    if (!pHeld) pHeld = WzRxObjectImpl<XrefUnloadReactor, WzDbDatabaseReactor>::createObject(pNotifier);
    p->addReactor(pHeld.get());
    return pHeld;
}

void WzDbDatabasePE::removeDatabaseUnloadReactor(WzRxObject* pDb, WzDbDatabaseReactor* pReactor) const
{
    databaseOf(pDb)->removeReactor(pReactor);
}

bool WzDbDatabasePE::modelToPaperTransform(const WzRxObject* pViewport, WzGeMatrix3d& xform) const
{
    // Set first so that each false answer below leaves an identity matrix and not a stale or
    // partial one. The real matrix is built apart and copied only after it has passed the checks.
    xform = WzGeMatrix3d::kIdentity;
    const auto* p = dynamic_cast<const WzDbViewport*>(pViewport);
    if (!p) return false;
    WzGeMatrix3d m;
    try
    {
        // The leading :: is needed because this method hides the free function of the same name.
        // Its errors mean that there is no transform, so they become false instead of reaching the
        // caller.
        m = ::modelToPaperTransform(p);
    }
    catch (const WzError&)
    {
        return false;
    }
    // A degenerate camera or paper rectangle gives no usable matrix.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m(r, c))) return false;
    xform = m;
    return true;
}

void WzDbDatabasePE::unimplementedOperation() const
{
    throw WzError(eNotImplementedYet);
}
