/*
 * Answers the drawing context's queries from the header variables and host services of the bound
 * database, with fixed values when none is bound. The values are read anew at each call, so a
 * changed setting shows at the next query. Binding goes through setDatabase, which keeps the
 * pointer, the reactor registration and the option bit that records it in step; the holder calls
 * it when the database goes away. Both plot style lookups end in fillFromStyle, which needs a held
 * plot style table. Registration creates the class first and then attaches a static raster image
 * loader to it, and unregistration runs the other way round.
 */
#include "render/dbcontext/WzGiContextForDbDatabase.h"

#include <cmath>

#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbRasterVariables.h"
#include "database/registry/WzDbDatabase.h"
#include "database/dbcontext/WzDbAbstractViewportData.h"
#include "database/meshes/WzGiSectionGeometryManager.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "gi/WzGiContextualColors.h"
#include "gi/WzGiRasterImageLoaderPE.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "gi/raster/WzRxRasterServices.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
// Given to the class definition below as its creation function, so objects created through the
// class descriptor are built on the WzRxObjectImpl wrapper.
WzRxObjectPtr createCountedContext()
{
    return WzRxObjectImpl<WzGiContextForDbDatabase>::createObject();
}

// The module of a name when it is loaded or can be (no error when it is
// missing).
WzRxModulePtr findModuleSilently(const char16_t* name)
{
    WzRxDynamicLinker* pLinker = rxDynamicLinker();
    return pLinker ? pLinker->loadModule(WzString(name), true) : WzRxModulePtr();
}

// A class registered under the name, or null.
WzRxClass* registeredClassNamed(const char16_t* name)
{
    WzRxDictionary* pDict = rxClassDictionaryPointer();
    if (!pDict) return nullptr;
    const WzRxObjectPtr pEntry = pDict->getAt(WzString(name));
    // An entry of another type gives null through the cast, as a missing one does. The raw pointer
    // outlives pEntry, so it is valid only while the class stays registered.
    return dynamic_cast<WzRxClass*>(pEntry.get());
}
} // namespace

WZ_RX_DEFINE_MEMBERS_CONS(WzGiContextForDbDatabase, WzGiDefaultContext, &createCountedContext)

// --- binding -----------------------------------------------------------------------

void WzGiContextForDbDatabase::DatabaseHolder::databaseGoingAway(const WzDbDatabase* pDb)
{
    // The check ignores a notice about a database this context is no longer bound to.
    if (m_owner.m_pDb == pDb) m_owner.setDatabase(nullptr, true);
}

// The holder only stores the reference here, so it may be given the context before the other
// members are set up.
WzGiContextForDbDatabase::WzGiContextForDbDatabase() : m_holder(*this) {}

WzGiContextForDbDatabase::~WzGiContextForDbDatabase()
{
    // The holder is a member of this object, so it has to leave the database's reactor list before
    // its memory goes.
    setDatabase(nullptr, true);
}

void WzGiContextForDbDatabase::setDatabase(WzDbDatabase* pDb, bool attachReactor)
{
    // Must run before the pointer and the option bit change, because together they describe the
    // old binding. Binding the same database again therefore removes the holder and adds it once,
    // with no double entry.
    if (m_pDb && (m_options & kReactorAttached)) m_pDb->removeReactor(&m_holder);
    m_pDb = pDb;
    if (pDb && attachReactor) pDb->addReactor(&m_holder);
    // The bit stores what was asked for, even with a null database. A set bit without a database
    // does no harm, since the removal above also tests m_pDb.
    setOption(kReactorAttached, attachReactor);
}

// --- settings ------------------------------------------------------------------------

WzGiDrawablePtr WzGiContextForDbDatabase::openDrawable(WzDbObjectId id)
{
    if (!m_pDb || id.isNull()) return WzGiDrawablePtr();
    WzDbObjectPtr pObject;
    if (id.openObject(pObject, WzDb::kForRead, false) != eOk) return WzGiDrawablePtr();
    return WzGiDrawablePtr(pObject.get());
}

// There are two fallbacks: 0 when no database is bound, and 25 when the database has no host
// services.
std::int32_t WzGiContextForDbDatabase::defaultLineweight() const
{
    if (!m_pDb) return 0;
    const WzDbHostAppServices* pHost = m_pDb->appServices();
    return pHost ? pHost->getLWDEFAULT() : 25;
}

