// The multiline entity: its DWG and DXF fields and its drawing as the
// polylines of its style's elements.

#include <cmath>
#include <vector>

#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/leaders/WzDbMline.h"
#include "database/leaders/WzDbMlineImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/leaders/WzDbMlineStyle.h"
#include "database/leaders/WzDbMlineStyleImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"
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

// --- the field table -----------------------------------------------------------------------------

namespace
{
// What the table's rows and steps file: the multiline's record and, while
// DXF groups come, the vertices read so far with the element they fill.
struct MlineFiled
{
    // The DWG numbers are checked where the record has them (after the
    // element count, and per vertex); DXF ones after the groups.
    static constexpr bool kChecksItsNumbers = true;

    MlineFiled(WzDbMline* pEntity, WzDbMlineImpl* pRecord) : pLine(pEntity), p(pRecord) {}
    const WzDbObjectImpl* filedObject() const noexcept { return p; }

    WzDbMline* pLine;
    WzDbMlineImpl* p;
    WzArray<WzMlineVertex> vertices;
    WzMlineElementParams* pParams = nullptr;
};

// DXF only: the style's name before its reference; a multiline without a
// style cannot be written.
struct MlineNamedStyle
{
    static void writeDxf(WzDbDxfFiler* pFiler, const MlineFiled& r)
    {
        WzDbObjectPtr pStyle;
        if (r.p->m_styleId.openObject(pStyle, WzDb::kForRead, false) != eOk ||
            !dynamic_cast<WzDbMlineStyle*>(pStyle.get()))
            throw WzError(eMLineStyleIsInvalid);
        pFiler->writeString(2, static_cast<WzDbMlineStyle*>(pStyle.get())->name());
    }
};

// The flags as kept, except that the vertex bit is written from the vertices.
std::int16_t mlineFiledFlags(const WzDbMlineImpl* p)
{
    const std::int16_t hasVertices = p->m_vertices.isEmpty() ? 0 : WzDbMlineImpl::kHasVertices;
    return std::int16_t((p->m_flags & 0xE) | hasVertices);
}

struct MlineFlags
{
    static void readDwg(WzDbDwgFiler* pFiler, MlineFiled& r) { r.p->m_flags = pFiler->readInt16(); }
    static void writeDwg(WzDbDwgFiler* pFiler, const MlineFiled& r) { pFiler->writeInt16(mlineFiledFlags(r.p)); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, MlineFiled& r)
    {
        if (code != 71) return false;
        r.p->m_flags = pFiler->readInt16();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const MlineFiled& r) { pFiler->writeInt16(71, mlineFiledFlags(r.p)); }
};

// A DWG record whose scale or start is no number is damaged.
struct MlineFiniteStart
{
    static void readDwg(WzDbDwgFiler*, MlineFiled& r)
    {
        wzcurves::requireFinite(wzcurves::isFinite(r.p->m_scale) && wzcurves::isFinite(r.p->m_startPoint));
    }
};

// DXF only: the number of vertices (a read hands it to the entity's groups).
struct MlineVertexCount
{
    static void writeDxf(WzDbDxfFiler* pFiler, const MlineFiled& r)
    {
        pFiler->writeInt16(72, std::int16_t(r.p->m_vertices.length()));
    }
};

// Reads up to the count's number of values of the value code that follow a
// count group; a group of another code ends the list early and is read as
// itself.
void readMlineParams(WzDbDxfFiler* pFiler, WzArray<double>& values, int valueCode)
{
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
}

// The vertices with their directions and, per element, the dash and fill
// parameters. DWG: the count (held to what the bits left can hold), then the
// vertices, the whole list kept only once read; DXF: groups 11, 12, 13, 74
// and 75 gather into the filing record (12, 13, 74 before any vertex and 75
// before any element are passed over unread).
struct MlineVertices
{
    static void readDwg(WzDbDwgFiler* pFiler, MlineFiled& r)
    {
        using wzcurves::isFinite;
        WzDbMlineImpl* p = r.p;
        // A vertex takes at least nine doubles of two bits and two counts of
        // two bits per element; a parameter at least two bits.
        const std::uint32_t count =
            fittingCount(pFiler, pFiler->readInt32(), 18 + 4 * std::uint64_t(p->m_numElements));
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
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const MlineFiled& r)
    {
        const WzDbMlineImpl* p = r.p;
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
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, MlineFiled& r)
    {
        WzMlineVertex* pVertex = r.vertices.isEmpty() ? nullptr : &r.vertices[r.vertices.length() - 1];
        switch (code)
        {
        case 11:
            r.vertices.append(WzMlineVertex());
            r.vertices[r.vertices.length() - 1].position = pFiler->readPoint3d();
            r.pParams = nullptr;
            return true;
        case 12:
            if (pVertex) pVertex->direction = pFiler->readVector3d();
            return true;
        case 13:
            if (pVertex) pVertex->miter = pFiler->readVector3d();
            return true;
        case 74:
            if (!pVertex) return true;
            pVertex->elementParams.append(WzMlineElementParams());
            r.pParams = &pVertex->elementParams[pVertex->elementParams.length() - 1];
            readMlineParams(pFiler, r.pParams->segmentParams, 41);
            return true;
        case 75:
            if (r.pParams) readMlineParams(pFiler, r.pParams->areaFillParams, 42);
            return true;
        default: return false;
        }
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const MlineFiled& r)
    {
        for (const WzMlineVertex& v : r.p->m_vertices)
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
};

#define WZ_ROWS MlineFieldRows
#define WZ_ROWS_TABLE "database/leaders/WzDbMline.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The multiline's DWG filing for its entry points (WzDbFiledClass.h): the
// rows visit MlineFiled; a read keeps what it read before a damaged part, as
// the entity's own part does, and one that succeeded drops the cached style
// value.
struct MlineFiledClass
{
    using Impl = WzDbMlineImpl;
    using Rows = MlineFieldRows;
    static constexpr bool kLeavesFailedRead = true;
    static MlineFiled filed(WzDbMlineImpl* p, const WzDbMline* pLine)
    {
        return MlineFiled(const_cast<WzDbMline*>(pLine), p);
    }
    static void store(const MlineFiled&, WzDbMlineImpl& r) { r.m_cachedValue = DBL_MAX; }
};
} // namespace

WZ_FILED_DWG(WzDbMline, WzDbEntity, MlineFiledClass)

WzResult WzDbMline::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    static const WzString kMarker(u"AcDbMline");
    if (!pFiler->atSubclassData(kMarker)) return eOk;
    WzDbMlineImpl* p = mlineImpl(this);
    MlineFiled filed(this, p);
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (!wzfields::readDxfGroupRows(pFiler, code, filed, MlineFieldRows{}))
            p->readDxfGroup(this, pFiler, code, nullptr);
    }
    for (const WzMlineVertex& v : filed.vertices)
        wzcurves::requireFinite(wzcurves::isFinite(v.position) && wzcurves::isFinite(v.direction) &&
                                wzcurves::isFinite(v.miter));
    wzcurves::requireFinite(wzcurves::isFinite(p->m_scale) && wzcurves::isFinite(p->m_startPoint));
    p->m_vertices = filed.vertices;
    // A file without the style reference draws with the drawing's "Standard".
    p->m_cachedValue = DBL_MAX;
    return eOk;
}

void WzDbMline::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    const MlineFiled filed(const_cast<WzDbMline*>(this),
                           static_cast<WzDbMlineImpl*>(requireReadOpen()));
    pFiler->writeSubclassMarker(WzString(u"AcDbMline"));
    wzfields::writeDxfTable(pFiler, filed, MlineFieldRows{});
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
