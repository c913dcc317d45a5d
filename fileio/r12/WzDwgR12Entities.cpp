// The entity records of R12-and-older DWG files: the common body fields, the
// reader of each type and the conversion of the record's extended data.

#include <cmath>

#include "fileio/r12/WzDwgR12FileLoader.h"
#include "fileio/r12/WzDwgR12LoaderRecord.h"

#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/curves/WzDbPolylinesImpl.h"
#include "database/entities/WzDbEntity.h"
#include "database/entities/WzDbEntityClassesImpl.h"
#include "fileio/helpers/WzDbR12FieldReaders.h"
#include "fileio/r12/WzDwgR12XDataIterator.h"
#include "database/layouts/WzDbViewport.h"
#include "database/meshes/WzDbFace.h"
#include "database/meshes/WzDbMeshesImpl.h"
#include "database/meshes/WzDbSolid.h"
#include "database/meshes/WzDbTrace.h"
#include "database/objectmodel/WzDbObjectLoading.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseFiledData.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTableLoading.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbShape.h"
#include "database/text/WzDbText.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
template <class TImpl>
TImpl* r12EntityImpl(WzDbObject* pObject)
{
    return static_cast<TImpl*>(WzDbObjectImpl::getImpl(pObject));
}

WzSmartPtr<WzDbEntity> newR12Entity(WzDbClass::Id row)
{
    WzRxClass* pClass = wzDbClassDesc(row);
    if (!pClass) throw WzError(eNotInitializedYet);
    WzRxObjectPtr pObject = pClass->createObject();
    auto* pEntity = dynamic_cast<WzDbEntity*>(pObject.get());
    if (!pEntity) throw WzError(eNotInitializedYet);
    return WzSmartPtr<WzDbEntity>(pEntity);
}

WzGePoint3d r12Point2(WzR12DwgFiler* pFiler, double z)
{
    const double x = pFiler->readDouble();
    const double y = pFiler->readDouble();
    return WzGePoint3d(x, y, z);
}

template <class C> WzResult readFieldsOf(WzDbEntity* pEntity, WzDbR12DwgRecord& record)
{
    return checkedCast<C>(pEntity)->readR12DwgFields(record);
}

// The entity kinds whose own fields their class's R12 DWG table reads: the
// record's type code, the class and its reader.
struct R12TableKind
{
    int type;
    WzDbClass::Id row;
    WzResult (*read)(WzDbEntity*, WzDbR12DwgRecord&);
};
const R12TableKind kR12TableKinds[] = {
    {1, WzDbClass::AcDbLine, &readFieldsOf<WzDbLine>},
    {2, WzDbClass::AcDbPoint, &readFieldsOf<WzDbPoint>},
    {3, WzDbClass::AcDbCircle, &readFieldsOf<WzDbCircle>},
    {4, WzDbClass::AcDbShape, &readFieldsOf<WzDbShape>},
    {7, WzDbClass::AcDbText, &readFieldsOf<WzDbText>},
    {8, WzDbClass::AcDbArc, &readFieldsOf<WzDbArc>},
    {9, WzDbClass::AcDbTrace, &readFieldsOf<WzDbTrace>},
    {11, WzDbClass::AcDbSolid, &readFieldsOf<WzDbSolid>},
    {15, WzDbClass::AcDbAttributeDefinition, &readFieldsOf<WzDbAttributeDefinition>},
    {16, WzDbClass::AcDbAttribute, &readFieldsOf<WzDbAttribute>},
    {21, WzDbClass::AcDbLine, &readFieldsOf<WzDbLine>},
    {22, WzDbClass::AcDbFace, &readFieldsOf<WzDbFace>},
};

WzGePoint3d r12Point3(WzR12DwgFiler* pFiler)
{
    const double x = pFiler->readDouble();
    const double y = pFiler->readDouble();
    return WzGePoint3d(x, y, pFiler->readDouble());
}

