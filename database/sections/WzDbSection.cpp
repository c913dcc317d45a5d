/*
 * Keeps a section's line, outline, directions and heights, checks edits to them, and carries them
 * through DWG, DXF and xdata. One list, m_vertices, holds the section line first and the back line
 * after it; m_sectionLineCount says where the first ends, and readers, writers and drawing all
 * split the list there. The accessors check the open mode and then work on WzDbSectionImpl. Edits
 * that alter the shape empty the cached cutting tools, so that none made from the old shape is
 * taken up again. Closing a new or changed section in a database tells the section manager and
 * gives a new one its settings and visual style.
 */
#include "database/sections/WzDbSection.h"

#include <algorithm>
#include <cmath>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/sections/WzDbSectionManager.h"
#include "database/sections/WzDbSectionSettings.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDbSection, WzDbEntity, AcDbSection)
WZ_DB_DEFINE_CREATOR(AcDbSection, &WzDbSection::pseudoConstructor)

namespace
{
WzDbSectionImpl* sectionImpl(const WzDbSection* p) noexcept
{
    return static_cast<WzDbSectionImpl*>(WzDbObjectImpl::getImpl(p));
}

// At or below this length the first segment gives no direction, and a height is refused.
constexpr double kSectionLength = 1e-10;
// A 3D point takes six bits at least in a DWG record.
constexpr std::uint64_t kMinPointBits = 6;

// Also tests directions, which setVerticalDirection passes in as a point.
bool finitePoint(const WzGePoint3d& p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The section-line vertices and then the rest of the outline, each list
// after its count. DWG counts are checked against the record before a point
// is read; DXF points come as groups 11 and 12 after their counts, each run
// ending at the first other group.
struct SectionVertices
{
    static std::int32_t readCount(WzDbDwgFiler* pFiler)
    {
        const std::int32_t count = pFiler->readInt32();
        // Dividing the bits left gives the largest count the record could hold: with 600 bits
        // left, 100 points pass and 101 are refused. This stops a damaged count from growing the
        // list without end.
        if (count < 0 || std::uint64_t(count) > pFiler->bitsLeft() / kMinPointBits) throw WzError(eObjectImproperlyRead);
        return count;
    }
    static void readPoints(WzDbDwgFiler* pFiler, std::int32_t count, WzArray<WzGePoint3d>& points)
    {
        for (std::int32_t i = 0; i < count; ++i)
        {
            const WzGePoint3d p = pFiler->readPoint3d();
            // A point that is not finite ends the whole DWG read by an exception; the DXF reader
            // only notes it and reports it in endDxf.
            if (!finitePoint(p)) throw WzError(eObjectImproperlyRead);
            points.append(p);
        }
    }
    static void readDwg(WzDbDwgFiler* pFiler, WzDbSectionImpl& r)
    {
        // readPoints appends, so the list must be emptied first or a second read would add to the
        // old outline.
        r.m_vertices.setLogicalLength(0);
        const std::int32_t lineCount = readCount(pFiler);
        readPoints(pFiler, lineCount, r.m_vertices);
        r.m_sectionLineCount = lineCount;
        // The second count is read only after the line's points, so it is measured against the
        // bits that are left by then.
        readPoints(pFiler, readCount(pFiler), r.m_vertices);
        // State, flags and vertical direction are read: the back line can be
        // made.
        r.addBackLineWhenMissing();
        // Needed even when no back line was added, since the tools in the cache come from the
        // vertices held before the read.
        r.invalidateCache();
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbSectionImpl& r)
    {
        // The count is brought into 0 .. length, so the two written counts add up to the list's
        // length. With four vertices and a line count of 2, two points go out after each count; a
        // line count of 9 would write 4 and then 0.
        const std::uint32_t n = std::min(std::uint32_t(std::max(r.m_sectionLineCount, 0)), r.m_vertices.length());
        pFiler->writeInt32(std::int32_t(n));
        for (std::uint32_t i = 0; i < n; ++i) pFiler->writePoint3d(r.m_vertices[i]);
        pFiler->writeInt32(std::int32_t(r.m_vertices.length() - n));
        for (std::uint32_t i = n; i < r.m_vertices.length(); ++i) pFiler->writePoint3d(r.m_vertices[i]);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbSectionImpl& r)
    {
        // False leaves the group to the other handlers; nothing has been read from it yet.
        if (code != 92 && code != 93) return false;
        const std::int32_t count = pFiler->readInt32();
        const int pointCode = code == 92 ? 11 : 12;
        // Stored as it came, even when negative or too large; endDxf brings it into range once the
        // points are known.
        if (code == 92) r.m_sectionLineCount = count;
        for (std::int32_t i = 0; i < count && !pFiler->isAtEndOfData(); ++i)
        {
            if (pFiler->nextGroupCode() != pointCode)
            {
                // The group belongs to the next field, so it is given back; otherwise that field
                // would be lost whenever a count promises more points than follow.
                pFiler->pushBackGroup();
                break;
            }
            const WzGePoint3d p = pFiler->readPoint3d();
            // Reading goes on after a bad point so that the filer stays in step with the groups;
            // the flag turns the read into an error at the end.
            if (!finitePoint(p))
                r.m_bReadRefused = true;
            else
                r.m_vertices.append(p);
        }
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbSectionImpl& r)
    {
        // The same split as in writeDwg, so both formats store the same line and outline for one
        // section.
        const std::uint32_t n = std::min(std::uint32_t(std::max(r.m_sectionLineCount, 0)), r.m_vertices.length());
        pFiler->writeInt32(92, std::int32_t(n));
        for (std::uint32_t i = 0; i < n; ++i) pFiler->writePoint3d(11, r.m_vertices[i]);
        pFiler->writeInt32(93, std::int32_t(r.m_vertices.length() - n));
        for (std::uint32_t i = n; i < r.m_vertices.length(); ++i) pFiler->writePoint3d(12, r.m_vertices[i]);
    }
    static WzResult endDxf(WzDbDxfFiler*, WzDbSectionImpl& r)
    {
        // Refused before the count is settled and a back line is made from an incomplete list.
        if (r.m_bReadRefused) return eObjectImproperlyRead;
        // A count beyond the points that came counts what came.
        r.m_sectionLineCount = std::clamp<std::int32_t>(r.m_sectionLineCount, 0, std::int32_t(r.m_vertices.length()));
        r.addBackLineWhenMissing();
        r.invalidateCache();
        return eOk;
    }
};

#define WZ_ROWS SectionFieldRows
#define WZ_ROWS_TABLE "database/sections/WzDbSection.fields.def"
#include "database/filing/WzDbFieldRows.inc"

struct SectionFiledClass
{
    using Impl = WzDbSectionImpl;
    using Rows = SectionFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbSection";
    static constexpr bool kDwgReadOpens = true;
    static void startDxf(WzDbSectionImpl& r)
    {
        // The vertices are appended group by group, so the list, the count and the refusal flag
        // must start afresh; a flag left from an earlier read would refuse this one too.
        r.m_vertices.setLogicalLength(0);
        r.m_sectionLineCount = 0;
        r.m_bReadRefused = false;
    }
    // Groups of the subclass no row takes are passed over.
    static void otherGroup(WzDbSection*, WzDbSectionImpl&, WzDbDxfFiler* pFiler, int) { pFiler->passOverGroup(); }
};

// Divides without a check: callers must rule out a zero vector first, as the distinct-points test
// in setVertices and the length tests elsewhere do.
WzGeVector3d unitOf(const WzGeVector3d& v) { return v / v.length(); }

} // namespace

// --- implementation record ----------------------------------------------------------------

WzDbSectionImpl::WzDbSectionImpl() { m_indicatorColor.setColorIndex(9); }

// Defined here, where WzDbSectionSettings is a complete type; the header only declares it, yet the
// record holds a smart pointer to it.
WzDbSectionImpl::~WzDbSectionImpl() = default;

std::int32_t WzDbSectionImpl::numVertices() const noexcept
{
    // A section set back to state 1 keeps its back line in the list, so the length alone would be
    // too many: four vertices with a line count of 2 give 2 here and 4 in the other states.
    if (m_state == WzDbSection::kPlane)
        return std::clamp<std::int32_t>(m_sectionLineCount, 0, std::int32_t(m_vertices.length()));
    return std::int32_t(m_vertices.length());
}

// Zero is the answer for each case without a plane: too few vertices, a first segment that is too
// short, no vertical direction, or one along the segment. Callers test for it before they make it
// a unit vector. For a vertical Z and a first segment along X the result is Z x X = Y. Its length
// is the sine of the angle between the two, so it is 1 only when they are perpendicular.
WzGeVector3d WzDbSectionImpl::normal() const
{
    if (m_vertices.length() < 2) return WzGeVector3d(0.0, 0.0, 0.0);
    const WzGeVector3d d = m_vertices[1] - m_vertices[0];
    // Written as "not greater" so that a length that is not a number is turned away as well.
    if (!(d.length() > kSectionLength) || m_verticalDir.isZeroLength()) return WzGeVector3d(0.0, 0.0, 0.0);
    const WzGeVector3d u = unitOf(d);
    if (m_verticalDir.isParallelTo(u)) return WzGeVector3d(0.0, 0.0, 0.0);
    return m_verticalDir.crossProduct(u);
}

WzGeVector3d WzDbSectionImpl::viewingDirection() const
{
    const WzGeVector3d n = normal();
    return (m_flags & WzDbSection::kViewingSide) ? n : -n;
}

// Works on a copy and stores it only after the last check, so a refusal leaves the section as it
// was.
WzResult WzDbSectionImpl::setVertices(const WzArray<WzGePoint3d>& points)
{
    const std::uint32_t n = points.length();
    if (n < 2 || (m_state != WzDbSection::kPlane && n < 4)) return eInvalidInput;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        if (!finitePoint(points[i])) return eInvalidInput;
        // Every pair is compared, not just neighbours: dropping a middle point makes two distant
        // points neighbours, and unitOf would divide by zero if they were equal.
        for (std::uint32_t j = i + 1; j < n; ++j)
            if (points[i].isEqualTo(points[j])) return eInvalidInput;
    }
    WzArray<WzGePoint3d> kept = points;
    // The index stays put after a removal, since the point that moved up must be tested against
    // the same predecessor. From (0,0,0), (5,0,0), (10,0,0), (10,5,0) the second point is dropped,
    // then the corner at (10,0,0) is kept, which leaves three points.
    for (std::uint32_t i = 1; i + 1 < kept.length();)
    {
        const WzGeVector3d d1 = unitOf(kept[i] - kept[i - 1]);
        const WzGeVector3d d2 = unitOf(kept[i + 1] - kept[i]);
        if (!d1.isParallelTo(d2))
        {
            ++i;
            continue;
        }
        // Parallel but opposite directions mean the line runs back over itself.
        if (d1.dotProduct(d2) < 0.0) return eInvalidInput;
        kept.removeAt(i);
    }
    const std::int32_t m = std::int32_t(kept.length());
    // Outside state 1 the last two points are the back line, so four points give a line count of
    // 2. When dropping collinear points leaves three or fewer, all of them count as section line.
    m_sectionLineCount = m_state != WzDbSection::kPlane && m > 3 ? m - 2 : m;
    m_vertices = kept;
    invalidateCache();
    return eOk;
}

