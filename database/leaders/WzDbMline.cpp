// The multiline entity: its DWG and DXF fields and its drawing as the
// polylines of its style's elements.

#include <cmath>
#include <vector>

#include "database/curves/WzDbCurveFiling.h"
#include "database/leaders/WzDbMline.h"
#include "database/leaders/WzDbMlineImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/leaders/WzDbMlineStyle.h"
#include "database/leaders/WzDbMlineStyleImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "graphics/gi/WzGiGeometry.h"
#include "graphics/gi/WzGiSubEntityTraits.h"
#include "graphics/gi/WzGiWorldDraw.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbMline, WzDbEntity, AcDbMline)
WZ_DB_DEFINE_CREATOR(AcDbMline, &WzDbMline::pseudoConstructor)

WzDbMline::WzDbMline(WzDbMlineImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzSmartPtr<WzDbMline> WzDbMline::createObject() { return wzCreateObjectWithImpl<WzDbMline, WzDbMlineImpl>(); }
WzRxObjectPtr WzDbMline::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
WzDbMlineImpl* mlineImpl(const WzDbObject* p) { return static_cast<WzDbMlineImpl*>(WzDbObjectImpl::getImpl(p)); }

// A count of a DWG record that the bits left can hold at minBits each.
std::uint32_t fittingCount(WzDbDwgFiler* pFiler, std::int64_t count, std::uint64_t minBits)
{
    if (count < 0) throw WzError_DwgObjectImproperlyRead();
    if (std::uint64_t(count) * minBits > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
    return std::uint32_t(count);
}

// The style of a multiline: its own, else the drawing's "Standard".
const WzDbMlineStyleImpl* styleOf(const WzDbMlineImpl* p, WzDbObjectPtr& pHolder)
{
    WzDbObjectId id = p->m_styleId;
    if (id.isNull() && p->m_pDatabase) id = p->m_pDatabase->standardMLineStyleId();
    if (id.isNull() || id.openObject(pHolder, WzDb::kForRead, false) != eOk) return nullptr;
    if (!dynamic_cast<const WzDbMlineStyle*>(pHolder.get())) throw WzError(eNotThatKindOfClass);
    return static_cast<const WzDbMlineStyleImpl*>(WzDbObjectImpl::getImpl(pHolder.get()));
}

// The point of element i at vertex v: along the miter by its first parameter.
WzGePoint3d elementPoint(const WzMlineVertex& v, std::uint32_t i)
{
    double offset = 0.0;
    if (i < v.elementParams.length() && !v.elementParams[i].segmentParams.isEmpty())
        offset = v.elementParams[i].segmentParams[0];
    return v.position + v.miter * offset;
}

// Sets the traits to an element's colour and linetype when they name their
// own; by layer and by block keep what the entity draws with.
void setElementTraits(WzGiSubEntityTraits& traits, const WzMlineStyleElement& element, WzDbDatabase* pDb,
                      bool linetype)
{
    if (!element.color.isByLayer() && !element.color.isByBlock()) traits.setTrueColor(element.color.entityColor());
    if (!linetype || element.linetypeId.isNull() || !pDb) return;
    if (element.linetypeId == pDb->byLayerLinetypeId() || element.linetypeId == pDb->byBlockLinetypeId()) return;
    traits.setLineType(element.linetypeId);
}
} // namespace

int WzDbMline::numVertices() const
{
    return int(static_cast<const WzDbMlineImpl*>(requireReadOpen())->m_vertices.length());
}

WzGePoint3d WzDbMline::vertexAt(int index) const
{
    const auto* p = static_cast<const WzDbMlineImpl*>(requireReadOpen());
    if (index < 0 || std::uint32_t(index) >= p->m_vertices.length()) return WzGePoint3d();
    return p->m_vertices[std::uint32_t(index)].position;
}

WzResult WzDbMline::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzDbMlineImpl* p = mlineImpl(this);
    using wzcurves::isFinite;
    p->m_scale = pFiler->readDouble();
    p->m_justification = pFiler->readUInt8();
    p->m_startPoint = pFiler->readPoint3d();
    p->m_normal = wzcurves::validatedNormal(pFiler->readNormalDirection(), pFiler, p);
    p->m_flags = pFiler->readInt16();
    p->m_numElements = pFiler->readUInt8();
    wzcurves::requireFinite(isFinite(p->m_scale) && isFinite(p->m_startPoint));
    // A vertex takes at least nine doubles of two bits and two counts of two
    // bits per element; a parameter at least two bits.
    const std::uint32_t count = fittingCount(pFiler, pFiler->readInt32(), 18 + 4 * std::uint64_t(p->m_numElements));
    WzArray<WzMlineVertex> vertices;
    for (std::uint32_t k = 0; k < count; ++k)
    {
        WzMlineVertex v;
        v.position = pFiler->readPoint3d();
        v.direction = pFiler->readVector3d();
        v.miter = pFiler->readVector3d();
        wzcurves::requireFinite(isFinite(v.position) && isFinite(v.direction) && isFinite(v.miter));
        for (std::uint32_t i = 0; i < p->m_numElements; ++i)
        {
            WzMlineElementParams params;
            const std::uint32_t nSegment = fittingCount(pFiler, pFiler->readInt16(), 2);
            for (std::uint32_t j = 0; j < nSegment; ++j) params.segmentParams.append(pFiler->readDouble());
            const std::uint32_t nFill = fittingCount(pFiler, pFiler->readInt16(), 2);
            for (std::uint32_t j = 0; j < nFill; ++j) params.areaFillParams.append(pFiler->readDouble());
            for (double d : params.segmentParams) wzcurves::requireFinite(isFinite(d));
            for (double d : params.areaFillParams) wzcurves::requireFinite(isFinite(d));
            v.elementParams.append(params);
        }
        vertices.append(v);
    }
    p->m_vertices = vertices;
    p->m_styleId = pFiler->readHardPointerId();
    p->m_cachedValue = DBL_MAX;
    return eOk;
}

