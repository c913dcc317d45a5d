/*
 * Cuts entities with section objects, caches the cuts and sorts boxes by the side of a section
 * they lie on. The manager finds a block's live section or makes a new one, and turns a section,
 * an entity and a transform into four lists of result entities. The map calls the manager the
 * first time a section and entity path are asked for and afterwards returns the stored record.
 * Three levels of locks guard it: one for the tables, one for the entries of a table and one for
 * each entry, held while its cut is made.
 */
#include "database/meshes/WzGiSectionGeometryManager.h"

#include "database/entities/WzDbEntity.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/sections/WzDbSection.h"
#include "database/sections/WzDbSectionManager.h"
#include "database/sections/WzDbSectionSettings.h"
#include "database/sections/WzSectionGeometryBuilder.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiPathNode.h"
#include "runtime/errors/WzError.h"

WZ_RX_DEFINE_MEMBERS(WzGiSectionGeometryManager, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzGiSectionGeometryMap, WzRxObject)

namespace
{
constexpr double kSectionTolerance = 1e-10;

// -1, 0 or 1: the side of the plane the whole box lies on, 0 when it
// crosses or touches it or lies on another side than the previous plane's.
std::int32_t classifyBoxAgainstPlane(const WzGePoint3d& origin, const WzGeVector3d& normal, const WzGeExtents3d& box,
                                     const std::int32_t* pPrevious)
{
    const WzGePoint3d& lo = box.minPoint();
    const WzGePoint3d& hi = box.maxPoint();
    // A signed distance along the normal, which has to be of unit length for the tolerance to be a
    // distance. Anything within 1e-10 of the plane counts as on it.
    auto side = [&](double x, double y, double z) {
        const double d = (x - origin.x) * normal.x + (y - origin.y) * normal.y + (z - origin.z) * normal.z;
        return d < -kSectionTolerance ? -1 : d > kSectionTolerance ? 1 : 0;
    };
    // The first corner already rules out a box that lies on another side than before, so the other
    // seven need no test.
    const std::int32_t first = side(lo.x, lo.y, lo.z);
    if (pPrevious && *pPrevious != first) return 0;
    // The bits of the number choose the corner: 5 is binary 101 and takes high x, low y, high z.
    // Corner 0 is the one tested above.
    for (int corner = 1; corner < 8; ++corner)
    {
        const double x = (corner & 1) ? hi.x : lo.x;
        const double y = (corner & 2) ? hi.y : lo.y;
        const double z = (corner & 4) ? hi.z : lo.z;
        if (side(x, y, z) != first) return 0;
    }
    return first;
}
} // namespace

// --- manager ---------------------------------------------------------------------------

WzGiSectionGeometryManager* WzGiSectionGeometryManager::instance()
{
    static WzStaticRxObject<WzGiSectionGeometryManagerImpl> s_manager;
    return &s_manager;
}

// Returns a null id whenever there is no usable live section; settingsId is written only on
// success.
WzDbObjectId WzGiSectionGeometryManagerImpl::findLiveSection(const WzDbObjectId& blockId, WzDbObjectId& settingsId)
{
    WzDbDatabase* pDb = blockId.database();
    if (blockId.isNull() || !pDb) return WzDbObjectId();
    const WzDbObjectId managerId = pDb->sectionManagerId();
    if (managerId.isNull()) return WzDbObjectId();
    WzDbObjectPtr pObject;
    if (managerId.openObject(pObject, WzDb::kForRead, false) != eOk) return WzDbObjectId();
    const auto* pManager = dynamic_cast<const WzDbSectionManager*>(pObject.get());
    if (!pManager) return WzDbObjectId();
    const WzDbObjectId sectionId = pManager->liveSectionId();
    // Lets go of the section manager before the section is opened.
    pObject = nullptr;
    WzDbObjectPtr pSectionObject;
    if (sectionId.isNull() || sectionId.openObject(pSectionObject, WzDb::kForRead, false) != eOk)
        return WzDbObjectId();
    const auto* pSection = dynamic_cast<const WzDbSection*>(pSectionObject.get());
    // The live section counts only for the block that owns it, so asking for another block finds
    // nothing.
    if (!pSection || pSection->ownerId() != blockId) return WzDbObjectId();
    // A cutting plane needs at least one segment and a vertical direction.
    if (pSection->numVertices() <= 1 || pSection->verticalDirection().isZeroLength()) return WzDbObjectId();
    settingsId = pSection->settingsId();
    return sectionId;
}

