#include "database/modelerentities/WzDbSurfaceProfile.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDb3dPolyline.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbHelix.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbSpline.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDwgStream.h"
#include "database/modelerapi/WzModelerGeometry.h"
#include "database/modelerapi/WzModelerServices.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/modelerentities/WzDbModelerRecord.h"
#include "database/modelerentities/WzDbWireBodyCurves.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "geometry/base/WzGeSettings.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

namespace wzprofiles
{
namespace
{
// The bit stream of the field data: reports the version it was given (33
// until set) with maintenance release 4.
class WzDwgSurfaceStream : public WzDwgStream
{
public:
    explicit WzDwgSurfaceStream(int version) : m_version(version) {}
    Kind kind() const override { return FileFiler; }
    int fileVersion(int* pMaintenance) const override
    {
        if (pMaintenance) *pMaintenance = 4;
        return m_version;
    }
    // The field data holds its doubles whole: where a record of a file
    // gives a double by its difference from a default (a lightweight
    // polyline's vertices after the first), this stream has raw doubles.
    double readDoubleWithDefault(double) override { return readRawDouble(); }
    void writeDoubleWithDefault(double value, double) override { writeRawDouble(value); }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

private:
    int m_version = 33;
};

constexpr double kCoordinateReach = 1e100;

// A point or vector of the field data, clamped to the reach; false for one
// that is not finite.
bool takePoint(WzDwgStream& s, WzGePoint3d& p)
{
    p = s.readPoint3d();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    p.x = std::clamp(p.x, -kCoordinateReach, kCoordinateReach);
    p.y = std::clamp(p.y, -kCoordinateReach, kCoordinateReach);
    p.z = std::clamp(p.z, -kCoordinateReach, kCoordinateReach);
    return true;
}
bool takeVector(WzDwgStream& s, WzGeVector3d& v)
{
    WzGePoint3d p;
    if (!takePoint(s, p)) return false;
    v = WzGeVector3d(p.x, p.y, p.z);
    return true;
}
bool takeDouble(WzDwgStream& s, double& d)
{
    d = s.readDouble();
    return std::isfinite(d);
}
WzGePoint3d asPoint(const WzGeVector3d& v) { return WzGePoint3d(v.x, v.y, v.z); }

bool holdsModel(std::int32_t type) { return type == 37 || type == 38 || type == 39; }
bool isWire(std::int32_t type) { return type == 15 || type == 16; }

// The model bytes an entity of types 37 to 39 holds, or null.
WzStreamBuf* modelOf(const WzDbEntity* pEntity)
{
    const auto* pImpl = dynamic_cast<const WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pEntity));
    return pImpl ? pImpl->m_pModelData.get() : nullptr;
}

// The wire body of a 3D polyline as SAT bytes, or null when it has none.
WzStreamBufPtr wireModelOf(const WzDbEntity* pEntity)
{
    std::string text;
    if (polylineWireSat(dynamic_cast<const WzDb3dPolyline*>(pEntity), text) != eOk) return WzStreamBufPtr();
    WzMemoryStreamPtr pModel = newMemoryStream(2048);
    pModel->writeBytes(text.data(), std::uint32_t(text.size()));
    pModel->rewind();
    return WzStreamBufPtr(pModel.get());
}

// The model a polyline, region, solid or body files; 207 when it has none
// and none may be empty.
WzStreamBufPtr profileModel(const WzDbEntity* pEntity, std::int32_t type, bool allowEmpty)
{
    WzStreamBufPtr pModel;
    if (type == 16)
        pModel = wireModelOf(pEntity);
    else if (holdsModel(type))
        pModel = WzStreamBufPtr(modelOf(pEntity));
    if (!pModel && !allowEmpty) throw WzError(eEmptyACISNotAllowed);
    return pModel;
}

