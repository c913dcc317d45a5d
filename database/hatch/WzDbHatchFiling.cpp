// The hatch's DWG fields (from WzDbHatch.fields.def) and DXF groups, and
// what a read repairs: numbers that are not finite, edges that make no
// curve, a gradient that is not a predefined solid fill.

#include <cmath>

#include "database/annotation/WzDbHatchContextData.h"
#include "database/annotation/WzDbObjectContextData.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDbHeldStateKinds.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchBoundaryFiling.h"
#include "database/hatch/WzDbHatchEdgeCurves.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
WzDbHatchImpl* hatchRecordOf(const WzDbObject* p) { return static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(p)); }

// The record the table is expanded for: the hatch (whose colour a DXF read
// sets) and its record; a DXF write of a group list also names the current
// scale's data, whose loops and pattern lines stand for the hatch's.
struct HatchFiling
{
    HatchFiling(const WzDbHatch& h, const WzDbHatchImpl& i)
        : hatch(const_cast<WzDbHatch&>(h)), impl(const_cast<WzDbHatchImpl&>(i))
    {
    }
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }

    WzDbHatch& hatch;
    WzDbHatchImpl& impl;
    const WzDbHatchScaleContextDataImpl* pScaleData = nullptr;
    // The pattern name DXF gives a solid fill.
    static constexpr const char16_t* kSolidName = u"SOLID";
};

// What the table's conditions see.
bool hatchGradientBlock(int version) { return since(version, WzDwgVersion::R2004); }
// Copy, undo and page records bring the hatch back as it is held: with the
// pattern and pixel size values a file leaves out for a solid fill or
// boundaries not derived.
bool hatchHeldState(WzDbFiler::Kind kind) { return carriesHeldStateOrCopy(kind); }
bool hatchAnyDerived(const HatchFiling& r)
{
    for (const WzDbHatchLoop& loop : r.impl.m_loops)
        if ((loop.m_loopType & WzDbHatchLoop::kDerived) != 0) return true;
    return false;
}
// Whether a DXF write carries the gradient groups; a stop without its value
// is refused before the first of them.
bool hatchWritesGradient(const HatchFiling& r, int version)
{
    const WzDbHatchImpl& p = r.impl;
    if (before(version, WzDwgVersion::R2004) || p.m_solidFill == 0 || p.m_gradientColors.isEmpty()) return false;
    if (p.m_gradientValues.length() < p.m_gradientColors.length()) throw WzError(eInvalidIndex);
    return true;
}

// Least sizes in bits: a bit long or bit double takes two, a raw double 64.
constexpr std::uint64_t kLeastLoopBits = 2 + 2 + 2;
constexpr std::uint64_t kLeastColorBits = 2 + 2 + 8;
constexpr std::uint64_t kLeastPointBits = 128;

// Kinds of filer that carry only the references of the loops.
bool filesOnlyReferences(WzDbFiler::Kind kind)
{
    return kind == WzDbFiler::IdTranslationFiler || kind == WzDbFiler::IdFiler || kind == WzDbFiler::PurgeFiler;
}