WzSmartPtr<WzGiDrawable> WzGiSectionGeometryManagerImpl::createSection(WzDbDatabase* pDb, const WzDbObjectId&,
                                                                      const WzArray<WzGePoint3d>& vertices,
                                                                      const WzGeVector3d& verticalDir,
                                                                      const double* pTopHeight,
                                                                      const double* pBottomHeight)
{
    if (!WzDbSection::desc() || !WzDbSectionSettings::desc()) return WzSmartPtr<WzGiDrawable>();
    const WzSmartPtr<WzDbSection> pSection = WzDbSection::createSection(vertices, verticalDir);
    if (pDb) pSection->applyDatabaseDefaults(pDb);
    if (pTopHeight) pSection->setHeightAbove(*pTopHeight);
    if (pBottomHeight) pSection->setHeightBelow(*pBottomHeight);
    // A given height makes a volume. Otherwise a line that ends where it starts, such as (0,0),
    // (5,0), (5,5), (0,0), makes a boundary, and so does a single vertex. An open line keeps the
    // state the section was created with.
    if (pTopHeight || pBottomHeight)
        pSection->setState(WzDbSection::kVolume);
    else if (!vertices.isEmpty() && vertices.first().distanceTo(vertices.last()) <= kSectionTolerance)
        pSection->setState(WzDbSection::kBoundary);
    pSection->enableLiveSection(true);
    // These settings are not looked up through an id; the section is handed them directly below.
    // They show the foreground, hide the intersection fill and set both transparencies to 0.
    const WzSmartPtr<WzDbSectionSettings> pSettings = WzDbSectionSettings::createObject();
    constexpr std::int32_t kLive = WzDbSectionSettings::kLiveSection;
    pSettings->setVisibility(kLive, WzDbSectionSettings::kForegroundGeometry, true);
    pSettings->setFillVisibility(kLive, WzDbSectionSettings::kIntersectionFill, false);
    pSettings->setFaceTransparency(kLive, WzDbSectionSettings::kForegroundGeometry, 0);
    pSettings->setEdgeTransparency(kLive, WzDbSectionSettings::kForegroundGeometry, 0);
    pSection->setHeldSettings(pSettings.get());
    return WzSmartPtr<WzGiDrawable>(pSection.get());
}

bool WzGiSectionGeometryManagerImpl::isLiveSectionEnabled(const WzGiDrawable* pSection)
{
    // A null pointer or a drawable of another class comes out of the cast as null and gives false.
    const auto* p = dynamic_cast<const WzDbSection*>(pSection);
    return p && p->isLiveSectionEnabled();
}

// Writes to result only after the cut has succeeded, so every return of false leaves it as it was.
bool WzGiSectionGeometryManagerImpl::generateSectionGeometry(const WzGiDrawable* pSectionDrawable,
                                                             const WzGiDrawable* pEntityDrawable,
                                                             const WzGeMatrix3d& xform, WzGiSectionGeometry& result)
{
    const auto* pSection = dynamic_cast<const WzDbSection*>(pSectionDrawable);
    const auto* pEntity = dynamic_cast<const WzDbEntity*>(pEntityDrawable);
    if (!pSection || !pEntity) return false;
    // A placed entity is cut where it is drawn: a transformed copy is cut
    // and the results go back by the inverse. An entity that cannot take
    // the transform stays and the section goes the other way instead.
    WzDbEntityPtr pPlaced;
    WzSmartPtr<WzDbSection> pMovedSection;
    bool transformBack = false;
    WzGeMatrix3d inverse;
    if (!xform.isEqualTo(WzGeMatrix3d::kIdentity))
    {
        // Both ways below need the inverse, which a flattening transform does not have.
        if (xform.isSingular()) return false;
        inverse = xform.inverse();
        const WzResult copied = pEntity->getTransformedCopy(xform, pPlaced);
        // Only this error leads to the second way; any other failure of the copy ends the cut.
        if (copied == eCannotTransformByNonUniformScaling)
        {
            pMovedSection = checkedCast<WzDbSection>(pSection->cloneObject().get());
            if (!pMovedSection) return false;
            if (const WzSmartPtr<WzDbSectionSettings> pSettings = pSection->getSettings(WzDb::kForRead))
                pMovedSection->setHeldSettings(pSettings.get());
            // The section moves into the entity's own coordinates: for an entity drawn stretched
            // by 2 in x, a plane at x = 10 cuts at x = 5. The results are then already in those
            // coordinates, so transformBack stays false.
            if (pMovedSection->transformBy(inverse) != eOk) return false;
            pSection = pMovedSection.get();
        }
        else if (copied != eOk || !pPlaced)
            return false;
        else
        {
            // pPlaced keeps the copy alive while pEntity points to it.
            pEntity = pPlaced.get();
            transformBack = true;
        }
    }
    WzSectionGeometryRequest lists;
    if (WzSectionGeometryBuilder::generate(pSection, pEntity, lists) != eOk) return false;
    // Asked of the drawable passed in, because pSection may be the moved clone by now. For a
    // section outside a database the boundary is dropped and the foreground takes on the entity's
    // properties.
    if (!pSectionDrawable->isPersistent())
    {
        lists.m_boundary.setLogicalLength(0);
        for (std::uint32_t i = 0; i < lists.m_foreground.length(); ++i)
            if (lists.m_foreground[i]) lists.m_foreground[i]->copyPropertiesFrom(pEntity, true);
    }
    // Takes the results from where the copy was cut to the entity's own coordinates. With a shift
    // of 100 in x, a cut at x = 130 comes back at 30.
    if (transformBack)
        for (WzArray<WzDbEntityPtr>* pList : {&lists.m_boundary, &lists.m_fill, &lists.m_background, &lists.m_foreground})
            for (std::uint32_t i = 0; i < pList->length(); ++i)
                if ((*pList)[i]) (*pList)[i]->transformBy(inverse);
    result.m_boundary = lists.m_boundary;
    result.m_fill = lists.m_fill;
    result.m_background = lists.m_background;
    result.m_foreground = lists.m_foreground;
    // Without foreground geometry the transparencies in result are not touched. With it, 50 stands
    // unless the section has settings to read.
    if (!lists.m_foreground.isEmpty())
    {
        result.m_faceTransparency = result.m_edgeTransparency = 50;
        if (const WzSmartPtr<WzDbSectionSettings> pSettings = pSection->getSettings(WzDb::kForRead))
        {
            constexpr std::int32_t kLive = WzDbSectionSettings::kLiveSection;
            constexpr std::int32_t kFront = WzDbSectionSettings::kForegroundGeometry;
            result.m_faceTransparency = pSettings->faceTransparency(kLive, kFront);
            result.m_edgeTransparency = pSettings->edgeTransparency(kLive, kFront);
        }
    }
    return true;
}

