// The dispatchers of the DXF records VERTEX, POLYLINE, INSERT and DIMENSION.

#include "database/filing/dxf/WzDbDxfDispatch.h"

#include "database/curves/WzDbPolylinesImpl.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

// Chooses the concrete entity class for DXF records whose name alone does not settle it. A
// dispatcher stands in for the entity while readDxf makes two passes over the same groups: the
// first collects just enough flags for createEntity to pick a class row, the second lets the new
// entity read the record from its start. From R13 on the flags come mainly from subclass markers,
// before that from plain group codes. A polyline also decides how the VERTEX records after it are
// created, so it must be read before them.
class WzDbDxfBaseImpl : public WzDbEntityImpl
{
public:
    // The meaning depends on the dispatcher: group 70 bits or values made up from a marker for
    // vertices and polylines, the kind for dimensions, and a plain 0 or 1 for inserts.
    std::int16_t m_flags = 0;
    // Null until createEntity succeeds. It holds a reference, so the entity outlives the read even
    // if nothing else refers to it yet.
    WzSmartPtr<WzDbEntity> m_pCreated;
};

WZ_DB_DEFINE_MEMBERS(WzDbDxfBase, WzDbEntity, WzDbDxfBase)
WZ_DB_DEFINE_MEMBERS(WzDbDxfDimension, WzDbDxfBase, WzDbDxfDimension)
WZ_DB_DEFINE_MEMBERS(WzDbDxfInsert, WzDbDxfBase, WzDbDxfInsert)
WZ_DB_DEFINE_MEMBERS(WzDbDxfPolyline, WzDbDxfBase, WzDbDxfPolyline)
WZ_DB_DEFINE_MEMBERS(WzDbDxfVertex, WzDbDxfBase, WzDbDxfVertex)

void wzDbRegisterDxfDispatchers() noexcept
{
    // Each creator pairs its dispatcher with a WzDbDxfBaseImpl; the unchecked cast in dispatchImpl
    // depends on that pairing.
    wzDbSetRowCreator(WzDbClass::WzDbDxfDimension, []() -> WzRxObjectPtr {
        return wzCreateObjectWithImpl<WzDbDxfDimension, WzDbDxfBaseImpl>();
    });
    wzDbSetRowCreator(WzDbClass::WzDbDxfInsert, []() -> WzRxObjectPtr {
        return wzCreateObjectWithImpl<WzDbDxfInsert, WzDbDxfBaseImpl>();
    });
    wzDbSetRowCreator(WzDbClass::WzDbDxfPolyline, []() -> WzRxObjectPtr {
        return wzCreateObjectWithImpl<WzDbDxfPolyline, WzDbDxfBaseImpl>();
    });
    wzDbSetRowCreator(WzDbClass::WzDbDxfVertex, []() -> WzRxObjectPtr {
        return wzCreateObjectWithImpl<WzDbDxfVertex, WzDbDxfBaseImpl>();
    });
}

namespace
{
WzDbDxfBaseImpl* dispatchImpl(const WzDbDxfBase* p) noexcept
{
    return static_cast<WzDbDxfBaseImpl*>(WzDbObjectImpl::getImpl(p));
}

// A new entity of a table row; 255 "Not initialized yet" while the row is
// not registered.
WzSmartPtr<WzDbEntity> newEntityOfRow(WzDbClass::Id row)
{
    WzRxClass* pClass = wzDbClassDesc(row);
    if (!pClass) throw WzError(eNotInitializedYet);
    WzRxObjectPtr pNew = pClass->createObject();
    WzRxObject* pQueried = pNew ? pNew->queryProtocol(WzDbEntity::desc()) : nullptr;
    if (!pQueried) throw WzError(eNotInitializedYet);
    // Attaching takes over the reference that queryProtocol returned instead of adding another;
    // pNew gives back its own on return.
    return WzSmartPtr<WzDbEntity>(static_cast<WzDbEntity*>(pQueried), kWzAttach);
}

// Passes over groups up to the end of the subclass data.
void passOverSubclass(WzDbDxfFiler* pFiler)
{
    while (!pFiler->atEndOfSubclass()) pFiler->nextGroupCode();
}

// The first group 70 before the end of the subclass data, or keep.
std::int16_t flagsUpToSubclassEnd(WzDbDxfFiler* pFiler, std::int16_t keep)
{
    // Runs to the end of the subclass data even after a group 70, so a later one replaces an
    // earlier one. Without any, keep comes back unchanged.
    while (!pFiler->atEndOfSubclass())
        if (pFiler->nextGroupCode() == 70) keep = pFiler->readInt16();
    return keep;
}
} // namespace

