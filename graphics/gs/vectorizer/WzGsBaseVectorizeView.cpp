/*
 * Runs a view's geometry, screen, single-step, selection and extents operations by borrowing a
 * vectorizer for the length of one call. A Borrow obtains it, may number it and begin a pass, and
 * undoes this in its destructor; the pass methods only choose these options and then call the
 * vectorizer. In a device update the geometry pass records what the screen pass then displays,
 * while updateView does both under one borrow. The pool at the end lends a view's own vectorizer
 * and those of its clones, so that several borrows can be open at once.
 */
#include "graphics/gs/vectorizer/WzGsBaseVectorizeView.h"

#include <algorithm>

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsSelection.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"

WzGsBaseVectorizeView::~WzGsBaseVectorizeView() = default;

// --- borrowing ----------------------------------------------------------------------------------

WzGsBaseVectorizeView::Borrow::Borrow(WzGsBaseVectorizeView& view, bool forScreen, bool numbered, bool begin)
    : m_view(view), m_p(view.obtainVectorizer(forScreen))
{
    if (!m_p) return;
    // The vectorizer of a running pass is not lent twice: the id and the
    // state it draws with belong to that pass.
    if (m_p->passRunning())
    {
        // A throwing constructor never reaches ~Borrow, so the vectorizer is given back here by
        // hand. A join without a pool lends the same object each time, so a borrow nested in a
        // running pass ends up here.
        view.releaseVectorizer(m_p);
        throw WzError(eInvalidContextOfExecution);
    }
    try
    {
        if (numbered)
        {
            // fetch_add returns the value before the increment: starting from 0, two overlapping
            // borrows get ids 0 and 1.
            WzGsBaseVectorizeDevice* pDevice = view.device();
            m_p->setVectorizerId(pDevice ? pDevice->vectorizerIdCounter().fetch_add(1) : 0);
        }
        if (begin)
        {
            m_p->beginViewPass();
            // Set only after beginViewPass has returned, so the destructor ends no pass that
            // failed to begin.
            m_begun = true;
        }
    }
    catch (...)
    {
        m_p->setVectorizerId(0);
        view.releaseVectorizer(m_p);
        throw;
    }
}

WzGsBaseVectorizeView::Borrow::~Borrow()
{
    if (!m_p) return;
    if (m_begun)
    {
        // Destructors are noexcept by default: an exception leaving endViewPass would terminate
        // the program, and the release below would not happen.
        try
        {
            m_p->endViewPass();
        }
        catch (...)
        {
            // The pass's own exception (or none) is what leaves.
        }
    }
    m_p->setVectorizerId(0);
    WzGsBaseVectorizeDevice* pDevice = m_view.device();
    // Without parallel screen passes the numbering restarts at 0 after every borrow. With them
    // other borrows may still hold ids, and a reset would hand out the same id twice.
    if (pDevice && !(pDevice->flags() & kGsDeviceParallelScreenPass)) pDevice->vectorizerIdCounter().store(0);
    m_view.releaseVectorizer(m_p);
}

// --- passes ---------------------------------------------------------------------------------------

void WzGsBaseVectorizeView::geometryPass()
{
    Borrow v(*this, false, false);
    if (!v.get()) return;
    notifyModelsOfView(true);
    v.get()->updateDrawables(true);
}

// Displays with withUpdate false, so nodes are not updated here: they show what an earlier
// geometry pass recorded.
void WzGsBaseVectorizeView::screenPass()
{
    Borrow v(*this, true, true);
    if (!v.get()) return;
    v.get()->beforeDisplay();
    v.get()->displayDrawables(false);
    v.get()->drawViewportBorder();
}

