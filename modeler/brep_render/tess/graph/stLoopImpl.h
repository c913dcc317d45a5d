#pragma once
// A loop of nodes in a face's parameter plane with its kind bits: 1 counter-
// clockwise, 2 clockwise or without area, 4 area within the tolerance (or a
// loop around a seam), 8 a loop made by the seam stitching.

#include <cstdint>

#include "runtime/objects/WzArray.h"

class stNode;

class stLoop
{
public:
    enum Kind : std::int32_t
    {
        kCounterClockwise = 1,
        kClockwise = 2,
        kNoArea = 4,
        kStitched = 8
    };

    stLoop() : nodes(0, -100) {}

    WzArray<stNode*> nodes;
    std::int32_t kind = 0;
    std::uint8_t flag = 0;
};

// Twice the signed area; WzError_InvalidIndex for an empty loop.
double loopSignedArea2(const stLoop& loop);
// Kind bits 1 or 2, with 4 when the area is within t.
std::int32_t classifyLoop(const stLoop& loop, double t);
