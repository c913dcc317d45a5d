#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbPolylinesImpl.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

using namespace wzcurves;

WZ_DB_DEFINE_MEMBERS(WzDb2dVertex, WzDbVertex, AcDb2dVertex)
WZ_DB_DEFINE_CREATOR(AcDb2dVertex, &WzDb2dVertex::pseudoConstructor)

WzDb2dVertex::WzDb2dVertex(WzDb2dVertexImpl* pImpl) noexcept : WzDbVertex(pImpl) {}
WzSmartPtr<WzDb2dVertex> WzDb2dVertex::createObject()
{
    return wzCreateObjectWithImpl<WzDb2dVertex, WzDb2dVertexImpl>();
}
WzRxObjectPtr WzDb2dVertex::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
const char16_t* const kVertexRoundTripKey = u"ACAD_XREC_ROUNDTRIP";
const char16_t* const kVertexIdentifierTag = u"VERTEXIDENTIFIER";

WzDb2dVertexImpl* v2Read(const WzDb2dVertex* p) { return readable<WzDb2dVertexImpl>(p); }
WzDb2dVertexImpl* v2Write(const WzDb2dVertex* p) { return writable<WzDb2dVertexImpl>(p); }

// The owning 2D polyline opened for read: 132 without owner,
// WzError_NotThatKindOfClass for another owner.
WzDb2dPolylinePtr vertexOwner(const WzDbObject* pVertex)
{
    const WzDbObjectId owner = pVertex->ownerId();
    const WzDbObjectPtr pObject = owner.isNull() ? WzDbObjectPtr() : owner.open(WzDb::kForRead, true);
    if (!pObject) throw WzError(eOwnerNotInDatabase);
    return checkedCast<WzDb2dPolyline>(pObject.get());
}
} // namespace

WzGePoint3d WzDb2dVertex::position() const { return v2Read(this)->m_position; }
void WzDb2dVertex::setPosition(const WzGePoint3d& position) { v2Write(this)->m_position = position; }
double WzDb2dVertex::startWidth() const { return v2Read(this)->m_startWidth; }
void WzDb2dVertex::setStartWidth(double width) { v2Write(this)->m_startWidth = width; }
double WzDb2dVertex::endWidth() const { return v2Read(this)->m_endWidth; }
void WzDb2dVertex::setEndWidth(double width) { v2Write(this)->m_endWidth = width; }
double WzDb2dVertex::bulge() const { return v2Read(this)->m_bulge; }
void WzDb2dVertex::setBulge(double bulge) { v2Write(this)->m_bulge = bulge; }
double WzDb2dVertex::tangent() const { return v2Read(this)->m_tangent; }
void WzDb2dVertex::setTangent(double tangent) { v2Write(this)->m_tangent = tangent; }
bool WzDb2dVertex::isTangentUsed() const { return (v2Read(this)->m_flags & WzDb2dVertexImpl::kTangentUsed) != 0; }
void WzDb2dVertex::useTangent() { v2Write(this)->m_flags |= WzDb2dVertexImpl::kTangentUsed; }
void WzDb2dVertex::clearTangentUsed()
{
    WzDb2dVertexImpl* p = v2Write(this);
    p->m_flags = std::uint8_t(p->m_flags & ~WzDb2dVertexImpl::kTangentUsed);
}
std::int32_t WzDb2dVertex::vertexIdentifier() const { return v2Read(this)->m_vertexIdentifier; }
void WzDb2dVertex::setVertexIdentifier(std::int32_t id) { v2Write(this)->m_vertexIdentifier = id; }
int WzDb2dVertex::vertexType() const { return v2Read(this)->vertexType(); }
std::uint8_t WzDb2dVertex::flags() const { return v2Read(this)->m_flags; }
void WzDb2dVertex::setFlags(std::uint8_t flags) { v2Write(this)->m_flags = flags; }

void WzDb2dVertex::setVertexType(int kind)
{
    if (kind < 0 || kind > 3) throw WzError(eInvalidInput);
    WzDb2dVertexImpl* p = v2Write(this);
    std::uint8_t flags = std::uint8_t(p->m_flags & ~(WzDb2dVertexImpl::kCurveFitExtra | WzDb2dVertexImpl::kSplineFit |
                                                     WzDb2dVertexImpl::kSplineFrame));
    if (kind == 1) flags |= WzDb2dVertexImpl::kSplineFrame;
    if (kind == 2) flags |= WzDb2dVertexImpl::kSplineFit;
    if (kind == 3) flags |= WzDb2dVertexImpl::kCurveFitExtra;
    p->m_flags = flags;
}

void WzDb2dVertexImpl::transformData(const WzGeMatrix3d& xform, double scale, bool mirror)
{
    m_position.transformBy(xform);
    m_startWidth *= scale;
    m_endWidth *= scale;
    if (mirror) m_bulge = -m_bulge;
    if (m_flags & kTangentUsed)
    {
        WzGeVector3d direction(std::cos(m_tangent), std::sin(m_tangent), 0.0);
        direction.transformBy(xform);
        m_tangent = std::atan2(direction.y, direction.x);
    }
}

