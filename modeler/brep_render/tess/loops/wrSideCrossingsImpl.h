#pragma once
// The points where a face's loops meet one side of the parameter domain,
// sorted along the side, for the seam stitching to pair them into the pieces
// of the side that lie inside the face.
//
// Crossings within 1e-10 of each other count as one coordinate, where +1
// comes before -1. That order is not a strict weak ordering, so the list is
// sorted by coordinate exactly (stably) and each run of crossings within
// 1e-10 of its neighbour is then ordered by direction.

#include <cstdint>

#include "runtime/objects/WzArray.h"

class stNode;

struct wrSideCrossing
{
    double t = 0.0;
    std::int32_t direction = 0;
    // -1 for a crossing standing for a corner of the domain.
    std::int32_t loopIndex = -1;
    std::int32_t pointRef = 0;
    std::int32_t id = 0;
    bool used = false;
    stNode* node = nullptr;
    // The side the crossing lies on, so that an id never has to tell it.
    std::int32_t side = 0;
};

class wrSideCrossings
{
public:
    // Ids of one side run from its base; a side takes at most this many.
    static constexpr std::uint32_t kMaxCrossings = 1000;

    explicit wrSideCrossings(std::uint32_t base);

    void setBound(double v) noexcept
    {
        value = v;
        bounded = true;
    }
    void markLength() noexcept { mark = crossings.length(); }
    bool isEmpty() const noexcept { return crossings.isEmpty(); }
    // The new crossing's id; -1 (nothing appended) once the side is full.
    std::int32_t append(double t, std::int32_t direction, std::int32_t loopIndex, std::int32_t pointRef,
                        stNode* node);
    void sortCrossings();
    void repairAlternation();
    bool firstDirectionIsPlus();
    bool lastDirectionIsMinus();
    void flipDirectionsFrom(std::uint32_t i);
    // WzError_InvalidIndex when empty.
    wrSideCrossing& lastCrossing();
    wrSideCrossing* firstCrossing();
    wrSideCrossing* firstOpenCrossing();
    // Marks the crossing of the id used and returns its partner, or null.
    wrSideCrossing* takePartner(std::int32_t id);

    bool bounded = false;
    double value = 0.0;
    std::uint32_t count = 0;
    std::uint32_t baseId;
    std::uint32_t mark = 0;
    WzArray<wrSideCrossing> crossings;
};