// Safe to call repeatedly: once a back line is there, the count is below the list's length and
// nothing is added. It depends on the state, the flags and the vertical direction, so a reader
// must have set those first.
void WzDbSectionImpl::addBackLineWhenMissing()
{
    if (m_state == WzDbSection::kPlane) return;
    if (m_sectionLineCount < std::int32_t(m_vertices.length())) return;
    computeBackLine();
}

void WzDbSectionImpl::computeBackLine()
{
    const std::uint32_t n = m_vertices.length();
    // Too few points give no direction; two origin points are added instead, so the list still
    // ends in a back line and is not extended again.
    if (n < 2)
    {
        m_vertices.append(WzGePoint3d(0.0, 0.0, 0.0));
        m_vertices.append(WzGePoint3d(0.0, 0.0, 0.0));
        m_sectionLineCount = std::int32_t(n);
        invalidateCache();
        return;
    }
    const WzGePoint3d v0 = m_vertices[0];
    const WzGeVector3d first = m_vertices[1] - v0;
    double depth = first.length();
    // These stay as they are when no viewing direction can be found; the back line then lies on
    // the first segment.
    WzGePoint3d f0 = v0, f1 = m_vertices[1];
    if (depth > kSectionLength)
    {
        // The farthest reach, along the ray from V0 through V1, of the other
        // vertices' closest points.
        const WzGeVector3d u = first / depth;
        // Depth is the line's reach along the first segment. For (0,0,0), (10,0,0), (15,5,0) it
        // grows from 10 to 15.
        for (std::uint32_t i = 2; i < n; ++i) depth = std::max(depth, (m_vertices[i] - v0).dotProduct(u));
        const WzGeVector3d s = viewingDirection();
        if (!s.isZeroLength())
        {
            // The viewing direction need not have unit length, so it is scaled before the depth is
            // applied. With vertical Z and the viewing-side flag on, the example gives f0 =
            // (0,15,0).
            f0 = v0 + unitOf(s) * depth;
            // Moves from f0 along the first segment until level with the last vertex: here f1 =
            // (15,15,0), so the back line is parallel to the first segment.
            f1 = f0 + u * (m_vertices[n - 1] - f0).dotProduct(u);
        }
    }
    // The end opposite the last vertex goes in first, so the outline runs on around the boundary
    // and closes at V0; swapped, its sides would cross.
    m_vertices.append(f1);
    m_vertices.append(f0);
    m_sectionLineCount = std::int32_t(n);
    invalidateCache();
}

