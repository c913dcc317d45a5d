/*
 * Serves a graphics model with state that is mostly made on first use: the reactor watching
 * external reference databases, the section manager, the live section and the section geometry.
 * The view property functions are static and keep nothing: one snapshots a view, the other turns
 * two snapshots into difference bits. The section code depends on awareness flags recorded per
 * viewport index; when a section changes, they select which nodes have their regions and contents
 * invalidated, so unaffected nodes keep what they drew.
 */
#include "graphics/gs/cache/WzGsModelHelper.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "database/dbcontext/WzDbBaseDatabasePE.h"
#include "database/meshes/WzGiSectionGeometryManager.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseReactor.h"
#include "geometry/base/WzGeSettings.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "gi/WzGiContext.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/view/WzGsViewBase.h"

namespace
{
// Null both for a null database and for one whose protocol object is of another type, so callers
// need a single test.
const WzDbBaseDatabasePE* gsDatabasePEOf(const WzDbDatabase* pDb)
{
    return pDb ? dynamic_cast<const WzDbBaseDatabasePE*>(databasePE(pDb)) : nullptr;
}
}  // namespace

// Told by the databases of external references a model shows when they go
// away. The registration the first database gave serves all the others.
class WzGsXrefUnloadReactorImpl : public WzDbBaseDatabasePE::DatabaseUnloadReactor
{
public:
    explicit WzGsXrefUnloadReactorImpl(WzGsBaseModel& model) : m_model(model) {}
    WzGsXrefUnloadReactorImpl(const WzGsXrefUnloadReactorImpl&) = delete;
    WzGsXrefUnloadReactorImpl& operator=(const WzGsXrefUnloadReactorImpl&) = delete;
    // Every database still watched forgets the registration: none may tell a
    // reactor that is gone.
    ~WzGsXrefUnloadReactorImpl() override
    {
        for (WzDbDatabase* pDb : m_watched)
            if (const WzDbBaseDatabasePE* pPE = gsDatabasePEOf(pDb))
                pPE->removeDatabaseUnloadReactor(pDb, m_registration.get());
    }

    void watch(WzDbDatabase* pDb)
    {
        // The lock covers the search and the insertion together, so two threads cannot both list
        // the same database.
        WzMutexGuard guard(m_lock);
        if (std::find(m_watched.begin(), m_watched.end(), pDb) != m_watched.end()) return;
        // Attached before it is listed: a refusal leaves it unwatched.
        if (const WzDbBaseDatabasePE* pPE = gsDatabasePEOf(pDb))
            m_registration = pPE->addDatabaseUnloadReactor(pDb, m_registration.get(), this);
        // A database without the protocol is listed as well: it appears in watched(), although no
        // registration was made with it.
        m_watched.push_back(pDb);
    }

    void databaseGoingAway(const WzDbDatabase* pDb) override
    {
        if (!pDb) return;
        // The model is told before m_lock is taken, so its marking runs without this lock held by
        // the call.
        m_model.markBlocksOfUnloadedDatabase(pDb);
        WzMutexGuard guard(m_lock);
        const auto it = std::find(m_watched.begin(), m_watched.end(), pDb);
        // Once erased, the database is no longer visited by the destructor, which would otherwise
        // use a pointer to a database that has gone.
        if (it != m_watched.end()) m_watched.erase(it);
    }

    std::vector<const WzDbDatabase*> watched() const
    {
        WzMutexGuard guard(m_lock);
        return std::vector<const WzDbDatabase*>(m_watched.begin(), m_watched.end());
    }

private:
    WzGsBaseModel& m_model;
    std::vector<WzDbDatabase*> m_watched;
    WzSmartPtr<WzDbDatabaseReactor> m_registration;
    mutable WzMutexAux m_lock;
};

WzGsModelHelper::WzGsModelHelper(WzGsBaseModel& model) : m_model(model) {}

// Defined here because the unique_ptr member needs the complete reactor class to delete it, and
// the header only declares that class.
WzGsModelHelper::~WzGsModelHelper() = default;