WzResult WzDb2dVertex::subTransformBy(const WzGeMatrix3d& xform)
{
    WzDb2dVertexImpl* p = v2Write(this);
    if (!xform.isUniScaledOrtho()) return eCannotTransformByNonUniformScaling;
    p->transformData(xform, xform.scale(), xform.det() < 0.0);
    transformXData(this, xform);
    return eOk;
}

void WzDb2dVertex::copyContentsFrom(const WzRxObject* pSource)
{
    copyEntityContents(pSource, this);
    WzDb2dVertexImpl* p = v2Write(this);
    const WzDb2dVertexImpl* s = v2Read(static_cast<const WzDb2dVertex*>(pSource));
    p->m_position = s->m_position;
    p->m_startWidth = s->m_startWidth;
    p->m_endWidth = s->m_endWidth;
    p->m_bulge = s->m_bulge;
    p->m_tangent = s->m_tangent;
    p->m_vertexIdentifier = s->m_vertexIdentifier;
    p->m_flags = s->m_flags;
}

// --- DWG -----------------------------------------------------------------------------

WzResult WzDb2dVertex::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzDb2dVertexImpl* p = static_cast<WzDb2dVertexImpl*>(WzDbObjectImpl::getImpl(this));
    const std::uint8_t flags = std::uint8_t(pFiler->readInt8());
    const WzGePoint3d position = pFiler->readPoint3d();
    double start = pFiler->readDouble();
    double end = start;
    // A negative start width stands for both widths.
    if (start < 0.0)
        start = end = -start;
    else
        end = pFiler->readDouble();
    const double bulge = pFiler->readDouble();
    std::int32_t identifier = 0;
    if (since(pFiler->fileVersion(), WzDwgVersion::R2010)) identifier = pFiler->readInt32();
    const double tangent = pFiler->readDouble();
    requireFinite(isFinite(position) && isFinite(start) && isFinite(end) && isFinite(bulge) && isFinite(tangent));
    p->m_flags = flags;
    p->m_position = position;
    p->m_startWidth = start;
    p->m_endWidth = end;
    p->m_bulge = bulge;
    p->m_vertexIdentifier = identifier;
    p->m_tangent = tangent;
    return eOk;
}

void WzDb2dVertex::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbEntity::writeDwgFields(pFiler);
    const WzDb2dVertexImpl* p = v2Read(this);
    pFiler->writeInt8(std::int8_t(p->m_flags));
    pFiler->writePoint3d(p->m_position);
    if (pFiler->kind() == WzDbFiler::FileFiler && p->m_startWidth != 0.0 && p->m_startWidth == p->m_endWidth)
        pFiler->writeDouble(-std::fabs(p->m_startWidth));
    else
    {
        pFiler->writeDouble(std::fabs(p->m_startWidth));
        pFiler->writeDouble(p->m_endWidth);
    }
    pFiler->writeDouble(p->m_bulge);
    if (since(pFiler->fileVersion(), WzDwgVersion::R2010)) pFiler->writeInt32(p->m_vertexIdentifier);
    pFiler->writeDouble(p->m_tangent);
}

// --- DXF -----------------------------------------------------------------------------

WzResult WzDb2dVertexImpl::readVertexDxfFields(WzDbObject*, WzDbDxfFiler* pFiler)
{
    if (pFiler->kind() != WzDbFiler::BagFiler) m_startWidth = m_endWidth = -1.0;
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        switch (code)
        {
        case 10: m_position = pFiler->readPoint3d(); break;
        case 40: m_startWidth = pFiler->readDouble(); break;
        case 41: m_endWidth = pFiler->readDouble(); break;
        case 42: m_bulge = pFiler->readDouble(); break;
        case 50: m_tangent = pFiler->readAngle(); break;
        case 70: m_flags = std::uint8_t(pFiler->readInt16()); break;
        case 91: m_vertexIdentifier = pFiler->readInt32(); break;
        default: break;
        }
    }
    if (!isFinite(m_position) || !isFinite(m_startWidth) || !isFinite(m_endWidth) || !isFinite(m_bulge) ||
        !isFinite(m_tangent))
        return eObjectImproperlyRead;
    return eOk;
}

void WzDb2dVertexImpl::writeVertexDxfFields(const WzDbObject* pVertex, WzDbDxfFiler* pFiler) const
{
    const WzDb2dPolylinePtr pOwner = vertexOwner(pVertex);
    pFiler->writePoint3d(10, WzGePoint3d(m_position.x, m_position.y, pOwner->elevation()));
    const bool withId = since(pFiler->fileVersion(), WzDwgVersion::R2010) && m_vertexIdentifier != 0;
    if (pFiler->kind() == WzDbFiler::BagFiler)
    {
        pFiler->writeDouble(40, m_startWidth);
        pFiler->writeDouble(41, m_endWidth);
        pFiler->writeDouble(42, m_bulge);
        if (withId) pFiler->writeInt32(91, m_vertexIdentifier);
        pFiler->writeInt16(70, std::int16_t(m_flags));
        pFiler->writeAngle(50, m_tangent);
        return;
    }
    pFiler->writeDoubleIfNotDefault(40, m_startWidth, pOwner->defaultStartWidth());
    pFiler->writeDoubleIfNotDefault(41, m_endWidth, pOwner->defaultEndWidth());
    pFiler->writeDoubleIfNotDefault(42, m_bulge, 0.0);
    if (withId) pFiler->writeInt32(91, m_vertexIdentifier);
    pFiler->writeInt16IfNotDefault(70, std::int16_t(m_flags), 0);
    pFiler->writeAngleIfNotDefault(50, m_tangent, 0.0);
}