// Empties the records but keeps them linked, so the next generation can take one and refill it;
// releaseCache drops the records themselves.
void WzDbSectionImpl::invalidateCache()
{
    for (WzDbSectionCacheNode* p = m_pCache.get(); p; p = p->m_pNext.get())
    {
        p->setTool(WzModelerGeometryPtr(), 0.0, 0.0);
    }
}

void WzDbSectionImpl::releaseCache()
{
    // Unlinked one by one: a long list is not freed by recursion.
    while (m_pCache) m_pCache = std::move(m_pCache->m_pNext);
}

void WzDbSectionImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbEntityImpl::restoreAfterLoad(pObject, format, version);
    // The first item of the chain is the application name and the second the value, as
    // decomposeForSave builds them. Without xdata the result is null and the member keeps its
    // value.
    const auto secondItem = [&](const char16_t* app) -> WzResBufPtr {
        const WzResBufPtr pChain = pObject->xData(WzString(app));
        return pChain ? pChain->next() : WzResBufPtr();
    };
    if (const WzResBufPtr p = secondItem(u"IsSlice")) m_bSlice = p->int16Value() != 0;
    if (const WzResBufPtr p = secondItem(u"ThicknessDepth"))
    {
        const double depth = p->doubleValue();
        if (std::isfinite(depth)) m_thicknessDepth = depth;
    }
}

