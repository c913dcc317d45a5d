// The bookkeeping objects of drawing views (version, objects to notify) and
// the complex entity.

#include <cmath>
#include <utility>

#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/viewobjects/WzIdComplexEntity.h"
#include "database/viewobjects/WzIdObjectToNotify.h"
#include "database/viewobjects/WzIdVersion.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiWorldDraw.h"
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

namespace
{
struct VersionFiling
{
    const WzDbObjectImpl* pImpl;
    std::int32_t version = 1;
    const WzDbObjectImpl* filedObject() const noexcept { return pImpl; }
};
#define WZ_ROWS VersionRows
#define WZ_ROWS_TABLE "database/viewobjects/WzIdVersion.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

WzSmartPtr<WzIdVersion> WzIdVersion::createObject() { return wzCreateObjectWithImpl<WzIdVersion, WzIdBookkeepingImpl>(); }
WzRxObjectPtr WzIdVersion::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
// The version object's filing (WzDbFiledClass.h): the rows visit a record
// of the filed version.
struct VersionFiledClass
{
    using Impl = WzIdBookkeepingImpl;
    using Rows = VersionRows;
    static constexpr bool kLeavesFailedRead = true;
    static VersionFiling filed(const WzDbObjectImpl* p) { return VersionFiling{p}; }
};
} // namespace

WZ_FILED_OBJECT_DWG(WzIdVersion, WzDbObject, VersionFiledClass)

// --- objects to notify

