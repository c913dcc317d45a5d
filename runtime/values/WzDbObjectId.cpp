/*
 * Compares object ids by their stub pointers and removes the first match from an id array. When
 * neither id is null, an installed resolver may first replace the two stubs, so setStubResolver
 * affects later comparisons throughout the process.
 */
#include "runtime/values/WzDbObjectId.h"

#include <atomic>

#include "runtime/errors/WzError.h"

const WzDbObjectId WzDbObjectId::kNull;

namespace
{
std::atomic<WzDbObjectId::StubResolver> g_idStubResolver{nullptr};

// The stubs two ids compare as: across databases a redirected stub stands for
// its target (null without one).
void comparableStubs(WzDbStub*& pA, WzDbStub*& pB) noexcept
{
    // A null id skips the resolver, so it equals nothing but another null id.
    if (!pA || !pB) return;
    if (const WzDbObjectId::StubResolver pResolve = g_idStubResolver.load(std::memory_order_acquire))
        pResolve(pA, pB);
}
} // namespace

void WzDbObjectId::setStubResolver(StubResolver pResolver) noexcept
{
    g_idStubResolver.store(pResolver, std::memory_order_release);
}

bool operator==(const WzDbObjectId& a, const WzDbObjectId& b) noexcept
{
    if (a.m_pStub == b.m_pStub) return true;
    WzDbStub* pA = a.m_pStub;
    WzDbStub* pB = b.m_pStub;
    comparableStubs(pA, pB);
    return pA == pB;
}

bool operator<(const WzDbObjectId& a, const WzDbObjectId& b) noexcept
{
    WzDbStub* pA = a.m_pStub;
    WzDbStub* pB = b.m_pStub;
    comparableStubs(pA, pB);
    // Casting to integers avoids relying on the unspecified order of unrelated pointers.
    return reinterpret_cast<std::uintptr_t>(pA) < reinterpret_cast<std::uintptr_t>(pB);
}

bool WzDbObjectIdArray::removeFirst(const WzDbObjectId& id, size_type start)
{
    // On an empty array start is not examined.
    if (isEmpty()) return false;
    if (start >= length()) throw WzError_InvalidIndex();
    const size_type i = find(id, start);
    if (i == size_type(-1)) return false;
    removeAt(i);
    return true;
}