void WzDbMline::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbEntity::writeDwgFields(pFiler);
    const auto* p = static_cast<const WzDbMlineImpl*>(requireReadOpen());
    pFiler->writeDouble(p->m_scale);
    pFiler->writeUInt8(std::uint8_t(p->m_justification));
    pFiler->writePoint3d(p->m_startPoint);
    pFiler->writeNormalDirection(p->m_normal);
    const std::int16_t hasVertices = p->m_vertices.isEmpty() ? 0 : WzDbMlineImpl::kHasVertices;
    pFiler->writeInt16(std::int16_t((p->m_flags & 0xE) | hasVertices));
    pFiler->writeUInt8(p->m_numElements);
    pFiler->writeInt32(std::int32_t(p->m_vertices.length()));
    for (const WzMlineVertex& v : p->m_vertices)
    {
        pFiler->writePoint3d(v.position);
        pFiler->writeVector3d(v.direction);
        pFiler->writeVector3d(v.miter);
        for (std::uint32_t i = 0; i < p->m_numElements; ++i)
        {
            static const WzMlineElementParams kNone;
            const WzMlineElementParams& params = i < v.elementParams.length() ? v.elementParams[i] : kNone;
            pFiler->writeInt16(std::int16_t(params.segmentParams.length()));
            for (double d : params.segmentParams) pFiler->writeDouble(d);
            pFiler->writeInt16(std::int16_t(params.areaFillParams.length()));
            for (double d : params.areaFillParams) pFiler->writeDouble(d);
        }
    }
    pFiler->writeHardPointerId(p->m_styleId);
}