void WzGsModelHelper::setDatabaseMultithreaded(bool on, WzDbDatabase* pDb, std::uint32_t threads)
{
    // A repeated call with the same switch is ignored entirely, so a new thread count takes effect
    // only after switching off and on again.
    if (on == ((m_flags & kDatabaseMultithreaded) != 0)) return;
    m_threadCount = on ? threads : 0;
    // The mode follows the count, not the switch: on with 4 threads passes true, on with 0 threads
    // passes false, yet the flag below is set in both cases.
    if (const WzDbBaseDatabasePE* pPE = gsDatabasePEOf(pDb)) pPE->setMultiThreadedMode(pDb, m_threadCount >= 1);
    setFlags(kDatabaseMultithreaded, on);
}

void WzGsModelHelper::watchDatabase(WzDbDatabase* pDb)
{
    if (!pDb) return;
    {
        // This lock covers only the creation. The reactor is not replaced afterwards, and watch
        // takes the reactor's own lock.
        WzMutexGuard guard(m_reactorLock);
        if (!m_pReactor) m_pReactor = std::make_unique<WzGsXrefUnloadReactorImpl>(m_model);
    }
    m_pReactor->watch(pDb);
}

std::vector<const WzDbDatabase*> WzGsModelHelper::watchedDatabases() const
{
    return m_pReactor ? m_pReactor->watched() : std::vector<const WzDbDatabase*>();
}

// Overwrites the record's fields one by one, so a record can be reused without clearing it first.
void WzGsModelHelper::fillViewProps(WzGsViewPropsRecord& record, const WzGsViewImpl& view)
{
    record.viewportId = view.storedClientInfo().viewportObject;
    record.viewportObject = nullptr;
    record.regenClass = view.drawingMode();
    record.renderMode = view.mode();
    record.worldToEye = view.worldToEye();
    record.position = view.position();
    record.target = view.target();
    record.upVector = view.upVector();
    record.direction = view.position() - view.target();
    // Deviations at the world origin, or at the eye in perspective.
    WzGePoint3d at = WzGePoint3d::kOrigin;
    // The eye is the origin of eye space, so taking the origin through eyeToWorld gives its world
    // position.
    if (view.isPerspective()) at.transformBy(view.eyeToWorld());
    for (std::int32_t kind = 0; kind < 5; ++kind) record.deviations[kind] = view.deviationAt(kind, at);
    // The field rectangle is centred on the target in eye coordinates. With the target at (10, 5)
    // there, a width of 4 and a height of 2, it runs from (8, 4) to (12, 6).
    WzGePoint3d eyeTarget = view.target();
    eyeTarget.transformBy(view.worldToEye());
    const double hw = view.fieldWidth() * 0.5, hh = view.fieldHeight() * 0.5;
    record.fieldMin = WzGePoint2d(eyeTarget.x - hw, eyeTarget.y - hh);
    record.fieldMax = WzGePoint2d(eyeTarget.x + hw, eyeTarget.y + hh);
    // A clip that is off is stored as DBL_MAX, so two unclipped views compare equal whatever
    // distance each still holds.
    record.frontClip = view.isFrontClipped() ? view.frontClip() : DBL_MAX;
    record.backClip = view.isBackClipped() ? view.backClip() : DBL_MAX;
    record.frozenLayers = view.frozenLayers();
    record.scale = view.secondaryScale();
    record.device = view.device();
    record.further1 = nullptr;
    record.further2 = nullptr;
    record.visualStyle = view.visualStyle();
    record.changeFlags = 0;
}

namespace
{
// Compares entry by entry with the vector tolerance. The negated test makes a NaN count as a
// difference, which a plain greater-than would miss.
bool gsPropsMatricesDiffer(const WzGeMatrix3d& a, const WzGeMatrix3d& b)
{
    const double tol = WzGeSettings::defaultTolerance.vectorValue;
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            if (!(std::fabs(a(r, c) - b(r, c)) <= tol)) return true;
    return false;
}

bool gsPropsVectorsDiffer(const WzGeVector3d& a, const WzGeVector3d& b)
{
    const double tol = WzGeSettings::defaultTolerance.vectorValue;
    return !(std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol);
}
}  // namespace

