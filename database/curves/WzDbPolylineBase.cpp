// The polyline base (owned vertices, flag word, curve/surface type, the DXF
// vertex sequence, the common audit) and the vertex entity base.

#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDbCurve.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbPolylinesImpl.h"
#include "database/curves/WzDbVertex.h"
#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDbHeldStateKinds.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

namespace
{
// The vertex subclass names a vertex record may carry after "AcDbVertex".
const char16_t* const kVertexSubclasses[] = {u"AcDb3dPolylineVertex", u"AcDbPolyFaceMeshVertex",
                                             u"AcDbPolygonMeshVertex", u"AcDb2dVertex"};

// Gives null when the object's implementation is of another kind; the callers then fall back to
// plain entity behaviour or do nothing of their own.
WzDbVertexImpl* vertexImplOf(const WzDbObject* pVertex)
{
    return dynamic_cast<WzDbVertexImpl*>(WzDbObjectImpl::getImpl(pVertex));
}

// What the vertex base's table files: the vertex and its record.
struct VertexBaseFiling
{
    // The marker every vertex record carries before its class's.
    static constexpr const char16_t* kBaseMarker = u"AcDbVertex";
    const WzDbObject& self;
    WzDbVertexImpl& impl;
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }
};

// The vertex's own section: from R13 on under the marker of its class. A
// reader passes over the groups under "AcDbVertex" and hands the first of
// the vertex classes' sections it meets to the vertex's own class.
struct VertexOwnSectionStep
{
    static WzResult readSection(WzDbDxfFiler* pFiler, VertexBaseFiling& r)
    {
        // The answer is not used: a record without this marker still goes on to the search for a
        // class section below.
        pFiler->atSubclassData(WzString(VertexBaseFiling::kBaseMarker));
        pFiler->skipToEndOfSubclass();
        // The name only shows that a vertex section follows. Which groups are read is decided by
        // the implementation of the object at hand, even when the name belongs to another vertex
        // class. If none of the names matches, the vertex keeps the values it has and the read
        // counts as a success.
        for (const char16_t* name : kVertexSubclasses)
            if (pFiler->atSubclassData(WzString(name)))
                return r.impl.readVertexDxfFields(const_cast<WzDbObject*>(&r.self), pFiler);
        return eOk;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const VertexBaseFiling& r)
    {
        // Files before R13 have no subclass markers, so there the groups follow the entity part
        // directly.
        if (since(pFiler->fileVersion(), WzDwgVersion::R13))
            pFiler->writeSubclassMarker(r.self.dynamicClass()->className());
        r.impl.writeVertexDxfFields(&r.self, pFiler);
    }
};

// The rows of the table become VertexBaseRows, which both readDxfFields and writeDxfFields run
// through, so the order of the sections is set in one place.
#define WZ_ROWS VertexBaseRows
#define WZ_ROWS_TABLE "database/curves/WzDbVertex.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The base's sections are markers more than groups: each step reads its own
// in the table's order, the first answer other than eOk ending the read.
class VertexSectionReader
{
public:
    explicit VertexSectionReader(WzDbDxfFiler* pFiler) : m_pFiler(pFiler) {}
    WzResult result() const noexcept { return m_result; }
    // Plain field rows are passed over when reading; only the step rows take anything from the
    // filer.
    template <class Dwg, class Dxf, class When, class T, class Cond> void field(When, int, int, T&, Cond) {}
    template <class Step, class When, class R> void step(When, int, R& record)
    {
        if (m_result == eOk) m_result = Step::readSection(m_pFiler, record);
    }

private:
    WzDbDxfFiler* m_pFiler;
    WzResult m_result = eOk;
};

// False when either class is missing, so an unregistered face record class makes no vertex count
// as one.
bool isFaceRecordClass(const WzRxClass* pClass)
{
    const WzRxClass* pFace = wzDbClassDesc(WzDbClass::AcDbFaceRecord);
    return pClass && pFace && pClass->isDerivedFrom(pFace);
}

} // namespace

// Tells of a broken sequence but repairs nothing; the caller does that, and fix is only the number
// of the message that names the remedy. During an audit the error counts as found and fixed at
// once, without asking whether fixing is on. Otherwise the host gets value alone as a warning, and
// a polyline without a database or host services stays silent.
void reportSequenceCut(WzDbObject* pPolyline, WzDbDxfFiler* pFiler, const WzString& value, std::uint32_t fix)
{
    WzDbFilerController* pController = pFiler->controller();
    if (WzAuditInfo* pAudit = pController ? pController->auditInfo() : nullptr)
    {
        pAudit->errorsFound(1);
        pAudit->errorsFixed(1);
        pAudit->reportError(pPolyline, value, WzString(messageText(eInvalid)), WzString(messageText(fix)));
        return;
    }
    WzDbDatabase* pDb = pPolyline->database();
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr) pServices->warning(value);
}

