// Filing of block references and array inserts: DWG fields with the
// bit-coded scale of newer files, DXF fields, the ATTRIB records and SEQEND
// that follow an INSERT, the R12 DXF forms with block names resolved after
// the whole file was read, and the sequence end.

#include <cmath>

#include "database/audit/WzDbAuditInfo.h"
#include "database/annotation/WzDbBlkRefObjectContextData.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/DxfLoadResolver.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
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
// The bit-coded scale of DWG file streams starts with this version code.
// DXF files of this version code and older put 50 before 43 for array inserts.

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

// One group of the placement both reference classes share (block name,
// point in plane coordinates, scales, rotation, normal, attributes flag);
// false for any other code.
bool readPlacementGroup(WzDbBlockReferenceImpl* p, WzDbDxfFiler* pFiler, int code, WzGePoint3d& plane)
{
    switch (code)
    {
    case 2: p->assignBlock(blockIdByName(pFiler->readStringValue(), pFiler->database())); return true;
    case 10: plane = pFiler->readPoint3d(); return true;
    case 41: p->m_scale[0] = pFiler->readDouble(); return true;
    case 42: p->m_scale[1] = pFiler->readDouble(); return true;
    case 43: p->m_scale[2] = pFiler->readDouble(); return true;
    case 50: p->m_rotation = pFiler->readAngle(); return true;
    case 66: pFiler->readInt16(); return true;
    case 210: p->m_normal = validatedNormal(pFiler->readVector3d(), pFiler, p); return true;
    default: return false;
    }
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

void WzDbBlockReference::readBlockReferenceDwg(WzDbDwgFiler* pFiler)
{
    WzDbBlockReferenceImpl* p = filedRef(this);
    const WzDbFiler::Kind kind = pFiler->kind();
    const WzGePoint3d plane = pFiler->readPoint3d();
    const WzGeScale3d s = kind == WzDbFiler::FileFiler && since(pFiler->fileVersion(), WzDwgVersion::R2000)
                              ? pFiler->readScaleWithDefaults()
                              : pFiler->readScale3d();
    p->m_scale[0] = s.sx;
    p->m_scale[1] = s.sy;
    p->m_scale[2] = s.sz;
    p->validateScaleFactors(this, filerAudit(pFiler));
    double rotation = pFiler->readDouble();
    normalizeRotationAngle(rotation);
    p->m_rotation = rotation;
    const WzGeVector3d normal = pFiler->readNormalDirection();
    p->m_normal = validatedNormal(normal, pFiler, p);
    const WzDbObjectId blockId = pFiler->readHardPointerId();
    if (blockId != p->m_blockRecordId)
    {
        p->m_blockRecordId = blockId;
        switch (kind)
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
    if (pFiler->readBool())
        p->WzEntitySeqEndContainer::readDwgFields(pFiler);
    else if (kind != WzDbFiler::CopyFiler)
    {
        p->clearList();
        p->setSequenceEndId(WzDbObjectId());
    }
    requireFinite(isFinite(plane));
    p->setPlanePosition(plane);
}

void WzDbBlockReference::writeBlockReferenceDwg(WzDbDwgFiler* pFiler) const
{
    WzDbBlockReferenceImpl* p = static_cast<WzDbBlockReferenceImpl*>(requireReadOpen());
    pFiler->writePoint3d(p->planePosition());
    if (pFiler->kind() == WzDbFiler::FileFiler && since(pFiler->fileVersion(), WzDwgVersion::R2000))
        pFiler->writeScaleWithDefaults(WzGeScale3d(p->m_scale[0], p->m_scale[1], p->m_scale[2]));
    else
        pFiler->writeScale3d(p->scale());
    pFiler->writeDouble(p->m_rotation);
    pFiler->writeNormalDirection(p->m_normal);
    pFiler->writeHardPointerId(p->m_blockRecordId);
    const bool attributes = p->hasAttributes();
    pFiler->writeBool(attributes);
    if (attributes) p->WzEntitySeqEndContainer::writeDwgFields(pFiler);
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
    WzGePoint3d plane = p->planePosition();
    // A result-buffer list carries the current annotation scale's placement
    // (its point in world coordinates): it goes back into that scale's data.
    const WzDbBlkRefObjectContextDataPtr pData =
        pFiler->kind() == WzDbFiler::BagFiler ? p->scaleData(this) : WzDbBlkRefObjectContextDataPtr();
    const WzGePoint3d storedPlane = plane;
    const WzGeScale3d storedScale = p->scale();
    const double storedRotation = p->m_rotation;
    if (pData) plane = position();
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (readPlacementGroup(p, pFiler, code, plane)) continue;
        // The array values of a plain reference are read and dropped.
        if (code == 70 || code == 71)
            pFiler->readInt16();
        else if (code == 44 || code == 45)
            pFiler->readDouble();
        else
            p->readDxfGroup(this, pFiler, code, nullptr);
    }
    if (!pData) return finishRead(this, p, pFiler, plane);
    if (!isFinite(plane)) return eObjectImproperlyRead;
    double rotation = p->m_rotation;
    normalizeRotationAngle(rotation);
    pData->setRotation(rotation);
    pData->setScaleFactors(p->scale());
    p->m_scale[0] = storedScale.sx;
    p->m_scale[1] = storedScale.sy;
    p->m_scale[2] = storedScale.sz;
    p->m_rotation = storedRotation;
    p->setPlanePosition(storedPlane);
    setPosition(plane);
    return finishRead(this, p, pFiler, p->planePosition());
}

void WzDbBlockReference::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    WzDbBlockReferenceImpl* p = static_cast<WzDbBlockReferenceImpl*>(requireReadOpen());
    pFiler->writeSubclassMarker(WzString(u"AcDbBlockReference"));
    if (p->hasAttributes()) pFiler->writeInt16(66, 1);
    pFiler->writeName(2, nameForWriting(this, p, pFiler));
    if (pFiler->kind() == WzDbFiler::BagFiler)
    {
        // The current annotation scale's placement when the reference has one.
        const WzDbBlkRefObjectContextDataPtr pData = p->scaleData(this);
        const WzGeScale3d s = pData ? pData->scaleFactors() : p->scale();
        pFiler->writePoint3d(10, pData ? position() : p->planePosition());
        pFiler->writeDouble(41, s.sx);
        pFiler->writeDouble(42, s.sy);
        pFiler->writeDouble(43, s.sz);
        pFiler->writeAngle(50, pData ? pData->rotation() : p->m_rotation);
        pFiler->writeInt16(70, 1);
        pFiler->writeInt16(71, 1);
        pFiler->writeDouble(44, 0.0);
        pFiler->writeDouble(45, 0.0);
        pFiler->writeVector3d(210, p->m_normal);
        return;
    }
    pFiler->writePoint3d(10, p->planePosition());
    pFiler->writeDoubleIfNotDefault(41, p->m_scale[0], 1.0);
    pFiler->writeDoubleIfNotDefault(42, p->m_scale[1], 1.0);
    pFiler->writeDoubleIfNotDefault(43, p->m_scale[2], 1.0);
    pFiler->writeAngleIfNotDefault(50, p->m_rotation, 0.0);
    pFiler->writeVector3dIfNotDefault(210, p->m_normal, WzGeVector3d(0.0, 0.0, 1.0), 16);
}