// --- base ------------------------------------------------------------------------------

WzDbDxfBase::WzDbDxfBase(WzDbDxfBaseImpl* pImpl) noexcept : WzDbEntity(pImpl) {}

std::int16_t WzDbDxfBase::flags() const { return dispatchImpl(this)->m_flags; }
void WzDbDxfBase::setFlags(std::int16_t flags) { dispatchImpl(this)->m_flags = flags; }
// A borrowed pointer: null before readDxf has created the entity, and valid only while something
// holds a reference to it.
WzDbEntity* WzDbDxfBase::createdEntity() const { return dispatchImpl(this)->m_pCreated.get(); }

WzResult WzDbDxfBase::readDxf(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    // Binding the id to the real entity drops the stub's reference to this
    // dispatcher; it lives to the end of the read.
    const WzSmartPtr<WzDbDxfBase> pKeep(this);
    WzDbDxfBaseImpl* pImpl = dispatchImpl(this);
    // Taken before any group is read, since the second pass has to begin exactly here.
    const std::int64_t start = pFiler->tell();
    // Reading again from the start must count lines from there again.
    WzDbCommonDxfFilerImpl* pLines = dynamic_cast<WzDbCommonDxfFilerImpl*>(pFiler);
    const int startLine = pLines ? pLines->lineNumber() : 0;

    // R12 and older files have no subclass markers, so they need their own scan. Neither scan has
    // to stop at a particular place, because the reader is moved back afterwards.
    const WzResult result =
        before(pFiler->fileVersion(), WzDwgVersion::R13) ? readDxfFieldsR12(pFiler) : readDxfFields(pFiler);
    if (result != eOk) return result;
    // No class for the flags ends the read here, before the id is touched. A dimension of kind 7
    // takes this path.
    if (!createEntity(pImpl->m_pCreated) || !pImpl->m_pCreated) return eBadDxfSequence;

    const WzDbObjectId id = pImpl->m_id;
    if (!id.isNull())
    {
        // The dispatcher gives up its id before the entity takes it, so the two never both claim
        // it. With a null id there is nothing to hand over.
        pImpl->m_id = WzDbObjectId();
        id.bindObject(pImpl->m_pCreated.get());
    }
    pFiler->seek(start, 0);
    if (pLines) pLines->setLineNumber(startLine);
    // The entity's own result is passed on. On failure m_pCreated stays set, so createdEntity
    // still returns the entity.
    const WzResult read = pImpl->m_pCreated->readDxf(pFiler);
    return read;
}

void WzDbDxfBase::readCommonFields(WzDbDxfFiler* pFiler)
{
    WzDbDxfBaseImpl* pImpl = dispatchImpl(this);
    bool ownerRead = false;
    std::int16_t paperSpace = 0;
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == 330)
        {
            const WzDbObjectId owner = pFiler->readObjectId();
            // A dispatcher outside a database has nowhere to keep an owner.
            if (!pImpl->m_id.isNull()) setOwnerId(owner);
            ownerRead = true;
        }
        else if (code == 67)
            paperSpace = pFiler->readInt16();
    }
    // Without a group 330 the entity goes to model space, or to paper space if group 67 was
    // nonzero. Vertices are left out because they belong to a polyline, not to a space.
    if (!ownerRead && !dynamic_cast<const WzDbDxfVertex*>(this) && !pImpl->m_id.isNull())
    {
        if (WzDbDatabase* pDb = pFiler->database())
        {
            const WzDbObjectId space = paperSpace ? pDb->paperSpaceBlockId() : pDb->modelSpaceBlockId();
            if (!space.isNull()) setOwnerId(space);
        }
    }
    // Leaves the reader at the marker after AcDbEntity, which is what the overrides test next.
    if (pFiler->atSubclassData(WzString(u"AcDbEntity"))) passOverSubclass(pFiler);
}

WzResult WzDbDxfBase::readDxfFields(WzDbDxfFiler* pFiler)
{
    readCommonFields(pFiler);
    return eOk;
}

