#pragma once
// Walking the face list of a shell: an outer loop (positive count n and n
// vertex indices), then hole loops (negative count -m and m indices), face
// after face. Face lists come from files, so a list is checked once before
// any walk trusts it.

#include <cstdint>

namespace WzGiFaceList
{
// Refuses (WzError 28) a list that is null while not empty, has a negative
// size, starts with a hole, holds a zero count or a loop running past its
// end, or names a vertex outside [0, vertexCount).
void validate(std::int32_t size, const std::int32_t* pList, std::uint32_t vertexCount);

// Vertices of a loop whose count is `count` (a hole's count is negative).
inline std::int32_t loopSize(std::int32_t count) noexcept { return count < 0 ? -count : count; }

// The position after the face at pos (its outer loop and its holes).
// Checks the counts it reads (WzError 28), for callers given an unchecked list.
std::int32_t faceEnd(const std::int32_t* pList, std::int32_t size, std::int32_t pos);

// Vertices of all loops from pos up to end (the edges they number).
std::int32_t loopVertices(const std::int32_t* pList, std::int32_t pos, std::int32_t end) noexcept;

// The largest vertex index of a checked list (-1 for an empty one).
std::int32_t largestIndex(const std::int32_t* pList, std::int32_t size) noexcept;
}  // namespace WzGiFaceList
