// The hatch's DWG fields (from WzDbHatch.fields.def) and DXF groups, and
// what a read repairs: numbers that are not finite, edges that make no
// curve, a gradient that is not a predefined solid fill.

#include <cmath>

#include "database/annotation/WzDbHatchContextData.h"
#include "database/annotation/WzDbObjectContextData.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDbCurveFiling.h"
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

// Codings of the field table.
namespace hatchcoding
{
struct BL {};
struct BS {};
struct B {};
struct BD {};
struct T {};
struct BN {};
} // namespace hatchcoding

// What the table's conditions see of the filer.
struct HatchFilingContext
{
    int v = 0;
    // Copy, undo and page records bring the hatch back as it is held: with
    // the pattern and pixel size values a file leaves out for a solid fill
    // or boundaries not derived.
    bool held = false;
    bool gradientBlock() const { return since(v, WzDwgVersion::R2004); }
    static bool anyDerived(const WzDbHatchImpl& r)
    {
        for (const WzDbHatchLoop& loop : r.m_loops)
            if ((loop.m_loopType & WzDbHatchLoop::kDerived) != 0) return true;
        return false;
    }
};

// Least sizes in bits: a bit long or bit double takes two, a raw double 64.
constexpr std::uint64_t kLeastLoopBits = 2 + 2 + 2;
constexpr std::uint64_t kLeastColorBits = 2 + 2 + 8;
constexpr std::uint64_t kLeastPointBits = 128;

class HatchDwgReader
{
public:
    HatchDwgReader(WzDbDwgFiler* pFiler, WzDbHatchImpl& record) : m_pFiler(pFiler), m_record(record) {}

    void field(bool when, hatchcoding::BL, std::int32_t& m)
    {
        if (when) m = m_pFiler->readInt32();
    }
    void field(bool when, hatchcoding::BS, std::int16_t& m)
    {
        if (when) m = m_pFiler->readInt16();
    }
    void field(bool when, hatchcoding::B, std::int16_t& m)
    {
        if (when) m = m_pFiler->readBool() ? 1 : 0;
    }
    // A number that is not finite leaves the field as it was (its default).
    void field(bool when, hatchcoding::BD, double& m)
    {
        if (!when) return;
        const double d = m_pFiler->readDouble();
        if (std::isfinite(d)) m = d;
    }
    void field(bool when, hatchcoding::T, WzString& m)
    {
        if (when) m = m_pFiler->readString();
    }
    void field(bool when, hatchcoding::BN, WzGeVector3d& m)
    {
        if (!when) return;
        const WzGeVector3d v = m_pFiler->readNormalDirection();
        if (wzcurves::isFinite(v)) m = wzcurves::validatedNormal(v, m_pFiler, &m_record);
    }

    void stepReserved(bool when, WzDbHatchImpl&)
    {
        if (when) m_pFiler->readInt32();
    }
    void stepGradientColors(bool when, WzDbHatchImpl& r)
    {
        if (!when) return;
        r.m_gradientColors.setLogicalLength(0);
        r.m_gradientValues.setLogicalLength(0);
        const std::uint32_t n = wzHatchFittingCount(m_pFiler, m_pFiler->readInt32(), kLeastColorBits);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            const double value = m_pFiler->readDouble();
            WzCmColor color;
            color.readDwg(m_pFiler);
            r.m_gradientValues.append(value);
            r.m_gradientColors.append(color);
        }
    }
    void stepLoops(bool when, WzDbHatchImpl& r)
    {
        if (!when) return;
        r.m_loops.clear();
        const std::uint32_t m = wzHatchFittingCount(m_pFiler, m_pFiler->readInt32(), kLeastLoopBits);
        for (std::uint32_t i = 0; i < m; ++i)
        {
            r.m_loops.emplace_back();
            wzReadHatchLoopDwg(m_pFiler, r.m_loops.back());
        }
    }
    void stepPatternLines(bool when, WzDbHatchImpl& r)
    {
        if (when) wzReadHatchPatternLinesDwg(m_pFiler, r.m_patternLines);
    }
    void stepSeedPoints(bool when, WzDbHatchImpl& r)
    {
        if (!when) return;
        r.m_seedPoints.setLogicalLength(0);
        const std::uint32_t k = wzHatchFittingCount(m_pFiler, m_pFiler->readInt32(), kLeastPointBits);
        for (std::uint32_t i = 0; i < k; ++i) r.m_seedPoints.append(m_pFiler->readPoint2d());
    }

private:
    WzDbDwgFiler* m_pFiler;
    WzDbHatchImpl& m_record;
};

class HatchDwgWriter
{
public:
    explicit HatchDwgWriter(WzDbDwgFiler* pFiler) : m_pFiler(pFiler) {}