namespace
{
// Files carry the list; undo and page records carry it too, so that an
// object brought back from one keeps its list (a copy gets it from
// copyContentsFrom).
bool filesNotifyEntries(int kind)
{
    return kind == WzDbFiler::FileFiler || kind == WzDbFiler::UndoFiler || kind == WzDbFiler::PageFiler;
}
struct NotifyFiling
{
    std::vector<WzIdObjectToNotify::Entry>& entries;
    const WzDbObjectImpl* pImpl;
    // The entries a read announces (what a write files).
    std::int32_t count = std::int32_t(entries.size());
    const WzDbObjectImpl* filedObject() const noexcept { return pImpl; }
};
// An entry holds a 32-bit value at least (its object is a reference).
struct NotifyCountRead
{
    static void after(WzDbDwgFiler* pFiler, NotifyFiling& r)
    {
        if (r.count < 0 || std::uint64_t(r.count) * 2u > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
    }
    static void after(WzDbDxfFiler*, NotifyFiling&) {}
};
struct NotifyEntriesStep
{
    static void readDwg(WzDbDwgFiler* pFiler, NotifyFiling& r)
    {
        // The list read replaces the one held, and only once it is whole.
        std::vector<WzIdObjectToNotify::Entry> entries;
        for (std::int32_t i = 0; i < r.count; ++i)
        {
            WzIdObjectToNotify::Entry entry;
            entry.objectId = pFiler->readSoftPointerId();
            entry.value = pFiler->readInt32();
            entries.push_back(entry);
        }
        r.entries = std::move(entries);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const NotifyFiling& r)
    {
        for (const WzIdObjectToNotify::Entry& entry : r.entries)
        {
            pFiler->writeSoftPointerId(entry.objectId);
            pFiler->writeInt32(entry.value);
        }
    }
};
#define WZ_ROWS NotifyRows
#define WZ_ROWS_TABLE "database/viewobjects/WzIdObjectToNotify.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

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

// The objects' filing (WzDbFiledClass.h): the rows visit the entries the
// object holds; a read that fails leaves the list held.
struct WzIdObjectToNotifyFiledClass
{
    using Impl = WzIdBookkeepingImpl;
    using Rows = NotifyRows;
    static constexpr bool kLeavesFailedRead = true;
    static NotifyFiling filed(const WzDbObjectImpl* p, const WzIdObjectToNotify* pSelf)
    {
        return NotifyFiling{const_cast<std::vector<WzIdObjectToNotify::Entry>&>(pSelf->m_entries), p};
    }
};

WZ_FILED_OBJECT_DWG(WzIdObjectToNotify, WzDbObject, WzIdObjectToNotifyFiledClass)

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

// A count of records is refused when below 0 or when the bits left cannot
// hold that many records.
void idCheckRecordCount(WzDbDwgFiler* pFiler, std::int32_t n, std::uint64_t leastBits)
{
    if (n < 0 || std::uint64_t(n) * leastBits > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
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

void idReadLines(WzDbDwgFiler* pFiler, std::vector<WzIdComplexEntity::LineRecord>& lines, std::uint32_t n)
{
    for (std::uint32_t i = 0; i < n; ++i)
    {
        WzIdComplexEntity::LineRecord r;
        r.start = idPoint(pFiler);
        r.end = idPoint(pFiler);
        r.objectId = pFiler->readSoftPointerId();
        lines.push_back(r);
    }
}
void idReadCircles(WzDbDwgFiler* pFiler, std::vector<WzIdComplexEntity::CircleRecord>& circles, std::uint32_t n)
{
    for (std::uint32_t i = 0; i < n; ++i)
    {
        WzIdComplexEntity::CircleRecord r;
        r.centre = idPoint(pFiler);
        r.normal = idVector(pFiler);
        r.radius = idNumber(pFiler);
        circles.push_back(r);
    }
}
void idReadArcs(WzDbDwgFiler* pFiler, std::vector<WzIdComplexEntity::ArcRecord>& arcs, std::uint32_t n)
{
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

void idWriteLine(WzDbDwgFiler* pFiler, const WzIdComplexEntity::LineRecord& r)
{
    pFiler->writePoint3d(r.start);
    pFiler->writePoint3d(r.end);
    pFiler->writeSoftPointerId(r.objectId);
}
void idWriteCircle(WzDbDwgFiler* pFiler, const WzIdComplexEntity::CircleRecord& r)
{
    pFiler->writePoint3d(r.centre);
    pFiler->writeVector3d(r.normal);
    pFiler->writeDouble(r.radius);
}
void idWriteArc(WzDbDwgFiler* pFiler, const WzIdComplexEntity::ArcRecord& r)
{
    pFiler->writePoint3d(r.centre);
    pFiler->writeVector3d(r.normal);
    pFiler->writeDouble(r.radius);
    pFiler->writeVector3d(r.startVector);
    pFiler->writeDouble(r.sweep);
}

// What the complex entity's table files: its record lists and the first
// set's sizes.
struct ComplexFiling
{
    std::vector<WzIdComplexEntity::LineRecord>& lines;
    std::vector<WzIdComplexEntity::ArcRecord>& arcs;
    std::vector<WzIdComplexEntity::CircleRecord>& circles;
    std::uint32_t& firstLines;
    std::uint32_t& firstArcs;
    std::uint32_t& firstCircles;
    const WzDbObjectImpl* pImpl;
    // The count of the set read last (IdRecordCount checks it).
    std::int32_t count = 0;
    const WzDbObjectImpl* filedObject() const noexcept { return pImpl; }
};

struct IdLines
{
    static auto& records(const ComplexFiling& r) { return r.lines; }
    static std::uint32_t& first(const ComplexFiling& r) { return r.firstLines; }
    static constexpr std::uint64_t kLeastBits = kIdLineBits;
    static void read(WzDbDwgFiler* pFiler, const ComplexFiling& r) { idReadLines(pFiler, r.lines, std::uint32_t(r.count)); }
    static void write(WzDbDwgFiler* pFiler, const WzIdComplexEntity::LineRecord& record) { idWriteLine(pFiler, record); }
};
struct IdCircles
{
    static auto& records(const ComplexFiling& r) { return r.circles; }
    static std::uint32_t& first(const ComplexFiling& r) { return r.firstCircles; }
    static constexpr std::uint64_t kLeastBits = kIdCircleBits;
    static void read(WzDbDwgFiler* pFiler, const ComplexFiling& r) { idReadCircles(pFiler, r.circles, std::uint32_t(r.count)); }
    static void write(WzDbDwgFiler* pFiler, const WzIdComplexEntity::CircleRecord& record) { idWriteCircle(pFiler, record); }
};
struct IdArcs
{
    static auto& records(const ComplexFiling& r) { return r.arcs; }
    static std::uint32_t& first(const ComplexFiling& r) { return r.firstArcs; }
    static constexpr std::uint64_t kLeastBits = kIdArcBits;
    static void read(WzDbDwgFiler* pFiler, const ComplexFiling& r) { idReadArcs(pFiler, r.arcs, std::uint32_t(r.count)); }
    static void write(WzDbDwgFiler* pFiler, const WzIdComplexEntity::ArcRecord& record) { idWriteArc(pFiler, record); }
};

// The first and the last record of one set of one kind in its list.
template <class Kind, bool Second> std::pair<std::size_t, std::size_t> idSetRange(const ComplexFiling& r)
{
    const std::size_t first = Kind::first(r);
    return Second ? std::pair<std::size_t, std::size_t>(first, Kind::records(r).size())
                  : std::pair<std::size_t, std::size_t>(0, first);
}

// A read starts from empty lists, before the first count: a record that ends
// there leaves none of the lists it replaces.
struct ComplexClearStep
{
    static void readDwg(WzDbDwgFiler*, ComplexFiling& r)
    {
        r.lines.clear();
        r.arcs.clear();
        r.circles.clear();
        r.firstLines = r.firstArcs = r.firstCircles = 0;
    }
};

// The count of one set of one kind of record, checked against the bits
// left.
template <class Kind, bool Second> struct IdRecordCount
{
    static void after(WzDbDwgFiler* pFiler, ComplexFiling& r) { idCheckRecordCount(pFiler, r.count, Kind::kLeastBits); }
    static std::int32_t written(WzDbDwgFiler*, const ComplexFiling& r)
    {
        const auto range = idSetRange<Kind, Second>(r);
        return std::int32_t(range.second - range.first);
    }
};
using FirstLinesCount = IdRecordCount<IdLines, false>;
using FirstCirclesCount = IdRecordCount<IdCircles, false>;
using FirstArcsCount = IdRecordCount<IdArcs, false>;
using SecondLinesCount = IdRecordCount<IdLines, true>;
using SecondCirclesCount = IdRecordCount<IdCircles, true>;
using SecondArcsCount = IdRecordCount<IdArcs, true>;

// The records of one set of one kind: those read are appended (the first
// set's count kept once it is read); written, the set's part of the list.
template <class Kind, bool Second> struct IdRecordSetStep
{
    static void readDwg(WzDbDwgFiler* pFiler, ComplexFiling& r)
    {
        Kind::read(pFiler, r);
        if (!Second) Kind::first(r) = std::uint32_t(Kind::records(r).size());
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const ComplexFiling& r)
    {
        const auto& records = Kind::records(r);
        const auto range = idSetRange<Kind, Second>(r);
        for (std::size_t i = range.first; i < range.second; ++i) Kind::write(pFiler, records[i]);
    }
};
using FirstSetLines = IdRecordSetStep<IdLines, false>;
using FirstSetCircles = IdRecordSetStep<IdCircles, false>;
using FirstSetArcs = IdRecordSetStep<IdArcs, false>;
using SecondSetLines = IdRecordSetStep<IdLines, true>;
using SecondSetCircles = IdRecordSetStep<IdCircles, true>;
using SecondSetArcs = IdRecordSetStep<IdArcs, true>;

#define WZ_ROWS ComplexRows
#define WZ_ROWS_TABLE "database/viewobjects/WzIdComplexEntity.fields.def"
#include "database/filing/WzDbFieldRows.inc"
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

// The complex entity's filing (WzDbFiledClass.h): the rows visit its record
// lists; a read that fails leaves what it read.
struct WzIdComplexEntityFiledClass
{
    using Impl = WzDbEntityImpl;
    using Rows = ComplexRows;
    static constexpr bool kLeavesFailedRead = true;
    static ComplexFiling filed(const WzDbObjectImpl* p, const WzIdComplexEntity* pSelf)
    {
        auto* self = const_cast<WzIdComplexEntity*>(pSelf);
        return ComplexFiling{self->m_lines,      self->m_arcs,      self->m_circles, self->m_firstLines,
                             self->m_firstArcs, self->m_firstCircles, p};
    }
};

// An entity filed as an object is: opened, then its base's part and the rows.
WZ_FILED_OBJECT_DWG(WzIdComplexEntity, WzDbEntity, WzIdComplexEntityFiledClass)