// The curve of a wire model: the modeler reads the model and draws its
// edges; null without the modeler or a model it can read.
WzSmartPtr<WzDbEntity> curveOfWireModel(std::int32_t type, WzStreamBuf* pModel)
{
    if (!pModel || pModel->size() == 0) return WzSmartPtr<WzDbEntity>();
    // A modeler that cannot be had here (loading refused while workers run)
    // costs the profile alone, never the surface's record.
    WzSmartPtr<WzModelerGeometryCreator> pCreator;
    try
    {
        pCreator = modelerGeometryCreator();
    }
    catch (const WzError&)
    {
        return WzSmartPtr<WzDbEntity>();
    }
    if (!pCreator) return WzSmartPtr<WzDbEntity>();
    pModel->rewind();
    std::vector<WzModelerGeometryPtr> bodies;
    const WzResult read = pCreator->readBodiesFromStream(bodies, pModel, true);
    pModel->rewind();
    if (read != eOk || bodies.size() != 1 || !bodies.front()) return WzSmartPtr<WzDbEntity>();
    return curveFromWireBody(bodies.front().get(), type);
}

// The entity of a model read: a region, solid or body holding the bytes; a
// wire gives the curve of its edges (10 when they give none).
WzResult entityOfModel(std::int32_t type, WzStreamBufPtr pModel, WzSmartPtr<WzDbEntity>& pEntity)
{
    if (isWire(type))
    {
        pEntity = curveOfWireModel(type, pModel.get());
        return pEntity ? eOk : eNoInterface;
    }
    pEntity = createProfileEntity(type);
    if (auto* pImpl = dynamic_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pEntity.get())))
        pImpl->m_pModelData = pModel;
    return eOk;
}
} // namespace

std::int32_t profileTypeCode(const WzDbEntity* pEntity)
{
    if (!pEntity) return 0;
    const WzRxClass* pClass = pEntity->dynamicClass();
    struct Code
    {
        const WzRxClass* pClass;
        std::int32_t type;
    };
    const Code codes[] = {
        {WzDb2dPolyline::desc(), 15}, {WzDb3dPolyline::desc(), 16}, {WzDbArc::desc(), 17},
        {WzDbCircle::desc(), 18},     {WzDbLine::desc(), 19},       {WzDbPoint::desc(), 27},
        {WzDbEllipse::desc(), 35},    {WzDbSpline::desc(), 36},     {WzDbRegion::desc(), 37},
        {WzDb3dSolid::desc(), 38},    {WzDbBody::desc(), 39},       {WzDbPolyline::desc(), 77},
        {WzDbProxyEntity::desc(), 498}, {WzDbHelix::desc(), 501},
    };
    for (const Code& c : codes)
        if (c.pClass && c.pClass == pClass) return c.type;
    return 0;
}

WzSmartPtr<WzDbEntity> createProfileEntity(std::int32_t type)
{
    switch (type)
    {
    case 17: return WzSmartPtr<WzDbEntity>(WzDbArc::createObject().get());
    case 18: return WzSmartPtr<WzDbEntity>(WzDbCircle::createObject().get());
    case 19: return WzSmartPtr<WzDbEntity>(WzDbLine::createObject().get());
    case 27: return WzSmartPtr<WzDbEntity>(WzDbPoint::createObject().get());
    case 35: return WzSmartPtr<WzDbEntity>(WzDbEllipse::createObject().get());
    case 36: return WzSmartPtr<WzDbEntity>(WzDbSpline::createObject().get());
    case 77: return WzSmartPtr<WzDbEntity>(WzDbPolyline::createObject().get());
    case 501: return WzSmartPtr<WzDbEntity>(WzDbHelix::createObject().get());
    // A proxy entity has no fields of its own here: it comes back empty. A
    // proxy object (499) is no entity and gives none.
    case 498: return WzSmartPtr<WzDbEntity>(WzDbProxyEntity::createObject().get());
    case 37:
    case 38:
    case 39:
    {
        const WzRxClass* pClass = type == 37 ? WzDbRegion::desc() : type == 38 ? WzDb3dSolid::desc() : WzDbBody::desc();
        if (!pClass) throw WzError(eNotInitializedYet);
        const WzRxObjectPtr pNew = pClass->createObject();
        return WzSmartPtr<WzDbEntity>(dynamic_cast<WzDbEntity*>(pNew.get()));
    }
    default: return WzSmartPtr<WzDbEntity>();
    }
}

