// The entity node's records, their entries and the compact holder with its
// array of record pointers, all on the node cache's metafile allocator.

#include <atomic>
#include <new>

#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "runtime/objects/WzAllocator.h"
#include "runtime/errors/WzError.h"

namespace
{
// The second allocator of the graphics cache set: recorded data.
IAllocator& mfAllocator() { return *graphicsCacheAllocators().at(1); }

// Throws rather than returning null, so callers use the block unchecked. A request of zero bytes
// asks for one.
void* mfAllocate(std::size_t nBytes)
{
    void* p = mfAllocator().allocate(nBytes ? nBytes : 1);
    if (!p) throw WzError(eOutOfMemory);
    return p;
}

void mfFree(void* p) noexcept
{
    if (p) mfAllocator().release(p);
}

using Metafile = WzGsEntityNode::Metafile;

// Header in front of the record pointers, as every array buffer has.
struct MfArray
{
    // How many holders share the buffer. Each element also holds one reference of its own, taken
    // once per buffer and not once per holder.
    std::atomic<std::int32_t> refs;
    // Positive: capacities are rounded up to a multiple of it. Otherwise its magnitude is the
    // percentage of the present length added on growth.
    std::int32_t growBy;
    // Slots the block has room for; those from length on hold indeterminate pointers and must be
    // filled before length is raised.
    std::uint32_t allocated;
    std::uint32_t length;

    Metafile** data() noexcept { return reinterpret_cast<Metafile**>(this + 1); }
    bool isShared() const noexcept { return refs.load(std::memory_order_acquire) > 1; }
};
// The element pointers start directly behind the header, so its size also fixes where and how
// aligned they lie.
static_assert(sizeof(MfArray) == 16);

// The empty array every holder starts its array form with; never freed.
constinit MfArray g_mfEmpty{{10000}, -200, 0, 0};

// Keeps header and pointers together within a 32-bit byte count. With 8-byte pointers that is
// (4294967295 - 16) / 8 = 536870909 elements.
constexpr std::uint64_t kMfMaxElements = (0xFFFFFFFFull - sizeof(MfArray)) / sizeof(Metafile*);

// Null is accepted because array slots may be empty.
void mfAddRef(Metafile* m) noexcept
{
    if (m) m->addReference();
}

void mfRelease(Metafile* m) noexcept
{
    if (m) m->releaseReference();
}

// The result has one reference and length 0. The caller fills the slots and then sets the length,
// since mfDrop releases whatever lies below it.
MfArray* mfMake(std::uint64_t capacity, std::int32_t growBy)
{
    if (capacity > kMfMaxElements) throw WzError(eOutOfMemory);
    void* p = mfAllocate(sizeof(MfArray) + std::size_t(capacity) * sizeof(Metafile*));
    MfArray* a = ::new (p) MfArray;
    a->refs.store(1, std::memory_order_relaxed);
    a->growBy = growBy;
    a->allocated = std::uint32_t(capacity);
    a->length = 0;
    return a;
}

// One reference of the buffer goes; the last frees it (never the empty one).
void mfDrop(MfArray* a) noexcept
{
    // The count goes down for the empty array too, balancing the reference makeArray takes, but
    // its static storage never reaches mfFree.
    if (a->refs.fetch_sub(1, std::memory_order_acq_rel) != 1 || a == &g_mfEmpty) return;
    for (std::uint32_t i = a->length; i-- > 0;) mfRelease(a->data()[i]);
    a->~MfArray();
    mfFree(a);
}

// A new buffer for n elements holding the first min(length, n) with a
// reference each; one reference of the old one goes.
void mfRealloc(MfArray*& a, std::uint32_t n, bool forced)
{
    // Growth by -200 triples the length: 4 elements asked to hold 5 get 4 + 4 * 200 / 100 = 12
    // slots. From length 0 the formula gives 0, so n itself is used. With growBy 8, a request for
    // 9 gives 16. A forced call takes exactly n.
    const std::uint32_t len = a->length;
    std::uint64_t cap;
    if (forced)
        cap = n;
    else if (a->growBy > 0)
        cap = (std::uint64_t(n) + std::uint64_t(a->growBy) - 1) / std::uint64_t(a->growBy) * std::uint64_t(a->growBy);
    else
    {
        cap = std::uint64_t(len) + std::uint64_t(len) * std::uint64_t(-std::int64_t(a->growBy)) / 100;
        if (cap < n) cap = n;
    }
    MfArray* b = mfMake(cap, a->growBy);
    const std::uint32_t keep = len < n ? len : n;
    for (std::uint32_t i = 0; i < keep; ++i)
    {
        b->data()[i] = a->data()[i];
        // The old buffer may live on with other holders, so the copy needs references of its own
        // instead of taking over the old ones.
        mfAddRef(b->data()[i]);
    }
    b->length = keep;
    MfArray* old = a;
    a = b;
    // Dropped last: if this was the only holder, the elements lose their old references here and
    // survive through the new ones.
    mfDrop(old);
}

// Room for n elements. Elements are passed as pointers, not as references
// into the buffer, so the old buffer need not outlive the copy.
void mfGrow(MfArray*& a, std::uint32_t n)
{
    // A shared buffer is copied even when it has room, so other holders don't see the write. The
    // empty array starts at 10000 references and thus counts as shared, which keeps writes out of
    // it.
    if (a->isShared() || a->allocated < n) mfRealloc(a, n, false);
}
}  // namespace