// --- vertex base -------------------------------------------------------------------------

WzResult WzDbVertexImpl::readVertexDxfFields(WzDbObject*, WzDbDxfFiler* pFiler)
{
    // The base knows no groups of its own to read and passes over the section, so the filer stands
    // at its end for whatever comes next.
    pFiler->skipToEndOfSubclass();
    return eOk;
}

void WzDbVertexImpl::writeVertexDxfFields(const WzDbObject*, WzDbDxfFiler* pFiler) const
{
    pFiler->writePoint3d(10, m_position);
}

WzResult WzDbVertex::subGetGeomExtents(WzGeExtents3d& extents) const
{
    requireReadOpen();
    // The box is emptied first, so what the caller had in it does not widen the result; a vertex
    // then gives a box of a single point.
    extents = WzGeExtents3d();
    const WzDbVertexImpl* p = vertexImplOf(this);
    if (!p) return WzDbEntity::subGetGeomExtents(extents);
    extents.addPoint(p->m_position);
    return eOk;
}

WzResult WzDbVertex::subTransformBy(const WzGeMatrix3d& xform)
{
    WzDbVertexImpl* p = vertexImplOf(this);
    if (!p) return WzDbEntity::subTransformBy(xform);
    // Write access is asked for before the position changes. An object without a vertex
    // implementation has left already, and the entity's own transform answers for it.
    requireWriteOpen(true, true);
    p->m_position.transformBy(xform);
    transformXData(this, xform);
    return eOk;
}

WzDbEntityPtr WzDbVertex::getSubentity(const WzDbSubentityPath& path) const
{
    requireReadOpen();
    // Only edges can be passed on to the owner; a path to any other kind of subentity gives null
    // before the owner is opened.
    if (path.subentId().type() != WzDbSubentityId::kEdge) return nullptr;
    const WzDbObjectPtr pOwner = ownerId().openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbCurve> pCurve = checkedCast<WzDbCurve>(pOwner.get());
    // The edge that starts at this vertex, asked of the polyline: the same
    // path, counted from 1, ending with the polyline instead of the vertex.
    WzDbSubentityPath ownerPath(path.objectIds(),
                                WzDbSubentityId(WzDbSubentityId::kEdge, std::int64_t(pCurve->vertexIndex(this)) + 1));
    WzDbObjectIdArray& ids = ownerPath.objectIds();
    // The path must end with the polyline: [insert, vertex] becomes [insert, polyline], and an
    // empty path gets the polyline's id alone. The marker made above counts from 1, so the vertex
    // at index 2 asks for edge 3.
    if (ids.isEmpty())
        ids.append(pOwner->objectId());
    else
        ids[ids.length() - 1] = pOwner->objectId();
    return pCurve->getSubentity(ownerPath);
}

WzResult WzDbVertex::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    // The sections are read in the order of the record, so a failure in the entity part ends the
    // read before any vertex group is touched.
    if (result != eOk) return result;
    WzDbVertexImpl* p = vertexImplOf(this);
    if (!p) return eOk;
    // Holds references to this vertex and its implementation, so it must not outlive the call.
    VertexBaseFiling filing{*this, *p};
    VertexSectionReader reader(pFiler);
    VertexBaseRows{}(reader, filing);
    return reader.result();
}

void WzDbVertex::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    WzDbVertexImpl* p = vertexImplOf(this);
    if (!p) return;
    requireReadOpen();
    wzfields::writeDxfTable(pFiler, VertexBaseFiling{*this, *p}, VertexBaseRows{});
}

// --- polyline base -----------------------------------------------------------------------

void WzPolylineBaseImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDb2dEntityImpl::restoreAfterLoad(pObject, format, version);
    // A polyline outside a database, or without an id, has nothing a sequence end could be owned
    // by, so none is asked for.
    if (!m_pDatabase || m_id.isNull()) return;
    ensureSequenceEnd(static_cast<const WzDbEntity*>(pObject));
}

