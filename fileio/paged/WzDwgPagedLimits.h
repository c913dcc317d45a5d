#pragma once
// Limits on sizes that paged DWG files state about themselves. Every size read
// from a file is checked against the file and against these before anything
// is allocated: real drawings stay far below them.

#include <cstdint>

// Decompressed size of a page map or section map (real maps are a few KiB).
inline constexpr std::uint64_t kWzDwgMaxSystemPageSize = 16u << 20;
// Decompressed size of one data page (the largest real page is about 1.3 MiB).
inline constexpr std::uint64_t kWzDwgMaxDataPageSize = 16u << 20;
// Page buffers one file may hold at once: this much plus
// kWzDwgMaxExpansion times the file's size, so that a small crafted file
// cannot claim gigabytes of decoded pages.
inline constexpr std::uint64_t kWzDwgPageMemoryBase = 256u << 20;
inline constexpr std::uint64_t kWzDwgMaxExpansion = 256;