std::uint32_t WzGsModelHelper::compareViewProps(const WzGsViewPropsRecord& a, const WzGsViewPropsRecord& b)
{
    // An empty record has nothing to compare, so every bit is reported and the caller sees a
    // complete change.
    if (a.regenClass == 0 || b.regenClass == 0) return kGsPropEverything;
    // The bits add up independently: snapshots differing only in render mode and scale give 0x4 |
    // 0x40000 = 0x40004.
    std::uint32_t bits = 0;
    if (a.viewportId != b.viewportId || a.viewportObject != b.viewportObject) bits |= kGsPropViewport;
    if (a.regenClass != b.regenClass) bits |= kGsPropRegenClass;
    if (a.renderMode != b.renderMode) bits |= kGsPropRenderMode;
    if (gsPropsMatricesDiffer(a.worldToEye, b.worldToEye)) bits |= kGsPropWorldToEye;
    // Only the first of the five deviations is compared; a change confined to the others sets no
    // bit. This test is exact, without a tolerance.
    if (a.deviations[0] != b.deviations[0]) bits |= kGsPropDeviation;
    if (!a.position.isEqualTo(b.position)) bits |= kGsPropPosition;
    if (!a.target.isEqualTo(b.target)) bits |= kGsPropTarget;
    if (gsPropsVectorsDiffer(a.upVector, b.upVector)) bits |= kGsPropUpVector;
    if (gsPropsVectorsDiffer(a.direction, b.direction)) bits |= kGsPropDirection;
    if (!a.fieldMin.isEqualTo(b.fieldMin) || !a.fieldMax.isEqualTo(b.fieldMax)) bits |= kGsPropField;
    if (a.frontClip != b.frontClip || a.backClip != b.backClip) bits |= kGsPropClips;
    if (a.frozenLayers != b.frozenLayers) bits |= kGsPropFrozenLayers;
    if (a.scale != b.scale) bits |= kGsPropScale;
    if (a.device != b.device) bits |= kGsPropDevice;
    if (a.further1 != b.further1) bits |= kGsPropFurther1;
    if (a.further2 != b.further2) bits |= kGsPropFurther2;
    if (a.visualStyle != b.visualStyle) bits |= kGsPropVisualStyle;
    return bits;
}

void WzGsModelHelper::collectModelViewports(WzGsViewportsInUse& record) const
{
    record.clear();
    std::vector<WzGsViewImpl*> views;
    m_model.viewsOfModel(views);
    for (auto it = views.rbegin(); it != views.rend(); ++it) record.add((*it)->viewportIndexFor(&m_model));
}

// --- sections ----------------------------------------------------------------------------------

namespace
{
// The awareness of a container for a viewport; past its records every bit.
std::uint32_t gsContainerAwareness(const WzGsContainerNode& c, std::uint32_t i)
{
    // The top bit of a stored record is masked off. An index past the records yields all bits, so
    // any awareness test on it succeeds and the container is examined rather than skipped: with
    // two records, index 2 gives 0xFFFFFFFF.
    const std::vector<std::uint32_t>& a = c.vpAwareness();
    return i < a.size() ? (a[i] & 0x7FFFFFFFu) : 0xFFFFFFFFu;
}

// Tested in both the containers' viewport records and the entity nodes' own flags, so the two must
// use the same bit.
constexpr std::uint32_t kSectionAware = 0x800000u;

// Every child of the draw list of viewport i that drew something a section
// cut (for i or, when given, any of the later indices) is redrawn and
// invalidated.
void gsInvalidateSectionedChildren(WzGsBaseModel& model, WzGsContainerNode& c, std::uint32_t i,
                                   const std::vector<std::uint32_t>& later)
{
    for (WzGsEntityNode* p : c.drawList(i))
    {
        // The container's record only says that some child may be affected; each child's own flags
        // decide here. The later viewports are consulted only until one matches.
        bool aware = (p->awareFlags(i) & kSectionAware) != 0;
        for (std::size_t k = 0; !aware && k < later.size(); ++k) aware = (p->awareFlags(later[k]) & kSectionAware) != 0;
        if (!aware) continue;
        // A container already marked changed skips the region step, but its child is invalidated
        // all the same.
        if (!(c.flags() & WzGsNode::kChanged)) model.invalidateNodeRegion(p, &c, true);
        p->invalidate(&c, nullptr, 0);
    }
}
}  // namespace