void WzDbSectionImpl::decomposeForSave(WzDbObject* pEntity, int, int)
{
    WzDbDatabase* pDb = pEntity->database();
    if (!pDb) return;
    // Xdata may only be attached under a registered application name, so both names are registered
    // before setXData.
    pDb->registerAppName(WzString(u"IsSlice"));
    pDb->registerAppName(WzString(u"ThicknessDepth"));
    WzResBufPtr pSlice = WzResBuf::newStringBuffer(1001, WzString(u"IsSlice"));
    pSlice->setNextBuffer(WzResBuf::newInt16Buffer(1070, m_bSlice ? 1 : 0).get());
    WzResBufPtr pDepth = WzResBuf::newStringBuffer(1001, WzString(u"ThicknessDepth"));
    pDepth->setNextBuffer(WzResBuf::newDoubleBuffer(1040, m_thicknessDepth).get());
    // A save may reach the entity while it is open for reading only, and setting xdata needs write
    // access.
    if (!pEntity->isWriteEnabled()) pEntity->upgradeOpen();
    pEntity->setXData(pSlice.get());
    pEntity->setXData(pDepth.get());
}

// --- entity -----------------------------------------------------------------------------------

WzDbSection::WzDbSection(WzDbSectionImpl* pImpl) noexcept : WzDbEntity(pImpl) {}