WzResult WzDbDxfBase::readFlagsR12(WzDbDxfFiler* pFiler)
{
    if (pFiler->atEndOfObject()) return eOk;
    while (!pFiler->atExtendedData() && !pFiler->atEndOfObject())
    {
        if (pFiler->nextGroupCode() == 70)
        {
            // Only the first group 70 counts; stopping here is harmless because readDxf goes back
            // to the start.
            setFlags(pFiler->readInt16());
            break;
        }
    }
    return eOk;
}

// --- vertex ----------------------------------------------------------------------------

WzResult WzDbDxfVertex::readDxfFields(WzDbDxfFiler* pFiler)
{
    readCommonFields(pFiler);
    if (pFiler->atSubclassData(WzString(u"AcDbVertex"))) passOverSubclass(pFiler);
    static const struct
    {
        const char16_t* marker;
        std::int16_t flags;
    } kMarkers[] = {{u"AcDbPolygonMeshVertex", 64},
                    {u"AcDbPolyFaceMeshVertex", 192},
                    {u"AcDb3dPolylineVertex", 32},
                    {u"AcDbFaceRecord", 128},
                    {u"AcDb2dVertex", 0}};
    // A marker that does not match is pushed back, so each test sees the same group. The flags are
    // chosen so that createEntity maps them back to the marker's class: 192 is 0x80 with 0x40 and
    // gives AcDbPolyFaceMeshVertex.
    for (const auto& m : kMarkers)
        if (pFiler->atSubclassData(WzString(m.marker)))
        {
            setFlags(m.flags);
            return eOk;
        }
    setFlags(flagsUpToSubclassEnd(pFiler, flags()));
    return eOk;
}

WzResult WzDbDxfVertex::readDxfFieldsR12(WzDbDxfFiler* pFiler) { return readFlagsR12(pFiler); }

bool WzDbDxfVertex::createEntity(WzSmartPtr<WzDbEntity>& pEntity)
{
    const int f = flags();
    WzDbClass::Id row = WzDbClass::AcDb2dVertex;
    // Bit 0x80 is tested first because 0x40 means something else beside it: 192 is a polyface
    // vertex, 128 a face record, 64 a polygon mesh vertex.
    if (f & 0x80)
        row = (f & 0x40) ? WzDbClass::AcDbPolyFaceMeshVertex : WzDbClass::AcDbFaceRecord;
    else if (f & 0x40)
        row = WzDbClass::AcDbPolygonMeshVertex;
    else if (f & 0x20)
        row = WzDbClass::AcDb3dPolylineVertex;
    pEntity = newEntityOfRow(row);
    return true;
}

// --- polyline --------------------------------------------------------------------------

WzResult WzDbDxfPolyline::readDxfFields(WzDbDxfFiler* pFiler)
{
    readCommonFields(pFiler);
    static const struct
    {
        const char16_t* marker;
        std::int16_t flags;
    } kMarkers[] = {{u"AcDb2dPolyline", 0}, {u"AcDb3dPolyline", 8}, {u"AcDbPolyFaceMesh", 64}, {u"AcDbPolygonMesh", 16}};
    bool found = false;
    for (const auto& m : kMarkers)
        if (pFiler->atSubclassData(WzString(m.marker)))
        {
            setFlags(m.flags);
            found = true;
            break;
        }
    if (!found) setFlags(flagsUpToSubclassEnd(pFiler, flags()));
    // Done in the dispatching pass, after the flags are final, since the mapping is derived from
    // them.
    setVertexMapping(pFiler);
    return eOk;
}

WzResult WzDbDxfPolyline::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    if (!pFiler->atEndOfObject())
        while (!pFiler->atExtendedData() && !pFiler->atEndOfObject())
            if (pFiler->nextGroupCode() == 70) setFlags(pFiler->readInt16());
    setVertexMapping(pFiler);
    return eOk;
}