WzUInt8Array encodeProfileFields(const WzDbEntity* pEntity, std::int32_t type, int version)
{
    WzUInt8Array bytes;
    WzDwgSurfaceStream s(version);
    s.openWrite(bytes);
    if (const auto* pArc = type == 17 ? dynamic_cast<const WzDbArc*>(pEntity) : nullptr)
    {
        s.writePoint3d(pArc->center());
        s.writeDouble(pArc->radius());
        s.writePoint3d(asPoint(pArc->normal()));
        s.writeDouble(pArc->startAngle());
        s.writeDouble(pArc->endAngle());
    }
    else if (const auto* pCircle = type == 18 ? dynamic_cast<const WzDbCircle*>(pEntity) : nullptr)
    {
        s.writePoint3d(pCircle->center());
        s.writeDouble(pCircle->radius());
        s.writePoint3d(asPoint(pCircle->normal()));
    }
    else if (const auto* pLine = type == 19 ? dynamic_cast<const WzDbLine*>(pEntity) : nullptr)
    {
        s.writePoint3d(pLine->startPoint());
        s.writePoint3d(pLine->endPoint());
        s.writePoint3d(asPoint(pLine->normal()));
    }
    else if (const auto* pPoint = type == 27 ? dynamic_cast<const WzDbPoint*>(pEntity) : nullptr)
        s.writePoint3d(pPoint->position());
    else if (const auto* pEllipse = type == 35 ? dynamic_cast<const WzDbEllipse*>(pEntity) : nullptr)
    {
        s.writePoint3d(pEllipse->center());
        s.writePoint3d(asPoint(pEllipse->normal()));
        s.writePoint3d(asPoint(pEllipse->majorAxis()));
        s.writeDouble(pEllipse->radiusRatio());
        s.writeDouble(pEllipse->startAngle());
        s.writeDouble(pEllipse->endAngle());
    }
    else if (const auto* pPolyline = type == 77 ? dynamic_cast<const WzDbPolyline*>(pEntity) : nullptr)
        pPolyline->writeOwnDwgFields(&s);
    else if (const auto* pHelix = type == 501 ? dynamic_cast<const WzDbHelix*>(pEntity) : nullptr)
        pHelix->writeOwnDwgFields(&s);
    else if (const auto* pSpline = type == 36 ? dynamic_cast<const WzDbSpline*>(pEntity) : nullptr)
        pSpline->writeOwnDwgFields(&s);
    const std::uint64_t bits = s.bitPosition();
    s.closeWrite();
    // Whole 16-bit words, the padding 0xCC.
    const std::uint32_t used = std::uint32_t((bits + 7) / 8);
    const std::uint32_t words = std::uint32_t((bits + 15) / 16) * 2;
    bytes.setLogicalLength(used);
    while (bytes.length() < words) bytes.append(0xCC);
    return bytes;
}

bool decodeProfileFields(WzDbEntity* pEntity, std::int32_t type, const WzUInt8Array& bytes, int version)
{
    if (!pEntity || bytes.isEmpty()) return true;
    WzDwgSurfaceStream s(version);
    s.openRead(bytes);
    WzGePoint3d a, b;
    WzGeVector3d n, major;
    double r = 0.0, start = 0.0, end = 0.0;
    if (auto* pArc = type == 17 ? dynamic_cast<WzDbArc*>(pEntity) : nullptr)
    {
        if (!takePoint(s, a) || !takeDouble(s, r) || !takeVector(s, n) || !takeDouble(s, start) || !takeDouble(s, end))
            return false;
        pArc->setCenter(a);
        pArc->setRadius(r);
        pArc->setNormal(n);
        pArc->setStartAngle(start);
        pArc->setEndAngle(end);
    }
    else if (auto* pCircle = type == 18 ? dynamic_cast<WzDbCircle*>(pEntity) : nullptr)
    {
        if (!takePoint(s, a) || !takeDouble(s, r) || !takeVector(s, n)) return false;
        pCircle->setCenter(a);
        pCircle->setRadius(r);
        pCircle->setNormal(n);
    }
    else if (auto* pLine = type == 19 ? dynamic_cast<WzDbLine*>(pEntity) : nullptr)
    {
        if (!takePoint(s, a) || !takePoint(s, b) || !takeVector(s, n)) return false;
        pLine->setStartPoint(a);
        pLine->setEndPoint(b);
        pLine->setNormal(n);
    }
    else if (auto* pPoint = type == 27 ? dynamic_cast<WzDbPoint*>(pEntity) : nullptr)
    {
        if (!takePoint(s, a)) return false;
        pPoint->setPosition(a);
    }
    else if (auto* pEllipse = type == 35 ? dynamic_cast<WzDbEllipse*>(pEntity) : nullptr)
    {
        if (!takePoint(s, a) || !takeVector(s, n) || !takeVector(s, major) || !takeDouble(s, r) ||
            !takeDouble(s, start) || !takeDouble(s, end))
            return false;
        pEllipse->set(a, n, major, r, start, end);
    }
    else if (auto* pPolyline = type == 77 ? dynamic_cast<WzDbPolyline*>(pEntity) : nullptr)
        pPolyline->readOwnDwgFields(&s);
    else if (auto* pHelix = type == 501 ? dynamic_cast<WzDbHelix*>(pEntity) : nullptr)
        return pHelix->readOwnDwgFields(&s) == eOk;
    else if (auto* pSpline = type == 36 ? dynamic_cast<WzDbSpline*>(pEntity) : nullptr)
        return pSpline->readOwnDwgFields(&s) == eOk;
    return true;
}

