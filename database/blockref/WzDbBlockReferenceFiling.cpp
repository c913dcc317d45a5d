// Filing of block references and array inserts: DWG fields with the
// bit-coded scale of newer files, DXF fields, the ATTRIB records and SEQEND
// that follow an INSERT, the R12 DXF forms with block names resolved after
// the whole file was read, and the sequence end.

#include <cmath>

#include "database/audit/WzDbAuditInfo.h"
#include "database/annotation/WzDbBlkRefObjectContextData.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/blockref/WzDbSequenceEnd.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/DxfLoadResolver.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDbHeldStateKinds.h"
#include "database/objectmodel/WzDbErrors.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/text/WzDbAttribute.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

namespace
{
WzDbBlockReferenceImpl* filedRef(const WzDbObject* p)
{
    return static_cast<WzDbBlockReferenceImpl*>(WzDbObjectImpl::getImpl(p));
}

WzAuditInfo* filerAudit(WzDbFiler* pFiler)
{
    WzDbFilerController* pController = pFiler ? pFiler->controller() : nullptr;
    return pController ? pController->auditInfo() : nullptr;
}

// The reader's last steps: the scale check, the rotation into [0, 2 pi) and
// the insertion point from plane to world coordinates.
WzResult finishRead(WzDbObject* pReference, WzDbBlockReferenceImpl* p, WzDbFiler* pFiler, const WzGePoint3d& plane)
{
    if (!isFinite(plane)) return eObjectImproperlyRead;
    p->validateScaleFactors(pReference, filerAudit(pFiler));
    normalizeRotationAngle(p->m_rotation);
    p->setPlanePosition(plane);
    return eOk;
}

// The block name of the reference; an empty one throws 106 for a file filer.
WzString nameForWriting(const WzDbObject* pReference, const WzDbBlockReferenceImpl* p, const WzDbFiler* pFiler)
{
    const WzString name = p->m_blockRecordId.isNull() ? WzString() : symbolRecordName(p->m_blockRecordId);
    if (name.isEmpty() && pFiler->kind() == WzDbFiler::FileFiler)
        throw WzError_WithId(eEmptyRecordName, p->m_id, pReference->dynamicClass()->className());
    return name;
}

// Resolves an R12 block name once every block of the file is known: a block
// still missing is made (anonymous names keep their two-character prefix and
// take a fresh number) and reported.
class BlockNameDxfLoadResolver : public DxfLoadResolver
{
public:
    BlockNameDxfLoadResolver(const WzDbObjectId& referenceId, const WzString& name, WzDbDxfFiler* pFiler)
        : m_referenceId(referenceId), m_name(name)
    {
        m_pFiler = pFiler;
    }