WzSmartPtr<WzDbSection> WzDbSection::createObject() { return wzCreateObjectWithImpl<WzDbSection, WzDbSectionImpl>(); }

WzRxObjectPtr WzDbSection::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

// The vertices go in before the direction, so that setVerticalDirection can test it against the
// first segment. If the points are refused the list stays empty and that test is skipped; if the
// direction is refused it stays zero, and so does normal().
WzSmartPtr<WzDbSection> WzDbSection::createSection(const WzArray<WzGePoint3d>& points, const WzGeVector3d& verticalDir)
{
    if (!WzDbSection::desc()) throw WzError(eNotInitializedYet);
    WzSmartPtr<WzDbSection> pSection = createObject();
    pSection->requireWriteOpen();
    pSection->setVertices(points);
    pSection->setVerticalDirection(verticalDir);
    return pSection;
}

std::int32_t WzDbSection::state() const
{
    requireReadOpen();
    return sectionImpl(this)->m_state;
}

void WzDbSection::setState(std::int32_t state)
{
    requireWriteOpen();
    WzDbSectionImpl& r = *sectionImpl(this);
    // Cleared before the comparison, so setting the state the section already has still ends a
    // slice.
    r.m_bSlice = false;
    if (r.m_state == state) return;
    r.m_state = state;
    // Going from 1 to 2 adds the back line. Going back to 1 leaves it in the list, hidden by
    // numVertices, and a later change to 4 finds it and adds none.
    r.addBackLineWhenMissing();
    r.invalidateCache();
}

WzString WzDbSection::name() const
{
    requireReadOpen();
    return sectionImpl(this)->m_name;
}

std::int32_t WzDbSection::numVertices() const
{
    requireReadOpen();
    return sectionImpl(this)->numVertices();
}

WzResult WzDbSection::getVertex(std::int32_t index, WzGePoint3d& point) const
{
    requireReadOpen();
    const WzDbSectionImpl& r = *sectionImpl(this);
    // The caller's point is left untouched on a refusal.
    if (index < 0 || index >= r.numVertices()) return eInvalidInput;
    point = r.m_vertices[std::uint32_t(index)];
    return eOk;
}

void WzDbSection::getVertices(WzArray<WzGePoint3d>& points) const
{
    requireReadOpen();
    const WzDbSectionImpl& r = *sectionImpl(this);
    const std::int32_t n = r.numVertices();
    // Appends to the caller's array; what it already holds stays in front.
    for (std::int32_t i = 0; i < n; ++i) points.append(r.m_vertices[std::uint32_t(i)]);
}

WzResult WzDbSection::setVertices(const WzArray<WzGePoint3d>& points)
{
    requireWriteOpen();
    return sectionImpl(this)->setVertices(points);
}

WzGeVector3d WzDbSection::verticalDirection() const
{
    requireReadOpen();
    return sectionImpl(this)->m_verticalDir;
}