WzResult WzDbBlockReference::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    WzDbBlockReferenceImpl* p = filedRef(this);
    const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
    WzGePoint3d plane = p->planePosition();
    WzGeVector3d normal(0.0, 0.0, 0.0);
    double elevation = 0.0;
    bool zCame = false;
    for (;;)
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (code == 0 || code == 1001)
        {
            pFiler->pushBackGroup();
            break;
        }
        switch (code)
        {
        case 2: takeR12BlockName(p, pFiler->readStringValue(), pFiler); break;
        case 10:
            if (bag)
            {
                plane = pFiler->readPoint3d();
                zCame = true;
            }
            else
                plane.x = pFiler->readDouble();
            break;
        case 20: plane.y = pFiler->readDouble(); break;
        case 30:
            plane.z = pFiler->readDouble();
            zCame = true;
            break;
        case 38: elevation = pFiler->readDouble(); break;
        case 41: p->m_scale[0] = pFiler->readDouble(); break;
        case 42: p->m_scale[1] = pFiler->readDouble(); break;
        case 43: p->m_scale[2] = pFiler->readDouble(); break;
        case 44: p->setColumnSpacing(pFiler->readDouble()); break;
        case 45: p->setRowSpacing(pFiler->readDouble()); break;
        case 70: p->setColumnCount(pFiler->readInt16()); break;
        case 71: p->setRowCount(pFiler->readInt16()); break;
        case 50: p->m_rotation = pFiler->readAngle(); break;
        case 66: pFiler->readInt16(); break;
        case 210:
            if (bag)
                normal = pFiler->readVector3d();
            else
                normal.x = pFiler->readDouble();
            break;
        case 220: normal.y = pFiler->readDouble(); break;
        case 230: normal.z = pFiler->readDouble(); break;
        default: p->readDxfGroup(this, pFiler, code, nullptr); break;
        }
    }
    if (!std::isfinite(elevation)) return eObjectImproperlyRead;
    if (normal.x != 0.0 || normal.y != 0.0 || normal.z != 0.0) p->m_normal = validatedNormal(normal, pFiler, p);
    if (std::fabs(elevation) > 1e-10 && !zCame) plane.z = elevation;
    return finishRead(this, p, pFiler, plane);
}