    void resolve() override
    {
        if (m_referenceId.isNull() || m_referenceId.isErased()) return;
        const WzDbObjectPtr pObject = m_referenceId.open(WzDb::kForWrite);
        auto* pReference = dynamic_cast<WzDbBlockReference*>(pObject.get());
        WzDbDatabase* pDb = pReference ? pReference->database() : nullptr;
        if (!pDb) return;
        WzDbObjectId blockId = blockIdByName(m_name, pDb);
        if (blockId.isNull())
        {
            const WzDbObjectPtr pTableObject = pDb->blockTableId().open(WzDb::kForWrite);
            const auto pTable = checkedCast<WzDbSymbolTable>(pTableObject.get());
            const WzSmartPtr<WzDbBlockTableRecord> pNew = WzDbBlockTableRecord::createObject();
            WzString name = m_name;
            if (name.getLength() > 2 && name.chars()[0] == u'*') name = name.left(2);
            pNew->setName(name);
            blockId = pTable->add(pNew.get());
            const WzString message = formatMessageArgs(eBlockTableRecordIsMissing, m_name.chars());
            WzDbFilerController* pController = m_pFiler ? m_pFiler->controller() : nullptr;
            if (WzAuditInfo* pAudit = pController ? pController->auditInfo() : nullptr)
            {
                pAudit->reportError(pReference, message, WzString(messageText(eInvalid)),
                                    WzString(messageText(eCreated)));
                pAudit->errorsFound(1);
                pAudit->errorsFixed(1);
            }
            else if (WzDbHostAppServices* pServices = pDb->appServices())
            {
                WzString text = describeObject(pReference);
                text += WzString(u": ");
                text += message;
                text += WzString(u" - ");
                text += WzString(messageText(eCreated));
                pServices->warning(text);
            }
        }
        pReference->setBlockTableRecord(blockId);
    }

private:
    WzDbObjectId m_referenceId;
    WzString m_name;
};

// The block of an R12 name now, or (in a DXF load) once the file is read.
void takeR12BlockName(WzDbBlockReferenceImpl* p, const WzString& name, WzDbDxfFiler* pFiler)
{
    WzDbDatabase* pDb = p->m_pDatabase ? p->m_pDatabase : pFiler->database();
    const WzDbObjectId blockId = pDb ? blockIdByName(name, pDb) : WzDbObjectId();
    if (!blockId.isNull())
    {
        p->assignBlock(blockId);
        return;
    }
    WzDbFilerController* pController = pFiler->controller();
    if (!pController || !pController->dxfResolverChain() || p->m_id.isNull()) return;
    DxfLoadResolverPtr pResolver(new WzRxObjectImpl<BlockNameDxfLoadResolver>(p->m_id, name, pFiler), kWzAttach);
    pResolver->apply(pFiler);
}
// What the reference's rows file: the record, the grid of an array insert
// (null for a plain reference, whose DXF grid groups are read and dropped),
// the point in plane coordinates, the block id as read, and what an R12 read
// keeps aside until its groups are done. The class checks the numbers itself,
// in its own order.
struct BlockReferenceFiling
{
    BlockReferenceFiling(WzDbBlockReferenceImpl& record, WzDbObject* pReference) : self(record), pObject(pReference) {}
    WzDbBlockReferenceImpl& self;
    WzDbObject* pObject;
    WzDbMInsertBlockImpl* pArray = nullptr;
    // The R12 writer: no grid, no bag form.
    bool bR12Write = false;
    // A plain reference written to a bag filer: the placement whole.
    bool bBagForm = false;
    WzGePoint3d plane;
    WzDbObjectId blockId;
    std::int16_t columns = 0;
    std::int16_t rows = 0;
    double columnSpacing = 0.0;
    double rowSpacing = 0.0;
    // R12: the elevation (38), whether a z came (30, or a bag's whole point),
    // and the normal by coordinate.
    double elevation = 0.0;
    bool bZCame = false;
    WzGeVector3d r12Normal{0.0, 0.0, 0.0};
    static constexpr bool kChecksItsNumbers = true;
    static constexpr bool kTakesR12Elevation = false;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
    // The grid groups are written (an array insert, not by the R12 writer).
    bool arrayForm() const noexcept { return pArray && !bR12Write; }
    // Array inserts of files before R13 put 50 before 43.
    bool rotationFirst(int version) const noexcept { return arrayForm() && before(version, WzDwgVersion::R13); }
};

BlockReferenceFiling referenceFiling(const WzDbObject* pReference, const WzDbBlockReferenceImpl* pSelf,
                                     const WzDbMInsertBlockImpl* pArray)
{
    BlockReferenceFiling filing{*const_cast<WzDbBlockReferenceImpl*>(pSelf), const_cast<WzDbObject*>(pReference)};
    filing.pArray = const_cast<WzDbMInsertBlockImpl*>(pArray);
    filing.plane = pSelf->planePosition();
    filing.blockId = pSelf->m_blockRecordId;
    if (pArray)
    {
        filing.columns = pArray->m_columns;
        filing.rows = pArray->m_rows;
        filing.columnSpacing = pArray->m_columnSpacing;
        filing.rowSpacing = pArray->m_rowSpacing;
    }
    return filing;
}

// R12 points and normals come by coordinate (a bag filer gives them whole);
// 38 is the elevation of a point whose z never came. Taken here before the
// rows so that the reader's own point handling does not apply.
struct PlacementR12Step
{
    static bool readR12(WzDbDxfFiler* pFiler, int code, BlockReferenceFiling& r)
    {
        const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
        switch (code)
        {
        case 10:
            if (bag)
            {
                r.plane = pFiler->readPoint3d();
                r.bZCame = true;
            }
            else
                r.plane.x = pFiler->readDouble();
            return true;
        case 20: r.plane.y = pFiler->readDouble(); return true;
        case 30:
            r.plane.z = pFiler->readDouble();
            r.bZCame = true;
            return true;
        case 38: r.elevation = pFiler->readDouble(); return true;
        case 210:
            if (bag)
                r.r12Normal = pFiler->readVector3d();
            else
                r.r12Normal.x = pFiler->readDouble();
            return true;
        case 220: r.r12Normal.y = pFiler->readDouble(); return true;
        case 230: r.r12Normal.z = pFiler->readDouble(); return true;
        default: return false;
        }
    }
};

// The scale (bit-coded in files from R2000 on, three doubles otherwise),
// checked right after it is read.
struct ScaleValidated
{
    static void after(WzDbDwgFiler* pFiler, BlockReferenceFiling& r)
    {
        r.self.validateScaleFactors(r.pObject, filerAudit(pFiler));
    }
    static void after(WzDbDxfFiler*, BlockReferenceFiling&) {}
};

// DWG rotations are taken into [0, 2 pi) as read; DXF and R12 reads do it
// once every group is in.
struct RotationNormalized
{
    static void after(WzDbDwgFiler*, BlockReferenceFiling& r) { normalizeRotationAngle(r.self.m_rotation); }
    static void after(WzDbDxfFiler*, BlockReferenceFiling&) {}
};

// A block id that changed keeps or drops the reference's registration with
// its block by filer kind.
struct BlockRegistration
{
    static void after(WzDbDwgFiler* pFiler, BlockReferenceFiling& r)
    {
        WzDbBlockReferenceImpl* p = &r.self;
        const WzDbObjectId& blockId = r.blockId;
        if (blockId == p->m_blockRecordId) return;
        p->m_blockRecordId = blockId;
        switch (pFiler->kind())
        {
        case WzDbFiler::FileFiler:
        case WzDbFiler::IdFiler:
        case WzDbFiler::PurgeFiler: break;
        case WzDbFiler::CopyFiler:
        case WzDbFiler::DeepCloneFiler: p->m_registered = false; break;
        case WzDbFiler::IdTranslationFiler:
        {
            WzDbObjectPtr pObject;
            const bool listed =
                blockId.openObject(pObject, WzDb::kForRead, false) == eOk && pObject &&
                hasProtocol<WzDbBlockTableRecord>(pObject.get()) &&
                static_cast<WzDbBlockTableRecord*>(pObject.get())->blockReferenceIds().contains(p->m_id);
            if (!listed) p->m_registered = false;
            break;
        }
        default: p->m_registered = !p->m_id.isNull(); break;
        }
    }
    static void after(WzDbDxfFiler*, BlockReferenceFiling&) {}
};

// 2: the block by name (an R12 name may be resolved once the file is read);
// written from the block's name, 106 for an empty one in a file.
struct BlockNameStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, BlockReferenceFiling& r)
    {
        if (code != 2) return false;
        r.self.assignBlock(blockIdByName(pFiler->readStringValue(), pFiler->database()));
        return true;
    }
    static bool readR12(WzDbDxfFiler* pFiler, int code, BlockReferenceFiling& r)
    {
        if (code != 2) return false;
        takeR12BlockName(&r.self, pFiler->readStringValue(), pFiler);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const BlockReferenceFiling& r)
    {
        pFiler->writeName(2, nameForWriting(r.pObject, &r.self, pFiler));
    }
};