WzResult WzDbSection::setVerticalDirection(const WzGeVector3d& direction)
{
    requireWriteOpen();
    WzDbSectionImpl& r = *sectionImpl(this);
    if (!finitePoint(WzGePoint3d(direction.x, direction.y, direction.z)) || direction.isZeroLength()) return eInvalidInput;
    if (r.m_vertices.length() >= 2)
    {
        const WzGeVector3d first = r.m_vertices[1] - r.m_vertices[0];
        // A direction along the first segment would leave normal() zero, and with it the viewing
        // direction and the place of the back line.
        if (first.isZeroLength() || first.isParallelTo(direction)) return eInvalidInput;
    }
    r.m_verticalDir = unitOf(direction);
    r.invalidateCache();
    return eOk;
}

double WzDbSection::heightAbove() const
{
    requireReadOpen();
    return sectionImpl(this)->m_heightAbove;
}

double WzDbSection::heightBelow() const
{
    requireReadOpen();
    return sectionImpl(this)->m_heightBelow;
}

WzResult WzDbSection::setHeightAbove(double height)
{
    requireWriteOpen();
    // The first test also refuses a value that is not a number, the second an infinite one.
    if (!(height > kSectionLength) || !std::isfinite(height)) return eInvalidInput;
    sectionImpl(this)->m_heightAbove = height;
    sectionImpl(this)->invalidateCache();
    return eOk;
}

WzResult WzDbSection::setHeightBelow(double height)
{
    requireWriteOpen();
    if (!(height > kSectionLength) || !std::isfinite(height)) return eInvalidInput;
    sectionImpl(this)->m_heightBelow = height;
    sectionImpl(this)->invalidateCache();
    return eOk;
}

std::int32_t WzDbSection::indicatorTransparency() const
{
    requireReadOpen();
    return sectionImpl(this)->m_indicatorTransparency;
}

WzCmColor WzDbSection::indicatorFillColor() const
{
    requireReadOpen();
    return sectionImpl(this)->m_indicatorColor;
}

bool WzDbSection::isLiveSectionEnabled() const
{
    requireReadOpen();
    return (sectionImpl(this)->m_flags & kLiveSectionEnabled) != 0;
}

void WzDbSection::enableLiveSection(bool enable)
{
    requireWriteOpen();
    WzDbSectionImpl& r = *sectionImpl(this);
    // Compared before the flag is written; asking for the present setting keeps the cached tools.
    if (((r.m_flags & kLiveSectionEnabled) != 0) != enable) r.releaseCache();
    // Only this bit changes: flags of 4 become 5 when enabled and 4 again when disabled, so the
    // viewing side is kept.
    r.m_flags = enable ? (r.m_flags | kLiveSectionEnabled) : (r.m_flags & ~kLiveSectionEnabled);
}

bool WzDbSection::isSlice() const
{
    requireReadOpen();
    return sectionImpl(this)->m_bSlice;
}

double WzDbSection::thicknessDepth() const
{
    requireReadOpen();
    return sectionImpl(this)->m_thicknessDepth;
}

WzGeVector3d WzDbSection::normal() const
{
    requireReadOpen();
    return sectionImpl(this)->normal();
}

WzGeVector3d WzDbSection::viewingDirection() const
{
    requireReadOpen();
    return sectionImpl(this)->viewingDirection();
}

WzDbObjectId WzDbSection::settingsId() const
{
    requireReadOpen();
    WzDbSectionImpl& r = *sectionImpl(this);
    WzDbDatabase* pDb = database();
    // The first call in a database creates the object although the method is const and needs only
    // read access; later calls return the stored id.
    if (r.m_settingsId.isNull() && pDb)
    {
        const WzSmartPtr<WzDbSectionSettings> pSettings = WzDbSectionSettings::createObject();
        r.m_settingsId = pDb->addObject(pSettings.get(), objectId());
    }
    return r.m_settingsId;
}

WzSmartPtr<WzDbSectionSettings> WzDbSection::getSettings(WzDb::OpenMode mode) const
{
    requireReadOpen();
    const WzDbSectionImpl& r = *sectionImpl(this);
    // Held settings win without a look at the mode or the database, so no settings object is
    // created for such a section.
    if (r.m_pHeldSettings) return r.m_pHeldSettings;
    const WzDbObjectId id = settingsId();
    if (id.isNull()) return WzSmartPtr<WzDbSectionSettings>();
    return checkedCast<WzDbSectionSettings>(id.openOrThrow(mode).get());
}

