// The bookkeeping objects of drawing views (version, objects to notify) and
// the complex entity.

#include <cmath>
#include <utility>

#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/viewobjects/WzIdComplexEntity.h"
#include "database/viewobjects/WzIdObjectToNotify.h"
#include "database/viewobjects/WzIdVersion.h"
#include "graphics/gi/WzGiGeometry.h"
#include "graphics/gi/WzGiWorldDraw.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzIdVersion, WzDbObject, AcIdVersion)
WZ_DB_DEFINE_CREATOR(AcIdVersion, &WzIdVersion::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzIdObjectToNotify, WzDbObject, AcIdObjectToNotify)
WZ_DB_DEFINE_CREATOR(AcIdObjectToNotify, &WzIdObjectToNotify::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzIdComplexEntity, WzDbEntity, AcIdComplexEntity)
WZ_DB_DEFINE_CREATOR(AcIdComplexEntity, &WzIdComplexEntity::pseudoConstructor)

namespace
{
// The version and notification records mean nothing outside a DWG file: a
// DXF save takes them out of their dictionary, so that it writes them
// nowhere. No replacement is made.
class WzIdBookkeepingImpl : public WzDbObjectImpl
{
public:
    void decomposeEntryForSave(WzDbObject* pObject, int format, int version) override
    {
        WzDbObjectImpl::decomposeEntryForSave(pObject, format, version);
        if (format != 1) return;
        const WzDbObjectId ownerId = pObject->ownerId();
        if (ownerId.isNull()) return;
        const WzDbObjectPtr pOwner = ownerId.open(WzDb::kForWrite);
        if (auto* pDict = dynamic_cast<WzDbDictionary*>(pOwner.get())) pDict->removeById(pObject->id());
    }
};
}  // namespace

// --- version

WzSmartPtr<WzIdVersion> WzIdVersion::createObject() { return wzCreateObjectWithImpl<WzIdVersion, WzIdBookkeepingImpl>(); }
WzRxObjectPtr WzIdVersion::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzResult WzIdVersion::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk) return result;
    pFiler->readInt32();
    return eOk;
}

void WzIdVersion::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDwgFields(pFiler);
    pFiler->writeInt32(1);
}

// --- objects to notify

WzSmartPtr<WzIdObjectToNotify> WzIdObjectToNotify::createObject()
{
    return wzCreateObjectWithImpl<WzIdObjectToNotify, WzIdBookkeepingImpl>();
}
WzRxObjectPtr WzIdObjectToNotify::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

const std::vector<WzIdObjectToNotify::Entry>& WzIdObjectToNotify::entries() const
{
    requireReadOpen();
    return m_entries;
}

void WzIdObjectToNotify::appendEntry(const WzDbObjectId& id, std::int32_t value)
{
    requireWriteOpen();
    m_entries.push_back(Entry{id, value});
}

WzResult WzIdObjectToNotify::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk) return result;
    if (pFiler->kind() != WzDbFiler::FileFiler) return eOk;
    const std::int32_t n = pFiler->readInt32();
    // An entry holds a 32-bit value at least (its object is a reference).
    if (n < 0 || std::uint64_t(n) * 2u > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
    // The list read replaces the one held, and only once it is whole.
    std::vector<Entry> entries;
    for (std::int32_t i = 0; i < n; ++i)
    {
        Entry entry;
        entry.objectId = pFiler->readSoftPointerId();
        entry.value = pFiler->readInt32();
        entries.push_back(entry);
    }
    m_entries = std::move(entries);
    return eOk;
}

void WzIdObjectToNotify::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDwgFields(pFiler);
    if (pFiler->kind() != WzDbFiler::FileFiler) return;
    pFiler->writeInt32(std::int32_t(m_entries.size()));
    for (const Entry& entry : m_entries)
    {
        pFiler->writeSoftPointerId(entry.objectId);
        pFiler->writeInt32(entry.value);
    }
}

void WzIdObjectToNotify::copyContentsFrom(const WzRxObject* pSource)
{
    WzDbObject::copyContentsFrom(pSource);
    if (const auto* pFrom = dynamic_cast<const WzIdObjectToNotify*>(pSource)) m_entries = pFrom->m_entries;
}

// --- complex entity

