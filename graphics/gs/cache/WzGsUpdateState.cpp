/*
 * Implements the nested states an update pass moves through and what each level collects: extents,
 * lineweight, aware flags, traits and whether its result can be shared. A new state takes its
 * parent from the context's current state and derives its path link and shared reference chain
 * from it. When the last reference goes, the release callbacks run and the state deletes itself.
 * Loss of shareability passes through a stack of holds kept per thread, so a try can be dropped
 * without spoiling the state it was made on.
 */
#include "graphics/gs/cache/WzGsUpdateState.h"

#include <algorithm>

#include "gi/WzGiDrawable.h"
#include "graphics/gs/cache/blockref/WzGsSharedReferenceImpl.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "runtime/host/WzMutex.h"

namespace
{
bool severalThreadsForState() noexcept { return globalThreadCounter().count() >= 2; }
}  // namespace

// --- traits copy ---------------------------------------------------------------------------

WzGsTraitsCopy::WzGsTraitsCopy(const WzGiSubEntityTraitsData& source) : m_data(source)
{
    // The plain copy still points at the source's mapper, modifiers and fill. Each one present is
    // duplicated here and the pointer redirected, so the copy can outlive its source. As the
    // pointers then lead into this object, it must stay where it was built; setTraits keeps it
    // behind a unique_ptr.
    if (source.m_pMapper)
    {
        m_mapper = *source.m_pMapper;
        m_data.m_pMapper = &m_mapper;
    }
    if (source.m_pLineStyleModifiers)
    {
        m_modifiers = *source.m_pLineStyleModifiers;
        m_data.m_pLineStyleModifiers = &m_modifiers;
    }
    if (source.m_pFill)
    {
        WzRxObjectPtr pClone = source.m_pFill->cloneObject();
        // A clone that is not a WzGiFill turns into null here, and the copy then has no fill.
        m_pFill = WzGiFillPtr(dynamic_cast<WzGiFill*>(pClone.get()));
        m_data.m_pFill = m_pFill.get();
    }
}

// --- shared reference chain -------------------------------------------------------------

WzGsSharedRefChain::WzGsSharedRefChain(WzGsSharedRefChain* pParent, WzGsSharedReferenceImpl* pSharedReference)
    : m_pParent(pParent), m_pRoot(pParent ? pParent->m_pRoot : this), m_pSharedReference(pSharedReference)
{
    if (pSharedReference)
    {
        m_holdReference = WzRxObjectPtr(pSharedReference);
        m_pDefinition = pSharedReference->definition();
        if (m_pDefinition)
        {
            // The owner slot lies inside the definition, so the definition is held for as long as
            // the chain entry may touch the slot.
            m_holdDefinition = WzRxObjectPtr(m_pDefinition);
            m_pOwnerSlot = &m_pDefinition->ownerSlot();
        }
    }
    if (!pParent && globalThreadCounter().count() > 1) m_pMutex = std::make_unique<std::mutex>();
}

WzGsSharedRefChain::~WzGsSharedRefChain() = default;

// Takes each definition from this entry up to the root for one owner, or none of them. A slot
// holding 0 is free, and one already held by the same owner passes. With slots 0, 7, 0, owner 7
// succeeds and all become 7, while owner 9 fails.
bool WzGsSharedRefChain::claim(std::uint32_t owner)
{
    WzGsSharedRefChain* pRoot = m_pRoot;
    std::unique_lock<std::mutex> guard;
    if (severalThreadsForState())
    {
        if (!pRoot->m_pMutex) pRoot->m_pMutex = std::make_unique<std::mutex>();
        guard = std::unique_lock<std::mutex>(*pRoot->m_pMutex);
    }
    // All slots are tested before the first is written, so a refused claim leaves no slot changed.
    for (WzGsSharedRefChain* p = this; p; p = p->m_pParent)
        if (p->m_pOwnerSlot)
        {
            const std::uint32_t held = p->m_pOwnerSlot->load(std::memory_order_acquire);
            if (held != 0 && held != owner) return false;
        }
    for (WzGsSharedRefChain* p = this; p; p = p->m_pParent)
        if (p->m_pOwnerSlot) p->m_pOwnerSlot->store(owner, std::memory_order_release);
    return true;
}

// --- update state ---------------------------------------------------------------------------

namespace
{
// The states whose loss of shareability the thread holds back, innermost.
thread_local WzGsUpdateState::HeldLoss* t_heldLoss = nullptr;
}  // namespace