void WzDbDxfPolyline::setVertexMapping(WzDbDxfFiler* pFiler) const
{
    WzDbFilerController* pLoader = pFiler->controller();
    if (!pLoader) return;
    const int f = flags();
    // A polyface mesh mixes vertices and face records, so its VERTEX records go through the vertex
    // dispatcher one by one. The other kinds have uniform vertices and name the class directly.
    // The plain 2D case sets an entry too, replacing what an earlier polyline left.
    WzRxClass* pClass = (f & 0x40)   ? WzDbDxfVertex::desc()
                        : (f & 0x10) ? wzDbClassDesc(WzDbClass::AcDbPolygonMeshVertex)
                        : (f & 0x08) ? wzDbClassDesc(WzDbClass::AcDb3dPolylineVertex)
                                     : wzDbClassDesc(WzDbClass::AcDb2dVertex);
    pLoader->setDxfClass(WzString(u"VERTEX"), pClass);
}

bool WzDbDxfPolyline::createEntity(WzSmartPtr<WzDbEntity>& pEntity)
{
    // The highest of the three bits wins and other bits are ignored: 9 is 8 plus 1 and gives
    // AcDb3dPolyline.
    const int f = flags();
    const WzDbClass::Id row = (f & 0x40)   ? WzDbClass::AcDbPolyFaceMesh
                              : (f & 0x10) ? WzDbClass::AcDbPolygonMesh
                              : (f & 0x08) ? WzDbClass::AcDb3dPolyline
                                           : WzDbClass::AcDb2dPolyline;
    pEntity = newEntityOfRow(row);
    return true;
}

// --- insert ----------------------------------------------------------------------------

WzResult WzDbDxfInsert::readDxfFields(WzDbDxfFiler* pFiler)
{
    readCommonFields(pFiler);
    // The second marker is tried only if the first is absent. The flag is just a yes or no for
    // createEntity, not a group 70 value.
    if (!pFiler->atSubclassData(WzString(u"AcDbBlockReference")) &&
        pFiler->atSubclassData(WzString(u"AcDbMInsertBlock")))
        setFlags(1);
    return eOk;
}

WzResult WzDbDxfInsert::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    if (pFiler->atEndOfObject()) return eOk;
    // The presence of a column count (70) or row count (71) decides, not its value; the first one
    // found ends the loop.
    while (flags() == 0 && !pFiler->atExtendedData() && !pFiler->atEndOfObject())
    {
        const int code = pFiler->nextGroupCode();
        if (code == 70 || code == 71) setFlags(1);
    }
    return eOk;
}

bool WzDbDxfInsert::createEntity(WzSmartPtr<WzDbEntity>& pEntity)
{
    pEntity = newEntityOfRow(flags() ? WzDbClass::AcDbMInsertBlock : WzDbClass::AcDbBlockReference);
    return true;
}

// --- dimension -------------------------------------------------------------------------

WzResult WzDbDxfDimension::readDxfFields(WzDbDxfFiler* pFiler)
{
    readCommonFields(pFiler);
    // Without this marker the flags keep their value, which is 0 in a new dispatcher and selects
    // AcDbRotatedDimension.
    if (!pFiler->atSubclassData(WzString(u"AcDbDimension"))) return eOk;
    while (!pFiler->atEndOfSubclass())
        if (pFiler->nextGroupCode() == 70)
        {
            setFlags(pFiler->readInt16());
            break;
        }
    return eOk;
}

WzResult WzDbDxfDimension::readDxfFieldsR12(WzDbDxfFiler* pFiler) { return readFlagsR12(pFiler); }

bool WzDbDxfDimension::createEntity(WzSmartPtr<WzDbEntity>& pEntity)
{
    // Indexed by the dimension kind, so the order must follow the DXF numbering from 0 to 6.
    static const WzDbClass::Id kKinds[] = {
        WzDbClass::AcDbRotatedDimension,      WzDbClass::AcDbAlignedDimension, WzDbClass::AcDb2LineAngularDimension,
        WzDbClass::AcDbDiametricDimension,    WzDbClass::AcDbRadialDimension,  WzDbClass::AcDb3PointAngularDimension,
        WzDbClass::AcDbOrdinateDimension};
    // The low four bits hold the kind and the higher bits are dropped: 162 is 0xA2, kind 2,
    // AcDb2LineAngularDimension. Afterwards flags() returns the kind alone.
    const int type = flags() & 0xF;
    setFlags(std::int16_t(type));
    // Kinds 7 to 15 have no entry; returning false makes readDxf report eBadDxfSequence.
    if (type >= int(std::size(kKinds))) return false;
    pEntity = newEntityOfRow(kKinds[type]);
    return true;
}
