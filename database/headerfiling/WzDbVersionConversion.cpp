// The steps that end every read, by loader kind and file version, and the
// version conversion that brings DXF and release 12 drawings to the current
// version.

#include "database/headerfiling/WzDbHeaderFiling.h"
#include "database/headerfiling/WzDbHeaderFilingImpl.h"

#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "runtime/WzError.h"

namespace
{
// Linetype scaling in model space came with 2007 maintenance 15.
void applyModelSpaceLinetypeScaleRule(WzDbDatabase* pDb, int version, int maintenance)
{
    if (version < 27 || (version == 27 && maintenance < 15)) pDb->impl()->m_MSLTSCALE = false;
}

// Release 12 named its two spaces "$MODEL_SPACE" and "$PAPER_SPACE"; the
// current version names them with a star.
void renameRelease12Spaces(WzDbDatabase* pDb)
{
    struct Space
    {
        WzDbObjectId id;
        const char16_t* older;
        const char16_t* current;
    };
    const Space spaces[] = {{pDb->modelSpaceBlockId(), u"$MODEL_SPACE", u"*Model_Space"},
                            {pDb->paperSpaceBlockId(), u"$PAPER_SPACE", u"*Paper_Space"}};
    for (const Space& space : spaces)
    {
        if (space.id.isNull()) continue;
        const WzDbObjectPtr pObject = space.id.open(WzDb::kForWrite);
        if (!pObject) continue;
        auto* pImpl = dynamic_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pObject.get()));
        if (pImpl && pImpl->m_name.compareNoCase(WzString(space.older)) == 0) pImpl->assignName(WzString(space.current));
    }
}

void upgradeFromVersion(WzDbDatabase* pDb, int version)
{
    WzDbDatabaseImpl* pImpl = pDb->impl();
    if (version <= 21) pDb->resolveHeaderRoundTrip();
    if (version <= 23) pDb->readVariableDictionaryR15();
    // Releases before 13 had one precision for linear units and dimensions.
    if (version < 19) pImpl->m_DIMDEC = pImpl->m_DIMTDEC = pImpl->m_LUPREC;
    if (version < 23) pImpl->m_DIMTMOVE = 2;
    takeTextSizeFromStyle(pDb);
    if (version <= 16) renameRelease12Spaces(pDb);
}
// The classes a file of the version needs listed: the VBA project class
// when the drawing has a project. The other classes of older targets belong
// to writing, which this system does not do.
void addClassesForVersion(WzDbDatabase* pDb, int version)
{
    if (version <= 16) return;
    const WzDbObjectPtr pObject = pDb->namedObjectsDictionaryId().open(WzDb::kForRead);
    auto* pNamed = dynamic_cast<WzDbDictionary*>(pObject.get());
    if (!pNamed || !pNamed->has(WzString(u"ACAD_VBA"))) return;
    if (WzRxClass* pClass = wzDbClassDesc(WzDbClass::AcDbVbaProject)) pDb->addDrawingClass(pClass, false);
}

// The read's report is the database's current one while the steps run.
struct CurrentAudit
{
    const WzDbDatabase* pDb = nullptr;
    WzDbAuditInfo* pAudit = nullptr;
};
thread_local CurrentAudit t_currentAudit;
} // namespace

void takeTextSizeFromStyle(WzDbDatabase* pDb)
{
    const WzDbObjectId styleId = pDb->getTEXTSTYLE();
    if (styleId.isNull()) return;
    const WzDbObjectPtr pObject = styleId.open(WzDb::kForRead);
    auto* pStyle = dynamic_cast<WzDbTextStyleTableRecord*>(pObject.get());
    if (!pStyle) return;
    const double height = pStyle->textHeight();
    if (height > 0.0) pDb->impl()->m_TEXTSIZE = height;
}

WzDbAuditInfo* headerFilingAudit(const WzDbDatabase* pDb) noexcept
{
    return pDb && t_currentAudit.pDb == pDb ? t_currentAudit.pAudit : nullptr;
}

WzHeaderFilingAuditScope::WzHeaderFilingAuditScope(const WzDbDatabase* pDb, WzDbAuditInfo* pAuditInfo) noexcept
    : m_pPreviousDb(t_currentAudit.pDb), m_pPreviousAudit(t_currentAudit.pAudit)
{
    t_currentAudit = {pDb, pAuditInfo};
}

WzHeaderFilingAuditScope::~WzHeaderFilingAuditScope()
{
    t_currentAudit = {m_pPreviousDb, m_pPreviousAudit};
}

int conversionMaintenance(int version) noexcept
{
    switch (version)
    {
    case 21: return 9;
    case 23: return 6;
    case 27: return 25;
    case 29: return 6;
    case 31: return 105;
    case 33: return 4;
    default: return 0;
    }
}

void WzDbDatabase::convertToVersion(int version, int /*dxfFlag*/, bool afterReading)
{
    const int loaded = this->version();
    WzDbConversionMeter& meter = impl()->m_conversionMeter;
    meter.setOwner(this);
    meter.start(WzString());
    try
    {
        if (afterReading) upgradeFromVersion(this, loaded);
        if (version > 16) addClassesForVersion(this, version);
        setLoadedFileVersion(version, conversionMaintenance(version));
    }
    catch (...)
    {
        meter.stop();
        throw;
    }
    meter.stop();
}

bool WzDbDatabase::suppressesDependentUpdates() const
{
    return impl()->m_conversionMeter.isRunning();
}

void applyHeaderFilingAfterRead(WzDbDatabase* pDb, WzDbLoaderKind kind, int version, int maintenance,
                                WzDbAuditInfo* pAuditInfo)
{
    if (!pDb) throw WzError(eNullObjectPointer);
    const WzHeaderFilingAuditScope scope(pDb, pAuditInfo);
    switch (kind)
    {
    case WzDbLoaderKind::kDwg:
        applyModelSpaceLinetypeScaleRule(pDb, version, maintenance);
        if (version <= 21) pDb->resolveHeaderRoundTrip();
        if (version <= 23) pDb->readVariableDictionaryR15();
        else pDb->readVariableDictionaryR18();
        if (version < 27) pDb->readRoundTrip2007Variables();
        break;
    case WzDbLoaderKind::kDwgRecover:
        if (version <= 21) pDb->resolveHeaderRoundTrip();
        if (version <= 23) pDb->readVariableDictionaryR15();
        break;
    case WzDbLoaderKind::kDxf:
        applyModelSpaceLinetypeScaleRule(pDb, version, maintenance);
        if (version > 23) pDb->readVariableDictionaryR18();
        pDb->convertToVersion(kWzCurrentFileVersion, 1, true);
        break;
    case WzDbLoaderKind::kR12:
        // Release 12 had no linetype scaling in model space either: the rule
        // holds for these files as for their DXF form.
        applyModelSpaceLinetypeScaleRule(pDb, version, maintenance);
        pDb->convertToVersion(kWzCurrentFileVersion, 0, true);
        break;
    }
}

WzDbDictionaryPtr openNamedObjectsForFiling(WzDbDatabase* pDb)
{
    const WzDbObjectPtr pObject = pDb->namedObjectsDictionaryId().open(WzDb::kForWrite);
    if (!pObject) return WzDbDictionaryPtr();
    return checkedCast<WzDbDictionary>(pObject.get());
}