bool finitePoint(const WzGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool finiteVector(const WzGeVector2d& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// What a read keeps of the record: edges the geometry can make a curve of,
// polyline vertices, pattern lines, seed points and gradient stops whose
// numbers are finite; a scalar that is not finite gets its default. Answers
// how many items were dropped or reset.
std::uint32_t keepSoundHatchData(WzDbHatchImpl& r)
{
    std::uint32_t dropped = 0;
    const auto resetIfNotFinite = [&dropped](double& value, double fallback) {
        if (std::isfinite(value)) return;
        value = fallback;
        ++dropped;
    };
    const WzDbHatchImpl defaults;
    resetIfNotFinite(r.m_elevation, defaults.m_elevation);
    resetIfNotFinite(r.m_patternAngle, defaults.m_patternAngle);
    resetIfNotFinite(r.m_patternScale, defaults.m_patternScale);
    resetIfNotFinite(r.m_pixelSize, defaults.m_pixelSize);
    resetIfNotFinite(r.m_gradientShift, defaults.m_gradientShift);
    resetIfNotFinite(r.m_gradientTint, defaults.m_gradientTint);
    if (!std::isfinite(r.m_normal.x) || !std::isfinite(r.m_normal.y) || !std::isfinite(r.m_normal.z))
    {
        r.m_normal = defaults.m_normal;
        ++dropped;
    }
    for (WzDbHatchLoop& loop : r.m_loops)
    {
        if (loop.isPolyline())
        {
            WzArray<WzGePoint2d> vertices;
            WzArray<double> bulges;
            for (std::uint32_t i = 0; i < loop.m_vertices.length(); ++i)
            {
                const bool hasBulge = loop.m_hasBulges && i < loop.m_bulges.length();
                const double bulge = hasBulge ? loop.m_bulges[i] : 0.0;
                if (!finitePoint(loop.m_vertices[i]) || !std::isfinite(bulge))
                {
                    ++dropped;
                    continue;
                }
                vertices.append(loop.m_vertices[i]);
                if (hasBulge) bulges.append(bulge);
            }
            loop.m_vertices = vertices;
            loop.m_bulges = bulges;
            continue;
        }
        std::vector<WzDbHatchEdge> edges;
        for (WzDbHatchEdge& e : loop.m_edges)
        {
            try
            {
                (void)wzHatchEdgeCurve(e);
                edges.push_back(std::move(e));
            }
            catch (const WzError&)
            {
                // Counted: the edge makes no curve and goes.
                ++dropped;
            }
        }
        loop.m_edges = std::move(edges);
    }
    std::vector<WzHatchPatternLine> lines;
    for (WzHatchPatternLine& line : r.m_patternLines)
    {
        bool sound = std::isfinite(line.angle) && finitePoint(line.basePoint) && finiteVector(line.offset);
        for (double d : line.dashes) sound = sound && std::isfinite(d);
        if (sound)
            lines.push_back(std::move(line));
        else
            ++dropped;
    }
    r.m_patternLines = std::move(lines);
    WzArray<WzGePoint2d> seeds;
    for (const WzGePoint2d& p : r.m_seedPoints)
        if (finitePoint(p))
            seeds.append(p);
        else
            ++dropped;
    r.m_seedPoints = seeds;
    WzArray<double> values;
    WzArray<WzCmColor> colors;
    for (std::uint32_t i = 0; i < r.m_gradientValues.length(); ++i)
    {
        if (!std::isfinite(r.m_gradientValues[i]))
        {
            ++dropped;
            continue;
        }
        values.append(r.m_gradientValues[i]);
        if (i < r.m_gradientColors.length()) colors.append(r.m_gradientColors[i]);
    }
    for (std::uint32_t i = r.m_gradientValues.length(); i < r.m_gradientColors.length(); ++i)
        colors.append(r.m_gradientColors[i]);
    r.m_gradientValues = values;
    r.m_gradientColors = colors;
    return dropped;
}

WzDbAuditInfo* hatchFilerAudit(WzDbFiler* pFiler)
{
    WzDbFilerController* pController = pFiler ? pFiler->controller() : nullptr;
    return pController ? pController->auditInfo() : nullptr;
}

WzDbHostAppServices* hatchServices(WzDbFiler* pFiler, const WzDbHatchImpl& r)
{
    WzDbDatabase* pDb = pFiler ? pFiler->database() : nullptr;
    if (!pDb) pDb = r.m_pDatabase;
    return pDb ? pDb->appServices() : nullptr;
}

// The repairs after a read, reported to the running audit or as warnings.
void finishHatchRead(WzDbFiler* pFiler, const WzDbHatch* pHatch, WzDbHatchImpl& r)
{
    WzDbAuditInfo* pAudit = hatchFilerAudit(pFiler);
    WzDbHostAppServices* pServices = hatchServices(pFiler, r);
    const std::uint32_t dropped = keepSoundHatchData(r);
    if (dropped != 0)
    {
        const WzString text(u"Hatch data that make no geometry (numbers that are not finite, edges without a curve)");
        if (pAudit)
        {
            pAudit->reportError(pHatch, text, WzString(u"Removed."), WzString(u"Removed."));
            pAudit->errorsFound(std::int32_t(dropped));
            pAudit->errorsFixed(std::int32_t(dropped));
        }
        else if (pServices)
            pServices->warning(WzString(u"Hatch: ") + text + u" dropped");
    }
    if (r.m_associative != 0 && r.m_seedPoints.isEmpty()) r.m_seedPoints.append(WzGePoint2d(0.0, 0.0));
    if (r.m_gradientFill != 0 && (r.m_solidFill == 0 || r.m_patternType != WzDbHatchImpl::kPreDefined))
    {
        r.m_solidFill = 1;
        r.m_patternType = WzDbHatchImpl::kPreDefined;
        if (pAudit)
        {
            pAudit->reportError(pHatch,
                                WzString(u"Gradient Hatch with solid flag false and/or pattern type not kPreDefined"),
                                WzString(u"Fixed."), WzString(u"Fixed."));
            pAudit->errorsFound(1);
            pAudit->errorsFixed(1);
        }
        else if (pServices)
            pServices->warning(eGradientHatchInvalid, r.m_id.stub());
    }
    r.resetCaches();
}

// --- DXF -----------------------------------------------------------------------------------

constexpr int kHatchDxfDigits = 16;

// The next group's value, whatever its code; false at the end of the object.
bool takeNextHatchGroup(WzDbDxfFiler* pFiler)
{
    if (pFiler->atEndOfObject()) return false;
    return pFiler->nextGroupCode() != -1;
}

// One boundary path after its 92 group.
void readHatchPathDxf(WzDbDxfFiler* pFiler, std::vector<WzDbHatchLoop>& loops)
{
    const std::int32_t flags = pFiler->readInt32();
    loops.emplace_back();
    WzDbHatchLoop& loop = loops.back();
    loop.m_loopType = flags;
    loop.m_hasGeometry = true;
    if (loop.isPolyline())
        wzReadHatchPolylineDxf(pFiler, loop);
    else
    {
        wzReadHatchEdgesDxf(pFiler, loop, true);
    }
    if (!takeNextHatchGroup(pFiler)) return;
    const std::int32_t sources = pFiler->readInt32();
    for (std::int32_t i = 0; i < sources && takeNextHatchGroup(pFiler); ++i)
    {
        const WzDbObjectId id = pFiler->readObjectId();
        loop.m_sourceIds.append(id);
    }
}

void writeHatchPathDxf(WzDbDxfFiler* pFiler, const WzDbHatchLoop& loop)
{
    pFiler->writeInt32(92, loop.m_loopType);
    if (loop.isPolyline())
        wzWriteHatchPolylineDxf(pFiler, loop);
    else
        wzWriteHatchEdgesDxf(pFiler, loop);
    pFiler->writeInt32(97, std::int32_t(loop.m_sourceIds.length()));
    for (const WzDbObjectId& id : loop.m_sourceIds) pFiler->writeObjectId(330, id);
}
// --- The steps of WzDbHatch.fields.def ---

// A reserved 32-bit word of the gradient block, 0 when written; DXF gives it
// as 451.
struct HatchReserved
{
    static void readDwg(WzDbDwgFiler* pFiler, HatchFiling&) { pFiler->readInt32(); }
    static void writeDwg(WzDbDwgFiler* pFiler, const HatchFiling&) { pFiler->writeInt32(0); }
    static bool readDxf(WzDbDxfFiler*, int code, HatchFiling&) { return code == 451; }
    static void writeDxf(WzDbDxfFiler* pFiler, const HatchFiling& r)
    {
        if (hatchWritesGradient(r, pFiler->fileVersion())) pFiler->writeInt32(451, 0);
    }
};

// The gradient's stops: a value and a colour each (453 counts them in DXF,
// each 463 is a value, its colour follows).
struct HatchGradientStops
{
    static void readDwg(WzDbDwgFiler* pFiler, HatchFiling& f)
    {
        WzDbHatchImpl& r = f.impl;
        r.m_gradientColors.setLogicalLength(0);
        r.m_gradientValues.setLogicalLength(0);
        const std::uint32_t n = wzHatchFittingCount(pFiler, pFiler->readInt32(), kLeastColorBits);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            const double value = pFiler->readDouble();
            WzCmColor color;
            color.readDwg(pFiler);
            r.m_gradientValues.append(value);
            r.m_gradientColors.append(color);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const HatchFiling& f)
    {
        const WzDbHatchImpl& r = f.impl;
        const std::uint32_t n = r.m_gradientColors.length();
        if (r.m_gradientValues.length() < n) throw WzError(eInvalidIndex);
        pFiler->writeInt32(std::int32_t(n));
        for (std::uint32_t i = 0; i < n; ++i)
        {
            pFiler->writeDouble(r.m_gradientValues[i]);
            r.m_gradientColors[i].writeDwg(pFiler);
        }
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, HatchFiling& f)
    {
        WzDbHatchImpl& r = f.impl;
        if (code == 453)
        {
            r.m_gradientColors.setLogicalLength(0);
            r.m_gradientValues.setLogicalLength(0);
            return true;
        }
        if (code != 463) return false;
        r.m_gradientValues.append(pFiler->readDouble());
        if (pFiler->atEndOfObject()) return true;
        const int next = pFiler->nextGroupCode();
        pFiler->pushBackGroup();
        // Some writers give the true colour (421) without the index (63).
        if (next == 63 || next == 421)
        {
            WzCmColor color;
            color.readDxf(pFiler, 1);
            r.m_gradientColors.append(color);
        }
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const HatchFiling& f)
    {
        if (!hatchWritesGradient(f, pFiler->fileVersion())) return;
        const WzDbHatchImpl& r = f.impl;
        const std::uint32_t n = r.m_gradientColors.length();
        pFiler->writeInt32(453, std::int32_t(n));
        for (std::uint32_t i = 0; i < n; ++i)
        {
            pFiler->writeDouble(463, r.m_gradientValues[i]);
            r.m_gradientColors[i].writeDxf(pFiler, 1);
        }
    }
};

// The boundary paths: a count, then each path (92 in DXF, whose count 91
// is passed over when read).
struct HatchLoops
{
    static void readDwg(WzDbDwgFiler* pFiler, HatchFiling& f)
    {
        WzDbHatchImpl& r = f.impl;
        r.m_loops.clear();
        const std::uint32_t m = wzHatchFittingCount(pFiler, pFiler->readInt32(), kLeastLoopBits);
        for (std::uint32_t i = 0; i < m; ++i)
        {
            r.m_loops.emplace_back();
            wzReadHatchLoopDwg(pFiler, r.m_loops.back());
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const HatchFiling& f)
    {
        pFiler->writeInt32(std::int32_t(f.impl.m_loops.size()));
        for (const WzDbHatchLoop& loop : f.impl.m_loops) wzWriteHatchLoopDwg(pFiler, loop);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, HatchFiling& f)
    {
        if (code == 92) readHatchPathDxf(pFiler, f.impl.m_loops);
        return code == 91 || code == 92;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const HatchFiling& f)
    {
        const std::vector<WzDbHatchLoop>& loops = f.impl.m_loops;
        pFiler->writeInt32(91, std::int32_t(loops.size()));
        for (std::size_t i = 0; i < loops.size(); ++i)
        {
            // A loop of the scale's data stands for the hatch's when it has
            // geometry of its own.
            const bool scaled =
                f.pScaleData && i < f.pScaleData->m_loops.size() && f.pScaleData->m_loops[i].m_hasGeometry;
            writeHatchPathDxf(pFiler, scaled ? f.pScaleData->m_loops[i] : loops[i]);
        }
    }
};

// The pattern lines of a record held in memory (a solid fill keeps them).
struct HatchHeldPatternLines
{
    static void readDwg(WzDbDwgFiler* pFiler, HatchFiling& f) { wzReadHatchPatternLinesDwg(pFiler, f.impl.m_patternLines); }
    static void writeDwg(WzDbDwgFiler* pFiler, const HatchFiling& f)
    {
        wzWriteHatchPatternLinesDwg(pFiler, f.impl.m_patternLines);
    }
};

// The pattern lines (78 and each line's groups in DXF).
struct HatchPatternLines : HatchHeldPatternLines
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, HatchFiling& f)
    {
        if (code != 78) return false;
        wzReadHatchPatternLinesDxf(pFiler, f.impl.m_patternLines);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const HatchFiling& f)
    {
        if (f.impl.m_solidFill != 0) return;
        const bool scaled = f.pScaleData && !f.pScaleData->m_patternLines.empty();
        wzWriteHatchPatternLinesDxf(pFiler, scaled ? f.pScaleData->m_patternLines : f.impl.m_patternLines);
    }
};

// The seed points: a count (98 in DXF), then each point.
struct HatchSeedPoints
{
    static void readDwg(WzDbDwgFiler* pFiler, HatchFiling& f)
    {
        WzDbHatchImpl& r = f.impl;
        r.m_seedPoints.setLogicalLength(0);
        const std::uint32_t k = wzHatchFittingCount(pFiler, pFiler->readInt32(), kLeastPointBits);
        for (std::uint32_t i = 0; i < k; ++i) r.m_seedPoints.append(pFiler->readPoint2d());
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const HatchFiling& f)
    {
        pFiler->writeInt32(std::int32_t(f.impl.m_seedPoints.length()));
        for (const WzGePoint2d& p : f.impl.m_seedPoints) pFiler->writePoint2d(p);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, HatchFiling& f)
    {
        if (code != 98) return false;
        const std::int32_t count = pFiler->readInt32();
        for (std::int32_t i = 0; i < count && takeNextHatchGroup(pFiler); ++i)
            f.impl.m_seedPoints.append(pFiler->readPoint2d());
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const HatchFiling& f)
    {
        pFiler->writeInt32(98, std::int32_t(f.impl.m_seedPoints.length()));
        for (const WzGePoint2d& seed : f.impl.m_seedPoints) pFiler->writePoint2d(10, seed, kHatchDxfDigits);
    }
};

// Groups other writers give that the hatch passes over, and the entity's
// colour, which a hatch sets without passing it to its context data.
struct HatchOtherGroups
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, HatchFiling& f)
    {
        switch (code)
        {
        case 11:
        case 63:
        case 73:
        case 99: return true;
        case 62:
        case 420:
        case 430:
        {
            pFiler->pushBackGroup();
            WzCmColor color;
            color.readDxf(pFiler, 0);
            f.hatch.setColor(color, false);
            return true;
        }
        default: return false;
        }
    }
};