double WzGiContextForDbDatabase::linetypeScale() const
{
    return m_pDb ? m_pDb->getLTSCALE() : 1.0;
}

// Takes the first record the table's iterator yields. Without a database, a table or a record the
// style is left untouched, so callers must pass one that already holds usable values.
void WzGiContextForDbDatabase::getDefaultTextStyle(WzGiTextStyle& style) const
{
    if (!m_pDb) return;
    const WzDbObjectPtr pTableObject = m_pDb->textStyleTableId().open(WzDb::kForRead);
    const WzSmartPtr<WzDbSymbolTable> pTable = tryCast<WzDbSymbolTable>(pTableObject.get());
    if (!pTable) return;
    const WzDbSymbolTableIteratorPtr pIter = pTable->newIterator(true, true);
    if (pIter && !pIter->done()) fillGiTextStyleFromId(pIter->getRecordId(), style);
}

// Works without a bound database, because the object is opened through its id alone. The result is
// narrowed to 16 bits.
std::int16_t WzGiContextForDbDatabase::viewportCircleZoomPercent(WzDbObjectId viewportId) const
{
    const WzDbObjectPtr pViewport = viewportId.open(WzDb::kForRead);
    if (!pViewport) return 100;
    const WzDbAbstractViewportData* pData = abstractViewportDataOf(pViewport.get());
    // This call has to leave by an exception, as the return below dereferences pData.
    if (!pData) rxThrowNotThatKindOfClass(pViewport.get(), WzDbAbstractViewportData::desc());
    return static_cast<std::int16_t>(pData->circleSides(pViewport.get()));
}

bool WzGiContextForDbDatabase::ttfFillMode() const
{
    if (!m_pDb) return true;
    const WzDbHostAppServices* pHost = m_pDb->appServices();
    return pHost ? pHost->getTEXTFILL() : true;
}

std::int16_t WzGiContextForDbDatabase::isolineCount() const
{
    return m_pDb ? m_pDb->getISOLINES() : std::int16_t{4};
}

bool WzGiContextForDbDatabase::fillMode() const
{
    return m_pDb ? m_pDb->getFILLMODE() : true;
}

bool WzGiContextForDbDatabase::quickTextMode() const
{
    return m_pDb ? m_pDb->getQTEXTMODE() : false;
}

std::uint32_t WzGiContextForDbDatabase::textQuality() const
{
    // Going through 16 bits keeps a negative setting from being sign-extended: -1 would arrive as
    // 65535 and not as 4294967295.
    return m_pDb ? static_cast<std::uint16_t>(m_pDb->getTEXTQLTY()) : 50u;
}

std::int32_t WzGiContextForDbDatabase::imageQuality() const
{
    if (!m_pDb) return 1;
    // Looked up without creating the object a drawing may lack.
    const WzDbObjectPtr pNodObject = m_pDb->namedObjectsDictionaryId().open(WzDb::kForRead);
    const WzSmartPtr<WzDbDictionary> pNod = tryCast<WzDbDictionary>(pNodObject.get());
    WzDbObjectId varsId;
    if (!pNod || !pNod->getAt(WzString(u"ACAD_IMAGE_VARS"), varsId)) return 1;
    const WzDbObjectPtr pVarsObject = varsId.open(WzDb::kForRead);
    if (!pVarsObject) return 1;
    const WzSmartPtr<WzDbRasterVariables> pVars = checkedCast<WzDbRasterVariables>(pVarsObject.get());
    // Any quality other than 0 is reported as 1, which is also the answer when the drawing has no
    // such entry.
    return pVars->imageQuality() == 0 ? 0 : 1;
}

std::int32_t WzGiContextForDbDatabase::fadingPercent(std::int32_t kind) const
{
    if (!m_pDb) return 0;
    const WzDbHostAppServices* pHost = m_pDb->appServices();
    std::int16_t value = 50;
    switch (kind)
    {
    case 0: value = pHost ? pHost->getLAYLOCKFADECTL() : std::int16_t{50}; break;
    case 1: value = pHost ? pHost->getXDWGFADECTL() : std::int16_t{50}; break;
    case 2: value = pHost ? pHost->getXFADECTL() : std::int16_t{50}; break;
    default: return 0;
    }
    // Negative settings count as no fading, so a stored -50 gives 0 while 70 passes through. There
    // is no upper clamp.
    return value < 0 ? 0 : value;
}