// --- records -----------------------------------------------------------------------------------

void* WzGsEntityNode::Metafile::operator new(std::size_t nBytes) { return mfAllocate(nBytes); }

void WzGsEntityNode::Metafile::operator delete(void* p) noexcept { mfFree(p); }

bool WzGsEntityNode::Metafile::hasGeometry() const
{
    // A direct record has no lists but still draws, through the drawable itself, so it counts as
    // having geometry.
    if (direct) return true;
    for (const LayerEntry& e : entries)
        if (e.geometry) return true;
    return false;
}

// The manager knows the element by the address of updateManagerState, so it has to be removed
// before that memory is released. Without a self reference, a device or a manager there is nothing
// to do.
WzGsEntityNode::MetafileEx::~MetafileEx()
{
    // Going while the manager may still list it: the manager forgets it.
    if (m_selfReference)
        if (WzGsBaseVectorizeDevice* pDevice = m_selfReference->device())
            if (const WzGsUpdateManagerPtr pManager = pDevice->updateManager(false))
                pManager->removeElement(&updateManagerState);
}

void WzGsEntityNode::MetafileEx::setDeviceSelfReference(WzSmartPtr<WzGsDeviceSelfReference> pReference)
{
    m_selfReference = std::move(pReference);
}

WzGsEntityNode::MetafilePtr WzGsEntityNode::createMetafile()
{
    return WzRxObjectImpl<Metafile>::createObject();
}

WzSmartPtr<WzGsEntityNode::MetafileEx> WzGsEntityNode::createMetafileEx()
{
    return WzRxObjectImpl<MetafileEx>::createObject();
}

WzSmartPtr<WzGsDeviceSelfReference> WzGsEntityNode::deviceSelfReference(const WzGsBaseVectorizeDevice* pDevice)
{
    return pDevice ? WzSmartPtr<WzGsDeviceSelfReference>(pDevice->selfReference())
                   : WzSmartPtr<WzGsDeviceSelfReference>();
}

// Compares exactly, without tolerance, against a default-constructed box; a box that is unusual in
// some other way does not match.
bool WzGsEntityNode::isNothingDrawnBox(const WzGeExtents3d& box) noexcept
{
    const WzGeExtents3d empty;
    const WzGePoint3d &a = box.minPoint(), &b = box.maxPoint(), &c = empty.minPoint(), &d = empty.maxPoint();
    return a.x == c.x && a.y == c.y && a.z == c.z && b.x == d.x && b.y == d.y && b.z == d.z;
}

// --- entries -----------------------------------------------------------------------------------

std::size_t WzGsEntityNode::LayerEntries::size() const noexcept
{
    // Counts from 1 because the entry held in place exists even when it is empty.
    std::size_t n = 1;
    for (const Further* p = m_pFurther; p; p = p->pNext) ++n;
    return n;
}

const WzGsEntityNode::LayerEntry& WzGsEntityNode::LayerEntries::operator[](std::size_t k) const
{
    if (k == 0) return m_first;
    const Further* p = m_pFurther;
    // The first further entry is k = 1, so k = 3 takes two steps from the head. Running off the
    // list leaves p null, which throws below.
    for (; p && k > 1; --k) p = p->pNext;
    if (!p) throw WzError_InvalidIndex();
    return p->entry;
}

void WzGsEntityNode::LayerEntries::push_back(const LayerEntry& entry)
{
    // Walks the links themselves rather than the blocks, so an empty list needs no special case.
    Further** ppTail = &m_pFurther;
    while (*ppTail) ppTail = &(*ppTail)->pNext;
    // Allocated before anything is linked: if this throws, the list is as it was.
    void* p = mfAllocate(sizeof(Further));
    *ppTail = ::new (p) Further{entry, nullptr};
}

void WzGsEntityNode::LayerEntries::assign(const LayerEntry* pEntries, std::size_t count)
{
    // The further blocks go first, so pEntries must not point into them.
    clearFurther();
    m_first = count ? pEntries[0] : LayerEntry();
    for (std::size_t k = 1; k < count; ++k) push_back(pEntries[k]);
}