#define WZ_ROWS HatchFieldRows
#define WZ_ROWS_TABLE "database/hatch/WzDbHatch.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The hatch's groups up to the end of the object, each to the row or step
// of its code; the others go to the entity.
WzResult readHatchGroupsDxf(WzDbDxfFiler* pFiler, HatchFiling& filing)
{
    WzDbHatchImpl& r = filing.impl;
    r.m_loops.clear();
    r.m_seedPoints.setLogicalLength(0);
    r.m_patternLines.clear();
    wzfields::DxfGroupReader reader(pFiler, &r);
    while (!pFiler->atEndOfObject())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        reader.setCode(code);
        HatchFieldRows{}(reader, filing);
        if (!reader.taken()) r.readDxfGroup(&filing.hatch, pFiler, code, nullptr);
    }
    return eOk;
}
} // namespace

namespace
{
// The data of the current annotation scale that a group list of an
// annotative hatch fills or is written from; null for other filers, hatches
// that are not annotative and the default data. Data of another class
// throw WzError_NotThatKindOfClass.
WzDbHatchScaleContextDataImpl* scaleDataOfBag(const WzDbHatch* pHatch, WzDbFiler* pFiler)
{
    if (pFiler->kind() != WzDbFiler::BagFiler || !pHatch->isAnnotative()) return nullptr;
    const auto* p = static_cast<const WzDbHatchImpl*>(WzDbObjectImpl::getImpl(pHatch));
    const WzSmartPtr<WzDbObjectContextData> pData = p->currentScaleContextData(pHatch);
    if (!pData) return nullptr;
    auto* pHatchData = dynamic_cast<WzDbHatchScaleContextData*>(pData.get());
    if (!pHatchData) throw WzError_NotThatKindOfClass(pData->dynamicClass(), WzDbHatchScaleContextData::desc());
    if (pHatchData->isDefault()) return nullptr;
    // The data is owned by the hatch's set, which outlives this call.
    return static_cast<WzDbHatchScaleContextDataImpl*>(WzDbObjectImpl::getImpl(pHatchData));
}
} // namespace