std::int32_t WzGiContextForDbDatabase::viewportFilterId(WzDbObjectId viewportId) const
{
    const WzDbObjectPtr pViewport = viewportId.open(WzDb::kForRead);
    if (!pViewport) return 0;
    return pViewport->xData(WzString(u"AcSynergy")) ? 1 : 0;
}

// Tests bit 0 of the filter id, the bit that viewportFilterId sets for a viewport with the
// extended data. Flag 0x1000000 switches the test off, and drawables without a database id give
// false. What remains gives true unless its class is exactly AcModelDocObj; a derived class with
// another name still gives true.
bool WzGiContextForDbDatabase::filterDrawable(std::uint32_t filterId, const WzGiDrawable* pDrawable,
                                              std::uint32_t flags) const
{
    if (!(filterId & 0x1u) || (flags & 0x1000000u) || !pDrawable || pDrawable->id().isNull()) return false;
    const WzRxClass* pClass = pDrawable->dynamicClass();
    return !pClass || pClass->className().compare(WzString(u"AcModelDocObj")) != 0;
}

std::uint32_t WzGiContextForDbDatabase::plotStyleType() const
{
    // The table is tested before the database, so a bound context without a table gives 0 and an
    // unbound one that holds a table gives 1.
    if (!m_pPlotStyleTable) return 0;
    if (!m_pDb) return 1;
    return m_pDb->getPSTYLEMODE() ? 1u : 2u;
}

// Callers must have checked that a plot style table is held, as it is used here without a test.
// False means that the style was missing or gave no data, and the caller then writes the default
// record.
bool WzGiContextForDbDatabase::fillFromStyle(const WzPsPlotStyle* pStyle, WzPsPlotStyleData& data) const
{
    if (!pStyle || !pStyle->fillData(data)) return false;
    // The style gives a 1-based index into the table's lineweight list. One
    // past the list or not a number takes the default record's lineweight
    // rather than failing in the middle of a drawing.
    const double index = data.lineweight;
    // The range is tested before the cast because converting a double that does not fit the
    // integer type is undefined behaviour in C++; the isfinite test covers NaN and infinities.
    if (!std::isfinite(index) || std::fabs(index) > 2147483647.0)
    {
        data.lineweight = WzPsPlotStyleData::defaultRecord().lineweight;
        return true;
    }
    // The cast drops any fraction: 3.0 and 3.7 both give position 2, the third entry.
    const std::int64_t position = static_cast<std::int64_t>(index) - 1;
    // An index below 1 names no list entry and is passed on less one, so 0 comes out as lineweight
    // -1.
    if (position < 0)
    {
        data.lineweight = static_cast<double>(position);
        return true;
    }
    // With 27 entries, index 27 gives position 26, the last one, and index 28 falls back to the
    // default. The range test above keeps the position within 32 bits for the lookup.
    if (static_cast<std::uint64_t>(position) >= m_pPlotStyleTable->lineweightCount())
        data.lineweight = WzPsPlotStyleData::defaultRecord().lineweight;
    else
        data.lineweight = m_pPlotStyleTable->lineweightAt(static_cast<std::uint32_t>(position));
    return true;
}

void WzGiContextForDbDatabase::plotStyleByColorIndex(std::int32_t colorIndex, WzPsPlotStyleData& data) const
{
    if (m_pPlotStyleTable)
    {
        // Colour indices start at 1 and table positions at 0, so colour 7 reads position 6.
        const WzPsPlotStylePtr pStyle = m_pPlotStyleTable->plotStyleAt(colorIndex - 1);
        if (fillFromStyle(pStyle.get(), data)) return;
    }
    // Reached without a table or a usable style; it overwrites the whole record, including
    // anything a failed fill left in it.
    data = WzPsPlotStyleData::defaultRecord();
}

// Resolves in two steps: the database's plot style name dictionary turns the id into a name, and
// the held table finds the style by that name. A failed lookup at either step ends in the default
// record, so an id whose name the table lacks still gets usable data.
void WzGiContextForDbDatabase::plotStyleByNameId(WzDbObjectId nameId, WzPsPlotStyleData& data) const
{
    if (m_pPlotStyleTable && m_pDb)
    {
        const WzDbObjectPtr pDictObject = m_pDb->plotStyleNameDictionaryId(true).open(WzDb::kForRead);
        const WzSmartPtr<WzDbDictionary> pDict = checkedCast<WzDbDictionary>(pDictObject.get());
        if (pDict && !nameId.isNull())
        {
            const WzString name = pDict->nameAt(nameId);
            if (!name.isEmpty())
            {
                const WzPsPlotStylePtr pStyle = m_pPlotStyleTable->plotStyleNamed(name);
                if (fillFromStyle(pStyle.get(), data)) return;
            }
        }
    }
    data = WzPsPlotStyleData::defaultRecord();
}