WzGiSectionGeometryManager* WzGsModelHelper::sectionManager()
{
    if (!m_sectionManager)
    {
        // The first view whose drawing context hands one: a model shown on
        // several devices finds its live sections whichever view came
        // first (a device without a manager still draws plain).
        std::vector<WzGsViewImpl*> views;
        // Repeated on each call until a manager is found, so a view added later can still supply
        // one.
        m_model.viewsOfModel(views);
        for (WzGsViewImpl* pView : views)
            if (const WzGiContext* pContext = pView ? pView->userGiContext() : nullptr)
            {
                m_sectionManager = pContext->sectionGeometryManager();
                if (dynamic_cast<WzGiSectionGeometryManager*>(m_sectionManager.get())) break;
                // An object of another type is released again; if it stayed, the null test above
                // would stop later calls from searching.
                m_sectionManager = nullptr;
            }
    }
    return dynamic_cast<WzGiSectionGeometryManager*>(m_sectionManager.get());
}

WzDbObjectId WzGsModelHelper::liveSection(const WzDbObjectId& blockId)
{
    // Only a found section is kept. A block without one leaves the id null, and the manager is
    // asked again on the next call.
    if (m_liveSection.isNull())
        if (WzGiSectionGeometryManager* pManager = sectionManager())
        {
            m_liveSection = pManager->findLiveSection(blockId, m_liveSectionOwner);
            if (!m_liveSection.isNull()) m_liveSectionKey = blockId;
        }
    // While one block's section is kept, a request for a different block gets a null id without
    // the manager being asked.
    return !m_liveSection.isNull() && blockId == m_liveSectionKey ? m_liveSection : WzDbObjectId();
}

WzRxObjectPtr WzGsModelHelper::sectionGeometry()
{
    const WzGsBaseModel::Sectioning& s = m_model.sectioning();
    if (!m_sectionGeometry && s.enabled && !s.points.empty())
        if (WzGiSectionGeometryManager* pManager = sectionManager())
        {
            std::vector<WzGsViewImpl*> views;
            m_model.viewsOfModel(views);
            // The database comes from the first view's context; without a view or a context the
            // section is created with a null database.
            const WzGiContext* pContext = views.empty() ? nullptr : views.front()->userGiContext();
            WzArray<WzGePoint3d> points;
            // Copied because createSection is given a WzArray, which the sectioning settings do
            // not use for their points.
            for (const WzGePoint3d& p : s.points) points.push_back(p);
            const WzSmartPtr<WzGiDrawable> pSection =
                pManager->createSection(pContext ? pContext->database() : nullptr,
                                        s.ownVisualStyle ? s.visualStyle : WzDbObjectId(), points, s.normal,
                                        s.useTop ? &s.top : nullptr, s.useBottom ? &s.bottom : nullptr);
            m_sectionGeometry = WzRxObjectPtr(pSection.get());
        }
    return m_sectionGeometry;
}

void WzGsModelHelper::dropSectionGeometry()
{
    // Released first, so the next sectionGeometry call builds a new section from the settings then
    // in force.
    m_sectionGeometry = nullptr;
    std::vector<WzGsViewImpl*> views;
    m_model.viewsOfModel(views);
    for (WzGsViewImpl* pView : views)
    {
        // Awareness is recorded per viewport index, and the model's index can differ from view to
        // view, so it is fetched for each one.
        const std::uint32_t i = pView->viewportIndexFor(&m_model);
        for (const DrawableHolder& holder : pView->drawables())
        {
            // A view may show drawables of several models; only the holders of this one are
            // handled.
            if (holder.model.get() != &m_model) continue;
            WzGsNode* pNode = holder.rootNode;
            // A holder without a root node may still have a drawable whose node belongs to this
            // model, so that is looked up before giving up.
            if (!pNode)
                if (const WzGiDrawablePtr pDrawable = pView->drawableOf(holder))
                    pNode = WzGsNode::ofDrawable(pDrawable.get(), &m_model);
            if (!pNode || pNode->model() != &m_model) continue;
            if (pNode->isContainer())
            {
                auto& c = static_cast<WzGsContainerNode&>(*pNode);
                // No later indices are passed, because the loop over the views reaches each
                // viewport in its own turn.
                if (gsContainerAwareness(c, i) & kSectionAware) gsInvalidateSectionedChildren(m_model, c, i, {});
            }
            else if (pNode->nodeType() == WzGsNode::kEntityNode && (pNode->awareFlags(i) & kSectionAware))
            {
                m_model.invalidateNodeRegion(static_cast<WzGsEntityNode*>(pNode), nullptr, true);
                pNode->invalidate(nullptr, nullptr, 0);
            }
        }
    }
    // Block nodes, which keep shared definitions cut by the section, are not
    // made by this model yet: nothing else holds cut geometry.
}