WzResult WzDb2dVertex::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    WzDb2dVertexImpl* p = v2Write(this);
    const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
    if (!bag) p->m_startWidth = p->m_endWidth = -1.0;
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
        case 10:
            if (bag)
                p->m_position = pFiler->readPoint3d();
            else
                p->m_position.x = pFiler->readDouble();
            break;
        case 20: p->m_position.y = pFiler->readDouble(); break;
        case 30: p->m_position.z = pFiler->readDouble(); break;
        case 40: p->m_startWidth = pFiler->readDouble(); break;
        case 41: p->m_endWidth = pFiler->readDouble(); break;
        case 42: p->m_bulge = pFiler->readDouble(); break;
        case 50: p->m_tangent = pFiler->readAngle(); break;
        case 67: pFiler->readInt16(); break;
        case 70: p->m_flags = std::uint8_t(pFiler->readInt16()); break;
        default: p->readDxfGroup(this, pFiler, code, nullptr); break;
        }
    }
    if (!isFinite(p->m_position) || !isFinite(p->m_startWidth) || !isFinite(p->m_endWidth) ||
        !isFinite(p->m_bulge) || !isFinite(p->m_tangent))
        return eObjectImproperlyRead;
    return eOk;
}

void WzDb2dVertex::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFieldsR12(pFiler);
    const WzDb2dVertexImpl* p = v2Read(this);
    const WzDb2dPolylinePtr pOwner = vertexOwner(this);
    if (before(pFiler->fileVersion(), WzDwgVersion::AC1005))
        pFiler->writePoint2d(10, WzGePoint2d(p->m_position.x, p->m_position.y));
    else
        pFiler->writePoint3d(10, WzGePoint3d(p->m_position.x, p->m_position.y, pOwner->elevation()));
    pFiler->writeDoubleIfNotDefault(40, p->m_startWidth, pOwner->defaultStartWidth());
    pFiler->writeDoubleIfNotDefault(41, p->m_endWidth, pOwner->defaultEndWidth());
    pFiler->writeDoubleIfNotDefault(42, p->m_bulge, 0.0);
    pFiler->writeInt16IfNotDefault(70, std::int16_t(p->m_flags), 0);
    pFiler->writeAngleIfNotDefault(50, p->m_tangent, 0.0);
}

// --- round trip of the identifier --------------------------------------------------------

void WzDb2dVertex::writeRoundTripIdentifier()
{
    WzDb2dVertexImpl* p = v2Write(this);
    const WzDbXrecordPtr pXrec = getOrCreateXrecord(this, WzString(kVertexRoundTripKey), true, 1);
    if (!pXrec) return;
    const WzResBufPtr pTag = WzResBuf::newStringBuffer(102, WzString(kVertexIdentifierTag));
    const WzResBufPtr pValue = WzResBuf::newInt32Buffer(90, p->m_vertexIdentifier);
    pTag->setNextBuffer(pValue.get());
    pXrec->setDataChain(pTag.get());
}

void WzDb2dVertex::readRoundTripIdentifier()
{
    WzDb2dVertexImpl* p = static_cast<WzDb2dVertexImpl*>(WzDbObjectImpl::getImpl(this));
    if (p->m_extDictId.isNull()) return;
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(p->m_extDictId.open(WzDb::kForWrite).get());
    if (!pDict) return;
    const WzDbXrecordPtr pXrec =
        tryCast<WzDbXrecord>(pDict->getAt(WzString(kVertexRoundTripKey)).open(WzDb::kForWrite).get());
    if (!pXrec) return;
    WzResult status = eOk;
    const WzResBufPtr head = pXrec->dataChain(&status);
    if (status == eOk && head && head->typeCode() == 102 && head->stringValue() == WzString(kVertexIdentifierTag))
    {
        const WzResBufPtr pValue = head->next();
        if (pValue && pValue->typeCode() == 90)
        {
            requireWriteOpen(true, true);
            p->m_vertexIdentifier = pValue->int32Value();
        }
    }
    pXrec->erase(true);
    if (pDict->numEntries() == 0) pDict->erase(true);
}

void WzDb2dVertexImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbVertexImpl::restoreAfterLoad(pObject, format, version);
    static_cast<WzDb2dVertex*>(pObject)->readRoundTripIdentifier();
}