WzDbObjectId WzGiContextForDbDatabase::stubForHandle(std::uint64_t handle) const
{
    return m_pDb ? m_pDb->objectIdForHandle(WzDbHandle(handle), false) : WzDbObjectId();
}

std::uint64_t WzGiContextForDbDatabase::handleOfStub(WzDbObjectId id) noexcept
{
    return handleOfObjectId(id);
}

WzDbObjectId WzGiContextForDbDatabase::ownerOfStub(WzDbObjectId id) noexcept
{
    // The null test comes first because the owner is read through the id's stub.
    return id.isNull() ? WzDbObjectId() : id.stub()->ownerId();
}

WzDbObjectId WzGiContextForDbDatabase::materialIdByName(const WzString& name) const
{
    if (!m_pDb) return WzDbObjectId();
    const WzDbObjectPtr pDictObject = m_pDb->materialDictionaryId(false).open(WzDb::kForRead);
    const WzSmartPtr<WzDbDictionary> pDict = tryCast<WzDbDictionary>(pDictObject.get());
    WzDbObjectId id;
    return pDict && pDict->getAt(name, id) ? id : WzDbObjectId();
}

std::uint32_t WzGiContextForDbDatabase::silhouetteDisplayFlags() const
{
    if (!m_pDb || !m_pDb->getDISPSILH()) return 0;
    const bool forPlot = (m_options & kSilhouettesForPlot) != 0 || isPlotGeneration();
    // With DISPSILH on, the result is 2 for display and 3 when either the plot generation bit or
    // the separate silhouette bit is set. With it off the result is 0, even while plotting.
    return 0x2u | (forPlot ? 0x1u : 0u);
}

WzRxObjectPtr WzGiContextForDbDatabase::sectionGeometryManager() const
{
    return WzRxObjectPtr(WzGiSectionGeometryManager::instance());
}

bool WzGiContextForDbDatabase::lineSmoothing() const
{
    if (!m_pDb) return false;
    const WzDbHostAppServices* pHost = m_pDb->appServices();
    // Only the lowest bit of the host setting counts, so a value of 2 reads as off.
    return pHost && (pHost->getLINESMOOTHING() & 0x1) != 0;
}

bool WzGiContextForDbDatabase::xrefOverride() const
{
    return m_pDb && m_pDb->getXREFOVERRIDE() > 0;
}

// --- options -----------------------------------------------------------------------

std::int32_t WzGiContextForDbDatabase::stateOption() const noexcept
{
    if (m_options & kStateOption1) return 1;
    if (m_options & kStateOption2) return 2;
    return 0;
}

void WzGiContextForDbDatabase::setStateOption(std::int32_t value) noexcept
{
    // Both bits are cleared first so that at most one is set: going from 1 to 2 leaves only
    // 0x1000. Values other than 1 and 2 read back as 0.
    m_options &= ~(kStateOption1 | kStateOption2);
    if (value == 1) m_options |= kStateOption1;
    else if (value == 2) m_options |= kStateOption2;
}

// --- contextual colours --------------------------------------------------------------

void WzGiContextForDbDatabase::initViewContextualColors(WzDbObjectId viewportId, ViewClientInfo& info) const
{
    info.viewportObject = viewportId;
    info.windowIndex = 0;
    // With the option off, colours already in the record stay as they are.
    if (!isContextualColorsEnabled()) return;
    WzRxClass* pClass = registeredClassNamed(u"WzGiContextualColorsImpl");
    // The viewport id and window index are already written when this throws.
    if (!pClass) throw WzError(eNotInitializedYet);
    info.contextualColors = pClass->createObject();
}

