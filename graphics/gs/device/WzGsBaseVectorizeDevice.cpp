/*
 * Keeps the ordered list of views that make up one picture, tracks what is out of date in them and
 * in the overlays, and brings it up to date on request. Changes such as a new size, palette,
 * background or view list only mark views, rectangles or the whole device invalid; drawing waits
 * for update. With partial update on, that runs a geometry pass and then a screen pass over the
 * same held views, otherwise each view updates itself in one step. A busy word refuses nested
 * updates, and a failing view is recorded while the others go on. When the context asks to abort,
 * the device's invalid marks stay for the next update.
 */
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <new>

#include "database/meshes/WzGiSectionGeometryManager.h"
#include "gi/WzGiContext.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "graphics/gs/module/WzGsBaseModule.h"
#include "graphics/gs/mt/WzGsParallelDisplay.h"
#include "graphics/gs/transient/WzGsTransientManagerImpl.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"

namespace
{
// Turns the interface pointer of a caller into the implementation the list stores. Null throws
// eNullObjectPointer and a view of another implementation throws too, so callers use the result
// unchecked.
WzGsViewImpl* deviceViewImpl(WzGsView* pView)
{
    if (!pView) throw WzError(eNullObjectPointer);
    auto* p = dynamic_cast<WzGsViewImpl*>(pView);
    if (!p) rxThrowNotThatKindOfClass(pView, WzGsViewImpl::desc());
    return p;
}

// Restores the multi-view flag and drops the shared section map when a pass
// ends, also by an exception.
class MultiViewPassScope
{
public:
    MultiViewPassScope(WzGsBaseVectorizeDevice& device, bool multi) : m_device(device), m_saved(device.flags())
    {
        // The flag is set or cleared explicitly, so a pass over one view also runs with it off
        // when it was on before.
        const std::uint32_t f = m_saved & ~kGsDeviceMultiViewPass;
        m_device.setFlags(multi ? f | kGsDeviceMultiViewPass : f);
    }
    ~MultiViewPassScope()
    {
        // Only the multi-view bit goes back to its saved state. Other flags changed while the pass
        // ran are kept, which restoring the whole saved word would undo.
        m_device.setFlags((m_device.flags() & ~kGsDeviceMultiViewPass) | (m_saved & kGsDeviceMultiViewPass));
        m_device.releaseSectionMap();
    }
    MultiViewPassScope(const MultiViewPassScope&) = delete;
    MultiViewPassScope& operator=(const MultiViewPassScope&) = delete;

private:
    WzGsBaseVectorizeDevice& m_device;
    std::uint32_t m_saved;
};
}  // namespace

WzGsBaseVectorizeDevice::WzGsBaseVectorizeDevice()
    : m_userContext(DummyContext::instance()),
      m_selfReference(WzRxObjectImpl<WzGsDeviceSelfReference>::createObject())
{
    // Everything is out of date until the first update.
    m_flags |= kGsDeviceInvalid;
    markAllOverlaysInvalid();
    // The manager created below receives this device while the constructor is still running, so
    // the reference must already point here.
    m_selfReference->setDevice(this);
    // After the self reference: the manager learns of the device's end from it.
    m_transientManager = WzRxObjectImpl<WzGsTransientManagerImpl, WzGiTransientManager>::createObject(this);
}

WzGsBaseVectorizeDevice::~WzGsBaseVectorizeDevice()
{
    // Managers someone else still holds learn from this that the device is gone.
    m_selfReference->setDevice(nullptr);
    try
    {
        // Inside a destructor the virtual calls made from here reach this class's versions, not
        // those of a derived device, whose part is already destroyed.
        eraseAllViews();
    }
    catch (...)
    {
        // A destructor throws nothing; the views go with the list below.
    }
    // Also reaches views that were attached but never added to the list, or were erased from it
    // earlier; they would otherwise keep a pointer to a destroyed device.
    for (WzGsViewImpl* pView : m_attachedViews) pView->detachFromDevice();
}