    void field(bool when, hatchcoding::BL, std::int32_t m)
    {
        if (when) m_pFiler->writeInt32(m);
    }
    void field(bool when, hatchcoding::BS, std::int16_t m)
    {
        if (when) m_pFiler->writeInt16(m);
    }
    void field(bool when, hatchcoding::B, std::int16_t m)
    {
        if (when) m_pFiler->writeBool(m != 0);
    }
    void field(bool when, hatchcoding::BD, double m)
    {
        if (when) m_pFiler->writeDouble(m);
    }
    void field(bool when, hatchcoding::T, const WzString& m)
    {
        if (when) m_pFiler->writeString(m);
    }
    void field(bool when, hatchcoding::BN, const WzGeVector3d& m)
    {
        if (when) m_pFiler->writeNormalDirection(m);
    }

    void stepReserved(bool when, const WzDbHatchImpl&)
    {
        if (when) m_pFiler->writeInt32(0);
    }
    void stepGradientColors(bool when, const WzDbHatchImpl& r)
    {
        if (!when) return;
        const std::uint32_t n = r.m_gradientColors.length();
        if (r.m_gradientValues.length() < n) throw WzError(eInvalidIndex);
        m_pFiler->writeInt32(std::int32_t(n));
        for (std::uint32_t i = 0; i < n; ++i)
        {
            m_pFiler->writeDouble(r.m_gradientValues[i]);
            r.m_gradientColors[i].writeDwg(m_pFiler);
        }
    }
    void stepLoops(bool when, const WzDbHatchImpl& r)
    {
        if (!when) return;
        m_pFiler->writeInt32(std::int32_t(r.m_loops.size()));
        for (const WzDbHatchLoop& loop : r.m_loops) wzWriteHatchLoopDwg(m_pFiler, loop);
    }
    void stepPatternLines(bool when, const WzDbHatchImpl& r)
    {
        if (when) wzWriteHatchPatternLinesDwg(m_pFiler, r.m_patternLines);
    }
    void stepSeedPoints(bool when, const WzDbHatchImpl& r)
    {
        if (!when) return;
        m_pFiler->writeInt32(std::int32_t(r.m_seedPoints.length()));
        for (const WzGePoint2d& p : r.m_seedPoints) m_pFiler->writePoint2d(p);
    }

private:
    WzDbDwgFiler* m_pFiler;
};

// The rows of WzDbHatch.fields.def as one visit.
template <class V, class R> void visitHatchFields(V& visit, R& r, const HatchFilingContext& c)
{
#define WZ_HATCH_FIELD(WHEN, CODING, MEMBER) visit.field(bool(WHEN), hatchcoding::CODING{}, r.MEMBER);
#define WZ_HATCH_STEP(WHEN, STEP) visit.step##STEP(bool(WHEN), r);
#include "database/hatch/WzDbHatch.fields.def"
#undef WZ_HATCH_STEP
#undef WZ_HATCH_FIELD
}

bool filesHeldValues(WzDbFiler::Kind kind)
{
    return carriesHeldStateOrCopy(kind);
}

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