// The owned attributes and sequence end end the DWG record (a flag first);
// DXF says only that they follow (66, read over).
struct AttributesStep
{
    static void readDwg(WzDbDwgFiler* pFiler, BlockReferenceFiling& r)
    {
        WzDbBlockReferenceImpl* p = &r.self;
        if (pFiler->readBool())
            p->WzEntitySeqEndContainer::readDwgFields(pFiler);
        else if (pFiler->kind() != WzDbFiler::CopyFiler)
        {
            p->clearList();
            p->setSequenceEndId(WzDbObjectId());
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const BlockReferenceFiling& r)
    {
        const bool attributes = r.self.hasAttributes();
        pFiler->writeBool(attributes);
        if (attributes) r.self.WzEntitySeqEndContainer::writeDwgFields(pFiler);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, BlockReferenceFiling&)
    {
        if (code != 66) return false;
        pFiler->readInt16();
        return true;
    }
    static bool readR12(WzDbDxfFiler* pFiler, int code, BlockReferenceFiling& r) { return readDxf(pFiler, code, r); }
    static void writeDxf(WzDbDxfFiler* pFiler, const BlockReferenceFiling& r)
    {
        if (r.self.hasAttributes()) pFiler->writeInt16(66, 1);
    }
};

// The DWG point, kept in plane coordinates until here, goes to the world.
struct PlanePositionDwgStep
{
    static void readDwg(WzDbDwgFiler*, BlockReferenceFiling& r)
    {
        requireFinite(isFinite(r.plane));
        r.self.setPlanePosition(r.plane);
    }
};

// Records that stay in memory (copies, clones, undo, page) carry the
// placement as held after the file values: the point goes through plane
// coordinates and the normal is validated again on a read, either of which
// may move a last bit.
bool filesHeldPlacement(int kind)
{
    return carriesHeldStateOrCopy(kind);
}

// Undo and page records also carry the registration with the block and the
// attribute list whole: the list with its erased attributes (the undo form
// of the list leaves it out but in persistent-undo mode, a page keeps only
// the live ones), and the sequence end. A copy gets attributes of its own.
struct HeldStateStep
{
    static void readDwg(WzDbDwgFiler* pFiler, BlockReferenceFiling& r)
    {
        WzDbBlockReferenceImpl* p = &r.self;
        const WzGeVector3d normal = pFiler->readVector3d();
        const WzGePoint3d position = pFiler->readPoint3d();
        const double rotation = pFiler->readDouble();
        requireFinite(isFinite(normal) && isFinite(position) && std::isfinite(rotation));
        p->m_normal = normal;
        p->m_position = position;
        p->m_rotation = rotation;
        if (isInMemoryCopy(pFiler->kind())) return;
        p->m_registered = pFiler->readBool();
        p->readUndoList(pFiler);
        p->setSequenceEndId(pFiler->readHardOwnershipId());
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const BlockReferenceFiling& r)
    {
        WzDbBlockReferenceImpl* p = &r.self;
        pFiler->writeVector3d(p->m_normal);
        pFiler->writePoint3d(p->m_position);
        pFiler->writeDouble(p->m_rotation);
        if (isInMemoryCopy(pFiler->kind())) return;
        pFiler->writeBool(p->m_registered);
        p->writeUndoList(pFiler);
        pFiler->writeHardOwnershipId(p->sequenceEndId());
    }
};

// A plain reference's bag filer gets every placement group, the current
// annotation scale's placement when the reference has one, and the grid of
// a single copy.
struct BagPlacementStep
{
    static void writeDxf(WzDbDxfFiler* pFiler, const BlockReferenceFiling& r)
    {
        if (!r.bBagForm) return;
        const WzDbBlockReferenceImpl* p = &r.self;
        const WzDbBlkRefObjectContextDataPtr pData = p->scaleData(r.pObject);
        const WzGeScale3d s = pData ? pData->scaleFactors() : p->scale();
        pFiler->writePoint3d(10, pData ? static_cast<const WzDbBlockReference*>(r.pObject)->position() : r.plane);
        pFiler->writeDouble(41, s.sx);
        pFiler->writeDouble(42, s.sy);
        pFiler->writeDouble(43, s.sz);
        pFiler->writeAngle(50, pData ? pData->rotation() : p->m_rotation);
        pFiler->writeInt16(70, 1);
        pFiler->writeInt16(71, 1);
        pFiler->writeDouble(44, 0.0);
        pFiler->writeDouble(45, 0.0);
        pFiler->writeVector3d(210, p->m_normal);
    }
};

// The grid counts are stored as read (DWG: with the record write-open); DXF
// and R12 spacings as read too (a plain reference drops them), DWG spacings
// once both are known finite.
struct ColumnsStored
{
    static void after(WzDbDwgFiler*, BlockReferenceFiling& r)
    {
        WzDbObject::requireWriteOpen(r.pObject, true, true);
        r.pArray->m_columns = r.columns;
    }
    static void after(WzDbDxfFiler*, BlockReferenceFiling& r)
    {
        if (r.pArray) r.pArray->m_columns = r.columns;
    }
};
struct RowsStored
{
    static void after(WzDbDwgFiler*, BlockReferenceFiling& r) { r.pArray->m_rows = r.rows; }
    static void after(WzDbDxfFiler*, BlockReferenceFiling& r)
    {
        if (r.pArray) r.pArray->m_rows = r.rows;
    }
};
struct ColumnSpacingStored
{
    static void after(WzDbDwgFiler*, BlockReferenceFiling&) {}
    static void after(WzDbDxfFiler*, BlockReferenceFiling& r)
    {
        if (r.pArray) r.pArray->m_columnSpacing = r.columnSpacing;
    }
};
struct RowSpacingStored
{
    static void after(WzDbDwgFiler*, BlockReferenceFiling& r)
    {
        requireFinite(std::isfinite(r.columnSpacing) && std::isfinite(r.rowSpacing));
        r.pArray->m_columnSpacing = r.columnSpacing;
        r.pArray->m_rowSpacing = r.rowSpacing;
    }
    static void after(WzDbDxfFiler*, BlockReferenceFiling& r)
    {
        if (r.pArray) r.pArray->m_rowSpacing = r.rowSpacing;
    }
};
// The rows of WzDbBlockReference.fields.def as visits.
#define WZ_ROWS BlockReferenceFieldRows
#define WZ_ROWS_TABLE "database/blockref/WzDbBlockReference.fields.def"
#include "database/filing/WzDbFieldRows.inc"

WzResult readReferenceDwg(WzDbDwgFiler* pFiler, WzDbObject* pReference, WzDbMInsertBlockImpl* pArray)
{
    BlockReferenceFiling filing = referenceFiling(pReference, filedRef(pReference), pArray);
    return wzfields::readDwgRows(pFiler, filing, BlockReferenceFieldRows{});
}

void writeReferenceDwg(WzDbDwgFiler* pFiler, const WzDbObject* pReference, const WzDbMInsertBlockImpl* pArray)
{
    const auto* p = static_cast<const WzDbBlockReferenceImpl*>(pReference->requireReadOpen());
    wzfields::writeDwgTable(pFiler, referenceFiling(pReference, p, pArray), BlockReferenceFieldRows{});
}

// The DXF groups of either subclass up to its end; those no row takes go to
// the entity's group handler.
void readReferenceDxfGroups(WzDbDxfFiler* pFiler, WzDbObject* pReference, BlockReferenceFiling& filing)
{
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (!wzfields::readDxfGroupRows(pFiler, code, filing, BlockReferenceFieldRows{}))
            filing.self.readDxfGroup(pReference, pFiler, code, nullptr);
    }
}