void WzGsBaseVectorizeView::updateView()
{
    applyFrozenLayerChanges();
    // Tested after the frozen layer changes, so that a mark they set on the view still counts in
    // this update.
    if (!(flags() & kGsViewInvalid))
    {
        setFlags(flags() & ~kGsViewRegenNeeded);
        return;
    }
    clearInvalidMarks();
    Borrow v(*this, true, true);
    if (!v.get()) return;
    notifyModelsOfView(true);
    v.get()->vectorizeView();
    // An aborted drawing is incomplete: both flags stay set so that the next updateView does not
    // return early.
    if (v.get()->regenAbort())
        setFlags(flags() | kGsViewInvalid | kGsViewRegenNeeded);
    else
        setFlags(flags() & ~(kGsViewInvalid | kGsViewRegenNeeded));
}

void WzGsBaseVectorizeView::prepareGeometry()
{
    // Reached only where the class keeps this version: the join template overrides it with an
    // empty body, and WzGsBaseViewVectorizer calls it again.
    if (device()) device()->updateGeometry();
}

void WzGsBaseVectorizeView::selectByPoints(const WzGePoint2d* pPoints, std::int32_t count, WzRxObject* pReactor,
                                           std::int32_t mode)
{
    // Selection works on current display lists.
    if (!isValid() && device() && device()->supportsPartialUpdate()) prepareGeometry();
    Borrow v(*this, false, false, false);
    if (v.get()) wzGsSelectThroughVectorizer(*v.get(), pPoints, count, pReactor, mode);
}

bool WzGsBaseVectorizeView::isLayoutDrawable(const DrawableHolder& holder) const
{
    const WzGiDrawablePtr pDrawable = drawableOf(holder);
    return pDrawable && isLayoutOfOtherRecord(pDrawable.get());
}

bool WzGsBaseVectorizeView::viewExtents(WzGeExtents3d& extents)
{
    WzGsBaseVectorizeDevice* pDevice = device();
    if (pDevice && !pDevice->isValid() && pDevice->supportsPartialUpdate()) prepareGeometry();
    return measureExtents(extents);
}

bool WzGsBaseVectorizeView::measureExtents(WzGeExtents3d& extents)
{
    WzGsBaseVectorizeDevice* pDevice = device();
    // False without a device too, so Restore clears the invalid flag only on a device that was
    // valid before measuring.
    const bool deviceWasValid = pDevice && !(pDevice->flags() & kGsDeviceInvalid);
    std::vector<std::pair<std::size_t, DrawableHolder>> aside;
    struct Restore
    {
        WzGsBaseVectorizeView& view;
        std::vector<std::pair<std::size_t, DrawableHolder>>& aside;
        WzGsBaseVectorizeDevice* pDevice;
        bool wasValid;
        ~Restore()
        {
            std::vector<DrawableHolder>& list = view.drawablesForPass();
            // Entries were taken from the back, so walking aside backwards reinserts the lowest
            // index first and every stored index fits again. With layouts at 1 and 3, aside holds
            // 3, 1 and they return as 1, then 3. The min covers a list that became shorter while
            // it was measured.
            for (std::size_t k = aside.size(); k-- > 0;)
            {
                const std::size_t at = std::min(aside[k].first, list.size());
                list.insert(list.begin() + std::ptrdiff_t(at), std::move(aside[k].second));
            }
            if (pDevice && wasValid) pDevice->setFlags(pDevice->flags() & ~kGsDeviceInvalid);
        }
    } restore{*this, aside, pDevice, deviceWasValid};
    // Drawables standing for another layout are set aside, last first (and
    // put back also when a test fails half-way).
    std::vector<DrawableHolder>& list = drawablesForPass();
    aside.reserve(list.size());
    for (std::size_t i = list.size(); i-- > 0;)
        if (isLayoutDrawable(list[i]))
        {
            aside.emplace_back(i, std::move(list[i]));
            list.erase(list.begin() + std::ptrdiff_t(i));
        }
    // Borrowed without beginning a pass, because measureViewExtents begins its own and
    // beginViewPass throws when one is running. Declared after restore, it is destroyed first: the
    // vectorizer is back before the drawables return.
    Borrow v(*this, false, false, false);
    return v.get() && v.get()->measureViewExtents(extents);
}

