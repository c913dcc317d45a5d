/*
 * Reads face lists as runs of a signed count followed by that many indices, the sign alone telling
 * a hole from an outer loop. validate checks counts and indices; loopVertices and largestIndex
 * then step through the counts without bounds checks.
 */
#include "gi/simplifier/WzGiFaceList.h"

#include "runtime/errors/WzError.h"

namespace WzGiFaceList
{
void validate(std::int32_t size, const std::int32_t* pList, std::uint32_t vertexCount)
{
    if (size == 0) return;
    if (size < 0 || !pList || pList[0] <= 0) throw WzError(eInvalidIndex);
    for (std::int32_t pos = 0; pos < size;)
    {
        // Widened to 64 bits because negating the smallest 32-bit count would overflow.
        const std::int64_t count = pList[pos];
        const std::int64_t n = count < 0 ? -count : count;
        // With size 4 and pos 0, n may be at most 3.
        if (n == 0 || n > std::int64_t(size) - pos - 1) throw WzError(eInvalidIndex);
        const std::int32_t* pIndex = pList + pos + 1;
        for (std::int64_t k = 0; k < n; ++k)
            if (pIndex[k] < 0 || std::uint32_t(pIndex[k]) >= vertexCount) throw WzError(eInvalidIndex);
        pos += std::int32_t(n) + 1;
    }
}

// pos must lie inside the list, since its count is read before any check. For
// {3,0,1,2,-3,4,5,6,3,...} and pos 0, end goes to 4, then past the hole to 8, where a positive
// count stops it.
std::int32_t faceEnd(const std::int32_t* pList, std::int32_t size, std::int32_t pos)
{
    const std::int32_t count = pList[pos];
    if (count <= 0 || count > size - pos - 1) throw WzError(eInvalidIndex);
    std::int32_t end = pos + 1 + count;
    while (end < size && pList[end] < 0)
    {
        const std::int64_t holeCount = -std::int64_t(pList[end]);
        if (holeCount > size - end - 1) throw WzError(eInvalidIndex);
        end += 1 + std::int32_t(holeCount);
    }
    return end;
}

std::int32_t loopVertices(const std::int32_t* pList, std::int32_t pos, std::int32_t end) noexcept
{
    std::int32_t total = 0;
    while (pos < end)
    {
        const std::int32_t n = loopSize(pList[pos]);
        total += n;
        pos += 1 + n;
    }
    return total;
}

std::int32_t largestIndex(const std::int32_t* pList, std::int32_t size) noexcept
{
    std::int32_t largest = -1;
    for (std::int32_t pos = 0; pos < size;)
    {
        const std::int32_t n = loopSize(pList[pos]);
        for (std::int32_t k = 1; k <= n; ++k)
            if (pList[pos + k] > largest) largest = pList[pos + k];
        pos += 1 + n;
    }
    return largest;
}
}  // namespace WzGiFaceList
