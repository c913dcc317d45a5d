/*
 * Registers transient drawables per mode, viewport id and sub-viewport id, and mirrors those
 * registrations into the device's views. Adding a drawable writes both sides of the bookkeeping,
 * the record's registrations and the mode's groups, then shows it in the view found for each
 * viewport through the mode's model. Erasing undoes both sides and drops groups, viewports, models
 * and records as they become empty. Updates go to the models that show a drawable, or to the views
 * themselves where a mode has no model. The device is reached through a back reference on every
 * call, so the bookkeeping works without it and no view is touched.
 */
#include "graphics/gs/transient/WzGsTransientManagerImpl.h"

#include <algorithm>
#include <limits>
#include <set>

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"

namespace
{
// Null for a null model and for a model of another class. Callers then skip the step, so such a
// model gets no render type and no change notice.
WzGsBaseModel* baseModelOf(WzGsModel* pModel)
{
    return dynamic_cast<WzGsBaseModel*>(pModel);
}
}  // namespace

// Stores the device's self reference object rather than the device pointer, so that device() can
// tell later whether the device still exists. A null device leaves the reference empty.
WzGsTransientManagerImpl::WzGsTransientManagerImpl(WzGsBaseVectorizeDevice* pDevice)
    : m_device(pDevice ? pDevice->selfReference() : nullptr)
{
}

WzGsBaseVectorizeDevice* WzGsTransientManagerImpl::device() const noexcept
{
    return m_device ? m_device->device() : nullptr;
}

WzGsTransientManagerImpl::~WzGsTransientManagerImpl()
{
    // The records (and their drawables) go first, then the modes with their
    // models; the views keep what they show.
    m_drawables.clear();
}

// Modes 0 to 3 map to the same number, while modes 4 and 5 map to 5 and 6: type 4 belongs to no
// mode. An invalid mode gives 0, the same as mode 0.
std::int32_t WzGsTransientManagerImpl::renderTypeOfMode(std::int32_t mode) noexcept
{
    static constexpr std::int32_t kRenderTypes[kModeCount] = {0, 1, 2, 3, 5, 6};
    return isValidMode(mode) ? kRenderTypes[mode] : 0;
}

WzGsModel* WzGsTransientManagerImpl::modelOfMode(std::int32_t mode) const
{
    return isValidMode(mode) ? m_modes[static_cast<std::size_t>(mode)].model.get() : nullptr;
}

// The pointers are borrowed from the records and hold no reference, so they are good only while
// the drawables stay registered.
std::vector<WzGiDrawable*> WzGsTransientManagerImpl::group(std::int32_t mode, std::uint32_t viewportId,
                                                           std::int32_t subViewportId) const
{
    std::vector<WzGiDrawable*> out;
    if (!isValidMode(mode)) return out;
    const auto& viewports = m_modes[static_cast<std::size_t>(mode)].viewports;
    const auto vp = viewports.find(viewportId);
    if (vp == viewports.end()) return out;
    const auto g = vp->second.find(subViewportId);
    if (g == vp->second.end()) return out;
    for (const DrawableRecord* pRecord : g->second) out.push_back(pRecord->drawable.get());
    return out;
}

WzGiViewportIdArray WzGsTransientManagerImpl::viewportIdsOrAll(const WzGiViewportIdArray& viewportIds) const
{
    // With the device gone an empty list stays empty, and the callers' loops over it then do
    // nothing.
    const WzGsBaseVectorizeDevice* pDevice = device();
    if (!viewportIds.isEmpty() || !pDevice) return viewportIds;
    WzGiViewportIdArray all;
    const std::uint32_t count = pDevice->numViews();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const WzGsViewImpl* pView = pDevice->viewImplAt(i);
        if (!pView) continue;
        const std::int32_t id = pView->storedClientInfo().viewportIndex;
        // Views can share a viewport id. Views with ids 2, -1, 2, 3 give the list 2, 3.
        if (id != -1 && !all.contains(static_cast<std::uint32_t>(id))) all.append(static_cast<std::uint32_t>(id));
    }
    return all;
}