// On an invalid box it returns false and leaves maxZ and minZ untouched. The box is turned into
// eye space before z is read, since depth runs along the view direction and not the world z axis.
bool WzGsBaseVectorizeView::overlayDepthRange(double& maxZ, double& minZ, std::uint32_t overlay) const
{
    const WzGeExtents3d box = overlayExtents(overlay);
    if (!box.isValidExtents()) return false;
    const WzGeExtents3d eye = [&] {
        WzGeExtents3d e = box;
        e.transformBy(worldToEye());
        return e;
    }();
    maxZ = eye.maxPoint().z;
    minZ = eye.minPoint().z;
    return true;
}

// --- vectorizers for parallel passes -------------------------------------------------------------

WzGsVectorizerPool::WzGsVectorizerPool() = default;
WzGsVectorizerPool::~WzGsVectorizerPool() = default;

// Tries the view's own vectorizer, then idle clones, and makes a new clone only when all are held.
// Nothing here locks, so calls to acquire and release must not overlap.
WzGsBaseVectorizer* WzGsVectorizerPool::acquire(WzGsViewImpl& view, WzGsBaseVectorizer* pOwn)
{
    const auto held = [this](const WzGsBaseVectorizer* p) {
        return std::find(m_held.begin(), m_held.end(), p) != m_held.end();
    };
    WzGsBaseVectorizer* pFree = held(pOwn) ? nullptr : pOwn;
    for (std::size_t i = 0; !pFree && i < m_clones.size(); ++i)
    {
        auto* p = dynamic_cast<WzGsBaseVectorizer*>(m_clones[i].get());
        if (!held(p)) pFree = p;
    }
    // Room is made first so that the final push_back cannot fail once a vectorizer has been
    // chosen.
    m_held.reserve(m_held.size() + 1);
    if (!pFree)
    {
        WzSmartPtr<WzGsViewImpl> pClone = view.cloneView(true, false);
        auto* p = dynamic_cast<WzGsBaseVectorizer*>(pClone.get());
        // A view whose clones carry no vectorizer cannot serve in parallel.
        if (!p) throw WzError(eNotInitializedYet);
        // The clone only carries the vectorizer, which is bound to the original view and draws
        // that one's contents.
        p->setView(&view);
        m_clones.push_back(pClone);
        pFree = p;
    }
    m_held.push_back(pFree);
    return pFree;
}

// Ends the loan only: a clone stays in m_clones for the next acquire. A pointer that is not held
// is ignored.
void WzGsVectorizerPool::release(WzGsBaseVectorizer* pVectorizer)
{
    const auto it = std::find(m_held.begin(), m_held.end(), pVectorizer);
    if (it != m_held.end()) m_held.erase(it);
}

std::uint32_t WzGsVectorizerPool::regenVectorizerCount(const WzGsBaseVectorizeDevice* pDevice)
{
    if (!pDevice || !(pDevice->options() & 0x1)) return 1;
    std::int64_t count = 0;
    // The count is kept within 1 to 65535: -3 gives 1 and 100000 gives 65535. A property that is
    // absent or not of an integer kind falls through to 4.
    if (wzGsDeviceIntProperty(const_cast<WzGsBaseVectorizeDevice*>(pDevice), u"MaxRegenThreads", count))
        return count < 1 ? 1u : static_cast<std::uint32_t>(std::min<std::int64_t>(count, 0xFFFF));
    return 4;
}

// --- the registered view ------------------------------------------------------------------------

WzRxObjectPtr wzGsCreateViewVectorizer()
{
    // The join leaves the reference counting methods pure virtual, so the view can only be created
    // through this wrapper, which implements them.
    return WzRxObjectPtr(WzRxObjectImpl<WzGsBaseViewVectorizer, WzGsViewImpl>::createObject());
}