WzGsUpdateState::WzGsUpdateState(WzGsUpdateRoot& root) : m_pRoot(&root)
{
    WzGsUpdateContext* pContext = root.context();
    if (pContext && (pContext->vectorizer().gsFlags() & WzGsCacheVectorizer::kStateFlag40)) m_flags |= kVectorizerFlag80;
}

// The context's current state becomes the parent, so the caller must have the wanted parent
// current before it constructs a child.
WzGsUpdateState::WzGsUpdateState(WzGsUpdateContext& context, WzGsSharedReferenceImpl* pSharedReference)
    : m_pRoot(&context.root()), m_pParent(context.currentState())
{
    WzGsUpdateState* pParent = m_pParent.get();
    WzGsCacheVectorizer& vect = context.vectorizer();
    if (pParent)
    {
        m_depth = pParent->m_depth + 1;
        // Only these two bits come down from the parent; the ones set below are read afresh from
        // the context and the vectorizer.
        m_flags |= pParent->m_flags & (kInherited1 | kViewDependent);
    }
    if (context.flags() & WzGsUpdateContext::kSkipStatic) m_flags |= kSkipStatic;
    if (vect.gsFlags() & WzGsCacheVectorizer::kStateFlag40) m_flags |= kVectorizerFlag80;

    // The descriptor stands for the drawable on top of the vectorizer's
    // stack, linked into the path of the parent level; a level drawn for the
    // same drawable as its parent links past it, so the path holds it once.
    if (const WzGiDrawableDesc* pTop = vect.drawableDescHead())
    {
        m_descriptor.m_id = pTop->m_id;
        m_descriptor.m_pDrawable = pTop->m_pDrawable;
        m_descriptor.m_flags = pTop->m_flags;
    }
    std::int64_t marker = 0;
    m_descriptor.m_marker = vect.currentMarkerObject(marker) ? marker : 0;
    // A parent at depth 0 is not linked, so the path ends just below the root state.
    if (pParent && pParent->m_depth > 0)
    {
        // Null ids never count as the same, or two different drawables without an id would merge
        // into one. For levels A, A, B the second A links past the first, and a walk from B meets
        // B and A once each.
        const bool same = !m_descriptor.m_id.isNull() && pParent->m_descriptor.m_id == m_descriptor.m_id;
        m_descriptor.m_pParent = same ? pParent->m_descriptor.m_pParent : &pParent->m_descriptor;
    }

    if (pSharedReference)
    {
        m_pOwnChain = std::make_unique<WzGsSharedRefChain>(pParent ? pParent->m_pChain : nullptr, pSharedReference);
        m_pChain = m_pOwnChain.get();
    }
    else if (pParent)
        m_pChain = pParent->m_pChain;
    // If this thread is holding back losses of the parent, the child remembers that try. It can
    // then tell later, even when released on another thread, whether the try was given up.
    if (pParent)
        for (HeldLoss* p = t_heldLoss; p; p = p->m_pOuter)
            if (&p->m_state == pParent)
            {
                m_pOpeningTry = p->tryOfLevels();
                break;
            }
}

WzGsUpdateState::~WzGsUpdateState() = default;

WzGsUpdateState::HeldLoss::HeldLoss(WzGsUpdateState& state) noexcept : m_state(state), m_pOuter(t_heldLoss)
{
    // Holds form a stack on the thread, so they must end in reverse order on the thread that made
    // them.
    t_heldLoss = this;
}

WzGsUpdateState::HeldLoss::~HeldLoss()
{
    // The hold leaves the stack before it passes the loss on. Otherwise setShareable would find
    // this same hold again and the loss would vanish with it. Now it reaches an outer hold of the
    // same state, or the state itself.
    t_heldLoss = m_pOuter;
    if (m_lost) m_state.setShareable(false);
}

void WzGsUpdateState::HeldLoss::drop() noexcept
{
    // The destructor then has nothing to pass on, and levels opened during the try see the mark
    // through isGivenUp. A hold under which no level was opened has no try to mark.
    m_lost = false;
    if (m_pTry) m_pTry->givenUp.store(true, std::memory_order_release);
}

bool WzGsUpdateState::HeldLoss::Try::isGivenUp() const noexcept
{
    for (const Try* p = this; p; p = p->pOuter.get())
        if (p->givenUp.load(std::memory_order_acquire)) return true;
    return false;
}

