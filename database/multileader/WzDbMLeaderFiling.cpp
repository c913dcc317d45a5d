// The multileader in DWG records and DXF groups: its own fields around the
// annotation context record of the default record (or, for the result-buffer
// filer of an annotative multileader, the record of the current scale).

#include "database/annotation/WzDbMLeaderObjectContextData.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_CREATOR(AcDbMLeader, &WzDbMLeader::pseudoConstructor)

namespace
{
constexpr std::int16_t kFormatVersion = 2;
const WzString kSubclass(u"AcDbMLeader");

WzDbMLeaderImpl* mleaderFiledImpl(const WzDbMLeader* p) { return static_cast<WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(p)); }

// The record the result-buffer filer shows of an annotative multileader: its
// data of the current scale unless those are the default data.
WzDbMLeaderAnnotContextImpl* chosenRecord(const WzDbMLeader* pLeader, const WzDbFiler* pFiler)
{
    WzDbMLeaderImpl* p = mleaderFiledImpl(pLeader);
    if (pFiler->kind() != WzDbFiler::BagFiler || !p->m_isAnnotative) return nullptr;
    const WzDbObjectContextDataPtr pData = p->currentScaleContextData(pLeader);
    if (!pData) return nullptr;
    const WzSmartPtr<WzDbMLeaderObjectContextData> pOwn = checkedCast<WzDbMLeaderObjectContextData>(pData.get());
    if (pOwn->isDefault()) return nullptr;
    return static_cast<WzDbMLeaderObjectContextDataImpl*>(WzDbObjectImpl::getImpl(pOwn.get()));
}

// What the rows file: the multileader's record, and the annotation context
// record a DXF write shows.
struct MLeaderFiling
{
    static constexpr bool kChecksItsNumbers = true;
    WzDbMLeaderImpl& m;
    const WzDbMLeaderAnnotContextImpl* pRecord = nullptr;
    const WzDbObjectImpl* filedObject() const noexcept { return &m; }
};

// The format version from 2010 on: another one makes the multileader a proxy
// (the DXF read checks its 270 before the context record).
struct MlFormatVersion
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, MLeaderFiling&)
    {
        return pFiler->readInt16() != kFormatVersion ? eMakeMeProxy : eOk;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const MLeaderFiling&) { pFiler->writeInt16(kFormatVersion); }
    static void writeDxf(WzDbDxfFiler* pFiler, const MLeaderFiling&)
    {
        if (since(pFiler->fileVersion(), WzDwgVersion::R2010)) pFiler->writeInt16(270, kFormatVersion);
    }
};

// The annotation context record (its DXF block is read by the class before
// the table's groups); a DWG read starts the arrowhead and attribute lists
// anew after it. A record it refuses ends the multileader's read with that
// answer.
struct MlContextRecord
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, MLeaderFiling& r)
    {
        const WzResult result = r.m.m_defaultContext.readDwgData(pFiler);
        if (result != eOk) return result;
        r.m.m_arrowheads.setLogicalLength(0);
        r.m.m_blockAttributes.setLogicalLength(0);
        return eOk;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const MLeaderFiling& r) { r.m.m_defaultContext.writeDwgData(pFiler); }
    static void writeDxf(WzDbDxfFiler* pFiler, const MLeaderFiling& r)
    {
        (r.pRecord ? *r.pRecord : r.m.m_defaultContext).writeDxfBlock(pFiler, false);
    }
};

