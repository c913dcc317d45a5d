#pragma once
// What the hidden-line remover recorded: one record per polyline, with the
// traits it was drawn with and, once processed, its visible pieces (and its
// hidden ones when asked for) as consecutive point pairs.

#include <cstdint>

#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/values/WzCmEntityColor.h"

struct HlrTraitsKey
{
    std::int64_t selectionMarker = -1;
    WzCmEntityColor color;
    std::int32_t lineWeight = 0;
};

struct HlrPolylineRecord
{
    const HlrTraitsKey* pKey = nullptr;
    // Pairs: each two points are one visible piece.
    WzArray<WzGePoint3d> visiblePoints;
    // The vertices as recorded; after processing the hidden pieces as pairs
    // when they are collected, else empty.
    WzArray<WzGePoint3d> points;
};

class WzGiHlrResults : public WzRxObject
{
public:
    // Null after the last record.
    virtual const HlrPolylineRecord* next() = 0;
    virtual void start() = 0;
};

using WzGiHlrResultsPtr = WzSmartPtr<WzGiHlrResults>;
