#pragma once
// Packing the mesh output's per-edge codes and triangle indices into the
// render cache's byte buffers.

#include <cstdint>

#include "runtime/objects/WzArray.h"

struct packedFlags;
struct packedIndices;

// Two bits per value when any value is 2, else one bit per value.
void packFlags(packedFlags& target, const WzArray<std::uint8_t>& values);
// Writes the indices when their count is the buffer's entry count in its
// width (each truncated to the width); otherwise writes nothing.
void storeIndices(packedIndices& target, WzArray<std::uint32_t> indices);