void writeProfileEntity(WzDbDwgFiler* pFiler, const WzDbEntity* pEntity, bool allowEmpty)
{
    const std::int32_t type = profileTypeCode(pEntity);
    pFiler->writeInt32(type);
    if (type == 0) return;
    if (isWire(type) || holdsModel(type))
    {
        const WzStreamBufPtr pModel = profileModel(pEntity, type, allowEmpty);
        if (pModel) pModel->rewind();
        wzmodeler::writeAcisData(pFiler, pModel.get());
        return;
    }
    const WzUInt8Array bytes = encodeProfileFields(pEntity, type, pFiler->fileVersion());
    pFiler->writeInt32(std::int32_t(bytes.length() * 8));
    if (!bytes.isEmpty()) pFiler->writeBytes(bytes.asArrayPtr(), bytes.length());
}

WzResult readProfileEntity(WzDbDwgFiler* pFiler, WzSmartPtr<WzDbEntity>& pEntity)
{
    pEntity = nullptr;
    const std::int32_t type = pFiler->readInt32();
    if (type == 0) return eOk;
    if (isWire(type) || holdsModel(type)) return entityOfModel(type, wzmodeler::readAcisData(pFiler), pEntity);
    const std::int32_t bits = pFiler->readInt32();
    if (bits < 0 || std::uint64_t(bits) > pFiler->bitsLeft()) throw WzError(eObjectImproperlyRead);
    const std::uint32_t count = std::uint32_t(bits) / 8;
    std::vector<std::uint8_t> raw(count);
    if (count) pFiler->readBytes(raw.data(), count);
    WzUInt8Array bytes;
    for (const std::uint8_t b : raw) bytes.append(b);
    WzSmartPtr<WzDbEntity> pNew = createProfileEntity(type);
    if (!pNew) return eOk;  // a type that makes no entity: its bits are passed over
    if (!decodeProfileFields(pNew.get(), type, bytes, pFiler->fileVersion())) return eOk;
    pEntity = pNew;
    return eOk;
}

void writeProfileEntityDxf(WzDbDxfFiler* pFiler, int typeCode, const WzDbEntity* pEntity, bool allowEmpty,
                           int sizeCode)
{
    const std::int32_t type = profileTypeCode(pEntity);
    pFiler->writeInt32(typeCode, type);
    if (type == 0) return;
    if (isWire(type) || holdsModel(type))
    {
        const WzStreamBufPtr pModel = type == 15 ? WzStreamBufPtr() : profileModel(pEntity, type, true);
        if (!pModel && !allowEmpty) throw WzError(eEmptyACISNotAllowed);
        if (pModel) pModel->rewind();
        wzmodeler::writeSatDxf(pFiler, pModel.get());
        return;
    }
    const WzUInt8Array bytes = encodeProfileFields(pEntity, type, pFiler->fileVersion());
    pFiler->writeInt32(sizeCode, std::int32_t(bytes.length() * 8));
    for (std::uint32_t at = 0; at < bytes.length(); at += 127)
        pFiler->writeBinaryChunk(310, bytes.asArrayPtr() + at, std::min<std::uint32_t>(127, bytes.length() - at));
}