// The arrowheads of files before 2010: a count and (default, arrowhead)
// pairs in DWG; 94 and 345 per entry in DXF.
struct MlArrowheads
{
    static void readDwg(WzDbDwgFiler* pFiler, MLeaderFiling& r)
    {
        const std::int32_t arrowheads = pFiler->readInt32();
        for (std::int32_t i = 0; i < arrowheads; ++i)
        {
            WzMLeaderArrowheadEntry entry;
            entry.m_isDefault = pFiler->readBool();
            entry.m_arrowheadId = pFiler->readHardPointerId();
            r.m.m_arrowheads.append(entry);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const MLeaderFiling& r)
    {
        pFiler->writeInt32(std::int32_t(r.m.m_arrowheads.length()));
        for (const WzMLeaderArrowheadEntry& entry : r.m.m_arrowheads)
        {
            pFiler->writeBool(entry.m_isDefault);
            pFiler->writeHardPointerId(entry.m_arrowheadId);
        }
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, MLeaderFiling& r)
    {
        if (code == 94)
        {
            WzMLeaderArrowheadEntry entry;
            entry.m_isDefault = pFiler->readInt32() != 0;
            r.m.m_arrowheads.append(entry);
            return true;
        }
        if (code != 345) return false;
        // An arrowhead before its entry has no place: passed over.
        if (r.m.m_arrowheads.isEmpty())
            reportMisplacedMLeaderGroup(pFiler, 345);
        else
            r.m.m_arrowheads[r.m.m_arrowheads.length() - 1].m_arrowheadId = pFiler->readObjectId();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const MLeaderFiling& r)
    {
        if (!before(pFiler->fileVersion(), WzDwgVersion::R2010)) return;
        for (const WzMLeaderArrowheadEntry& entry : r.m.m_arrowheads)
        {
            pFiler->writeInt32(94, entry.m_isDefault ? 1 : 0);
            pFiler->writeObjectId(345, entry.m_arrowheadId);
        }
    }
};

// The block attributes: a count and the entries in DWG (an id translation
// links them to the block's definitions again); 330, 177, 44 and 302 per
// entry in DXF.
struct MlBlockAttributes
{
    static void readDwg(WzDbDwgFiler* pFiler, MLeaderFiling& r)
    {
        const std::int32_t attributes = pFiler->readInt32();
        for (std::int32_t i = 0; i < attributes; ++i)
        {
            WzMLeaderBlockAttribute attribute;
            attribute.m_attributeDefinitionId = pFiler->readSoftPointerId();
            attribute.m_text = pFiler->readString();
            attribute.m_index = pFiler->readInt16();
            attribute.m_width = pFiler->readDouble();
            r.m.m_blockAttributes.append(attribute);
        }
        if (r.m.m_defaultContext.m_hasBlockContent && !r.m.m_blockAttributes.isEmpty() &&
            pFiler->kind() == WzDbFiler::IdTranslationFiler)
            r.m.relinkBlockAttributes();
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const MLeaderFiling& r)
    {
        pFiler->writeInt32(std::int32_t(r.m.m_blockAttributes.length()));
        for (const WzMLeaderBlockAttribute& attribute : r.m.m_blockAttributes)
        {
            pFiler->writeSoftPointerId(attribute.m_attributeDefinitionId);
            pFiler->writeString(attribute.m_text);
            pFiler->writeInt16(attribute.m_index);
            pFiler->writeDouble(attribute.m_width);
        }
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, MLeaderFiling& r)
    {
        if (code != 330) return false;
        WzMLeaderBlockAttribute attribute;
        attribute.m_attributeDefinitionId = pFiler->readObjectId();
        // Its three values follow in any order; other groups between them
        // are passed over. The next entry's 330 ends an entry that lacks one
        // of them, and is read again for that entry.
        for (int counted = 0; counted < 3 && !pFiler->atEndOfSubclass();)
        {
            const int next = pFiler->nextGroupCode();
            if (next == 330)
            {
                pFiler->pushBackGroup();
                break;
            }
            switch (next)
            {
            case 44: attribute.m_width = pFiler->readDouble(); break;
            case 177: attribute.m_index = pFiler->readInt16(); break;
            case 302: pFiler->readString(attribute.m_text); break;
            default: continue;
            }
            ++counted;
        }
        r.m.m_blockAttributes.append(attribute);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const MLeaderFiling& r)
    {
        for (const WzMLeaderBlockAttribute& attribute : r.m.m_blockAttributes)
        {
            pFiler->writeObjectId(330, attribute.m_attributeDefinitionId);
            pFiler->writeInt16(177, attribute.m_index);
            pFiler->writeDouble(44, attribute.m_width);
            pFiler->writeString(302, attribute.m_text);
        }
    }
};

// The rows of WzDbMLeader.fields.def as one visit.
#define WZ_ROWS MLeaderFieldRows
#define WZ_ROWS_TABLE "database/multileader/WzDbMLeader.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

// --- DWG ---------------------------------------------------------------------------------

WzResult WzDbMLeaderImpl::readDwgData(WzDbDwgFiler* pFiler)
{
    MLeaderFiling record{*this};
    return wzfields::readDwgRows(pFiler, record, MLeaderFieldRows{});
}

void WzDbMLeaderImpl::writeDwgData(WzDbDwgFiler* pFiler) const
{
    wzfields::writeDwgTable(pFiler, MLeaderFiling{const_cast<WzDbMLeaderImpl&>(*this)}, MLeaderFieldRows{});
}

void WzDbMLeaderImpl::relinkBlockAttributes()
{
    const MLContent_Block* pBlock = m_defaultContext.blockContent();
    WzDbObjectPtr pObject;
    if (!pBlock || pBlock->m_blockRecordId.openObject(pObject, WzDb::kForRead, false) != eOk)
    {
        m_blockAttributes.setLogicalLength(0);
        return;
    }
    const WzSmartPtr<WzDbBlockTableRecord> pRecord = tryCast<WzDbBlockTableRecord>(pObject.get());
    if (!pRecord)
    {
        m_blockAttributes.setLogicalLength(0);
        return;
    }
    const WzRxClass* pDefinition = wzDbClassDesc(WzDbClass::AcDbAttributeDefinition);
    WzArray<WzDbObjectId> definitions;
    for (WzDbObjectIteratorPtr it = pRecord->newIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr pEntity;
        if (it->objectId().openObject(pEntity, WzDb::kForRead, false) != eOk) continue;
        if (pDefinition && pEntity->dynamicClass()->isDerivedFrom(pDefinition)) definitions.append(it->objectId());
    }
    WzArray<WzMLeaderBlockAttribute> kept;
    for (const WzMLeaderBlockAttribute& attribute : m_blockAttributes)
    {
        // Index 0 counts as out of range (taken as unsigned after the - 1).
        const std::uint32_t at = std::uint32_t(std::int32_t(attribute.m_index) - 1);
        if (at >= definitions.length()) continue;
        WzMLeaderBlockAttribute linked = attribute;
        linked.m_attributeDefinitionId = definitions[at];
        kept.append(linked);
    }
    m_blockAttributes = kept;
}

WzResult WzDbMLeader::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen();
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzDbMLeaderImpl* p = mleaderFiledImpl(this);
    const bool wasAnnotative = p->m_isAnnotative;
    const WzResult read = p->readDwgData(pFiler);
    // Undo puts the state back as it was before the change: the drawing's
    // annotative count follows the switch it brings back.
    WzDbDatabase* pDb = database();
    if (pFiler->kind() == WzDbFiler::UndoFiler && pDb && !isErased() && p->m_isAnnotative != wasAnnotative)
    {
        if (p->m_isAnnotative)
            pDb->impl()->raiseAnnotativeCount();
        else
            pDb->impl()->lowerAnnotativeCount();
    }
    return read;
}