void WzGsModelHelper::clearLiveSection()
{
    m_liveSection = m_liveSectionOwner = m_liveSectionKey = WzDbObjectId();
}

// Works in two modes. While a live section is kept, only that section or its owner matters, and
// its block is invalidated before the kept ids are cleared. Otherwise the manager decides whether
// the drawable is an enabled live section, and the block is the given parent or, failing that, the
// owner opened from the database.
void WzGsModelHelper::noteModified(WzGsNode* pNode, WzGiDrawable* pDrawable, WzGiDrawable* pParent)
{
    if (!pDrawable) return;
    const WzGsBaseModel::OpenDrawableFn open = m_model.openDrawableFn();
    if (!m_liveSection.isNull())
    {
        const WzDbObjectId id = pDrawable->id();
        // Any other drawable ends the call here, so ordinary edits never reach the manager while a
        // section is kept.
        if (id.isNull() || (id != m_liveSection && id != m_liveSectionOwner)) return;
        // The section itself names its block as the parent when there is one.
        WzGiDrawablePtr pBlock;
        if (id == m_liveSection && pParent)
            invalidateSectionedContent(pParent);
        else if (open && (pBlock = open(m_liveSectionKey)))
            invalidateSectionedContent(pBlock.get());
        // Has to come after the invalidation, which may open the block through m_liveSectionKey.
        // Clearing makes the next liveSection call ask the manager afresh.
        clearLiveSection();
        return;
    }
    // Without a node no manager is looked up and the call ends on the next line.
    WzGiSectionGeometryManager* pManager = pNode ? sectionManager() : nullptr;
    if (!pManager || !pManager->isLiveSectionEnabled(pDrawable)) return;
    if (pParent)
    {
        invalidateSectionedContent(pParent);
        return;
    }
    const auto* pObject = dynamic_cast<const WzDbObject*>(pDrawable);
    if (!pObject || !open) return;
    if (const WzGiDrawablePtr pBlock = open(pObject->ownerId())) invalidateSectionedContent(pBlock.get());
}

// A block whose node is missing in this model, or is not a container, has no children to
// invalidate and is left alone.
void WzGsModelHelper::invalidateSectionedContent(WzGiDrawable* pBlock)
{
    WzGsNode* pNode = WzGsNode::ofDrawable(pBlock, &m_model);
    if (!pNode || !pNode->isContainer()) return;
    auto& c = static_cast<WzGsContainerNode&>(*pNode);
    // The first viewport in use whose container drew something cut; the
    // later ones in use count for the children too.
    const std::vector<std::uint32_t>& inUse = c.viewportsInUse().entries;
    // The size doubles as the "not found" value, and it also ends the loop once a match is stored.
    std::size_t first = inUse.size();
    for (std::size_t k = 0; k < inUse.size() && first == inUse.size(); ++k)
        if (inUse[k] && (gsContainerAwareness(c, std::uint32_t(k)) & kSectionAware)) first = k;
    if (first == inUse.size()) return;
    // Position is the viewport index and a nonzero entry means in use. With entries 0, 1, 1, 0, 1
    // and index 1 the first aware one, later becomes 2 and 4.
    std::vector<std::uint32_t> later;
    for (std::size_t k = first + 1; k < inUse.size(); ++k)
        if (inUse[k]) later.push_back(std::uint32_t(k));
    // Only the draw list of the first index is walked; the later indices merely widen the test on
    // its children.
    gsInvalidateSectionedChildren(m_model, c, std::uint32_t(first), later);
}

WzMutexAux& wzGsSpatialIndexLock(WzGsBaseModel* pModel) noexcept
{
    // A function-local static is created once, even when several threads arrive together, and
    // lives on until the program ends, so the returned reference stays valid.
    static WzMutexAux s_modelless;
    return pModel ? pModel->helper().spatialIndexLock() : s_modelless;
}