WzSmartPtr<WzGiSectionGeometryMap> WzGiSectionGeometryManagerImpl::createSectionGeometryMap()
{
    return WzSmartPtr<WzGiSectionGeometryMap>(new WzRxObjectImpl<WzGiSectionGeometryMapImpl>(this), kWzAttach);
}

// -2 means that no side can be given because the section is missing or is not in the plane state;
// otherwise the result is -1, 0 or 1.
std::int32_t WzGiSectionGeometryManagerImpl::classifyExtents(const WzGiDrawable* pSection, const WzGeExtents3d& box)
{
    WzSectionLine line;
    if (!pSection || !planeSectionLine(pSection, line)) return -2;
    return classifyAgainstLine(line, box);
}

bool WzGiSectionGeometryManagerImpl::planeSectionLine(const WzGiDrawable* pDrawable, WzSectionLine& line) const
{
    const auto* pSection = dynamic_cast<const WzDbSection*>(pDrawable);
    if (!pSection || pSection->state() != WzDbSection::kPlane) return false;
    // Emptied first, so that a line used before does not keep its old vertices.
    line.m_vertices.setLogicalLength(0);
    pSection->getVertices(line.m_vertices);
    line.m_verticalDir = pSection->verticalDirection();
    line.m_normal = pSection->normal();
    line.m_viewingDir = pSection->viewingDirection();
    return true;
}

// Every usable segment spans a plane with the vertical direction, and the box must be on the same
// side of all of them. With vertical (0,0,1), segment (10,0,0) from the origin and no reversal,
// the normal is (0,1,0): a box from y = 2 to 3 is on side 1 and gives -1, since the sign is turned
// at the end. A line without usable segments gives 0.
std::int32_t WzGiSectionGeometryManagerImpl::classifyAgainstLine(const WzSectionLine& line, const WzGeExtents3d& box)
{
    const WzGeVector3d& v = line.m_verticalDir;
    const bool reverse = line.m_viewingDir.dotProduct(line.m_normal) < 0.0;
    std::int32_t last = 0;
    bool any = false;
    for (std::uint32_t i = 0; i + 1 < line.m_vertices.length(); ++i)
    {
        const WzGePoint3d& a = line.m_vertices[i];
        const WzGeVector3d segment = line.m_vertices[i + 1] - a;
        // Repeated vertices give no direction, and a segment parallel to the vertical gives no
        // plane; both are passed over without affecting the result.
        if (segment.length() <= kSectionTolerance) continue;
        WzGeVector3d normal = v.crossProduct(segment);
        const double length = normal.length();
        if (length <= kSectionTolerance) continue;
        normal = normal / length;
        if (reverse) normal = -normal;
        const std::int32_t previous = last;
        // The first measured segment has nothing to agree with, so it gets no previous side. Once
        // the side is 0, no later segment can settle it and the loop ends.
        last = classifyBoxAgainstPlane(a, normal, box, any ? &previous : nullptr);
        any = true;
        if (last == 0) break;
    }
    return -last;
}