void WzGsEntityNode::LayerEntries::clearFurther() noexcept
{
    // The further entries' geometry first, then the first entry's (by its
    // owner's destructor or the assignment that follows).
    while (Further* p = m_pFurther)
    {
        // The head moves on before the block is destroyed, as the link to the rest lies inside it.
        m_pFurther = p->pNext;
        p->~Further();
        mfFree(p);
    }
}

// --- holder ------------------------------------------------------------------------------------

namespace
{
// Gives the holder's untyped pointer as an array reference, so that mfRealloc can put a new buffer
// straight into m_p. Valid only in array form.
MfArray*& mfArrayOf(void*& p) noexcept { return reinterpret_cast<MfArray*&>(p); }
}  // namespace

// Copying an array adds one reference to the buffer and none to its records; the buffer is split
// later, when one of the holders writes.
WzGsEntityNode::MetafileHolder::MetafileHolder(const MetafileHolder& o) noexcept : bits(o.bits), m_p(o.m_p)
{
    if (!m_p) return;
    if (isArray())
        static_cast<MfArray*>(m_p)->refs.fetch_add(1, std::memory_order_relaxed);
    else
        mfAddRef(static_cast<Metafile*>(m_p));
}

void WzGsEntityNode::MetafileHolder::swap(MetafileHolder& o) noexcept
{
    std::swap(bits, o.bits);
    std::swap(m_p, o.m_p);
}

std::int32_t WzGsEntityNode::MetafileHolder::tagType() const noexcept
{
    // Tag bits can be set in array form too, as storeKindTagged adds them there; the slot index
    // then tells the type.
    if (isArray()) return 0;
    if (bits & kTag2) return 2;
    if (bits & kTag3) return 3;
    if (bits & kTag4) return 4;
    return 0;
}

std::uint32_t WzGsEntityNode::MetafileHolder::length() const noexcept
{
    return isArray() && m_p ? static_cast<const MfArray*>(m_p)->length : 0u;
}

std::uint32_t WzGsEntityNode::MetafileHolder::capacity() const noexcept
{
    return isArray() && m_p ? static_cast<const MfArray*>(m_p)->allocated : 0u;
}

// Null means either an empty slot or an index past the end, and also a holder in single form,
// whose length is 0. No reference is added for the caller.
WzGsEntityNode::Metafile* WzGsEntityNode::MetafileHolder::at(std::uint32_t i) const noexcept
{
    if (i >= length()) return nullptr;
    return static_cast<MfArray*>(m_p)->data()[i];
}

std::int32_t WzGsEntityNode::MetafileHolder::arrayReferenceCount() const noexcept
{
    return isArray() && m_p ? static_cast<const MfArray*>(m_p)->refs.load(std::memory_order_acquire) : 0;
}

void WzGsEntityNode::MetafileHolder::release() noexcept
{
    if (!m_p) return;
    if (isArray())
        mfDrop(static_cast<MfArray*>(m_p));
    else
        mfRelease(static_cast<Metafile*>(m_p));
    m_p = nullptr;
    // Cleared last, because the array bit decides above how m_p is released.
    bits = 0;
}

void WzGsEntityNode::MetafileHolder::setSingle(Metafile* m) noexcept
{
    if (isArray())
    {
        mfDrop(static_cast<MfArray*>(m_p));
        m_p = nullptr;
        // Only the two array bits go; tags and the other marks stay for the caller to settle.
        bits &= std::uint8_t(~(kArray | kPerView));
    }
    if (m_p == m) return;
    // The new reference comes before the old record goes, in case that record is what keeps m
    // alive.
    mfAddRef(m);
    mfRelease(static_cast<Metafile*>(m_p));
    m_p = m;
}

void WzGsEntityNode::MetafileHolder::makeArray()
{
    if (isArray()) return;
    Metafile* held = static_cast<Metafile*>(m_p);
    const std::int32_t tag = tagType();
    if (held && tag != 0)
    {
        // The tagged record moves to its type's slot (its reference with it).
        const std::uint32_t k = std::uint32_t(tag - 2);
        // A single tagged 4 gives k = 2: slots 0 and 1 are null and slot 2 takes the record. If
        // the allocation throws, the holder still has its single.
        MfArray* a = mfMake(k + 1, -200);
        for (std::uint32_t i = 0; i < k; ++i) a->data()[i] = nullptr;
        a->data()[k] = held;
        a->length = k + 1;
        m_p = a;
        // Plain assignment: the tag and every other mark of the single are dropped.
        bits = kArray;
        return;
    }
    // Without a tag there is no type and so no slot for the record.
    if (held) release();
    g_mfEmpty.refs.fetch_add(1, std::memory_order_relaxed);
    m_p = &g_mfEmpty;
    bits |= kArray;
}