// The list holds plain pointers and owns nothing, so a view must be unregistered before it dies.
// Registering twice keeps one entry, which lets a single unregisterView remove it completely.
void WzGsBaseVectorizeDevice::registerView(WzGsViewImpl* pView)
{
    if (std::find(m_attachedViews.begin(), m_attachedViews.end(), pView) == m_attachedViews.end())
        m_attachedViews.push_back(pView);
}

void WzGsBaseVectorizeDevice::unregisterView(WzGsViewImpl* pView) noexcept
{
    const auto it = std::find(m_attachedViews.begin(), m_attachedViews.end(), pView);
    if (it != m_attachedViews.end()) m_attachedViews.erase(it);
}

void WzGsBaseVectorizeDevice::setTransientManager(WzGiTransientManager* pManager)
{
    if (pManager != m_transientManager.get()) m_transientManager = pManager;
}

void WzGsBaseVectorizeDevice::setModule(WzGsBaseModule* pModule)
{
    m_pModule = pModule;
}

// An index past the end gives null rather than an error, and viewAt passes that on to its callers.
WzGsViewImpl* WzGsBaseVectorizeDevice::viewImplAt(std::uint32_t index) const
{
    return index < m_views.size() ? m_views[index].get() : nullptr;
}

WzGsView* WzGsBaseVectorizeDevice::viewAt(std::uint32_t index) const
{
    return viewImplAt(index);
}

void WzGsBaseVectorizeDevice::setUserGiContext(WzGiContext* pContext)
{
    for (const auto& v : m_views) v->setUserGiContext(pContext);
    // A null context is replaced by the shared dummy, so the rest of the class can call
    // m_userContext without testing it.
    m_userContext = pContext ? pContext : DummyContext::instance();
    // The manager belongs to the context, so the cached one is replaced together with it.
    m_sectionGeometryManager = m_userContext->sectionGeometryManager();
    // Protocol classes registered since the last context are picked up.
    resolveProtocolClasses();
}

void WzGsBaseVectorizeDevice::invalidateRect(const WzGsDCRect& rect)
{
    invalidateOverlaysRect(kGsAllOverlays, rect);
}

// Single rectangles are dropped because an overlay that is wholly invalid covers them. Only
// allocated overlays get the mark.
void WzGsBaseVectorizeDevice::markAllOverlaysInvalid()
{
    m_overlays.forEach(kGsAllOverlays, [](std::uint32_t, GsDeviceOverlayData& d) { d.invalidRects.clear(); });
    m_overlays.setInvalidMask(m_overlays.allocatedMask());
}

void WzGsBaseVectorizeDevice::invalidate()
{
    // Once everything is marked there is nothing to add, so repeated calls between two updates
    // cost nothing. The flag goes away again in clearAllInvalid.
    if (m_flags & kGsDeviceInvalid) return;
    for (const auto& v : m_views) v->setFlags(v->flags() | kGsViewInvalid);
    m_flags |= kGsDeviceInvalid;
    markAllOverlaysInvalid();
}

bool WzGsBaseVectorizeDevice::isValid() const
{
    // Without views the device flag alone decides. With views that flag is not consulted: the
    // device is valid when each visible view is, and a hidden view never makes it invalid.
    if (m_views.empty()) return (m_flags & kGsDeviceInvalid) == 0;
    for (const auto& v : m_views)
        if (v->isVisible() && !v->isValid()) return false;
    return true;
}

bool WzGsBaseVectorizeDevice::regenAbort() const
{
    return m_userContext->contextRegenAbort();
}

