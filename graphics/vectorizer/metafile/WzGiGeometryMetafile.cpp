#include "graphics/vectorizer/metafile/WzGiGeometryMetafile.h"

#include "gi/WzGiModule.h"
#include "graphics/vectorizer/metafile/WzGiMetafiler.h"
#include "runtime/objects/WzAllocator.h"
#include "runtime/errors/WzError.h"

WZ_GI_UPPER_ROW_MEMBERS(WzGiGeometryMetafile, WzGiUpperRow::kGeometryMetafile, WzRxObject)

namespace
{
IAllocator* metaPool(std::uint32_t index)
{
    WzAllocatorSet* pSet = recordAllocators();
    if (!pSet) throw WzError(eNotInitializedYet);
    return pSet->at(index);
}

void* metaAllocate(std::uint32_t index, std::size_t nBytes)
{
    void* p = metaPool(index)->allocate(nBytes ? nBytes : 1);
    if (!p) throw WzError(eOutOfMemory);
    return p;
}

void metaRelease(std::uint32_t index, void* pBlock) noexcept
{
    if (!pBlock) return;
    // Without the pools (module gone) the block is left: nothing else may
    // take it back.
    if (WzAllocatorSet* pSet = recordAllocators()) pSet->at(index)->release(pBlock);
}
}  // namespace

// The table exists from the start; the module takes it down and makes it again.
[[maybe_unused]] const bool g_recordPoolsMade = (createRecordAllocators(), true);

namespace
{
WzRxObjectPtr metaNewGeometryMetafileObject()
{
    return WzGiGeometryMetafile::create();
}
}  // namespace

// The graphics interface's rows create through these once this library is
// linked. The binding lives here and names the metafiler's creator, so that
// a program linking the geometry metafile always links the metafiler too:
// a static library drops an object file nothing refers to, and with it any
// start-up code of its own.
[[maybe_unused]] const bool g_metafileClassesBound =
    (wzGiBindMetafileClasses(&wzGiNewMetafilerObject, &metaNewGeometryMetafileObject), true);

void* wzGiRecordAlloc(std::size_t nBytes)
{
    return metaAllocate(0, nBytes);
}

void wzGiRecordFree(void* pBlock) noexcept
{
    metaRelease(0, pBlock);
}

void* wzGiMetafileAlloc(std::size_t nBytes)
{
    return metaAllocate(1, nBytes);
}

void wzGiMetafileFree(void* pBlock) noexcept
{
    metaRelease(1, pBlock);
}

void wzGiPoolArrayOverflow()
{
    throw WzError(eOutOfMemory);
}

// --- metafile ---------------------------------------------------------------------------

WzGiGeometryMetafilePtr WzGiGeometryMetafile::create()
{
    return WzGiGeometryMetafilePtr(new WzGiGeometryMetafile(), kWzAttach);
}

WzGiGeometryMetafile::~WzGiGeometryMetafile()
{
    clear();
}

void WzGiGeometryMetafile::addReference()
{
    m_refs.fetch_add(1, std::memory_order_relaxed);
}

void WzGiGeometryMetafile::releaseReference()
{
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void WzGiGeometryMetafile::play(WzGiConveyorGeometry& geometry, WzGiConveyorContext& context) const
{
    for (const Record* p = m_pFirst; p;)
    {
        const Record* pNext = p->m_pNext;
        p->play(geometry, context);
        p = pNext;
    }
}

void WzGiGeometryMetafile::clear()
{
    Record* p = m_pFirst;
    m_pFirst = nullptr;
    while (p)
    {
        Record* pNext = p->m_pNext;
        delete p;
        p = pNext;
    }
}

std::uint64_t WzGiGeometryMetafile::memoryUsage() const
{
    std::uint64_t total = 0;
    for (const Record* p = m_pFirst; p; p = p->m_pNext) total += p->memoryUsage();
    return total;
}

std::uint32_t WzGiGeometryMetafile::recordCount() const noexcept
{
    std::uint32_t n = 0;
    for (const Record* p = m_pFirst; p; p = p->m_pNext) ++n;
    return n;
}