WzGeVector3d r12Extrusion(WzR12DwgFiler* pFiler)
{
    WzGeVector3d normal;
    validateNormal(normal, pFiler->readVector3d());
    return normal;
}

} // namespace

bool WzDwgR12FileLoader::flagsMeanNoZ() const noexcept
{
    const int t = entity.type;
    return since(version(), WzDwgVersion::AC1005) && (t == 1 || t == 2 || t == 21 || t == 22);
}

void WzDwgR12FileLoader::readCommonEntityFields(WzR12DwgFiler* pFiler)
{
    R12EntityHeader& h = entity;
    const int v = version();
    if (h.flags & 0x01) h.colorIndex = pFiler->readUInt8();
    if (h.flags & 0x02)
    {
        WzDbDatabaseFiledData* p = database()->filedData();
        if (since(v, WzDwgVersion::AC1007))
        {
            const std::int16_t index = pFiler->readInt16();
            if (index == 0x7FFE)
                h.linetypeId = p->m_linetypeByBlockId;
            else if (index == 0x7FFF)
                h.linetypeId = p->m_linetypeByLayerId;
            else
                h.linetypeId = recordIdByIndex(kR12Linetype, index);
        }
        else
        {
            const std::uint8_t index = pFiler->readUInt8();
            h.linetypeId = index == 255 ? p->m_linetypeByBlockId : recordIdByIndex(kR12Linetype, index);
        }
    }
    if ((h.flags & 0x04) && !flagsMeanNoZ()) h.elevation = pFiler->readDouble();
    if (h.flags & 0x08) h.thickness = pFiler->readDouble();
    if ((h.flags & 0x20) && since(v, WzDwgVersion::AC1005))
    {
        const std::uint8_t n = pFiler->readUInt8();
        if (n > 8) throw WzError(eInvalidInput);
        std::uint64_t handle = 0;
        for (std::uint8_t i = 0; i < n; ++i) handle = (handle << 8) | pFiler->readUInt8();
        h.handle = handle;
    }
    if (since(v, WzDwgVersion::AC1007) && (h.extraFlags & 0x04)) h.paperSpace = (pFiler->readInt16() & 1) != 0;
}

void WzDwgR12FileLoader::addReadEntity(WzDbEntity* pEntity)
{
    addObjectWithHandle(pEntity, entity.handle);
    auto* pImpl = r12EntityImpl<WzDbEntityImpl>(pEntity);
    WzDbDatabaseFiledData* p = database()->filedData();
    WzDbObjectId layer = entity.layerIndex < 0 ? p->m_layerZeroId : recordIdByIndex(kR12Layer, entity.layerIndex);
    if (layer.isNull()) layer = p->m_layerZeroId;
    pImpl->setLayerId(layer);
    pImpl->setLinetypeId(entity.linetypeId.isNull() ? p->m_linetypeByLayerId : entity.linetypeId);
    pImpl->m_entityColor.setColorIndex(entity.colorIndex);
    if (entity.xdata.length()) convertXData(pEntity);
}

void WzDwgR12FileLoader::convertXData(WzDbEntity* pEntity)
{
    WzDwgR12XDataIteratorImpl it(&entity.xdata, this);
    if (it.done() || it.groupCode() != 1001) return;
    WzDbDatabase* pDb = database();
    while (!it.done() && it.groupCode() == 1001)
    {
        const std::int16_t index = it.indexValue();
        const WzDbObjectId appId = recordIdByIndex(kR12AppId, index);
        const WzString appName = it.readString();
        {
            WzDbObjectPtr pApp = appId.open(WzDb::kForWrite);
            if (pApp)
                WzDbSymbolTableLoading::setRecordFlagsRaw(
                    pApp.get(), std::uint8_t(WzDbSymbolTableLoading::recordFlagsRaw(pApp.get()) & ~0x80));
        }
        if (!it.next()) break;
        WzResBufPtr pHead = WzResBuf::newBuffer(1001);
        pHead->setStringValue(appName);
        WzResBuf* pTail = pHead.get();
        bool any = false;
        while (!it.done() && it.groupCode() != 1001)
        {
            WzResBufPtr pItem;
            if (it.groupCode() == 1003)
            {
                pItem = WzResBuf::newBuffer(1003);
                const WzDbObjectId layer = it.layerId();
                pItem->setStringValue(symbolRecordName(layer));
                if (!it.next()) it.setPosition(it.endPosition());
            }
            else
                pItem = it.getCurResBuf(pDb);
            pTail->setNextBuffer(pItem.get());
            pTail = pItem.get();
            any = true;
        }
        if (any) pEntity->setXData(pHead.get());
    }
}