// Brings the owned vertices in line with the polyline's layer, linetype and colour, and checks the
// curve type. Each mismatch is reported at once, but the totals go to the audit info at the end.
// Values change only when fixing is on.
void WzPolylineBaseImpl::audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo)
{
    WzDb2dEntityImpl::audit(pObject, pAuditInfo);
    const auto* pPolyline = static_cast<const WzDbEntity*>(pObject);
    auditSequence(pAuditInfo, pPolyline);
    if (!pAuditInfo) return;
    const bool fix = pAuditInfo->fixErrors();
    std::int32_t found = 0;
    const WzDbObjectIteratorPtr pIterator = newIterator(true, true);
    for (; !pIterator->done(); pIterator->step(true, true))
    {
        const WzDbObjectPtr pObjectAt = pIterator->entity(WzDb::kForRead, false);
        const auto* pVertex = pObjectAt ? dynamic_cast<const WzDbEntity*>(pObjectAt.get()) : nullptr;
        // Face records may differ from the polyline in layer, linetype and colour, so they are
        // left out, as are entries that do not open as an entity.
        if (!pVertex || isFaceRecordClass(pVertex->dynamicClass())) continue;
        auto* pVertexImpl = static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pVertex));
        const WzDbObjectId layer = pVertex->layerId();
        const WzDbObjectId ownerLayer = pPolyline->layerId();
        if (layer != ownerLayer)
        {
            ++found;
            pAuditInfo->reportError(
                pVertex, formatMessageArgs(eLayerDoesntMatchToOwner, WzDbObjectId::handleText(layer).chars()),
                WzString(messageText(eShouldMatchToOwner)),
                formatMessageArgs(eSetToDefaultLayer, pPolyline->layerName().chars()));
            // The vertex is open for read only, so this fix and the two below go to its
            // implementation and not through the entity's setters.
            if (fix) pVertexImpl->setLayerId(ownerLayer);
        }
        const WzDbObjectId linetype = pVertex->linetypeId();
        const WzDbObjectId ownerLinetype = pPolyline->linetypeId();
        if (linetype != ownerLinetype)
        {
            ++found;
            pAuditInfo->reportError(
                pVertex, formatMessageArgs(eLineTypeDoesntMatchToOwner, WzDbObjectId::handleText(linetype).chars()),
                WzString(messageText(eShouldMatchToOwner)),
                formatMessageArgs(eSetToDefaultLineType, pPolyline->linetypeName().chars()));
            if (fix) pVertexImpl->m_linetypeId = ownerLinetype;
        }
        // The stored colours are compared as they are, while the message can show only the two
        // colour indices.
        if (pVertexImpl->m_entityColor != m_entityColor)
        {
            ++found;
            pAuditInfo->reportError(pVertex, formatMessageArgs(eColorDoesntMatchToOwner, int(pVertex->colorIndex())),
                                    WzString(messageText(eShouldMatchToOwner)),
                                    formatMessageArgs(eSetToInteger, int(pPolyline->colorIndex())));
            if (fix) pVertexImpl->m_entityColor = m_entityColor;
        }
    }
    // Only 0, 5, 6 and 8 are accepted; a stored 7, for example, is reported and set to 0 when
    // fixing is on. The message below lists the same four values, so the two must change together.
    if (m_curveType != 0 && m_curveType != 5 && m_curveType != 6 && m_curveType != 8)
    {
        ++found;
        pAuditInfo->reportError(pObject, formatMessageArgs(eCurvesAndSmoothSurfaceType, int(m_curveType)),
                                formatMessageArgs(eNotOneOfFour, 0, 5, 6, 8), formatMessageArgs(eSetToInteger, 0));
        if (fix) m_curveType = 0;
    }
    if (!found) return;
    pAuditInfo->errorsFound(found);
    if (fix) pAuditInfo->errorsFixed(found);
}

// Reports the entity by class name and handle, then erases it. The report comes first, while the
// entity is still intact.
void rejectSequenceEntity(WzDbObject* pOwner, WzDbDxfFiler* pFiler, WzDbEntity* pEntity)
{
    WzString what;
    what.format(u"%ls %ls", pEntity->dynamicClass()->className().chars(),
                WzDbObjectId::handleText(pEntity->objectId()).chars());
    reportSequenceCut(pOwner, pFiler, formatMessageArgs(eInvalidSubentityType, what.chars()), eRemoved);
    // An entity without an id was never put in a database, so there is nothing to erase. One that
    // is erased already is left alone.
    if (!pEntity->objectId().isNull() && !pEntity->isErased())
    {
        if (!pEntity->isWriteEnabled()) pEntity->upgradeOpen();
        pEntity->erase(true);
    }
}