std::shared_ptr<WzGsUpdateState::HeldLoss::Try> WzGsUpdateState::HeldLoss::tryOfLevels()
{
    // One try serves all levels opened under this hold, and it is made only when the first of them
    // asks.
    if (m_pTry) return m_pTry;
    auto made = std::make_shared<Try>();
    // An outer try of the same state given up takes this one with it.
    for (HeldLoss* p = m_pOuter; p; p = p->m_pOuter)
        if (&p->m_state == &m_state)
        {
            // The outer hold's try is made here if it has none yet, so that a later drop of that
            // hold has something to mark and reaches this one through pOuter.
            made->pOuter = p->tryOfLevels();
            break;
        }
    m_pTry = std::move(made);
    return m_pTry;
}

void WzGsUpdateState::passLossToParent() noexcept
{
    // A level may be released long after its try was given up; its loss must then no longer reach
    // the parent.
    if (m_pOpeningTry && m_pOpeningTry->isGivenUp()) return;
    if (WzGsUpdateState* pParent = m_pParent.get()) pParent->setShareable(false);
}

bool WzGsUpdateState::isShareable() const noexcept
{
    // A loss still held back counts as lost on the holding thread, while other threads go on
    // reading m_shareable until the hold ends.
    for (const HeldLoss* p = t_heldLoss; p; p = p->m_pOuter)
        if (&p->m_state == this && p->m_lost) return false;
    return m_shareable;
}

void WzGsUpdateState::setShareable(bool on) noexcept
{
    // Only a loss is held back, by the innermost hold of this state. Setting the state shareable
    // again writes the member directly and does not cancel a loss already held.
    if (!on)
        for (HeldLoss* p = t_heldLoss; p; p = p->m_pOuter)
            if (&p->m_state == this)
            {
                p->m_lost = true;
                return;
            }
    m_shareable = on;
}

void WzGsUpdateState::mergeResults(const WzGeExtents3d& extents, std::uint32_t lineweightIndex,
                                   std::uint32_t awareFlags)
{
    std::unique_lock<std::mutex> guard(m_resultLock, std::defer_lock);
    if (severalThreadsForState()) guard.lock();
    m_awareFlags |= awareFlags;
    // Invalid extents are left out of the box, but the flags and the lineweight of the same call
    // still count.
    if (extents.isValidExtents()) m_extents.addExtents(extents);
    if (lineweightIndex > m_maxLineweightIndex) m_maxLineweightIndex = lineweightIndex;
}

void WzGsUpdateState::clearExtents()
{
    std::unique_lock<std::mutex> guard(m_resultLock, std::defer_lock);
    if (severalThreadsForState()) guard.lock();
    // Only the extents start afresh; the aware flags and the largest lineweight index stay.
    m_extents = WzGeExtents3d();
}

bool WzGsUpdateState::noteFailedNode(const WzGsEntityNode* pNode)
{
    const std::lock_guard<std::mutex> guard(m_resultLock);
    m_failedNodes.push_back(pNode);
    // The exchange answers true for the first failure noted in this state and false for later
    // ones, even when threads report together.
    return !m_anyFailed.exchange(true, std::memory_order_acq_rel);
}

bool WzGsUpdateState::isFailedNode(const WzGsEntityNode* pNode)
{
    if (!hasFailedNodes()) return false;
    const std::lock_guard<std::mutex> guard(m_resultLock);
    return std::find(m_failedNodes.begin(), m_failedNodes.end(), pNode) != m_failedNodes.end();
}