WzResult WzDbMline::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    static const WzString kMarker(u"AcDbMline");
    if (!pFiler->atSubclassData(kMarker)) return eOk;
    WzDbMlineImpl* p = mlineImpl(this);
    WzArray<WzMlineVertex> vertices;
    WzMlineElementParams* pParams = nullptr;
    // Reads up to n values of the value code that follow a count group; a
    // group of another code ends the list early and is read as itself.
    const auto readValues = [&](WzArray<double>& values, int valueCode) {
        const int n = pFiler->readInt16();
        for (int j = 0; j < n; ++j)
        {
            if (pFiler->atEndOfSubclass()) break;
            const int code = pFiler->nextGroupCode();
            if (code == -1) break;
            if (code != valueCode)
            {
                pFiler->pushBackGroup();
                break;
            }
            const double d = pFiler->readDouble();
            values.append(std::isfinite(d) ? d : 0.0);
        }
    };
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        WzMlineVertex* pVertex = vertices.isEmpty() ? nullptr : &vertices[vertices.length() - 1];
        switch (code)
        {
        case 10: p->m_startPoint = pFiler->readPoint3d(); break;
        case 11:
            vertices.append(WzMlineVertex());
            vertices[vertices.length() - 1].position = pFiler->readPoint3d();
            pParams = nullptr;
            break;
        case 12:
            if (pVertex) pVertex->direction = pFiler->readVector3d();
            break;
        case 13:
            if (pVertex) pVertex->miter = pFiler->readVector3d();
            break;
        case 40: p->m_scale = pFiler->readDouble(); break;
        case 70: p->m_justification = std::uint8_t(pFiler->readInt16()); break;
        case 71: p->m_flags = pFiler->readInt16(); break;
        case 73: p->m_numElements = std::uint8_t(pFiler->readInt16()); break;
        case 74:
            if (!pVertex) break;
            pVertex->elementParams.append(WzMlineElementParams());
            pParams = &pVertex->elementParams[pVertex->elementParams.length() - 1];
            readValues(pParams->segmentParams, 41);
            break;
        case 75:
            if (pParams) readValues(pParams->areaFillParams, 42);
            break;
        case 210: p->m_normal = wzcurves::validatedNormal(pFiler->readVector3d(), pFiler, p); break;
        case 340: p->m_styleId = pFiler->readObjectId(); break;
        default: p->readDxfGroup(this, pFiler, code, nullptr); break;
        }
    }
    for (const WzMlineVertex& v : vertices)
        wzcurves::requireFinite(wzcurves::isFinite(v.position) && wzcurves::isFinite(v.direction) &&
                                wzcurves::isFinite(v.miter));
    wzcurves::requireFinite(wzcurves::isFinite(p->m_scale) && wzcurves::isFinite(p->m_startPoint));
    p->m_vertices = vertices;
    // A file without the style reference draws with the drawing's "Standard".
    p->m_cachedValue = DBL_MAX;
    return eOk;
}

void WzDbMline::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    const auto* p = static_cast<const WzDbMlineImpl*>(requireReadOpen());
    pFiler->writeSubclassMarker(WzString(u"AcDbMline"));
    WzDbObjectPtr pStyle;
    if (p->m_styleId.openObject(pStyle, WzDb::kForRead, false) != eOk || !dynamic_cast<WzDbMlineStyle*>(pStyle.get()))
        throw WzError(eMLineStyleIsInvalid);
    pFiler->writeString(2, static_cast<WzDbMlineStyle*>(pStyle.get())->name());
    pFiler->writeObjectId(340, p->m_styleId);
    pFiler->writeDouble(40, p->m_scale);
    pFiler->writeInt16(70, std::int16_t(p->m_justification));
    const std::int16_t hasVertices = p->m_vertices.isEmpty() ? 0 : WzDbMlineImpl::kHasVertices;
    pFiler->writeInt16(71, std::int16_t((p->m_flags & 0xE) | hasVertices));
    pFiler->writeInt16(72, std::int16_t(p->m_vertices.length()));
    pFiler->writeInt16(73, p->m_numElements);
    pFiler->writePoint3d(10, p->m_startPoint, 16);
    if (pFiler->wantsDefaultValues() || !(p->m_normal.x == 0.0 && p->m_normal.y == 0.0 && p->m_normal.z == 0.0))
        pFiler->writeVector3d(210, p->m_normal, 16);
    for (const WzMlineVertex& v : p->m_vertices)
    {
        pFiler->writePoint3d(11, v.position, 16);
        pFiler->writeVector3d(12, v.direction, 16);
        pFiler->writeVector3d(13, v.miter, 16);
        for (const WzMlineElementParams& params : v.elementParams)
        {
            pFiler->writeInt16(74, std::int16_t(params.segmentParams.length()));
            for (double d : params.segmentParams) pFiler->writeDouble(41, d, 16);
            pFiler->writeInt16(75, std::int16_t(params.areaFillParams.length()));
            for (double d : params.areaFillParams) pFiler->writeDouble(42, d);
        }
    }
}