std::uint32_t wzKeepSoundHatchData(WzDbHatchImpl& record) { return keepSoundHatchData(record); }

WzResult WzDbHatch::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzDbHatchImpl* p = hatchRecordOf(this);
    p->resetCaches();
    if (filesOnlyReferences(pFiler->kind()))
    {
        for (WzDbHatchLoop& loop : p->m_loops)
        {
            WzArray<WzDbObjectId> ids;
            const std::uint32_t n = wzHatchFittingCount(pFiler, pFiler->readInt32(), 1);
            for (std::uint32_t i = 0; i < n; ++i) ids.append(pFiler->readSoftPointerId());
            loop.m_sourceIds = ids;
        }
        return eOk;
    }
    HatchFiling filing(*this, *p);
    const WzResult read = wzfields::readDwgRows(pFiler, filing, HatchFieldRows{});
    finishHatchRead(pFiler, this, *p);
    return read;
}

void WzDbHatch::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbEntity::writeDwgFields(pFiler);
    const WzDbHatchImpl* p = hatchRecordOf(this);
    if (filesOnlyReferences(pFiler->kind()))
    {
        for (const WzDbHatchLoop& loop : p->m_loops)
        {
            pFiler->writeInt32(std::int32_t(loop.m_sourceIds.length()));
            for (const WzDbObjectId& id : loop.m_sourceIds) pFiler->writeSoftPointerId(id);
        }
        return;
    }
    wzfields::writeDwgTable(pFiler, HatchFiling(*this, *p), HatchFieldRows{});
}