void WzGsUpdateState::setTraits(const WzGiSubEntityTraitsData* pTraits, const WzGiSubEntityTraitsData* pBlockTraits,
                                bool inheritBlockTraits, const std::uint64_t* pExtra)
{
    WzGsUpdateState* pParent = m_pParent.get();
    // Own copies are freed before the arguments are read, so neither argument may point into them,
    // and no child that borrowed them may still use them.
    m_pOwnTraits.reset();
    m_pOwnBlockTraits.reset();
    m_flags &= ~(kOwnsTraits | kOwnsBlockTraits | kHasExtra);
    if (pParent)
    {
        if (pTraits)
        {
            m_pOwnTraits = std::make_unique<WzGsTraitsCopy>(*pTraits);
            m_pTraits = &m_pOwnTraits->data();
            m_flags |= kOwnsTraits;
        }
        else
            m_pTraits = pParent->m_pTraits;
        // Inheriting takes precedence: pBlockTraits is ignored when both are given. Borrowed
        // pointers stay good because the child holds its parent.
        if (inheritBlockTraits)
            m_pBlockTraits = pParent->m_pBlockTraits;
        else if (pBlockTraits)
        {
            m_pOwnBlockTraits = std::make_unique<WzGsTraitsCopy>(*pBlockTraits);
            m_pBlockTraits = &m_pOwnBlockTraits->data();
            m_flags |= kOwnsBlockTraits;
        }
        else
            m_pBlockTraits = nullptr;
    }
    else
    {
        // A root state always keeps its own copy.
        if (pTraits)
        {
            m_pOwnTraits = std::make_unique<WzGsTraitsCopy>(*pTraits);
            m_pTraits = &m_pOwnTraits->data();
        }
        else
            m_pTraits = nullptr;
        // The flag is set even when pTraits is null, so on a root it does not prove that m_pTraits
        // points anywhere. The block traits arguments are not used in this branch.
        m_flags |= kOwnsTraits;
    }
    // Without pExtra the old three values stay in m_extra, so kHasExtra must be tested before they
    // are read.
    if (pExtra)
    {
        m_extra[0] = pExtra[0];
        m_extra[1] = pExtra[1];
        m_extra[2] = pExtra[2];
        m_flags |= kHasExtra;
    }
}

void WzGsUpdateState::takeParentDescriptor() noexcept
{
    const WzGsUpdateState* pParent = m_pParent.get();
    if (!pParent) return;
    const WzGiDrawableDesc& from = pParent->m_descriptor;
    m_descriptor.m_id = from.m_id;
    m_descriptor.m_pDrawable = from.m_pDrawable;
    m_descriptor.m_flags = from.m_flags;
    m_descriptor.m_marker = from.m_marker;
    m_descriptor.m_pParent = nullptr;
    // This copy stands for the parent's drawable, so it links past the parent. A parent without an
    // id is linked itself, as in the constructor, and one at depth 0 gives no link.
    if (pParent->m_depth > 0)
        m_descriptor.m_pParent = !from.m_id.isNull() ? from.m_pParent : const_cast<WzGiDrawableDesc*>(&from);
}

void WzGsUpdateState::onLastRelease()
{
    // The last reference may go on any thread, wherever that thread's
    // context stands (a worker deep in a recording of its own lets go of a
    // state a queue item kept for another branch): no context is moved
    // here. The callbacks hand their results to the parent state itself.
    // Each callback may look at what the later ones left.
    for (std::size_t i = m_releaseCallbacks.size(); i-- > 0;)
        m_releaseCallbacks[i].second(m_releaseCallbacks[i].first, *this);
    m_releaseCallbacks.clear();
    // Without a multithreaded queue nothing takes the handed-over objects.
    m_handedOver.clear();
    // The deletion does not look for new references, so a callback must not keep one beyond its
    // return. Letting go of the parent here may in turn end the parent's life.
    delete this;
}

// --- root state ------------------------------------------------------------------------------

WzGsRootState::WzGsRootState(WzGsUpdateRoot& root) : WzGsUpdateState(root) {}

WzGsRefPtr<WzGsRootState> WzGsRootState::createRootState(WzGsUpdateRoot& root)
{
    return WzGsRefPtr<WzGsRootState>::adopt(new WzGsRootState(root));
}

void WzGsRootState::setRootTraits(const WzGiSubEntityTraitsData* pTraits, const std::uint64_t* pExtra,
                                  const WzGeMatrix3d& xfm)
{
    m_modelTransform = xfm;
    // A root has no parent, so setTraits copies the traits and the three extra values; the
    // caller's data may go away afterwards.
    setTraits(pTraits, nullptr, false, pExtra);
}

void WzGsRootState::setSpatialIndex(WzSiSpatialIndex* pIndex) noexcept { m_pSpatialIndex = pIndex; }

// --- path ------------------------------------------------------------------------------------

bool isOnPath(const WzGiPathNode* pPath, const WzGiDrawable* pDrawable)
{
    if (!pDrawable || !pDrawable->isPersistent()) return false;
    const WzDbObjectId id = pDrawable->id();
    // Path nodes without a persistent drawable may carry a null id too, so a null id must not
    // reach the comparison. Ids are compared rather than addresses, so another object opened for
    // the same id is still found.
    if (id.isNull()) return false;
    for (const WzGiPathNode* p = pPath; p; p = p->parent())
        if (p->persistentDrawableId() == id) return true;
    return false;
}