void writeReferenceDxf(WzDbDxfFiler* pFiler, const WzDbObject* pReference, const WzDbMInsertBlockImpl* pArray,
                       bool r12)
{
    const auto* p = static_cast<const WzDbBlockReferenceImpl*>(pReference->requireReadOpen());
    BlockReferenceFiling filing = referenceFiling(pReference, p, pArray);
    filing.bR12Write = r12;
    filing.bBagForm = !r12 && !pArray && pFiler->kind() == WzDbFiler::BagFiler;
    wzfields::writeDxfTable(pFiler, filing, BlockReferenceFieldRows{});
}
} // namespace

// --- DWG ---------------------------------------------------------------------------------------

WzResult WzDbBlockReference::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    readBlockReferenceDwg(pFiler);
    return eOk;
}

void WzDbBlockReference::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbEntity::writeDwgFields(pFiler);
    writeBlockReferenceDwg(pFiler);
}

void WzDbBlockReference::readBlockReferenceDwg(WzDbDwgFiler* pFiler) { readReferenceDwg(pFiler, this, nullptr); }

void WzDbBlockReference::writeBlockReferenceDwg(WzDbDwgFiler* pFiler) const
{
    writeReferenceDwg(pFiler, this, nullptr);
}

// --- DXF ----------------------------------------------------------------------------------------