void WzDbSection::setHeldSettings(WzDbSectionSettings* pSettings)
{
    requireWriteOpen();
    sectionImpl(this)->m_pHeldSettings = WzSmartPtr<WzDbSectionSettings>(pSettings);
}

// Takes the most recently pushed record, or null when there is none. The record still points at
// the rest of the list until pushCacheNode links it again.
WzDbSectionCacheNodePtr WzDbSection::popCacheNode()
{
    WzDbSectionImpl& r = *sectionImpl(this);
    WzDbSectionCacheNodePtr pNode = r.m_pCache;
    if (pNode) r.m_pCache = pNode->m_pNext;
    return pNode;
}

void WzDbSection::pushCacheNode(const WzDbSectionCacheNodePtr& pNode)
{
    if (!pNode) return;
    WzDbSectionImpl& r = *sectionImpl(this);
    pNode->m_pNext = r.m_pCache;
    r.m_pCache = pNode;
}

void WzDbSection::subClose()
{
    WzDbEntity::subClose();
    WzDbDatabase* pDb = database();
    // Closing during a file read, or after mere reading, must not touch the manager or create
    // anything.
    if (!pDb || pDb->isReadingFile() || !isWriteEnabled()) return;
    const bool isNew = isNewlyCreated();
    // An erase or its undoing counts as well, so that the manager also hears of sections that go
    // or come back.
    if (isModified() || isNew || eraseStatusChanged())
    {
        WzDbObjectId managerId = pDb->sectionManagerId();
        WzSmartPtr<WzDbSectionManager> pManager;
        if (!managerId.isNull())
            pManager = checkedCast<WzDbSectionManager>(managerId.openOrThrow(WzDb::kForWrite).get());
        else
        {
            // The first section to need a manager creates it and enters it in the named objects
            // dictionary.
            pManager = WzDbSectionManager::createObject();
            const WzDbDictionaryPtr pNamed =
                checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get());
            pNamed->setAt(WzString(u"ACAD_SECTION_MANAGER"), pManager.get());
        }
        WzDbSectionManagerImpl::noteSection(pManager.get(), this);
    }
    if (isNew)
    {
        settingsId();
        // The style is made here because drawing only looks for it and never creates one.
        sectionVisualStyle(true);
    }
}

WzResult WzDbSection::subTransformBy(const WzGeMatrix3d& xform)
{
    requireWriteOpen();
    const WzGeVector3d x = xform.getCsXAxis(), y = xform.getCsYAxis(), z = xform.getCsZAxis();
    // Axes that are zero or parallel would flatten the outline or the vertical direction, so such
    // a matrix is passed over.
    if (x.isZeroLength() || y.isZeroLength() || z.isZeroLength() || x.isParallelTo(y) || y.isParallelTo(z) ||
        x.isParallelTo(z))
        return eOk;
    WzDbSectionImpl& r = *sectionImpl(this);
    r.invalidateCache();
    // The direction takes on the matrix's scale and is not made unit again: after a scale of 2 its
    // length is 2, and a height of 5 is drawn 10 away.
    r.m_verticalDir.transformBy(xform);
    for (std::uint32_t i = 0; i < r.m_vertices.length(); ++i) r.m_vertices[i].transformBy(xform);
    transformXData(this, xform);
    return eOk;
}

WzResult WzDbSection::subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const
{
    // Stricter than subTransformBy: a matrix that stretches the axes unequally is refused before
    // any copy is made.
    if (!xform.isUniScaledOrtho()) return eCannotTransformByNonUniformScaling;
    return WzDbEntity::subGetTransformedCopy(xform, pCopy);
}

WZ_FILED_DWG(WzDbSection, WzDbEntity, SectionFiledClass)
WZ_FILED_DXF(WzDbSection, WzDbEntity, SectionFiledClass)