WzResult readProfileEntityDxf(WzDbDxfFiler* pFiler, std::int32_t type, WzSmartPtr<WzDbEntity>& pEntity, int sizeCode)
{
    pEntity = nullptr;
    if (type == 0) return eOk;
    if (isWire(type) || holdsModel(type)) return entityOfModel(type, wzmodeler::readSatDxf(pFiler), pEntity);
    if (pFiler->nextGroupCode() != sizeCode) return eBadDxfSequence;
    pFiler->readInt32();
    WzUInt8Array bytes;
    while (!pFiler->isAtEndOfData())
    {
        if (pFiler->nextGroupCode() != 310)
        {
            pFiler->pushBackGroup();
            break;
        }
        const WzArray<std::uint8_t> chunk = pFiler->readBinaryChunk();
        for (const std::uint8_t b : chunk) bytes.append(b);
    }
    WzSmartPtr<WzDbEntity> pNew = createProfileEntity(type);
    if (!pNew) return eOk;
    if (!decodeProfileFields(pNew.get(), type, bytes, pFiler->fileVersion())) return eOk;
    pEntity = pNew;
    return eOk;
}

WzSmartPtr<WzDbEntity> copyProfileEntity(const WzDbEntity* pEntity)
{
    if (!pEntity) return WzSmartPtr<WzDbEntity>();
    if (pEntity->dynamicClass() == WzDb2dPolyline::desc())
    {
        const WzSmartPtr<WzDbEntity> pSource(dynamic_cast<WzDbEntity*>(pEntity->cloneObject().get()));
        const WzSmartPtr<WzDbPolyline> pLight = WzDbPolyline::createObject();
        if (pSource && pLight->convertFrom2dPolyline(pSource.get(), false) == eOk)
            return WzSmartPtr<WzDbEntity>(pLight.get());
        const auto* pPolyline = static_cast<const WzDb2dPolyline*>(pEntity);
        WzArray<WzGePoint3d> points;
        for (WzSmartPtr<WzDbObjectIterator> it = pPolyline->vertexIterator(); it && !it->done(); it->step())
        {
            const WzDbObjectPtr pObject = it->entity();
            const auto* pVertex = dynamic_cast<const WzDb2dVertex*>(pObject.get());
            if (pVertex && pVertex->vertexType() == 1) points.append(pVertex->position());
        }
        const int degree = pPolyline->polyType() == 2 ? 2 : 3;
        const int n = int(points.length());
        if (n < degree + 1) return WzSmartPtr<WzDbEntity>();
        // A clamped uniform knot vector: 0, 1, ... n - degree, each end
        // value degree + 1 times.
        WzArray<double> knots;
        for (int i = 0; i < degree; ++i) knots.append(0.0);
        for (int i = 0; i <= n - degree; ++i) knots.append(double(i));
        for (int i = 0; i < degree; ++i) knots.append(double(n - degree));
        const WzSmartPtr<WzDbSpline> pSpline = WzDbSpline::createObject();
        pSpline->setNurbsData(degree, false, pPolyline->isClosed(), false, points, knots, WzArray<double>(),
                              WzGeSettings::defaultTolerance.pointValue, 1e-9);
        return WzSmartPtr<WzDbEntity>(pSpline.get());
    }
    return WzSmartPtr<WzDbEntity>(dynamic_cast<WzDbEntity*>(pEntity->cloneObject().get()));
}

void copyProfileEntities(const WzArray<WzSmartPtr<WzDbEntity>>& entities, WzArray<WzSmartPtr<WzDbEntity>>& copies)
{
    copies.setLogicalLength(0);
    for (const WzSmartPtr<WzDbEntity>& p : entities)
        if (p)
            if (WzSmartPtr<WzDbEntity> pCopy = copyProfileEntity(p.get())) copies.append(pCopy);
}
} // namespace wzprofiles