// --- map -------------------------------------------------------------------------------

WzGiSectionGeometryMapImpl::Table& WzGiSectionGeometryMapImpl::tableOf(const WzGiDrawable* pSection)
{
    WzMutexGuard guard(m_lock);
    std::unique_ptr<Table>* pSlot = nullptr;
    // A section in a database is found again by its id, whichever pointer is passed; one outside
    // has only its address to go by.
    if (pSection->isPersistent())
        pSlot = &m_persistent[pSection->id()];
    else
        pSlot = &m_transient[pSection];
    // The table lives on the heap, so the returned reference stays valid when other sections are
    // added after the lock is released. It ends with clear().
    if (!*pSlot) *pSlot = std::make_unique<Table>();
    return **pSlot;
}

template <class M, class K>
const WzGiSectionGeometry* WzGiSectionGeometryMapImpl::lookUp(M& entries, WzMutexAux& lock, const K& key,
                                                              const WzGiDrawable* pSection,
                                                              const WzGiDrawable* pEntity, const WzGeMatrix3d& xform)
{
    WzMutexGuard tableGuard(lock);
    auto it = entries.find(key);
    if (it != entries.end())
    {
        Entry& entry = *it->second;
        // Left before waiting for the entry, so that a long cut does not hold up threads asking
        // for other entities.
        tableGuard.leaveIfEntered();
        // A cut still running in another thread is waited for.
        WzMutexGuard entryGuard(entry.m_lock);
        return entry.m_pRecord.get();
    }
    Entry& entry = *(entries[key] = std::make_unique<Entry>());
    // The entry must be locked before the table is released. Otherwise another thread could find
    // the new entry, lock it first and take the missing record for a failed cut.
    WzMutexGuard entryGuard(entry.m_lock);
    tableGuard.leaveIfEntered();
    auto pRecord = std::make_unique<WzGiSectionGeometry>();
    bool made = false;
    try
    {
        // The cut goes into a separate record, so a half-filled one never reaches the entry. Later
        // calls with the same key get null after a failure and do not try again.
        made = m_pManager->generateSectionGeometry(pSection, pEntity, xform, *pRecord);
    }
    catch (const WzError&)
    {
        made = false;
    }
    // A failure is remembered as an entry without record.
    if (made) entry.m_pRecord = std::move(pRecord);
    return entry.m_pRecord.get();
}

const WzGiSectionGeometry* WzGiSectionGeometryMapImpl::sectionGeometry(const WzGiDrawable* pSection,
                                                                       const WzGiPathNode* pPath,
                                                                       const WzGiDrawable* pEntity,
                                                                       const WzGeMatrix3d& xform)
{
    if (!pSection || !m_pManager) return nullptr;
    Table& table = tableOf(pSection);
    // The ids from the entity up through the references holding it, the
    // outermost first; the walk ends at the first link outside a database.
    std::vector<std::uint64_t> keys;
    // For an entity inside reference A the walk meets the entity first and then A; inserting at
    // the front gives {A, entity}.
    for (const WzGiPathNode* p = pPath; p; p = p->parent())
    {
        const WzDbObjectId id = p->persistentDrawableId();
        if (id.isNull()) break;
        keys.insert(keys.begin(), std::uint64_t(reinterpret_cast<std::uintptr_t>(id.stub())));
    }
    // When the innermost node is outside a database there is nothing to file a cut under, so none
    // is made.
    if (keys.empty()) return nullptr;
    // An entity without references around it is filed by its single id, others by the whole path,
    // so the same entity under two references has two records. The transform is not part of the
    // key: a record keeps the one from the call that made it.
    if (keys.size() == 1)
        return lookUp(table.m_byDrawable, table.m_byDrawableLock, keys.front(), pSection, pEntity, xform);
    return lookUp(table.m_byPath, table.m_byPathLock, keys, pSection, pEntity, xform);
}

void WzGiSectionGeometryMapImpl::clear()
{
    // Destroys the tables with their entries, so record pointers handed out earlier must not be
    // used afterwards.
    WzMutexGuard guard(m_lock);
    m_persistent.clear();
    m_transient.clear();
}