bool WzDbMline::subWorldDraw(WzGiWorldDraw* pWd)
{
    const auto* p = static_cast<const WzDbMlineImpl*>(requireReadOpen());
    if (p->m_vertices.isEmpty()) return true;
    WzDbObjectPtr pStyleHolder;
    const WzDbMlineStyleImpl* pStyle = styleOf(p, pStyleHolder);
    if (!pStyle) return true;
    // The elements drawn are those the vertices hold parameters for, each
    // with its style element (the last one stands in for missing ones).
    std::uint32_t elements = p->m_numElements;
    for (const WzMlineVertex& v : p->m_vertices) elements = std::max(elements, v.elementParams.length());
    if (elements == 0 || pStyle->m_elements.isEmpty()) return true;
    const auto styleElement = [&](std::uint32_t i) -> const WzMlineStyleElement& {
        return pStyle->m_elements[std::min(i, pStyle->m_elements.length() - 1)];
    };
    WzDbDatabase* pDb = p->m_pDatabase;
    WzGiSubEntityTraits& traits = pWd->subEntityTraits();
    WzGiWorldGeometry& geometry = pWd->geometry();
    const bool closed = (p->m_flags & WzDbMlineImpl::kClosed) != 0;
    const std::uint32_t n = p->m_vertices.length();
    const WzMlineVertex& first = p->m_vertices[0];

    // Lines across the bundle: at the joints, and at the ends of an open
    // multiline unless its caps are suppressed.
    const std::uint16_t styleFlags = pStyle->m_flags;
    for (std::uint32_t k = 0; k < n && elements > 1; ++k)
    {
        bool across = (styleFlags & WzDbMlineStyle::kShowJoints) && (closed || (k > 0 && k + 1 < n));
        if (!closed && k == 0)
            across = (styleFlags & WzDbMlineStyle::kStartSquareCap) && !(p->m_flags & WzDbMlineImpl::kSuppressStartCaps);
        if (!closed && k + 1 == n && n > 1)
            across = (styleFlags & WzDbMlineStyle::kEndSquareCap) && !(p->m_flags & WzDbMlineImpl::kSuppressEndCaps);
        if (!across) continue;
        const WzMlineVertex& v = p->m_vertices[k];
        const WzGePoint3d ends[2] = {elementPoint(v, 0), elementPoint(v, elements - 1)};
        traits.setSelectionMarker(std::int64_t(k) + 33);
        setElementTraits(traits, styleElement(0), pDb, false);
        geometry.polyline(2, ends, &p->m_normal);
    }

    // Each element: runs of points, a run ending where a dash ends.
    for (std::uint32_t i = 0; i < elements; ++i)
    {
        std::vector<std::vector<WzGePoint3d>> runs;
        std::vector<WzGePoint3d> current;
        bool penUp = false;
        for (std::uint32_t k = 0; k < n; ++k)
        {
            const WzMlineVertex& v = p->m_vertices[k];
            if (i >= v.elementParams.length() || v.elementParams[i].segmentParams.isEmpty()) continue;
            const WzArray<double>& params = v.elementParams[i].segmentParams;
            const WzGePoint3d w = elementPoint(v, i);
            if (params.length() > 1)
            {
                if (std::fabs(params[1]) > 1e-10 && !penUp && !current.empty())
                {
                    current.push_back(w);
                    runs.push_back(std::move(current));
                    current.clear();
                }
                for (std::uint32_t j = 1; j < params.length(); ++j)
                {
                    current.push_back(w + v.direction * params[j]);
                    if (j % 2 == 0 && !current.empty())
                    {
                        runs.push_back(std::move(current));
                        current.clear();
                    }
                }
                penUp = (params.length() - 1) % 2 == 0;
            }
            else if (!penUp && !current.empty())
            {
                current.push_back(w);
                runs.push_back(std::move(current));
                current.clear();
            }
        }
        if (!current.empty())
        {
            if (closed) current.push_back(elementPoint(first, i));
            runs.push_back(std::move(current));
        }
        traits.setSelectionMarker(std::int64_t(i) + 1);
        setElementTraits(traits, styleElement(i), pDb, true);
        for (const std::vector<WzGePoint3d>& run : runs)
            if (run.size() >= 2) geometry.polyline(std::uint32_t(run.size()), run.data(), &p->m_normal);
    }
    return true;
}