void WzDbBlockReference::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFieldsR12(pFiler);
    WzDbBlockReferenceImpl* p = static_cast<WzDbBlockReferenceImpl*>(requireReadOpen());
    if (p->hasAttributes()) pFiler->writeInt16(66, 1);
    pFiler->writeName(2, nameForWriting(this, p, pFiler));
    pFiler->writePoint3d(10, p->planePosition());
    pFiler->writeDoubleIfNotDefault(41, p->m_scale[0], 1.0);
    pFiler->writeDoubleIfNotDefault(42, p->m_scale[1], 1.0);
    pFiler->writeDoubleIfNotDefault(43, p->m_scale[2], 1.0);
    pFiler->writeAngleIfNotDefault(50, p->m_rotation, 0.0);
    pFiler->writeVector3dIfNotDefault(210, p->m_normal, WzGeVector3d(0.0, 0.0, 1.0), 16);
}

// --- array insert --------------------------------------------------------------------------------

WzResult WzDbMInsertBlock::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbBlockReference::readDwgFields(pFiler);
    if (result != eOk) return result;
    requireWriteOpen(true, true);
    auto* p = static_cast<WzDbMInsertBlockImpl*>(WzDbObjectImpl::getImpl(this));
    p->m_columns = pFiler->readInt16();
    p->m_rows = pFiler->readInt16();
    const double columnSpacing = pFiler->readDouble();
    const double rowSpacing = pFiler->readDouble();
    requireFinite(isFinite(columnSpacing) && isFinite(rowSpacing));
    p->m_columnSpacing = columnSpacing;
    p->m_rowSpacing = rowSpacing;
    return eOk;
}

void WzDbMInsertBlock::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbBlockReference::writeDwgFields(pFiler);
    const auto* p = static_cast<const WzDbMInsertBlockImpl*>(requireReadOpen());
    pFiler->writeInt16(p->m_columns);
    pFiler->writeInt16(p->m_rows);
    pFiler->writeDouble(p->m_columnSpacing);
    pFiler->writeDouble(p->m_rowSpacing);
}

WzResult WzDbMInsertBlock::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbMInsertBlock"))) return eOk;
    auto* p = static_cast<WzDbMInsertBlockImpl*>(WzDbObjectImpl::getImpl(this));
    WzGePoint3d plane = p->planePosition();
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (readPlacementGroup(p, pFiler, code, plane)) continue;
        switch (code)
        {
        case 44: p->m_columnSpacing = pFiler->readDouble(); break;
        case 45: p->m_rowSpacing = pFiler->readDouble(); break;
        case 70: p->m_columns = pFiler->readInt16(); break;
        case 71: p->m_rows = pFiler->readInt16(); break;
        default: p->readDxfGroup(this, pFiler, code, nullptr); break;
        }
    }
    if (!isFinite(p->m_columnSpacing) || !isFinite(p->m_rowSpacing)) return eObjectImproperlyRead;
    // The scale check runs here too: the grid divides by the factors.
    return finishRead(this, p, pFiler, plane);
}

void WzDbMInsertBlock::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    auto* p = static_cast<WzDbMInsertBlockImpl*>(requireReadOpen());
    pFiler->writeSubclassMarker(WzString(u"AcDbMInsertBlock"));
    if (p->hasAttributes()) pFiler->writeInt16(66, 1);
    pFiler->writeName(2, nameForWriting(this, p, pFiler));
    pFiler->writePoint3d(10, p->planePosition());
    pFiler->writeDoubleIfNotDefault(41, p->m_scale[0], 1.0);
    pFiler->writeDoubleIfNotDefault(42, p->m_scale[1], 1.0);
    if (before(pFiler->fileVersion(), WzDwgVersion::R13))
    {
        pFiler->writeAngleIfNotDefault(50, p->m_rotation, 0.0);
        pFiler->writeDoubleIfNotDefault(43, p->m_scale[2], 1.0);
    }
    else
    {
        pFiler->writeDoubleIfNotDefault(43, p->m_scale[2], 1.0);
        pFiler->writeAngleIfNotDefault(50, p->m_rotation, 0.0);
    }
    pFiler->writeInt16(70, p->m_columns);
    pFiler->writeInt16(71, p->m_rows);
    pFiler->writeDoubleIfNotDefault(44, p->m_columnSpacing, 0.0);
    pFiler->writeDoubleIfNotDefault(45, p->m_rowSpacing, 0.0);
    pFiler->writeVector3dIfNotDefault(210, p->m_normal, WzGeVector3d(0.0, 0.0, 1.0), 16);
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
    // An owned one goes with its owner, never on its own.
    if (erasing && !ownerId().isNull()) return eObjectCantBeErased;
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