namespace
{
// Least bits of a record in the data: a bit double takes two.
constexpr std::uint64_t kIdLineBits = 6 * 2;
constexpr std::uint64_t kIdCircleBits = 7 * 2;
constexpr std::uint64_t kIdArcBits = 11 * 2;

std::uint32_t idRecordCount(WzDbDwgFiler* pFiler, std::uint64_t leastBits)
{
    const std::int32_t n = pFiler->readInt32();
    if (n < 0 || std::uint64_t(n) * leastBits > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
    return std::uint32_t(n);
}

WzGePoint3d idPoint(WzDbDwgFiler* pFiler)
{
    const WzGePoint3d p = pFiler->readPoint3d();
    wzcurves::requireFinite(wzcurves::isFinite(p));
    return p;
}
WzGeVector3d idVector(WzDbDwgFiler* pFiler)
{
    const WzGeVector3d v = pFiler->readVector3d();
    wzcurves::requireFinite(wzcurves::isFinite(v));
    return v;
}
double idNumber(WzDbDwgFiler* pFiler)
{
    const double x = pFiler->readDouble();
    wzcurves::requireFinite(std::isfinite(x));
    return x;
}

void idReadLines(WzDbDwgFiler* pFiler, std::vector<WzIdComplexEntity::LineRecord>& lines)
{
    const std::uint32_t n = idRecordCount(pFiler, kIdLineBits);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        WzIdComplexEntity::LineRecord r;
        r.start = idPoint(pFiler);
        r.end = idPoint(pFiler);
        r.objectId = pFiler->readSoftPointerId();
        lines.push_back(r);
    }
}
void idReadCircles(WzDbDwgFiler* pFiler, std::vector<WzIdComplexEntity::CircleRecord>& circles)
{
    const std::uint32_t n = idRecordCount(pFiler, kIdCircleBits);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        WzIdComplexEntity::CircleRecord r;
        r.centre = idPoint(pFiler);
        r.normal = idVector(pFiler);
        r.radius = idNumber(pFiler);
        circles.push_back(r);
    }
}
void idReadArcs(WzDbDwgFiler* pFiler, std::vector<WzIdComplexEntity::ArcRecord>& arcs)
{
    const std::uint32_t n = idRecordCount(pFiler, kIdArcBits);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        WzIdComplexEntity::ArcRecord r;
        r.centre = idPoint(pFiler);
        r.normal = idVector(pFiler);
        r.radius = idNumber(pFiler);
        r.startVector = idVector(pFiler);
        r.sweep = idNumber(pFiler);
        arcs.push_back(r);
    }
}

template <class Record, class Write>
void idWriteRecords(WzDbDwgFiler* pFiler, const std::vector<Record>& records, std::size_t from, std::size_t to,
                    Write write)
{
    pFiler->writeInt32(std::int32_t(to - from));
    for (std::size_t i = from; i < to; ++i) write(records[i]);
}
} // namespace

WzSmartPtr<WzIdComplexEntity> WzIdComplexEntity::createObject()
{
    return wzCreateObjectWithImpl<WzIdComplexEntity, WzDbEntityImpl>();
}
WzRxObjectPtr WzIdComplexEntity::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

const std::vector<WzIdComplexEntity::LineRecord>& WzIdComplexEntity::lines() const
{
    requireReadOpen();
    return m_lines;
}
const std::vector<WzIdComplexEntity::ArcRecord>& WzIdComplexEntity::arcs() const
{
    requireReadOpen();
    return m_arcs;
}
const std::vector<WzIdComplexEntity::CircleRecord>& WzIdComplexEntity::circles() const
{
    requireReadOpen();
    return m_circles;
}
std::uint32_t WzIdComplexEntity::firstSetLines() const
{
    requireReadOpen();
    return m_firstLines;
}
std::uint32_t WzIdComplexEntity::firstSetArcs() const
{
    requireReadOpen();
    return m_firstArcs;
}
std::uint32_t WzIdComplexEntity::firstSetCircles() const
{
    requireReadOpen();
    return m_firstCircles;
}