WzResult WzDbBlockReference::readDxf(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbEntity::readDxf(pFiler);
    if (result != eOk || pFiler->kind() == WzDbFiler::BagFiler) return result;
    WzDbBlockReferenceImpl* p = filedRef(this);
    WzDbFilerController* pController = pFiler->controller();
    if (!pController) return eOk;
    const WzRxClass* pAttributeClass = WzDbAttribute::desc();
    for (;;)
    {
        if (pFiler->atEndOfFile()) throw WzError(eBadDxfSequence);
        if (pFiler->nextGroupCode() != 0)
        {
            pFiler->pushBackGroup();
            return eOk;
        }
        const WzString type = pFiler->readStringValue();
        pFiler->pushBackGroup();
        // The ends of sections and files are never attributes, loader or not.
        if (type.compareNoCase(WzString(u"ENDSEC")) == 0 || type.compareNoCase(WzString(u"EOF")) == 0 ||
            type.compareNoCase(WzString(u"ENDBLK")) == 0)
            return eOk;
        if (type.compareNoCase(WzString(u"SEQEND")) == 0)
        {
            const WzDbObjectPtr pObject = pController->readNextObject(pFiler);
            auto* pEnd = dynamic_cast<WzDbEntity*>(pObject.get());
            // The end of another sequence read again stays that sequence's.
            if (pEnd && pController->lastObjectReadAgain()) return eOk;
            if (!pEnd) throw WzError(eWrongObjectType);
            p->setSequenceEndId(pEnd->objectId());
            WzDbObjectImpl::getImpl(pEnd)->setOwnerIdRaw(p->m_id);
            return eOk;
        }
        if (!pController->dxfRecordIsA(type, pAttributeClass)) return eOk;
        const WzDbObjectPtr pObject = pController->readNextObject(pFiler);
        auto* pAttribute = dynamic_cast<WzDbEntity*>(pObject.get());
        // A record of a handle read before stays where it was taken.
        if (!pAttribute || pController->lastObjectReadAgain()) continue;
        if (!p->isValidSubentityClass(pAttribute->dynamicClass())) continue;
        WzDbObjectImpl::getImpl(pAttribute)->setOwnerIdRaw(WzDbObjectId());
        p->appendSubentity(pAttribute);
    }
}