// The hatch's groups up to the end of the object.
WzResult readHatchGroupsDxf(WzDbDxfFiler* pFiler, WzDbHatch* pHatch, WzDbHatchImpl& r)
{
    r.m_loops.clear();
    r.m_seedPoints.setLogicalLength(0);
    r.m_patternLines.clear();
    while (!pFiler->atEndOfObject())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        switch (code)
        {
        case 2: r.m_patternName = pFiler->readStringValue(); break;
        case 10: r.m_elevation = pFiler->readPoint3d().z; break;
        case 11:
        case 63:
        case 73:
        case 99:
        case 451: break;
        case 41: r.m_patternScale = pFiler->readDouble(); break;
        case 47: r.m_pixelSize = pFiler->readDouble(); break;
        case 52: r.m_patternAngle = pFiler->readAngle(); break;
        case 62:
        case 420:
        case 430:
        {
            pFiler->pushBackGroup();
            WzCmColor color;
            color.readDxf(pFiler, 0);
            pHatch->setColor(color, false);
            break;
        }
        case 70: r.m_solidFill = pFiler->readInt16() == 1 ? 1 : 0; break;
        case 71: r.m_associative = pFiler->readInt16() == 1 ? 1 : 0; break;
        case 75: r.m_hatchStyle = pFiler->readInt16(); break;
        case 76: r.m_patternType = pFiler->readInt16(); break;
        case 77: r.m_patternDouble = pFiler->readInt16() == 1 ? 1 : 0; break;
        case 78: wzReadHatchPatternLinesDxf(pFiler, r.m_patternLines); break;
        case 91: break;
        case 92: readHatchPathDxf(pFiler, r.m_loops); break;
        case 98:
        {
            const std::int32_t count = pFiler->readInt32();
            for (std::int32_t i = 0; i < count && takeNextHatchGroup(pFiler); ++i)
                r.m_seedPoints.append(pFiler->readPoint2d());
            break;
        }
        case 210: r.m_normal = wzcurves::validatedNormal(pFiler->readVector3d(), pFiler, &r); break;
        case 450: r.m_gradientFill = pFiler->readInt32() != 0 ? 1 : 0; break;
        case 452: r.m_gradientOneColorMode = pFiler->readInt32() != 0 ? 1 : 0; break;
        case 453:
            r.m_gradientColors.setLogicalLength(0);
            r.m_gradientValues.setLogicalLength(0);
            break;
        case 460: r.m_patternAngle = pFiler->readDouble(); break;
        case 461: r.m_gradientShift = pFiler->readDouble(); break;
        case 462: r.m_gradientTint = pFiler->readDouble(); break;
        case 463:
        {
            r.m_gradientValues.append(pFiler->readDouble());
            if (pFiler->atEndOfObject()) break;
            const int next = pFiler->nextGroupCode();
            pFiler->pushBackGroup();
            // Some writers give the true colour (421) without the index (63).
            if (next == 63 || next == 421)
            {
                WzCmColor color;
                color.readDxf(pFiler, 1);
                r.m_gradientColors.append(color);
            }
            break;
        }
        case 470: r.m_gradientName = pFiler->readStringValue(); break;
        default: r.readDxfGroup(pHatch, pFiler, code, nullptr); break;
        }
    }
    return eOk;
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
    HatchFilingContext context;
    context.v = pFiler->fileVersion();
    context.held = filesHeldValues(pFiler->kind());
    HatchDwgReader reader(pFiler, *p);
    visitHatchFields(reader, *p, context);
    finishHatchRead(pFiler, this, *p);
    return eOk;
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
    HatchFilingContext context;
    context.v = pFiler->fileVersion();
    context.held = filesHeldValues(pFiler->kind());
    HatchDwgWriter writer(pFiler);
    visitHatchFields(writer, *p, context);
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
        read = readHatchGroupsDxf(pFiler, this, *p);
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
    pFiler->writePoint3d(10, WzGePoint3d(0.0, 0.0, p->m_elevation));
    pFiler->writeVector3d(210, p->m_normal);
    pFiler->writeString(2, p->m_solidFill != 0 ? WzString(u"SOLID") : p->m_patternName);
    pFiler->writeInt16(70, p->m_solidFill != 0 ? 1 : 0);
    pFiler->writeInt16(71, p->m_associative != 0 ? 1 : 0);
    const WzDbHatchScaleContextDataImpl* pScaleData = scaleDataOfBag(this, pFiler);
    pFiler->writeInt32(91, std::int32_t(p->m_loops.size()));
    for (std::size_t i = 0; i < p->m_loops.size(); ++i)
    {
        // A loop of the scale's data stands for the hatch's when it has
        // geometry of its own.
        const bool scaled = pScaleData && i < pScaleData->m_loops.size() && pScaleData->m_loops[i].m_hasGeometry;
        writeHatchPathDxf(pFiler, scaled ? pScaleData->m_loops[i] : p->m_loops[i]);
    }
    pFiler->writeInt16(75, p->m_hatchStyle);
    pFiler->writeInt16(76, p->m_patternType);
    if (p->m_solidFill == 0)
    {
        pFiler->writeAngle(52, p->m_patternAngle);
        pFiler->writeDouble(41, p->m_patternScale);
        pFiler->writeInt16(77, p->m_patternDouble != 0 ? 1 : 0);
        wzWriteHatchPatternLinesDxf(pFiler, pScaleData && !pScaleData->m_patternLines.empty()
                                                ? pScaleData->m_patternLines
                                                : p->m_patternLines);
    }
    if (HatchFilingContext::anyDerived(*p)) pFiler->writeDouble(47, p->m_pixelSize);
    pFiler->writeInt32(98, std::int32_t(p->m_seedPoints.length()));
    for (const WzGePoint2d& seed : p->m_seedPoints) pFiler->writePoint2d(10, seed, kHatchDxfDigits);
    if (before(pFiler->fileVersion(), WzDwgVersion::R2004) || p->m_solidFill == 0 || p->m_gradientColors.isEmpty())
        return;
    const std::uint32_t n = p->m_gradientColors.length();
    if (p->m_gradientValues.length() < n) throw WzError(eInvalidIndex);
    pFiler->writeInt32(450, p->m_gradientFill);
    pFiler->writeInt32(451, 0);
    pFiler->writeDouble(460, p->m_patternAngle);
    pFiler->writeDouble(461, p->m_gradientShift);
    pFiler->writeInt32(452, p->m_gradientOneColorMode);
    pFiler->writeDouble(462, p->m_gradientTint);
    pFiler->writeInt32(453, std::int32_t(n));
    for (std::uint32_t i = 0; i < n; ++i)
    {
        pFiler->writeDouble(463, p->m_gradientValues[i]);
        p->m_gradientColors[i].writeDxf(pFiler, 1);
    }
    pFiler->writeString(470, p->m_gradientName);
}