WzGsViewImpl* WzGsTransientManagerImpl::viewForViewportId(std::uint32_t viewportId) const
{
    const WzGsBaseVectorizeDevice* pDevice = device();
    if (!pDevice) return nullptr;
    // Runs from the last view to the first, so the later of two views with the same viewport id
    // wins. The test compares before it decrements, which lets the unsigned index stop at zero.
    for (std::uint32_t i = pDevice->numViews(); i-- > 0;)
    {
        WzGsViewImpl* pView = pDevice->viewImplAt(i);
        if (!pView) continue;
        // A view without a viewport (-1) is the view of no id.
        const std::int32_t id = pView->storedClientInfo().viewportIndex;
        if (id != -1 && static_cast<std::uint32_t>(id) == viewportId) return pView;
    }
    return nullptr;
}

bool WzGsTransientManagerImpl::addTransient(WzGiDrawable* pDrawable, std::int32_t mode, std::int32_t subViewportId,
                                            const WzGiViewportIdArray& viewportIds)
{
    if (!isValidMode(mode) || !pDrawable) return false;
    const WzGiViewportIdArray ids = viewportIdsOrAll(viewportIds);
    // Creates an empty slot for a drawable not seen before. The key is the plain address; the
    // reference in the record keeps the drawable alive, so the address cannot pass to another
    // object while the entry exists.
    std::unique_ptr<DrawableRecord>& pSlot = m_drawables[pDrawable];
    if (!pSlot)
    {
        pSlot = std::make_unique<DrawableRecord>();
        pSlot->drawable = pDrawable;
    }
    DrawableRecord* pRecord = pSlot.get();
    ModeRecord& modeRecord = m_modes[static_cast<std::size_t>(mode)];
    for (const std::uint32_t id : ids)
    {
        const Registration registration{id, mode, subViewportId};
        const auto& regs = pRecord->registrations;
        // The same drawable added twice to one group stays there once, and an id repeated in the
        // list is passed over as well.
        if (std::find(regs.begin(), regs.end(), registration) != regs.end()) continue;
        SubViewportGroups& groups = modeRecord.viewports[id];
        const auto [it, created] = groups.try_emplace(subViewportId);
        // A new group is drawn before the groups of higher sub-viewport ids.
        const DrawableRecord* pNextFirst = nullptr;
        // The map is sorted by sub-viewport id, so the next entry is the nearest higher group.
        // With groups 1 and 5 present, a new group 3 takes the first drawable of group 5 as its
        // mark.
        if (created)
            if (const auto next = std::next(it); next != groups.end() && !next->second.empty())
                pNextFirst = next->second.front();
        it->second.push_back(pRecord);
        pRecord->registrations.push_back(registration);

        WzGsViewImpl* pView = viewForViewportId(id);
        // The registration stands even when no view shows the viewport; only the showing is left
        // out, and no model is made for it.
        if (!pView) continue;
        if (!modeRecord.model)
        {
            // A view was found, so the device is there.
            WzSmartPtr<WzGsModel> pModel = device()->createModel();
            if (WzGsBaseModel* pBase = baseModelOf(pModel.get())) pBase->setRenderType(renderTypeOfMode(mode));
            modeRecord.model = pModel;
        }
        pView->addDrawable(pDrawable, modeRecord.model.get());
        // The drawable has to be in the view before it can be moved, so this follows the add.
        if (pNextFirst) pView->moveDrawableBefore(pDrawable, pNextFirst->drawable.get(), modeRecord.model.get());
    }
    // No viewport to show it in: no record without registrations is kept.
    if (pRecord->registrations.empty()) m_drawables.erase(pDrawable);
    // Also true when nothing was registered: false is kept for an invalid mode or a null drawable.
    return true;
}