void WzDbBlockReference::writeDxf(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxf(pFiler);
    WzDbBlockReferenceImpl* p = filedRef(this);
    if (pFiler->kind() == WzDbFiler::FileFiler && p->hasAttributes()) p->writeSequenceDxf(pFiler);
}

WzResult WzDbBlockReference::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbBlockReference"))) return eOk;
    WzDbBlockReferenceImpl* p = filedRef(this);
    BlockReferenceFiling filing = referenceFiling(this, p, nullptr);
    // A result-buffer list carries the current annotation scale's placement
    // (its point in world coordinates): it goes back into that scale's data.
    const WzDbBlkRefObjectContextDataPtr pData =
        pFiler->kind() == WzDbFiler::BagFiler ? p->scaleData(this) : WzDbBlkRefObjectContextDataPtr();
    const WzGePoint3d storedPlane = filing.plane;
    const WzGeScale3d storedScale = p->scale();
    const double storedRotation = p->m_rotation;
    if (pData) filing.plane = position();
    readReferenceDxfGroups(pFiler, this, filing);
    if (!pData) return finishRead(this, p, pFiler, filing.plane);
    if (!isFinite(filing.plane)) return eObjectImproperlyRead;
    double rotation = p->m_rotation;
    normalizeRotationAngle(rotation);
    pData->setRotation(rotation);
    pData->setScaleFactors(p->scale());
    p->m_scale[0] = storedScale.sx;
    p->m_scale[1] = storedScale.sy;
    p->m_scale[2] = storedScale.sz;
    p->m_rotation = storedRotation;
    p->setPlanePosition(storedPlane);
    setPosition(filing.plane);
    return finishRead(this, p, pFiler, p->planePosition());
}

void WzDbBlockReference::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    requireReadOpen();
    pFiler->writeSubclassMarker(WzString(u"AcDbBlockReference"));
    writeReferenceDxf(pFiler, this, nullptr, false);
}