// Fills the list of a mesh from the VERTEX records that follow it, up to the SEQEND. Returns false
// only when the filer has no controller, and then the list is untouched; otherwise the old list is
// dropped first. accept decides which vertex kinds the mesh takes.
bool readMeshSequence(WzDbEntity* pMesh, WzDbDxfFiler* pFiler, WzEntitySeqEndContainer& list,
                      bool (*accept)(const WzDbEntity*))
{
    WzDbFilerController* pController = pFiler->controller();
    if (!pController) return false;
    list.clearList();
    list.setSequenceEndId(WzDbObjectId());
    // Every record read is one group 0 further: the walk ends with the file.
    while (!pFiler->atEndOfFile())
    {
        // A record must start here. The group is put back before the throw, so the filer still
        // stands in front of it.
        if (pFiler->nextGroupCode() != 0)
        {
            pFiler->pushBackGroup();
            throw WzError(eBadDxfSequence);
        }
        const WzString type = pFiler->readStringValue();
        // The type is only peeked at: the controller needs the group 0 again to read the whole
        // record.
        pFiler->pushBackGroup();
        const bool end = type.compareNoCase(WzString(u"SEQEND")) == 0;
        // Any other record ends the sequence and is read as it stands.
        if (!end && type.compareNoCase(WzString(u"VERTEX")) != 0) break;
        const WzDbObjectPtr pObject = pController->readNextObject(pFiler);
        WzDbEntity* pEntity = pObject ? dynamic_cast<WzDbEntity*>(pObject.get()) : nullptr;
        // A record of a handle read before stays where it was taken.
        if (pEntity && pController->lastObjectReadAgain())
        {
            // A repeated SEQEND still ends the walk, but the list keeps the null end id set above,
            // since that entity was taken elsewhere.
            if (end) return true;
            continue;
        }
        if (!pEntity) continue;
        if (!end && !accept(pEntity))
        {
            // A vertex of another kind of polyline belongs to no mesh.
            rejectSequenceEntity(pMesh, pFiler, pEntity);
            continue;
        }
        if (!pEntity->isWriteEnabled()) pEntity->upgradeOpen();
        if (end)
        {
            // The SEQEND is owned by the mesh directly, while a vertex has its owner cleared and
            // is then handed to the list.
            WzDbObjectImpl::getImpl(pEntity)->setOwnerIdRaw(pMesh->objectId());
            list.setSequenceEndId(pEntity->objectId());
            return true;
        }
        WzDbObjectImpl::getImpl(pEntity)->setOwnerIdRaw(WzDbObjectId());
        list.appendSubentity(pEntity);
    }
    // A bag filer may simply run out without a SEQEND and is not reported. In both cases the end
    // id stays null.
    if (pFiler->kind() != WzDbFiler::BagFiler)
        reportSequenceCut(pMesh, pFiler, formatMessageArgs(eEntryObject, u"SEQEND"), eCreated);
    return true;
}

