// The leader's DWG and DXF fields (WzDbLeader.fields.def) with the steps the
// rows cannot say: the vertices, the ignored fields of older releases and
// the values the writers take from the effective style.

#include <cmath>
#include <cstdint>

#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/leaders/WzDbDimStyleNameStep.h"
#include "database/leaders/WzDbLeader.h"
#include "database/leaders/WzDbLeaderImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
using wzcurves::isFinite;
using wzcurves::isNonDefaultNormal;

using LeaderDimStyleName = WzDbDimStyleNameStep<WzDbLeaderImpl>;

// The vertex count and the vertices. A DWG count is checked against the bits
// left (a vertex takes at least six); DXF points grow the array one by one
// and their count (76) is only a hint.
struct LeaderVertices
{
    static void readDwg(WzDbDwgFiler* pFiler, WzDbLeaderImpl& r)
    {
        const std::int64_t count = pFiler->readInt32();
        if (count < 0 || std::uint64_t(count) * 6 > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
        WzArray<WzGePoint3d> vertices;
        for (std::int64_t i = 0; i < count; ++i)
        {
            const WzGePoint3d point = pFiler->readPoint3d();
            wzcurves::requireFinite(isFinite(point));
            vertices.append(point);
        }
        r.m_geometry.m_vertices = vertices;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbLeaderImpl& r)
    {
        pFiler->writeInt32(std::int32_t(r.m_geometry.m_vertices.length()));
        for (const WzGePoint3d& point : r.m_geometry.m_vertices) pFiler->writePoint3d(point);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbLeaderImpl& r)
    {
        if (code == 10)
        {
            r.m_geometry.m_vertices.append(pFiler->readPoint3d());
            return true;
        }
        if (code != 76) return false;
        pFiler->readInt16();
        return true;
    }
    // A hook line is written as an extra point one arrow size before the
    // last vertex, along the annotation direction (against it when the hook
    // runs the other way).
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbLeaderImpl& r)
    {
        const WzArray<WzGePoint3d>& v = r.m_geometry.m_vertices;
        pFiler->writeInt16(76, std::int16_t(v.length() + (r.m_hasHookLine ? 1 : 0)));
        for (std::uint32_t i = 0; i < v.length(); ++i)
        {
            if (r.m_hasHookLine && i + 1 == v.length())
            {
                const double h = r.m_geometry.m_hookLineSameDirection ? r.m_write.arrowSize : -r.m_write.arrowSize;
                pFiler->writePoint3d(10, v[i] + r.m_geometry.m_horizontalDirection * h);
            }
            pFiler->writePoint3d(10, v[i]);
        }
    }
    // The extra hook point goes; the vertices move onto the plane of the
    // first one.
    static WzResult endDxf(WzDbDxfFiler* pFiler, WzDbLeaderImpl& r)
    {
        WzArray<WzGePoint3d>& v = r.m_geometry.m_vertices;
        for (const WzGePoint3d& point : v)
            if (!isFinite(point)) return eObjectImproperlyRead;
        if (v.isEmpty()) return eDegenerateGeometry;
        if (v.length() > 2 && r.m_hasHookLine) v.removeAt(v.length() - 2);
        if (pFiler->kind() != WzDbFiler::BagFiler) r.m_planeOrigin = v[0];
        const WzGeVector3d& n = r.m_normal;
        const double length2 = n.dotProduct(n);
        if (length2 > 0.0)
            for (std::uint32_t i = 0; i < v.length(); ++i)
                v[i] = v[i] - n * ((v[i] - r.m_planeOrigin).dotProduct(n) / length2);
        return eOk;
    }
};

// R13 and R14 file the arrow size scaled by DIMSCALE.
struct LeaderOldArrowSize : wzfields::StoredAsRead
{
    static double written(WzDbDwgFiler*, const WzDbLeaderImpl& r) { return r.m_write.arrowSize * r.m_write.scale; }
};