// Does nothing for a view of another implementation or one without contextual colours. The client
// record is a local copy, but its colours pointer refers to the view's own object, so the change
// reaches the view.
void WzGiContextForDbDatabase::updateViewContextualColors(WzGsView* pView) const
{
    const auto* pImpl = dynamic_cast<const WzGsViewImpl*>(pView);
    if (!pImpl) return;
    const ViewClientInfo info = pImpl->clientInfo();
    auto* pColors = dynamic_cast<WzGiContextualColorsImpl*>(info.contextualColors.get());
    if (!pColors) return;
    // Marked views take scheme 1; shaded views 3 in perspective, else 2;
    // wireframe views 0.
    std::int32_t scheme = 0;
    // The flag wins over the render mode: a marked view in shaded perspective takes 1, not 3.
    if (info.flags & 0x2) scheme = 1;
    else if (pImpl->renderMode() != 0) scheme = pImpl->isPerspective() ? 3 : 2;
    // Skips reapplying an unchanged scheme. The new number is stored before the apply step, which
    // takes no argument and has to find it in the object.
    if (pColors->scheme() == scheme) return;
    pColors->setScheme(scheme);
    applyContextualColors(pColors);
}

void WzGiContextForDbDatabase::applyContextualColors(WzRxObject* pColors) const
{
    if (auto* pImpl = dynamic_cast<WzGiContextualColorsImpl*>(pColors)) pImpl->applyScheme();
}

// --- plot styles -------------------------------------------------------------------

void WzGiContextForDbDatabase::setPlotStyleTable(WzPsPlotStyleTable* pTable)
{
    if (pTable != m_pPlotStyleTable.get()) m_pPlotStyleTable = WzPsPlotStyleTablePtr(pTable);
}

void WzGiContextForDbDatabase::loadPlotStyleTable(WzStreamBuf* pStream)
{
    const WzRxModulePtr pModule = findModuleSilently(u"PlotStyleServices");
    if (!pModule) return;
    const WzSmartPtr<WzPsPlotStyleServices> pServices = checkedCast<WzPsPlotStyleServices>(pModule.get());
    const WzPsPlotStyleTablePtr pTable = pServices->loadPlotStyleTable(pStream);
    // A null result is not passed on, because setPlotStyleTable would take it as a request to drop
    // the held table.
    if (pTable) setPlotStyleTable(pTable.get());
}

// --- raster image loader -------------------------------------------------------------

class WzGiRasterImageLoaderForDbDatabase : public WzGiRasterImageLoaderPE
{
public:
    // Counting does nothing because the one instance is a function-local static, which must not be
    // deleted when a last reference is released.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    // The host's search result, not the given name, is what reaches the raster module. An empty
    // name, a file that is not found and a missing module all give a null image, so callers must
    // test the result.
    WzRxObjectPtr loadImageFile(const WzString& fileName, WzRxObject* pDatabase, std::int32_t hint) const override
    {
        // Only the database's confined search turns a name into a path:
        // without a database (or host) nothing is opened.
        auto* pDb = dynamic_cast<WzDbDatabase*>(pDatabase);
        WzDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
        const WzString path = pHost && !fileName.isEmpty() ? pHost->findFile(fileName, pDb, hint) : WzString();
        if (path.isEmpty()) return WzRxObjectPtr();
        const WzRxModulePtr pModule = findModuleSilently(u"RxRasterServices");
        if (!pModule) return WzRxObjectPtr();
        return checkedCast<WzRxRasterServices>(pModule.get())->loadRasterImage(path);
    }
};

WzRxObject* wzRasterImageLoaderForDbDatabase() noexcept
{
    // Built on the first call and shared by later ones, so registering the class again attaches
    // the same object.
    static WzGiRasterImageLoaderForDbDatabase s_loader;
    return &s_loader;
}

void registerContextForDbDatabaseClass()
{
    // Has to come first, since the loader is attached to the class descriptor this sets up. If the
    // loader's base class is not registered, the context class is still registered, but without a
    // loader.
    WzGiContextForDbDatabase::rxInit();
    if (WzRxClass* pLoaderClass = WzGiRasterImageLoaderPE::desc())
        WzGiContextForDbDatabase::desc()->addProtocolExtension(pLoaderClass, wzRasterImageLoaderForDbDatabase());
}

void unregisterContextForDbDatabaseClass()
{
    // The loader is detached while the class descriptor still exists; rxUninit has to stay last.
    // The null tests only guard the detaching, so rxUninit runs in either case.
    WzRxClass* pClass = WzGiContextForDbDatabase::desc();
    if (pClass && WzGiRasterImageLoaderPE::desc())
        pClass->removeProtocolExtension(WzGiRasterImageLoaderPE::desc());
    WzGiContextForDbDatabase::rxUninit();
}