// Reads the records after a polyline's header and appends the vertices it may own. It returns at
// the SEQEND, at the end of the data or section, or at the first entity that is no valid vertex; a
// group other than 0 where a record should start throws eBadDxfSequence.
void WzPolylineBaseImpl::readVertexSequence(WzDbObject* pPolyline, WzDbDxfFiler* pFiler)
{
    WzDbFilerController* pController = pFiler->controller();
    for (;;)
    {
        // The sequence ends at the SEQEND; a cut stream ends it too, never a loop.
        if (pFiler->atEndOfFile())
        {
            if (pFiler->kind() == WzDbFiler::BagFiler) return;
            reportSequenceCut(pPolyline, pFiler, formatMessageArgs(eEntryObject, u"SEQEND"), eCreated);
            ensureSequenceEnd(static_cast<const WzDbEntity*>(pPolyline));
            return;
        }
        if (pFiler->nextGroupCode() != 0)
        {
            pFiler->pushBackGroup();
            throw WzError(eBadDxfSequence);
        }
        const WzString type = pFiler->readStringValue();
        pFiler->pushBackGroup();
        // The type was put back above, so the caller still meets the ENDSEC or EOF. Without a
        // controller no record can be read, and the sequence ends in the same way.
        if (type.compareNoCase(WzString(u"ENDSEC")) == 0 || type.compareNoCase(WzString(u"EOF")) == 0 || !pController)
        {
            reportSequenceCut(pPolyline, pFiler, formatMessageArgs(eEntryObject, u"SEQEND"), eCreated);
            ensureSequenceEnd(static_cast<const WzDbEntity*>(pPolyline));
            return;
        }
        const WzDbObjectPtr pObject = pController->readNextObject(pFiler);
        WzDbEntity* pEntity = pObject ? dynamic_cast<WzDbEntity*>(pObject.get()) : nullptr;
        // A record of a handle read before stays where it was taken.
        const bool readAgain = pEntity && pController->lastObjectReadAgain();
        if (type.compareNoCase(WzString(u"SEQEND")) == 0)
        {
            // This SEQEND was taken when its handle was first read, so the polyline asks for one
            // of its own instead of sharing it.
            if (readAgain)
                ensureSequenceEnd(static_cast<const WzDbEntity*>(pPolyline));
            else if (pEntity)
            {
                m_sequenceEndId = pEntity->objectId();
                WzDbObjectImpl::getImpl(pEntity)->setOwnerIdRaw(m_id);
            }
            return;
        }
        if (!pEntity) continue;
        if (readAgain)
        {
            // A repeated vertex is passed over and the sequence goes on; a repeated entity of
            // another kind ends it, as a stray one does.
            if (isValidSubentityClass(pEntity->dynamicClass())) continue;
            return;
        }
        if (isValidSubentityClass(pEntity->dynamicClass()))
        {
            WzDbObjectImpl::getImpl(pEntity)->setOwnerIdRaw(WzDbObjectId());
            appendSubentity(pEntity);
            continue;
        }
        // A stray entity: the enclosing block takes it when it can; the
        // sequence ends either way.
        const WzDbObjectId ownerId = this->ownerId();
        // With VERTEX, VERTEX, LINE and no SEQEND, the LINE goes to the block that owns the
        // polyline, so it is not lost. What the block cannot hold either is reported and erased.
        const WzDbObjectPtr pOwner = ownerId.isNull() ? WzDbObjectPtr() : ownerId.open(WzDb::kForWrite, false);
        auto* pBlock = pOwner ? dynamic_cast<WzDbBlockTableRecord*>(pOwner.get()) : nullptr;
        auto* pBlockImpl = pBlock ? dynamic_cast<WzEntityContainer*>(WzDbObjectImpl::getImpl(pBlock)) : nullptr;
        if (pBlockImpl && pBlockImpl->isValidSubentityClass(pEntity->dynamicClass()))
        {
            WzDbObjectImpl::getImpl(pEntity)->setOwnerIdRaw(WzDbObjectId());
            pBlock->appendEntity(pEntity);
        }
        else
            rejectSequenceEntity(pPolyline, pFiler, pEntity);
        return;
    }
}

// Makes sure a changed or new polyline has its sequence end when it is closed. Polylines that are
// unchanged, erased, outside a database or still being read from a file are left alone; for loaded
// ones restoreAfterLoad does this work.
void WzPolylineBaseImpl::finishClose(WzDbEntity* pPolyline)
{
    const bool changed = isSet(WzDbObjectImpl::kModified) || isSet(WzDbObjectImpl::kNewlyCreated);
    if (!pPolyline->isWriteEnabled() || !changed || !m_pDatabase || m_id.isNull() || m_pDatabase->isReadingFile() ||
        pPolyline->isErased())
        return;
    // The owned entities are attached before the sequence end is asked for, which also needs its
    // class to be registered.
    if (!holdsIds()) attachToDatabase();
    if (wzDbClassDesc(WzDbClass::AcDbSequenceEnd)) ensureSequenceEnd(pPolyline);
}

namespace
{
bool carriesEveryOwnedId(WzDbFiler::Kind kind) noexcept
{
    return carriesHeldState(kind);
}
} // namespace

// Must take values in the order writeOwnedDwg puts them: for an undo filer a flag, then the list,
// then the id of the sequence end. Kinds that carry no held state use the ordinary field format
// instead.
void WzPolylineBaseImpl::readOwnedDwg(WzDbDwgFiler* pFiler)
{
    const WzDbFiler::Kind kind = pFiler->kind();
    if (!carriesEveryOwnedId(kind))
    {
        readDwgFields(pFiler);
        return;
    }
    // Only an undo filer has the flag, so it is read for that kind alone. When it is false no list
    // follows and the present one stays, but the sequence end id is still read.
    if (kind != WzDbFiler::UndoFiler || pFiler->readBool()) readUndoList(pFiler);
    setSequenceEndId(pFiler->readHardOwnershipId());
}

void WzPolylineBaseImpl::writeOwnedDwg(WzDbDwgFiler* pFiler)
{
    const WzDbFiler::Kind kind = pFiler->kind();
    if (!carriesEveryOwnedId(kind))
    {
        writeDwgFields(pFiler);
        return;
    }
    if (kind == WzDbFiler::UndoFiler) pFiler->writeBool(true);
    writeUndoList(pFiler);
    pFiler->writeHardOwnershipId(sequenceEndId());
}