// R13 and R14 file the by-block colour index; DXF keeps the index read.
struct LeaderByBlockColor : wzfields::StoredAsRead
{
    static std::int16_t written(WzDbDwgFiler*, const WzDbLeaderImpl& r) { return r.m_write.colorIndex; }
};

#define WZ_ROWS LeaderFieldRows
#define WZ_ROWS_TABLE "database/leaders/WzDbLeader.fields.def"
#include "database/filing/WzDbFieldRows.inc"

bool isByBlockLeaderColor(const WzCmColor& color)
{
    return color.isByBlock() || (color.colorMethod() == WzCmEntityColor::kByACI && color.colorIndex() == 0);
}

// The effective-style values the writers need.
void prepareLeaderWrite(const WzDbLeader* pLeader, const WzDbLeaderImpl* p)
{
    WzDbLeaderImpl::WriteValues& w = p->m_write;
    w.arrowSize = pLeader->dimasz();
    w.scale = pLeader->dimscale();
    w.gapTimesScale = pLeader->dimgap() * w.scale;
    w.arrowKind = pLeader->dimldrblk().isNull() ? 0 : 8;
    const bool byBlock = isByBlockLeaderColor(pLeader->dimclrd());
    w.colorIndex = p->m_byBlockColorIndex != -1 ? p->m_byBlockColorIndex : std::int16_t(pLeader->colorIndex());
    w.writes77 = p->m_byBlockColorIndex != -1 && byBlock;
}
} // namespace

WzResult WzDbLeader::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbCurve::readDwgFields(pFiler);
    if (result != eOk) return result;
    auto* p = static_cast<WzDbLeaderImpl*>(WzDbObjectImpl::getImpl(this));
    // The rows put their own members back when the read fails; the
    // vertices are kept here.
    const WzArray<WzGePoint3d> vertices = p->m_geometry.m_vertices;
    WzResult fields = eOk;
    try
    {
        fields = wzfields::readDwgTable(pFiler, *p, LeaderFieldRows{});
    }
    catch (...)
    {
        p->m_geometry.m_vertices = vertices;
        throw;
    }
    if (fields != eOk)
    {
        p->m_geometry.m_vertices = vertices;
        return fields;
    }
    p->recomputeHookLine();
    return eOk;
}

void WzDbLeader::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbCurve::writeDwgFields(pFiler);
    const auto* p = static_cast<const WzDbLeaderImpl*>(requireReadOpen());
    prepareLeaderWrite(this, p);
    if (p->m_write.arrowKind != 0 && before(pFiler->fileVersion(), WzDwgVersion::AC1013)) p->m_write.arrowKind = 4;
    wzfields::writeDwgTable(pFiler, *p, LeaderFieldRows{});
}

WzResult WzDbLeader::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbCurve::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbLeader"))) return eOk;
    auto* p = static_cast<WzDbLeaderImpl*>(WzDbObjectImpl::getImpl(this));
    const WzArray<WzGePoint3d> vertices = p->m_geometry.m_vertices;
    WzResult read = eOk;
    try
    {
        read = wzfields::readDxfTable(
            pFiler, *p, LeaderFieldRows{}, [&](int code) { p->readDxfGroup(this, pFiler, code, nullptr); },
            [p] { p->m_geometry.m_vertices.setLogicalLength(0); });
    }
    catch (...)
    {
        p->m_geometry.m_vertices = vertices;
        throw;
    }
    if (read != eOk) p->m_geometry.m_vertices = vertices;
    return read;
}

void WzDbLeader::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbCurve::writeDxfFields(pFiler);
    const auto* p = static_cast<const WzDbLeaderImpl*>(requireReadOpen());
    prepareLeaderWrite(this, p);
    pFiler->writeSubclassMarker(WzString(u"AcDbLeader"));
    // A bag filer gets the hook line as it would be now.
    const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
    const bool stored = p->m_hasHookLine;
    auto* q = const_cast<WzDbLeaderImpl*>(p);
    if (bag) q->recomputeHookLine();
    wzfields::writeDxfTable(pFiler, *p, LeaderFieldRows{});
    q->m_hasHookLine = stored;
}