// The R12 groups of either class; after them the normal (when one came) and
// the elevation (when no z came) apply, then the read's last steps.
WzResult WzDbBlockReference::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    WzDbBlockReferenceImpl* p = filedRef(this);
    BlockReferenceFiling filing = referenceFiling(this, p, dynamic_cast<WzDbMInsertBlockImpl*>(p));
    wzfields::R12GroupReader reader(pFiler, p, wzfields::takesR12Elevation<BlockReferenceFiling>());
    for (;;)
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (code == 0 || code == 1001)
        {
            pFiler->pushBackGroup();
            break;
        }
        reader.setCode(code);
        BlockReferenceFieldRows{}(reader, filing);
        if (!reader.taken()) p->readDxfGroup(this, pFiler, code, nullptr);
    }
    if (!std::isfinite(filing.elevation)) return eObjectImproperlyRead;
    const WzGeVector3d& normal = filing.r12Normal;
    if (normal.x != 0.0 || normal.y != 0.0 || normal.z != 0.0) p->m_normal = validatedNormal(normal, pFiler, p);
    if (std::fabs(filing.elevation) > 1e-10 && !filing.bZCame) filing.plane.z = filing.elevation;
    return finishRead(this, p, pFiler, filing.plane);
}

void WzDbBlockReference::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFieldsR12(pFiler);
    writeReferenceDxf(pFiler, this, nullptr, true);
}

// --- array insert --------------------------------------------------------------------------------

WzResult WzDbMInsertBlock::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    return readReferenceDwg(pFiler, this, static_cast<WzDbMInsertBlockImpl*>(WzDbObjectImpl::getImpl(this)));
}

void WzDbMInsertBlock::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbEntity::writeDwgFields(pFiler);
    writeReferenceDwg(pFiler, this, static_cast<const WzDbMInsertBlockImpl*>(WzDbObjectImpl::getImpl(this)));
}

WzResult WzDbMInsertBlock::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbMInsertBlock"))) return eOk;
    auto* p = static_cast<WzDbMInsertBlockImpl*>(WzDbObjectImpl::getImpl(this));
    BlockReferenceFiling filing = referenceFiling(this, p, p);
    readReferenceDxfGroups(pFiler, this, filing);
    if (!isFinite(p->m_columnSpacing) || !isFinite(p->m_rowSpacing)) return eObjectImproperlyRead;
    // The scale check runs here too: the grid divides by the factors.
    return finishRead(this, p, pFiler, filing.plane);
}

void WzDbMInsertBlock::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    requireReadOpen();
    pFiler->writeSubclassMarker(WzString(u"AcDbMInsertBlock"));
    writeReferenceDxf(pFiler, this, static_cast<const WzDbMInsertBlockImpl*>(WzDbObjectImpl::getImpl(this)), false);
}

// --- sequence end ----------------------------------------------------------------------------------

WZ_DB_DEFINE_MEMBERS(WzDbSequenceEnd, WzDbEntity, AcDbSequenceEnd)
WZ_DB_DEFINE_CREATOR(AcDbSequenceEnd, &WzDbSequenceEnd::pseudoConstructor)

WzDbSequenceEnd::WzDbSequenceEnd(WzDbEntityImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzSmartPtr<WzDbSequenceEnd> WzDbSequenceEnd::createObject()
{
    return wzCreateObjectWithImpl<WzDbSequenceEnd, WzDbSequenceEndImpl>();
}
WzRxObjectPtr WzDbSequenceEnd::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzResult WzDbSequenceEnd::subErase(bool erasing)
{
    // An owned one goes with its owner, never on its own; undoing its
    // owner's append takes the appends back one by one, the marker's too.
    if (erasing && !ownerId().isNull() && !isUndoing()) return eObjectCantBeErased;
    return WzDbEntity::subErase(erasing);
}

WzResult WzDbSequenceEnd::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk || pFiler->kind() != WzDbFiler::BagFiler) return result;
    while (!pFiler->atEndOfObject())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (code == -2)
            WzDbObjectImpl::getImpl(this)->setOwnerIdRaw(pFiler->readObjectId());
        else
        {
            pFiler->pushBackGroup();
            break;
        }
    }
    return eOk;
}

void WzDbSequenceEnd::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    if (pFiler->kind() == WzDbFiler::BagFiler) pFiler->writeObjectId(-2, ownerId());
}