void WzIdComplexEntity::setRecords(std::vector<LineRecord> lines, std::uint32_t firstLines,
                                   std::vector<ArcRecord> arcs, std::uint32_t firstArcs,
                                   std::vector<CircleRecord> circles, std::uint32_t firstCircles)
{
    requireWriteOpen();
    if (firstLines > lines.size() || firstArcs > arcs.size() || firstCircles > circles.size())
        throw WzError(eInvalidInput);
    m_lines = std::move(lines);
    m_arcs = std::move(arcs);
    m_circles = std::move(circles);
    m_firstLines = firstLines;
    m_firstArcs = firstArcs;
    m_firstCircles = firstCircles;
}

bool WzIdComplexEntity::subWorldDraw(WzGiWorldDraw* pWd)
{
    requireReadOpen();
    WzGiWorldGeometry& geometry = pWd->geometry();
    // One polyline through the second set's line ends, drawn once.
    if (m_lines.size() > m_firstLines)
    {
        WzArray<WzGePoint3d> points;
        for (std::size_t i = m_firstLines; i < m_lines.size(); ++i)
        {
            points.append(m_lines[i].start);
            points.append(m_lines[i].end);
        }
        const WzGeVector3d normal(0.0, 0.0, 1.0);
        geometry.polyline(points.length(), points.asArrayPtr(), &normal);
    }
    for (std::size_t i = m_firstArcs; i < m_arcs.size(); ++i)
    {
        const ArcRecord& a = m_arcs[i];
        geometry.circularArc(a.centre, a.radius, a.normal, a.startVector, a.sweep, 0);
    }
    for (std::size_t i = m_firstCircles; i < m_circles.size(); ++i)
        geometry.circle(m_circles[i].centre, m_circles[i].radius, m_circles[i].normal);
    return true;
}

WzResult WzIdComplexEntity::subExplode(WzArray<WzRxObjectPtr>&) const { return eOk; }

void WzIdComplexEntity::copyContentsFrom(const WzRxObject* pSource)
{
    WzDbEntity::copyContentsFrom(pSource);
    if (const auto* pFrom = dynamic_cast<const WzIdComplexEntity*>(pSource))
    {
        m_lines = pFrom->m_lines;
        m_arcs = pFrom->m_arcs;
        m_circles = pFrom->m_circles;
        m_firstLines = pFrom->m_firstLines;
        m_firstArcs = pFrom->m_firstArcs;
        m_firstCircles = pFrom->m_firstCircles;
    }
}

WzResult WzIdComplexEntity::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    m_lines.clear();
    m_arcs.clear();
    m_circles.clear();
    m_firstLines = m_firstArcs = m_firstCircles = 0;
    idReadLines(pFiler, m_lines);
    m_firstLines = std::uint32_t(m_lines.size());
    idReadCircles(pFiler, m_circles);
    m_firstCircles = std::uint32_t(m_circles.size());
    idReadArcs(pFiler, m_arcs);
    m_firstArcs = std::uint32_t(m_arcs.size());
    idReadLines(pFiler, m_lines);
    idReadCircles(pFiler, m_circles);
    idReadArcs(pFiler, m_arcs);
    return eOk;
}

void WzIdComplexEntity::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbEntity::writeDwgFields(pFiler);
    auto line = [pFiler](const LineRecord& r) {
        pFiler->writePoint3d(r.start);
        pFiler->writePoint3d(r.end);
        pFiler->writeSoftPointerId(r.objectId);
    };
    auto circle = [pFiler](const CircleRecord& r) {
        pFiler->writePoint3d(r.centre);
        pFiler->writeVector3d(r.normal);
        pFiler->writeDouble(r.radius);
    };
    auto arc = [pFiler](const ArcRecord& r) {
        pFiler->writePoint3d(r.centre);
        pFiler->writeVector3d(r.normal);
        pFiler->writeDouble(r.radius);
        pFiler->writeVector3d(r.startVector);
        pFiler->writeDouble(r.sweep);
    };
    idWriteRecords(pFiler, m_lines, 0, m_firstLines, line);
    idWriteRecords(pFiler, m_circles, 0, m_firstCircles, circle);
    idWriteRecords(pFiler, m_arcs, 0, m_firstArcs, arc);
    idWriteRecords(pFiler, m_lines, m_firstLines, m_lines.size(), line);
    idWriteRecords(pFiler, m_circles, m_firstCircles, m_circles.size(), circle);
    idWriteRecords(pFiler, m_arcs, m_firstArcs, m_arcs.size(), arc);
}