// Changes only the mode's side. The caller removes the registration from the record itself, so
// that the two sides agree again.
void WzGsTransientManagerImpl::leaveGroup(DrawableRecord* pRecord, const Registration& registration)
{
    ModeRecord& modeRecord = m_modes[static_cast<std::size_t>(registration.mode)];
    const auto vp = modeRecord.viewports.find(registration.viewportId);
    if (vp == modeRecord.viewports.end()) return;
    const auto g = vp->second.find(registration.subViewportId);
    if (g != vp->second.end())
    {
        Group& members = g->second;
        const auto at = std::find(members.begin(), members.end(), pRecord);
        if (at != members.end()) members.erase(at);
        if (members.empty()) vp->second.erase(g);
    }
    if (vp->second.empty()) modeRecord.viewports.erase(vp);
    // Drops the manager's reference to the model, so a caller that still needs the model must hold
    // it before calling.
    if (modeRecord.viewports.empty()) modeRecord.model = nullptr;
}

bool WzGsTransientManagerImpl::eraseTransient(WzGiDrawable* pDrawable, const WzGiViewportIdArray& viewportIds)
{
    if (!pDrawable) return false;
    const WzGiViewportIdArray ids = viewportIdsOrAll(viewportIds);
    const auto found = m_drawables.find(pDrawable);
    // An unknown drawable counts as erased already.
    if (found == m_drawables.end()) return true;
    DrawableRecord* pRecord = found->second.get();
    auto& regs = pRecord->registrations;
    // Goes backwards because entries are erased on the way: removing entry n shifts only the later
    // ones, which have been handled.
    for (std::size_t n = regs.size(); n-- > 0;)
    {
        const Registration registration = regs[n];
        if (!ids.contains(registration.viewportId)) continue;
        // The view erases the entry of this mode's model: the drawable may be
        // shown in another mode too.
        const WzSmartPtr<WzGsModel> pModel = m_modes[static_cast<std::size_t>(registration.mode)].model;
        // May release the mode's model along with its last viewport. The pointer taken above keeps
        // it alive for the view, which needs it to find the entry.
        leaveGroup(pRecord, registration);
        if (WzGsViewImpl* pView = viewForViewportId(registration.viewportId))
            pView->eraseDrawableOfModel(pDrawable, pModel.get());
        regs.erase(regs.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // Registrations in viewports outside the list keep the record, and with it the reference to
    // the drawable.
    if (regs.empty()) m_drawables.erase(found);
    return true;
}

bool WzGsTransientManagerImpl::eraseTransients(std::int32_t mode, std::int32_t subViewportId,
                                               const WzGiViewportIdArray& viewportIds)
{
    if (!isValidMode(mode)) return false;
    const WzGiViewportIdArray ids = viewportIdsOrAll(viewportIds);
    ModeRecord& modeRecord = m_modes[static_cast<std::size_t>(mode)];
    for (const std::uint32_t id : ids)
    {
        const auto vp = modeRecord.viewports.find(id);
        if (vp == modeRecord.viewports.end()) continue;
        const auto g = vp->second.find(subViewportId);
        // An id without this group is skipped, which also covers an id listed twice, as its group
        // went the first time.
        if (g == vp->second.end()) continue;
        WzGsViewImpl* pView = viewForViewportId(id);
        const Registration registration{id, mode, subViewportId};
        // The group is taken out first: the records may go while it is walked.
        const Group members = std::move(g->second);
        vp->second.erase(g);
        if (vp->second.empty()) modeRecord.viewports.erase(vp);
        for (DrawableRecord* pRecord : members)
        {
            // Holds the drawable past the erasing of its record below, which may drop the
            // manager's last reference.
            const WzGiDrawablePtr pDrawable = pRecord->drawable;
            if (pView) pView->eraseDrawableOfModel(pDrawable.get(), modeRecord.model.get());
            auto& regs = pRecord->registrations;
            const auto at = std::find(regs.begin(), regs.end(), registration);
            if (at != regs.end()) regs.erase(at);
            if (regs.empty()) m_drawables.erase(pDrawable.get());
        }
    }
    // Released only after all viewports are done, since the view calls above still name the model.
    if (modeRecord.viewports.empty()) modeRecord.model = nullptr;
    return true;
}

void WzGsTransientManagerImpl::updateTransient(WzGiDrawable* pDrawable, const WzGiViewportIdArray& viewportIds)
{
    if (!pDrawable) return;
    const auto found = m_drawables.find(pDrawable);
    if (found == m_drawables.end()) return;
    const WzGiViewportIdArray ids = viewportIdsOrAll(viewportIds);
    // Held: a model's reactor may erase the drawable, and the manager then
    // lets go of the models of its modes.
    std::map<WzGsModel*, WzSmartPtr<WzGsModel>> models;
    std::set<std::uint32_t> viewports;
    // Everything is gathered before anyone is notified, because a reaction may change the
    // registrations being walked. A model shared by several viewports is collected once, so it
    // hears of the change once.
    for (const Registration& registration : found->second->registrations)
    {
        if (!ids.contains(registration.viewportId)) continue;
        WzGsModel* pModel = m_modes[static_cast<std::size_t>(registration.mode)].model.get();
        if (pModel)
            models.try_emplace(pModel, pModel);
        else
            viewports.insert(registration.viewportId);
    }
    // Keeps the drawable while the models hear of it.
    const WzGiDrawablePtr pKeep = found->second->drawable;
    for (const auto& [pAddress, pModel] : models)
        if (WzGsBaseModel* pBase = baseModelOf(pModel.get())) pBase->onModified(pDrawable, nullptr);
    for (const std::uint32_t id : viewports)
        if (WzGsViewImpl* pView = viewForViewportId(id)) pView->invalidate();
}

bool WzGsTransientManagerImpl::addChildTransient(WzGiDrawable* pParent, WzGiDrawable* pDrawable)
{
    updateChildTransient(pParent, pDrawable);
    return true;
}

bool WzGsTransientManagerImpl::eraseChildTransient(WzGiDrawable* pParent, WzGiDrawable* pDrawable)
{
    updateChildTransient(pParent, pDrawable);
    return true;
}

void WzGsTransientManagerImpl::updateChildTransient(WzGiDrawable*, WzGiDrawable* pDrawable)
{
    // The parent plays no part, and the empty list stands for all viewports. A child without a
    // record of its own changes nothing.
    updateTransient(pDrawable, WzGiViewportIdArray());
}

bool WzGsTransientManagerImpl::usesSubViewportId(const ModeRecord& mode, std::uint32_t viewportId,
                                                 std::int64_t subViewportId) const
{
    const auto vp = mode.viewports.find(viewportId);
    // Emptied groups are removed, so an entry here means the id is in use. The id must fit in 32
    // bits before it is narrowed.
    return vp != mode.viewports.end() && vp->second.count(static_cast<std::int32_t>(subViewportId)) != 0;
}

std::uint32_t WzGsTransientManagerImpl::getFreeSubViewportId(std::int32_t mode, std::int32_t& subViewportId,
                                                             const WzGiViewportIdArray& viewportIds)
{
    if (!isValidMode(mode)) return kNoFreeId;
    const WzGiViewportIdArray ids = viewportIdsOrAll(viewportIds);
    const ModeRecord& modeRecord = m_modes[static_cast<std::size_t>(mode)];
    const bool taken = std::any_of(ids.begin(), ids.end(),
                                   [&](std::uint32_t id) { return usesSubViewportId(modeRecord, id, subViewportId); });
    // The caller's id is free in all the viewports and is left as it was.
    if (!taken) return kIdFree;
    // Raised by each viewport to its first free value; a raise sends the
    // earlier viewports round again. Each raise passes a used id, so the
    // search ends after at most as many raises as there are groups.
    constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
    // Counts in 64 bits so that stepping past the largest 32-bit id is seen instead of
    // overflowing. Example: the first viewport uses 0 and 2, the second uses 1. Round one raises 0
    // to 1, then to 2; round two raises 2 to 3; round three raises nothing, and 3 is returned.
    std::int64_t v = 0;
    for (bool raised = true; raised;)
    {
        raised = false;
        for (const std::uint32_t id : ids)
        {
            while (usesSubViewportId(modeRecord, id, v))
            {
                if (++v > kLargest) return kNoFreeId;
                raised = true;
            }
        }
    }
    subViewportId = static_cast<std::int32_t>(v);
    return kOtherIdFree;
}