// Rethrows the current exception to sort it by type, so it must be called from a catch handler;
// with no exception in flight the bare throw would end the program. Running out of memory is not
// recorded but passed on to the caller.
void WzGsBaseVectorizeDevice::recordFailure(WzGsViewImpl* pView)
{
    // Called inside a catch handler: the current exception is the failure.
    WzResult code = eExtendedError;
    WzString text;
    try
    {
        throw;
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (const WzError& e)
    {
        code = e.code();
        text = e.description();
    }
    catch (const std::exception& e)
    {
        text = WzString(e.what());
    }
    catch (...)
    {
        text = WzString(u"Extended error");
    }
    // The code and text of the first failure stay, while later ones only add their view. If views
    // A and B both fail, the text is A's and the list holds A and B.
    if (m_lastFailure.code == 0)
    {
        m_lastFailure.code = code;
        m_lastFailure.text = text;
    }
    // The smart pointer keeps the failed view alive until the record is reset by the next update,
    // even if the view is erased meanwhile.
    if (pView) m_lastFailure.failedViews.push_back(WzGsViewPtr(pView));
}

void WzGsBaseVectorizeDevice::clearAllInvalid()
{
    m_overlays.forEach(kGsAllOverlays, [](std::uint32_t, GsDeviceOverlayData& d) { d.invalidRects.clear(); });
    m_flags &= ~kGsDeviceInvalid;
    m_overlays.setInvalidMask(0);
}

void WzGsBaseVectorizeDevice::recordDrawableError(WzResult code, WzDbObjectId drawableId)
{
    // Regeneration workers report the drawables that failed them at once.
    const WzMutexGuard guard(m_failureLock);
    // The count covers every failure, while the list stops growing at kKeptDrawableFailures, so
    // the count can exceed the list's size.
    ++m_lastFailure.drawableErrors;
    if (m_lastFailure.firstDrawableErrors.size() < WzGsUpdateFailure::kKeptDrawableFailures)
        m_lastFailure.firstDrawableErrors.push_back(WzGsUpdateFailure::DrawableFailure{code, drawableId});
}

namespace
{
// Marks the device busy for a scope; a scope already marked refuses to
// start (it would reset the state the running one works with).
struct DeviceBusy
{
    std::uint32_t& word;
    std::uint32_t bit;
    DeviceBusy(std::uint32_t& w, std::uint32_t b, std::uint32_t refused) : word(w), bit(b)
    {
        // Checked before the bit is set. When this throws, the destructor does not run, so the bit
        // owned by the running scope stays set.
        if (word & refused) throw WzError(eInvalidContextOfExecution);
        word |= bit;
    }
    ~DeviceBusy() { word &= ~bit; }
    DeviceBusy(const DeviceBusy&) = delete;
    DeviceBusy& operator=(const DeviceBusy&) = delete;
};
// The bits of the busy word (passesRunning reads the second).
constexpr std::uint32_t kDeviceBusyUpdate = 1, kDeviceBusyPasses = 2;
}  // namespace

void WzGsBaseVectorizeDevice::update(WzGsDCRect* pUpdatedRect)
{
    // Refuses to start while bit 1 or bit 2 is set. The passes called below refuse only bit 2,
    // which is why update, holding bit 1, can call them, while a drawable calling update from
    // inside a pass gets the error.
    const DeviceBusy busy(m_busy, kDeviceBusyUpdate, kDeviceBusyUpdate | kDeviceBusyPasses);
    // Reset only after the busy check, so a refused nested call does not wipe the failures of the
    // update that is running.
    m_lastFailure = WzGsUpdateFailure();
    try
    {
        m_flags &= ~(kGsDevicePaperScale | kGsDeviceViewportAppData);
        // The answer for a null object is the baseline. A context that answers the same for every
        // id therefore sets no flag; only a viewport object whose answer differs from it does.
        const bool noObjectAnswer = m_userContext->hasSynergyData(WzDbObjectId());
        for (const auto& v : m_views)
        {
            // One view is enough to set the flag, so later views are not asked once it is on.
            if (!(m_flags & kGsDevicePaperScale))
            {
                const double d = v->paperScaleRatio() - 1.0;
                // The tolerance absorbs rounding: a ratio of 1.00000000001 still counts as 1,
                // while 1.001 sets the flag.
                if (d > 1e-10 || d < -1e-10) m_flags |= kGsDevicePaperScale;
            }
            if (!(m_flags & kGsDeviceViewportAppData) &&
                m_userContext->hasSynergyData(v->storedClientInfo().viewportObject) != noObjectAnswer)
                m_flags |= kGsDeviceViewportAppData;
        }
        if (supportsPartialUpdate())
        {
            // A caller that wants the updated rectangle gets no multithreaded services requested.
            // Otherwise they are created once, on the first update whose options ask for them, and
            // then reused.
            if (pUpdatedRect)
                m_options &= ~kGsOptionRequestMtServices;
            else if ((m_options & (kGsOptionRequestMtServices | kGsOptionMtDisplay)) && !m_mtServices)
                m_mtServices = createMtServices(*this);
            // Timing is measured only when no rectangle is asked for. The option survives a timed
            // update, but an update taking any other route clears it.
            if (!pUpdatedRect && (m_options & kGsOptionTimedUpdate))
            {
                m_regenTimeTotal = m_regenTimeGeometry = m_regenTimeScreen = 0.0;
                const auto start = std::chrono::steady_clock::now();
                updateGeometry();
                const auto mid = std::chrono::steady_clock::now();
                m_regenTimeGeometry = std::chrono::duration<double, std::milli>(mid - start).count();
                updateScreen();
                m_regenTimeTotal =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                // Derived by subtraction so the parts add up: 50 ms in total with 30 ms of
                // geometry leaves 20 ms for the screen.
                m_regenTimeScreen = m_regenTimeTotal - m_regenTimeGeometry;
            }
            else
            {
                m_options &= ~kGsOptionTimedUpdate;
                updateGeometry();
                if (m_updateManager) updateManagerPass();
                updateScreen();
            }
        }
        else
        {
            // The copy holds a reference to each view and keeps the loop valid when a view's own
            // update changes m_views. Views added meanwhile are not visited.
            const std::vector<WzSmartPtr<WzGsViewImpl>> views = m_views;
            for (const auto& v : views)
                if (v->isVisible() && v->drawableCount() != 0 && !v->isValid()) fetchRootNodes(*v);
            m_options &= ~kGsOptionTimedUpdate;
            const DeviceBusy passes(m_busy, kDeviceBusyPasses, kDeviceBusyPasses);
            MultiViewPassScope scope(*this, m_views.size() >= 2);
            for (const auto& v : views)
            {
                if (regenAbort()) break;
                // An earlier view's update may have erased this one; the copy keeps it alive, but
                // it must no longer be drawn.
                if (!isListed(v.get())) continue;
                if (!v->isVisible() || !v->isViewportOnDevice() || v->isValid()) continue;
                try
                {
                    v->updateView();
                }
                catch (...)
                {
                    // The failure is noted and the loop goes on, so one broken view does not blank
                    // the others.
                    recordFailure(v.get());
                }
            }
        }
        // Leaves before clearAllInvalid and without writing pUpdatedRect, so the device's invalid
        // rectangles and flag remain for the next update.
        if (regenAbort()) return;
        // When there are no rectangles to unite, the whole output is reported. The output
        // rectangle may be flipped, so its corners are put in order: x from 800 to 0 is reported
        // as 0 to 800.
        if (pUpdatedRect && !unionInvalidRects(*pUpdatedRect, kGsAllOverlays))
        {
            *pUpdatedRect = m_outputRect;
            if (pUpdatedRect->m_min.x > pUpdatedRect->m_max.x) std::swap(pUpdatedRect->m_min.x, pUpdatedRect->m_max.x);
            if (pUpdatedRect->m_min.y > pUpdatedRect->m_max.y) std::swap(pUpdatedRect->m_min.y, pUpdatedRect->m_max.y);
        }
        clearAllInvalid();
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (...)
    {
        // A failure outside a single view's pass ends here and is not thrown to the caller, who
        // finds it in lastUpdateFailure. Only a lack of memory leaves update as an exception, and
        // then the invalid marks are not cleared.
        recordFailure(nullptr);
        clearAllInvalid();
    }
}

bool WzGsBaseVectorizeDevice::isListed(const WzGsViewImpl* pView) const noexcept
{
    for (const auto& v : m_views)
        if (v.get() == pView) return true;
    return false;
}

void WzGsBaseVectorizeDevice::updateGeometry()
{
    const DeviceBusy busy(m_busy, kDeviceBusyPasses, kDeviceBusyPasses);
    m_passViews = m_views;
    // Tells a pass that walked no views from no pass at all, which an empty m_passViews alone
    // could not.
    m_passViewsHeld = true;
    const std::vector<WzSmartPtr<WzGsViewImpl>> views = m_views;
    // Plain pointers are enough here because the local copy above holds the references until the
    // method ends.
    std::vector<WzGsViewImpl*> collected;
    for (const auto& v : views)
    {
        const bool abort = regenAbort();
        if (abort) break;
        if (v->isValid()) continue;
        if (v->isVisible())
        {
            v->applyFrozenLayerChanges();
            // Asked again because applying the frozen layer changes may have changed the view's
            // state.
            if (!v->isValid()) collected.push_back(v.get());
        }
        // The answer is read again: the view's own work may have asked to stop.
        if (regenAbort())
            v->setFlags(v->flags() | kGsViewRegenNeeded);
        else
            v->setFlags(v->flags() & ~kGsViewRegenNeeded);
    }
    // Done for all collected views before the first geometry pass, and outside the multi-view
    // scope.
    for (WzGsViewImpl* v : collected) fetchRootNodes(*v);
    {
        // Only the views that will be regenerated count. With five views of which one is invalid,
        // the pass runs as a single-view pass and sectionMap returns null.
        MultiViewPassScope scope(*this, collected.size() >= 2);
        for (WzGsViewImpl* v : collected)
        {
            if (!isListed(v)) continue;
            try
            {
                v->geometryPass();
            }
            catch (...)
            {
                recordFailure(v);
            }
        }
    }
    for (const auto& v : views) v->clearInvalidMarks();
}

void WzGsBaseVectorizeDevice::fetchRootNodes(WzGsViewImpl& view)
{
    try
    {
        for (DrawableHolder& holder : view.drawablesForPass())
            if (!holder.drawableId.isNull() && !holder.rootNode) view.rootNodeOf(holder);
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (...)
    {
        // The pass finds the node again, or fails there and is recorded.
    }
}

void WzGsBaseVectorizeDevice::updateScreen()
{
    const DeviceBusy busy(m_busy, kDeviceBusyPasses, kDeviceBusyPasses);
    // After a geometry pass the views it walked are used; called on its own, this method takes the
    // current list.
    const std::vector<WzSmartPtr<WzGsViewImpl>> views = m_passViewsHeld ? m_passViews : m_views;
    // Releases the held references and resets the flag at once, so a later screen pass cannot pick
    // up an outdated list.
    m_passViews.clear();
    m_passViewsHeld = false;
    // With a thread-pool service and a device that asks for it, the views
    // are displayed on its workers.
    if (views.size() > 1 && supportsParallelDisplay() && (m_options & kGsOptionMtDisplay) && m_mtServices)
    {
        WzGsDCRect pending;
        // The parallel route is tried only without pending rectangles. If it declines by returning
        // false, the loop below draws the views one after another.
        if (!unionInvalidRects(pending, kGsAllOverlays))
        {
            std::vector<WzGsViewImpl*> list;
            for (const auto& v : views)
                if (isListed(v.get())) list.push_back(v.get());
            if (displayViewsInParallel(*this, list)) return;
        }
    }
    for (const auto& v : views)
    {
        if (regenAbort()) break;
        if (!isListed(v.get()) || v->isValid()) continue;
        displayViewStep(*v, true);
    }
}

void WzGsBaseVectorizeDevice::displayViewStep(WzGsViewImpl& view, bool prepared)
{
    if (prepared && view.isVisible() && view.isViewportOnDevice())
    {
        try
        {
            view.screenPass();
        }
        catch (...)
        {
            // recordFailure takes no lock itself, and several workers may fail together, so the
            // lock is taken around it here.
            const WzMutexGuard guard(m_failureLock);
            recordFailure(&view);
        }
    }
    // Follows the abort answer and not the outcome of the pass: a view whose pass failed loses
    // both flags like one that was drawn, while an abort marks even a finished view for another
    // round.
    if (regenAbort())
        view.setFlags(view.flags() | kGsViewRegenNeeded | kGsViewInvalid);
    else
        view.setFlags(view.flags() & ~(kGsViewRegenNeeded | kGsViewInvalid));
}

void WzGsBaseVectorizeDevice::onSize(const WzGsDCRect& rect)
{
    m_outputRect = rect;
    for (const auto& v : m_views)
    {
        v->setViewport(rect);
        // A corner order that runs backwards means a mirrored axis. A rectangle from (0, 600) to
        // (800, 0) flips y and leaves x alone.
        v->setDeviceFlip(rect.m_max.x < rect.m_min.x, rect.m_max.y < rect.m_min.y);
    }
    invalidate();
}

WzSmartPtr<WzGsView> WzGsBaseVectorizeDevice::createView(const ViewClientInfo* pInfo, bool flag)
{
    // Without a module there is nothing to make the view, and the result is null. A view that is
    // made is attached but not yet listed; addView or insertView does that.
    if (!m_pModule) return WzSmartPtr<WzGsView>();
    WzGsViewImplPtr pView = m_pModule->createView(pInfo, flag);
    if (pView) pView->attachToDevice(this, pInfo);
    return WzSmartPtr<WzGsView>(pView.get());
}

WzSmartPtr<WzGsModel> WzGsBaseVectorizeDevice::createModel()
{
    return WzRxObjectImpl<WzGsBaseModel, WzGsModel>::createObject();
}

// A foreign model class is refused, and a model not yet tied to a view's device fits any device.
// Otherwise the device of its first view stands for how the model was built and is compared with
// this one.
bool WzGsBaseVectorizeDevice::isModelCompatible(WzGsModel* pModel) const
{
    const auto* pBase = dynamic_cast<const WzGsBaseModel*>(pModel);
    if (!pBase) return false;
    const WzGsBaseVectorizeDevice* pRef = pBase->firstViewDevice();
    if (!pRef) return true;
    WzGiContext* a = userGiContext();
    WzGiContext* b = pRef->userGiContext();
    if (a && b && a != b && a->firstFlag() != b->firstFlag() && pRef->module() == module()) return false;
    // The exclusive or leaves the bits in which both devices differ. One differing bit inside the
    // capability mask makes the model unusable here; differences outside it do not matter.
    return ((pRef->flags() ^ m_flags) & kGsDeviceCapabilityMask) == 0;
}

void WzGsBaseVectorizeDevice::insertChecked(std::uint32_t index, WzGsView* pGsView, bool append)
{
    WzGsViewImpl* pView = deviceViewImpl(pGsView);
    // A view must be attached to this device before it can be listed, as createView does.
    if (pView->device() != this) throw WzError(eInvalidInput);
    // A view already listed is left where it is, without an error, so inserting it at another
    // index does not move it. This also comes before the index check.
    for (const auto& v : m_views)
        if (v.get() == pView) return;
    if (append)
        m_views.emplace_back(pView);
    else
    {
        // An index equal to the size is allowed and appends: with three views 3 is valid and 4
        // throws.
        if (index > m_views.size()) throw WzError_InvalidIndex();
        m_views.emplace(m_views.begin() + index, pView);
    }
    if (!(pView->storedClientInfo().flags & kGsClientNoListInvalidate))
    {
        // On a device that is wholly invalid the overlays are already marked, so only the view
        // needs it. Otherwise a view with an empty screen rectangle is given the whole output, and
        // one that has its own area invalidates just that area.
        if (m_flags & kGsDeviceInvalid)
            pView->invalidate();
        else
        {
            WzGsDCRect r;
            pView->screenRectInt(r);
            if (r == WzGsDCRect())
                pView->setViewport(m_outputRect);
            else
                invalidateOverlaysRect(pView->overlayMask(), r);
        }
    }
    pView->setUserGiContext(m_userContext.get());
}

void WzGsBaseVectorizeDevice::addView(WzGsView* pView)
{
    insertChecked(0, pView, true);
}

void WzGsBaseVectorizeDevice::insertView(std::uint32_t index, WzGsView* pView)
{
    insertChecked(index, pView, false);
}

bool WzGsBaseVectorizeDevice::eraseViewAt(std::uint32_t index)
{
    if (index >= m_views.size()) return false;
    // Keeps the view alive through the call, as the list may hold the last reference.
    const WzGsViewImplPtr pView = m_views[index];
    if (!(pView->storedClientInfo().flags & kGsClientNoListInvalidate))
    {
        WzGsDCRect r;
        pView->screenRectInt(r);
        invalidateOverlaysRect(pView->overlayMask(), r);
    }
    m_views.erase(m_views.begin() + index);
    return true;
}

// Takes the view out if it is listed and invalidates its area either way. The answer is true even
// for a view that was not in the list.
bool WzGsBaseVectorizeDevice::eraseView(WzGsView* pGsView)
{
    WzGsViewImpl* pView = deviceViewImpl(pGsView);
    const WzGsViewImplPtr keep(pView);
    for (auto it = m_views.begin(); it != m_views.end(); ++it)
        if (it->get() == pView)
        {
            m_views.erase(it);
            break;
        }
    if (!(pView->storedClientInfo().flags & kGsClientNoListInvalidate))
    {
        WzGsDCRect r;
        pView->screenRectInt(r);
        invalidateOverlaysRect(pView->overlayMask(), r);
    }
    return true;
}

void WzGsBaseVectorizeDevice::eraseAllViews()
{
    // The whole picture is out of date once the views go, whatever each view's own area or client
    // flags say.
    markAllOverlaysInvalid();
    m_flags |= kGsDeviceInvalid;
    while (!m_views.empty()) eraseViewAt(static_cast<std::uint32_t>(m_views.size() - 1));
}

bool WzGsBaseVectorizeDevice::setBackgroundColor(std::uint32_t color)
{
    // Setting the same colour again must not force a full redraw.
    if (color != m_backgroundColor)
    {
        m_backgroundColor = color;
        invalidate();
    }
    return true;
}

void WzGsBaseVectorizeDevice::setLogicalPalette(const std::uint32_t* pColors, std::uint32_t count)
{
    // A null pointer is accepted only with a count of 0, which empties the palette.
    if (count != 0 && !pColors) throw WzError(eInvalidInput);
    if (count == m_logicalPalette.size() && (count == 0 || std::equal(pColors, pColors + count, m_logicalPalette.begin())))
        return;
    m_logicalPalette.assign(pColors, pColors + count);
    invalidate();
}

// The pointer leads into the device's own storage and stays valid only until the palette is next
// changed. For an empty palette check the count, since the pointer may be null.
const std::uint32_t* WzGsBaseVectorizeDevice::logicalPalette(std::uint32_t& count) const
{
    count = static_cast<std::uint32_t>(m_logicalPalette.size());
    return m_logicalPalette.data();
}

WzGsUpdateManagerPtr WzGsBaseVectorizeDevice::updateManager(bool create) const
{
    if (m_updateManager || !create) return m_updateManager;
    // Made through the registered class when the module registered it.
    if (!WzGsUpdateManager::desc())
        return WzGsUpdateManagerPtr(WzRxObjectImpl<WzGsUpdateManagerBase>::createObject().get());
    return createInstance<WzGsUpdateManager>();
}

namespace
{
// What the manager decided: data given up leaves its node out of the display.
void gsDeviceManagerCallback(WzGsUpdateManager::Notification kind, std::uint32_t, WzDbObjectId, WzGsNode* pOwner,
                             std::uint8_t*)
{
    auto* pNode = dynamic_cast<WzGsEntityNode*>(pOwner);
    if (!pNode) return;
    if (kind == WzGsUpdateManager::kEvicted)
        pNode->setSecondFlags(WzGsEntityNode::kSkipDisplay, true);
    else if (kind == WzGsUpdateManager::kLoaded || kind == WzGsUpdateManager::kKept)
        pNode->setSecondFlags(WzGsEntityNode::kSkipDisplay, false);
}
}  // namespace

void WzGsBaseVectorizeDevice::setUpdateManager(WzGsUpdateManager* pManager)
{
    // The views are asked only when the first manager arrives; replacing or removing one skips the
    // check. It runs before any change, so a refusal leaves the device as it was.
    if (pManager && !m_updateManager)
        for (const auto& v : m_views)
            if (!v->modelsValid()) throw WzError(eNotApplicable);
    // A manager let go no longer hears of records that go away: it forgets
    // them now rather than keep their addresses.
    if (m_updateManager && m_updateManager.get() != pManager) m_updateManager->reset();
    m_updateManager = pManager;
    if (m_updateManager) m_updateManager->setCallback(&gsDeviceManagerCallback);
}

void WzGsBaseVectorizeDevice::invalidateViewRect(WzGsViewImpl* pView, const WzGsDCRect& rect)
{
    if (pView)
        invalidateOverlaysRect(pView->overlayMask(), rect);
    else
        invalidateRect(rect);
}

std::int32_t WzGsBaseVectorizeDevice::outputWidth() const noexcept
{
    // The absolute value makes a flipped output count as well: corners at 800 and 0 give a width
    // of 800.
    return gsRoundToInt(std::abs(static_cast<double>(m_outputRect.m_max.x) - m_outputRect.m_min.x));
}

std::int32_t WzGsBaseVectorizeDevice::outputHeight() const noexcept
{
    return gsRoundToInt(std::abs(static_cast<double>(m_outputRect.m_max.y) - m_outputRect.m_min.y));
}

std::uint32_t WzGsBaseVectorizeDevice::overlayOf(const WzGsBaseModel* pModel) const
{
    return renderTypeToOverlay(pModel ? pModel->renderType() : m_defaultRenderType);
}

std::uint32_t WzGsBaseVectorizeDevice::backgroundForPalette() const
{
    // The dummy context counts as no context set, so the palette answers in its place.
    if (m_userContext && m_userContext.get() != DummyContext::instance()) return m_backgroundColor;
    if (m_logicalPalette.empty()) throw WzError_InvalidIndex();
    return m_logicalPalette[0];
}

WzGsViewImpl* WzGsBaseVectorizeDevice::firstViewWithClientFlag2() const
{
    for (const auto& v : m_views)
        if (v->storedClientInfo().flags & kGsClientOverallView) return v.get();
    return nullptr;
}

WzRxObjectPtr WzGsBaseVectorizeDevice::sectionMap()
{
    // Outside a multi-view pass there is no one to share a map with, so the answer is null. Inside
    // one the first call creates it, later calls get the same map, and the end of the
    // MultiViewPassScope drops it.
    if (!(m_flags & kGsDeviceMultiViewPass)) return WzRxObjectPtr();
    WzMutexGuard guard(m_invalidationLock);
    if (m_sectionGeometryMap || !m_userContext) return m_sectionGeometryMap;
    if (!m_sectionGeometryManager) m_sectionGeometryManager = m_userContext->sectionGeometryManager();
    // Stays null when the context's manager is missing or of another class, so callers must handle
    // null even during a multi-view pass.
    if (auto* pManager = dynamic_cast<WzGiSectionGeometryManager*>(m_sectionGeometryManager.get()))
        m_sectionGeometryMap = WzRxObjectPtr(pManager->createSectionGeometryMap().get());
    return m_sectionGeometryMap;
}

WzRxObjectPtr WzGsBaseVectorizeDevice::sectionGeometryManager()
{
    WzMutexGuard guard(m_invalidationLock);
    if (!m_sectionGeometryManager && m_userContext) m_sectionGeometryManager = m_userContext->sectionGeometryManager();
    return m_sectionGeometryManager;
}

void WzGsBaseVectorizeDevice::releaseSectionMap()
{
    WzMutexGuard guard(m_sectionMapLock);
    m_sectionGeometryMap = nullptr;
}