void WzDbMLeader::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbEntity::writeDwgFields(pFiler);
    mleaderFiledImpl(this)->writeDwgData(pFiler);
}

// --- DXF ---------------------------------------------------------------------------------

WzResult WzDbMLeaderImpl::readDxfData(WzDbDxfFiler* pFiler, WzDbMLeaderAnnotContextImpl* pRecord)
{
    if (since(pFiler->fileVersion(), WzDwgVersion::R2010))
    {
        if (pFiler->nextGroupCode() != 270) return eInvalidInput;
        if (pFiler->readInt16() != kFormatVersion) return eMakeMeProxy;
    }
    const WzResult result = (pRecord ? *pRecord : m_defaultContext).readDxfBlock(pFiler, false);
    if (result != eOk) return result;
    m_arrowheads.setLogicalLength(0);
    m_blockAttributes.setLogicalLength(0);
    MLeaderFiling record{*this};
    while (!pFiler->atEndOfSubclass())
        wzfields::readDxfGroupRows(pFiler, pFiler->nextGroupCode(), record, MLeaderFieldRows{});
    return eOk;
}

void WzDbMLeaderImpl::writeDxfData(WzDbDxfFiler* pFiler, const WzDbMLeaderAnnotContextImpl* pRecord) const
{
    const MLeaderFiling record{const_cast<WzDbMLeaderImpl&>(*this), pRecord};
    wzfields::writeDxfTable(pFiler, record, MLeaderFieldRows{});
}

WzResult WzDbMLeader::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen();
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(kSubclass)) return eOk;
    WzDbMLeaderImpl* p = mleaderFiledImpl(this);
    const bool wasAnnotative = p->m_isAnnotative;
    WzDbMLeaderAnnotContextImpl* pRecord = chosenRecord(this, pFiler);
    const WzResult read = p->readDxfData(pFiler, pRecord);
    // A file's annotative objects are counted once it is loaded. Any other
    // read whose 293 switches the flag switches it as the setter does: the
    // drawing's count and the scale data follow, and the record just read
    // is the one in force afterwards.
    if (p->m_isAnnotative == wasAnnotative || pFiler->kind() == WzDbFiler::FileFiler || !database() || isErased())
        return read;
    const bool annotative = p->m_isAnnotative;
    p->m_isAnnotative = wasAnnotative;
    try
    {
        // Switched off, the setter keeps the scale's record in the own one:
        // read into the own record, what was read stays there.
        WzDbMLeaderAnnotContextImpl kept;
        if (!annotative && !pRecord) kept.assign(p->m_defaultContext);
        setAnnotative(annotative);
        if (!annotative && !pRecord) p->m_defaultContext.assign(kept);
    }
    catch (const WzError& e)
    {
        // The flag stays as it was, with its count and its data.
        p->m_isAnnotative = wasAnnotative;
        return e.code();
    }
    return read;
}

void WzDbMLeader::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbEntity::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(kSubclass);
    mleaderFiledImpl(this)->writeDxfData(pFiler, chosenRecord(this, pFiler));
}

const WzRxClass* WzDbMLeader::filedStateClass() const
{
    return filedThrough(WzDbEntity::filedStateClass(), WzDbEntity::desc(), desc());
}