void WzGsEntityNode::MetafileHolder::resize(std::uint32_t n) { resize(n, nullptr); }

void WzGsEntityNode::MetafileHolder::resize(std::uint32_t n, Metafile* value)
{
    makeArray();
    MfArray*& a = mfArrayOf(m_p);
    const std::uint32_t len = a->length;
    if (n > len)
    {
        // When value is itself an element, the grown buffer already holds a reference to it, so it
        // outlives the old buffer.
        mfGrow(a, n);
        for (std::uint32_t i = len; i < n; ++i)
        {
            a->data()[i] = value;
            mfAddRef(value);
        }
        a->length = n;
        return;
    }
    if (n == len) return;
    if (a->isShared())
    {
        // Makes an exact copy of the first n elements; the other holders keep the full length.
        mfRealloc(a, n, true);
        return;
    }
    // A buffer of our own is shortened in place and keeps its capacity.
    for (std::uint32_t i = len; i-- > n;) mfRelease(a->data()[i]);
    a->length = n;
}

void WzGsEntityNode::MetafileHolder::insertAt(std::uint32_t i, Metafile* value)
{
    makeArray();
    MfArray*& a = mfArrayOf(m_p);
    const std::uint32_t len = a->length;
    if (i > len) throw WzError_InvalidIndex();
    if (i == len)
    {
        resize(len + 1, value);
        return;
    }
    mfGrow(a, len + 1);
    mfAddRef(value);
    // Runs from the end so that no pointer is overwritten before it has moved. With length 3 and i
    // = 1, slot 2 goes to 3 and slot 1 to 2. References travel with the pointers, so no counts
    // change.
    for (std::uint32_t k = len; k > i; --k) a->data()[k] = a->data()[k - 1];
    a->data()[i] = value;  // the reference taken above
    a->length = len + 1;
}

WzGsEntityNode::Metafile*& WzGsEntityNode::MetafileHolder::writableAt(std::uint32_t i)
{
    if (!isArray() || i >= length()) throw WzError_InvalidIndex();
    MfArray*& a = mfArrayOf(m_p);
    // Copied before the slot is handed out, or the write would show in other holders. The returned
    // reference lasts only until the buffer is next replaced, and whoever writes it must balance
    // the reference counts, as setMetafileAt does.
    if (a->isShared()) mfRealloc(a, a->length, false);
    return a->data()[i];
}

void WzGsEntityNode::MetafileHolder::setMetafileAt(std::uint32_t index, Metafile* m)
{
    makeArray();
    if (index >= length()) resize(index + 1);
    Metafile*& slot = writableAt(index);
    if (slot == m) return;
    mfAddRef(m);
    Metafile* old = slot;
    slot = m;
    // Released after the slot has its new value, so the holder is consistent while the old record
    // is destroyed.
    mfRelease(old);
}

void WzGsEntityNode::MetafileHolder::storeKindTagged(Metafile* m, std::int32_t n)
{
    const std::int32_t k = n - 2;
    if (k < 0 || k > 2) throw WzError(eInvalidInput);
    // Kind 3 gives k = 1 and 0x08 << 1 = 0x10, which is kTag3.
    const std::uint8_t tag = std::uint8_t(kTag2 << k);
    constexpr std::uint8_t kTags = kTag2 | kTag3 | kTag4;
    if (isArray())
    {
        setMetafileAt(std::uint32_t(k), m);
    }
    else if (bits & kTags)
    {
        if (!(bits & tag))
        {
            // With a single tagged 2 and a new record of kind 4, the old one moves to slot 0, and
            // storing at slot 2 grows the array to 3 with slot 1 null.
            makeArray();
            setMetafileAt(std::uint32_t(k), m);
        }
        else
        {
            // The same kind again: the record is replaced under its tag.
            setSingle(m);
            // A lone record decides the mark by itself, so it is cleared as well as set here.
            if (m && (m->aware & kAwareRegenType))
                bits |= kRegenDependent;
            else
                bits &= std::uint8_t(~kRegenDependent);
            return;
        }
    }
    else
    {
        // Clears the bits along with an untagged record, so no old marks end up beside the new
        // tag.
        release();
        setSingle(m);
        if (!m) return;
    }
    // A null stored in an array empties its slot and leaves the bits alone.
    if (!m) return;
    bits |= tag;
    // Only ever added here: in array form, records in other slots may still depend on the
    // regeneration type.
    if (m->aware & kAwareRegenType) bits |= kRegenDependent;
}