void WzDwgR12FileLoader::appendR12Follower(WzDbEntity* pParent, WzDbEntity* pChild)
{
    // Polylines and block references keep their followers in their own container.
    if (auto* pLine = dynamic_cast<WzEntitySeqEndContainer*>(WzDbObjectImpl::getImpl(pParent)))
    {
        pLine->appendSubentity(pChild);
        return;
    }
    WzDbObjectImpl::getImpl(pChild)->setOwnerIdRaw(pParent->objectId());
}

void WzDwgR12FileLoader::setR12SequenceEnd(WzDbEntity* pParent, WzDbEntity* pSeqEnd)
{
    WzDbObjectImpl::getImpl(pSeqEnd)->setOwnerIdRaw(pParent->objectId());
    if (auto* pLine = dynamic_cast<WzEntitySeqEndContainer*>(WzDbObjectImpl::getImpl(pParent)))
        pLine->setSequenceEndId(pSeqEnd->objectId());
}

WzDbObjectPtr WzDwgR12FileLoader::readEntityBody(WzR12DwgFiler* pFiler)
{
    const int v = version();
    const std::uint16_t opts = entity.opts;
    const int type = entity.type;
    readCommonEntityFields(pFiler);
    const double elev = entity.elevation;
    for (const R12TableKind& kind : kR12TableKinds)
    {
        if (kind.type != type) continue;
        WzSmartPtr<WzDbEntity> pEntity = newR12Entity(kind.row);
        R12LoaderRecord record(this, pFiler, pEntity.get(), entity);
        const WzResult result = kind.read(pEntity.get(), record);
        if (result != eOk) throw WzError(result);
        addReadEntity(pEntity.get());
        return WzDbObjectPtr(pEntity.get());
    }
    WzSmartPtr<WzDbEntity> pResult;
    switch (type)
    {
    case 12:
    case 13:
    {
        pResult = newR12Entity(type == 12 ? WzDbClass::AcDbBlockBegin : WzDbClass::AcDbBlockEnd);
        WzGePoint3d base;
        WzString path;
        if (type == 12)
        {
            base = r12Point2(pFiler, elev);
            if (since(v, WzDwgVersion::AC1005) && (opts & 0x01)) pFiler->readDouble();
            if (since(v, WzDwgVersion::AC1007) && (opts & 0x02)) path = pFiler->readString();
            if (since(v, WzDwgVersion::AC1007) && (opts & 0x04)) pFiler->readString();
        }
        addReadEntity(pResult.get());
        // Only a block definition's own list sets its begin and end.
        if (paperOwner == modelOwner && !modelOwner.isNull())
        {
            WzDbObjectPtr pOwner = modelOwner.openOrThrow(WzDb::kForWrite);
            auto pBlock = checkedCast<WzDbBlockTableRecord>(pOwner.get());
            if (type == 12)
            {
                WzDbSymbolTableLoading::setBlockOriginRaw(pBlock, base);
                WzDbSymbolTableLoading::setBlockBeginIdRaw(pBlock, pResult->objectId());
                if (!path.isEmpty()) pBlock->setPathName(path);
            }
            else
                WzDbSymbolTableLoading::setBlockEndIdRaw(pBlock, pResult->objectId());
            WzDbObjectLoading::setOwnerIdRaw(pResult.get(), modelOwner);
        }
        return WzDbObjectPtr(pResult.get());
    }
    case 17:
        pResult = newR12Entity(WzDbClass::AcDbSequenceEnd);
        if (attributesFollow)
        {
            pFiler->readInt32();
            attributesFollow = false;
        }
        break;
    case 14:
    {
        const bool array = (opts & 0xF0) != 0;
        pResult = newR12Entity(array ? WzDbClass::AcDbMInsertBlock : WzDbClass::AcDbBlockReference);
        auto* pReference = static_cast<WzDbBlockReference*>(pResult.get());
        readR12InsertFields(this, pFiler, pReference);
        if (array)
        {
            auto* p = r12EntityImpl<WzDbMInsertBlockImpl>(pReference);
            if (opts & 0x10) p->m_columns = pFiler->readInt16();
            if (opts & 0x20) p->m_rows = pFiler->readInt16();
            if (p->m_columns == 0) p->m_columns = 1;
            if (p->m_rows == 0) p->m_rows = 1;
            if (opts & 0x40) p->m_columnSpacing = pFiler->readDouble();
            if (opts & 0x80) p->m_rowSpacing = pFiler->readDouble();
        }
        readR12InsertExtrusion(this, pFiler, pReference);
        break;
    }
    case 19:
    {
        attributesFollow = true;
        std::uint8_t flags = 0;
        double startWidth = 0.0, endWidth = 0.0;
        WzGeVector3d normal(0.0, 0.0, 1.0);
        std::int16_t m = 0, n = 0, mDensity = 0, nDensity = 0, curve = 0;
        if (opts & 0x01) flags = pFiler->readUInt8();
        if (opts & 0x02) startWidth = pFiler->readDouble();
        if (opts & 0x04) endWidth = pFiler->readDouble();
        if (since(v, WzDwgVersion::AC1005))
        {
            if (opts & 0x08) normal = r12Extrusion(pFiler);
            if (opts & 0x10) m = pFiler->readInt16();
            if (opts & 0x20) n = pFiler->readInt16();
            if (opts & 0x40) mDensity = pFiler->readInt16();
            if (opts & 0x80) nDensity = pFiler->readInt16();
            if (opts & 0x100) curve = pFiler->readInt16();
        }
        if (flags & 0x40)
        {
            pResult = newR12Entity(WzDbClass::AcDbPolyFaceMesh);
            auto* p = r12EntityImpl<WzDbPolyFaceMeshImpl>(pResult.get());
            p->m_polyFlags = flags;
            p->m_numVertices = m;
            p->m_numFaces = n;
            p->m_curveType = curve;
        }
        else if (flags & 0x10)
        {
            pResult = newR12Entity(WzDbClass::AcDbPolygonMesh);
            auto* p = r12EntityImpl<WzDbPolygonMeshImpl>(pResult.get());
            p->m_polyFlags = flags;
            p->m_mCount = m;
            p->m_nCount = n;
            p->m_mDensity = mDensity;
            p->m_nDensity = nDensity;
            p->m_curveType = curve;
        }
        else if (flags & 0x08)
        {
            pResult = newR12Entity(WzDbClass::AcDb3dPolyline);
            auto* p = r12EntityImpl<WzDb3dPolylineImpl>(pResult.get());
            p->m_polyFlags = flags;
            p->m_curveType = curve;
        }
        else
        {
            pResult = newR12Entity(WzDbClass::AcDb2dPolyline);
            auto* p = r12EntityImpl<WzDb2dPolylineImpl>(pResult.get());
            p->m_polyFlags = flags;
            p->m_defaultStartWidth = startWidth;
            p->m_defaultEndWidth = endWidth;
            p->m_elevation = elev;
            p->m_thickness = entity.thickness;
            p->m_normal = normal;
            p->m_curveType = curve;
        }
        break;
    }
    case 20:
    {
        WzDbEntity* pParent = pFollowerParent;
        WzDbObjectImpl* pParentImpl = pParent ? WzDbObjectImpl::getImpl(pParent) : nullptr;
        const bool face = since(v, WzDwgVersion::AC1007) && (opts & 0x4000);
        WzGePoint3d at(0.0, 0.0, elev);
        if (!(face && since(v, WzDwgVersion::AC1009))) at = r12Point2(pFiler, elev);
        double startWidth = 0.0, endWidth = 0.0, bulge = 0.0, tangent = 0.0;
        std::uint8_t flags = 0;
        if (opts & 0x01) startWidth = pFiler->readDouble();
        if (opts & 0x02) endWidth = pFiler->readDouble();
        if (opts & 0x04) bulge = pFiler->readDouble();
        if (opts & 0x08) flags = std::uint8_t(pFiler->readUInt8() & 0x1F);
        if (opts & 0x10) tangent = pFiler->readDouble();
        if ((opts & 0x20) && (v == WzDwgVersion::AC1005 || v == WzDwgVersion::AC1006 || (since(v, WzDwgVersion::AC1007) && !(opts & 0x4000)))) pFiler->readVector3d();
        std::int16_t indexes[4] = {0, 0, 0, 0};
        if (face)
            for (int i = 0; i < 4; ++i)
                if (opts & (0x20 << i)) indexes[i] = pFiler->readInt16();
        if (!pParentImpl || (!dynamic_cast<WzDb2dPolylineImpl*>(pParentImpl) &&
                             !dynamic_cast<WzDb3dPolylineImpl*>(pParentImpl) &&
                             !dynamic_cast<WzDbPolygonMeshImpl*>(pParentImpl) &&
                             !dynamic_cast<WzDbPolyFaceMeshImpl*>(pParentImpl)))
        {
            if (WzDbAuditInfo* pAudit = auditInfo())
            {
                pAudit->errorsFound(1);
                pAudit->errorsFixed(1);
                pAudit->reportError(WzString(u"AcDb2dVertex"), WzString(messageText(eShouldMatchToOwner)),
                                    WzString(messageText(eInvalid)), WzString(messageText(eIgnored)));
            }
            return WzDbObjectPtr();
        }
        if (dynamic_cast<WzDbPolyFaceMeshImpl*>(pParentImpl))
        {
            if (opts & 0x4000)
            {
                pResult = newR12Entity(WzDbClass::AcDbFaceRecord);
                auto* p = r12EntityImpl<WzDbFaceRecordImpl>(pResult.get());
                for (int i = 0; i < 4; ++i) p->m_vertexIndices[i] = indexes[i];
                p->m_vertexFlags = std::uint8_t(flags | 0x80);
            }
            else
            {
                pResult = newR12Entity(WzDbClass::AcDbPolyFaceMeshVertex);
                auto* p = r12EntityImpl<WzDbPolyFaceMeshVertexImpl>(pResult.get());
                p->m_position = at;
                p->m_vertexFlags = std::uint8_t(flags | 0xC0);
            }
        }
        else if (dynamic_cast<WzDbPolygonMeshImpl*>(pParentImpl))
        {
            pResult = newR12Entity(WzDbClass::AcDbPolygonMeshVertex);
            auto* p = r12EntityImpl<WzDbPolygonMeshVertexImpl>(pResult.get());
            p->m_position = at;
            p->m_vertexFlags = std::uint8_t(flags | 0x40);
        }
        else if (dynamic_cast<WzDb3dPolylineImpl*>(pParentImpl))
        {
            pResult = newR12Entity(WzDbClass::AcDb3dPolylineVertex);
            auto* p = r12EntityImpl<WzDb3dPolylineVertexImpl>(pResult.get());
            p->m_position = at;
            p->m_vertexFlags = std::uint8_t(flags | 0x20);
        }
        else
        {
            auto* pLine = static_cast<WzDb2dPolylineImpl*>(pParentImpl);
            pResult = newR12Entity(WzDbClass::AcDb2dVertex);
            auto* p = r12EntityImpl<WzDb2dVertexImpl>(pResult.get());
            p->m_position = at;
            p->m_startWidth = (opts & 0x01) ? startWidth : pLine->m_defaultStartWidth;
            p->m_endWidth = (opts & 0x02) ? endWidth : pLine->m_defaultEndWidth;
            p->m_bulge = bulge;
            p->m_tangent = tangent;
            p->m_flags = flags;
        }
        break;
    }
    case 23:
    {
        // The shared part is read into a rotated dimension first; the kind,
        // known only from the type byte, then takes it.
        WzSmartPtr<WzDbEntity> pRotated = newR12Entity(WzDbClass::AcDbRotatedDimension);
        auto* d = r12EntityImpl<WzDbDimensionImpl>(pRotated.get());
        std::uint8_t type = 0;
        std::int16_t block = pFiler->readInt16();
        if (block >= 0) d->m_dimBlockId = recordIdByIndex(kR12Block, block);
        d->m_definitionPoint = r12Point2(pFiler, 0.0);
        if (since(v, WzDwgVersion::AC1005)) d->m_definitionPoint.z = pFiler->readDouble();
        const WzGePoint3d text = r12Point2(pFiler, elev);
        d->m_textPosition = WzGePoint2d(text.x, text.y);
        d->m_elevation = text.z;
        if (opts & 0x01)
        {
            const WzGePoint3d at = r12Point2(pFiler, 0.0);
            d->m_blockPosition = WzGePoint2d(at.x, at.y);
        }
        if (opts & 0x02) type = pFiler->readUInt8();
        if (opts & 0x04) d->m_dimensionText = pFiler->readString();
        WzGePoint3d points[4];
        for (int i = 0; i < 3; ++i)
            if (opts & (0x08u << i)) points[i] = since(v, WzDwgVersion::AC1005) ? r12Point3(pFiler) : r12Point2(pFiler, 0.0);
        if (opts & 0x40) points[3] = r12Point2(pFiler, since(v, WzDwgVersion::AC1005) ? elev : 0.0);
        double leader = 0.0, rotation = 0.0;
        if (opts & 0x80) leader = pFiler->readDouble();
        if (opts & 0x100) rotation = pFiler->readDouble();
        if (since(v, WzDwgVersion::AC1007))
        {
            if (opts & 0x200) d->m_obliqueAngle = pFiler->readDouble();
            if (opts & 0x400) d->m_textRotation = pFiler->readDouble();
            if (opts & 0x800) pFiler->readDouble();
            if (opts & 0x1000) d->m_blockRotation = pFiler->readDouble();
        }
        if (since(v, WzDwgVersion::AC1005))
        {
            if (opts & 0x2000) d->m_horizontalRotation = pFiler->readDouble();
            if (opts & 0x4000) d->m_normal = r12Extrusion(pFiler);
        }
        if (since(v, WzDwgVersion::AC1007) && (opts & 0x8000))
        {
            const std::int16_t style = pFiler->readInt16();
            if (style >= 0) d->m_dimStyleId = recordIdByIndex(kR12DimStyle, style);
        }
        d->m_singleUseBlock = (type & 0x20) != 0;
        d->m_xTypeOrdinate = (type & 0x40) != 0;
        d->m_userDefinedTextPosition = (type & 0x80) != 0;
        const int kind = type & 0x1F;
        if (kind > 6) throw WzError(eInvalidIndex);
        static const WzDbClass::Id kRows[7] = {
            WzDbClass::AcDbRotatedDimension,     WzDbClass::AcDbAlignedDimension, WzDbClass::AcDb2LineAngularDimension,
            WzDbClass::AcDbDiametricDimension,   WzDbClass::AcDbRadialDimension,
            WzDbClass::AcDb3PointAngularDimension, WzDbClass::AcDbOrdinateDimension};
        pResult = kind == 0 ? pRotated : newR12Entity(kRows[kind]);
        if (kind != 0)
            copyDimensionData(static_cast<WzDbDimension*>(pResult.get()), static_cast<WzDbDimension*>(pRotated.get()));
        WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pResult.get());
        switch (kind)
        {
        case 0:
        case 1:
        {
            auto* p = static_cast<WzDbAlignedDimensionImpl*>(pImpl);
            p->m_extLine1Origin = points[0];
            p->m_extLine2Origin = points[1];
            if (kind == 0) static_cast<WzDbRotatedDimensionImpl*>(pImpl)->m_rotation = rotation;
            break;
        }
        case 2:
        {
            // Both lines' ends, the end of the second line being the
            // definition point's place in these files; the arc point is the
            // fourth point, in plane coordinates.
            auto* p = static_cast<WzDb2LineAngularDimensionImpl*>(pImpl);
            p->m_extLine1Origin = points[0];
            p->m_extLine2Origin = points[1];
            p->m_angleVertex = points[2];
            p->m_arcPoint = points[3];
            p->arcPointToWorld();
            break;
        }
        case 3:
        case 4:
        {
            auto* p = static_cast<WzDbRadialDimensionImpl*>(pImpl);
            p->m_chordPoint = points[2];
            p->m_leaderLength = leader;
            break;
        }
        case 5:
        {
            auto* p = static_cast<WzDb3PointAngularDimensionImpl*>(pImpl);
            p->m_extLine1Origin = points[0];
            p->m_extLine2Origin = points[1];
            p->m_angleVertex = points[2];
            break;
        }
        case 6:
        {
            auto* p = static_cast<WzDbOrdinateDimensionImpl*>(pImpl);
            p->m_featurePoint = points[0];
            p->m_leaderEndPoint = points[1];
            break;
        }
        default: break;
        }
        break;
    }
    case 24:
    {
        pResult = newR12Entity(WzDbClass::AcDbViewport);
        auto* pViewport = r12EntityImpl<WzDbViewportImpl>(pResult.get());
        pViewport->m_centerPoint = pFiler->readPoint3d();
        pViewport->m_width = pFiler->readDouble();
        pViewport->m_viewportHeight = pFiler->readDouble();
        const std::int16_t number = pFiler->readInt16();
        pViewport->m_numberAsRead = number;
        addReadEntity(pResult.get());
        for (const auto& [recordId, position] : vxLinks)
        {
            if (position != recordStart) continue;
            WzDbObjectPtr pVx = recordId.open(WzDb::kForWrite);
            auto* pRecord = dynamic_cast<WzDbVXTableRecord*>(pVx.get());
            if (!pRecord) break;
            pViewport->m_vxRecordId = recordId;
            // A record named with a number n chains to the table's record n.
            const WzString name = WzDbSymbolTableLoading::recordNameRaw(pRecord);
            int next = 0;
            for (int i = 0; i < name.getLength() && next < 0x8000; ++i)
            {
                const char16_t c = name.charAt(i);
                if (c < u'0' || c > u'9')
                {
                    next = 0;
                    break;
                }
                next = next * 10 + int(c - u'0');
            }
            const WzDbObjectIdArray& vxIds = tables[kR12Vx].ids;
            if (next > 0 && std::uint32_t(next) < vxIds.length()) pRecord->m_id348 = vxIds[std::uint32_t(next)];
            WzDbSymbolTableLoading::assignRecordNameRaw(pRecord, number == 1 ? WzString(u"1") : WzString());
            pRecord->m_id338 = pResult->objectId();
            // The record's on bit is the one the header record class reads
            // (0x01); the sheet's own viewport carries it in these files.
            pViewport->setStatus(WzDbViewportImpl::kOff, (WzDbSymbolTableLoading::recordFlagsRaw(pRecord) & 0x01) == 0);
            if (number == cvport) database()->filedData()->m_viewportEntityHeaderId = recordId;
            break;
        }
        return WzDbObjectPtr(pResult.get());
    }
    default: throw WzError(eIllegalEntityType);
    }
    if (!pResult) return WzDbObjectPtr();
    addReadEntity(pResult.get());
    return WzDbObjectPtr(pResult.get());
}