WzResult WzDbHatch::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    WzDbHatchImpl* p = hatchRecordOf(this);
    p->resetCaches();
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbHatch"))) return eOk;
    // A group list of an annotative hatch carries the loops and pattern of
    // the current scale: they go to that scale's data, read and checked as
    // the hatch's own would be, and the hatch keeps its own.
    WzDbHatchScaleContextDataImpl* pScaleData = scaleDataOfBag(this, pFiler);
    std::vector<WzDbHatchLoop> ownLoops;
    std::vector<WzHatchPatternLine> ownLines;
    if (pScaleData)
    {
        ownLoops = p->m_loops;
        ownLines = p->m_patternLines;
    }
    WzResult read = eOk;
    try
    {
        HatchFiling filing(*this, *p);
        read = readHatchGroupsDxf(pFiler, filing);
    }
    catch (const WzError& e)
    {
        // What was read up to the bad group stays; the loader counts the
        // record as read short.
        read = e.code();
    }
    finishHatchRead(pFiler, this, *p);
    if (pScaleData)
    {
        pScaleData->m_loops = std::move(p->m_loops);
        pScaleData->m_patternLines = std::move(p->m_patternLines);
        pScaleData->m_strokesValid = false;
        p->m_loops = std::move(ownLoops);
        p->m_patternLines = std::move(ownLines);
        return read;
    }
    // A hatch made from a group list takes its lines from the pattern file.
    if (read == eOk && pFiler->kind() == WzDbFiler::BagFiler && !p->m_patternName.isEmpty() &&
        p->m_patternType == WzDbHatchImpl::kPreDefined && p->m_solidFill == 0)
    {
        p->m_patternLines.clear();
        p->makePatternLines();
    }
    return read;
}

void WzDbHatch::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbEntity::writeDxfFields(pFiler);
    const WzDbHatchImpl* p = hatchRecordOf(this);
    pFiler->writeSubclassMarker(WzString(u"AcDbHatch"));
    HatchFiling filing(*this, *p);
    filing.pScaleData = scaleDataOfBag(this, pFiler);
    wzfields::writeDxfTable(pFiler, filing, HatchFieldRows{});
}
