#pragma once
// The spatial index: which entities may touch a shape, without visiting every
// entity. A binary space-partitioning tree over axis-aligned boxes whose
// split axis turns x, y, z, x, ... from level to level (x, y, x, ... when
// planar); an entity lives in the deepest node whose split it does not
// straddle. Until the first read, insertions only collect (bulk-load mode) and
// the tree is built in one go. Entities whose extents are missing, not finite
// or beyond +-1e10 are kept aside and reported to every query.
//
// The index keeps plain pointers: remove an entity before destroying it.

#include <cstdint>

#include "geometry/base/WzGeTolerance.h"
#include "geometry/spatialindex/WzSiShape.h"
#include "runtime/objects/WzRxClass.h"

class WzSiSpatialIndex : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzSiSpatialIndex)

    // Creation flags.
    enum : std::uint32_t
    {
        kPlanar = 1,       // only x and y are split and tested
        kLockModify = 2,   // insert, remove and clear lock while threads run
        kLockRead = 4,     // reads lock while they build a pending tree
    };

    virtual void insert(WzSiEntity* pEntity) = 0;
    // True when the entity was found along the path its extents lead to and
    // removed. An entity whose extents changed since it was inserted is still
    // taken out of the index, but the answer is false.
    virtual bool remove(WzSiEntity* pEntity) = 0;
    // Reports to the visitor every entity that may touch the shape. The
    // visitor must not change the index while it is told.
    virtual void query(const WzSiShape& shape, WzSiVisitor& visitor) = 0;
    // Empties the index and returns it to bulk-load mode.
    virtual void clear() = 0;
    virtual void setMaxTreeDepth(std::uint8_t depth) = 0;
    virtual void setMaxElementsInNode(std::uint8_t count) = 0;
    // The root box; false while the tree is empty.
    virtual bool extents(WzGeExtents3d& box) = 0;
    virtual std::uint32_t maxTreeDepth() const = 0;
    virtual std::uint32_t maxElementsInNode() const = 0;
    // vectorValue: the relative tolerance; pointValue: the absolute one, the
    // relative one times the largest coordinate of the root box.
    virtual WzGeTolerance tolerance() = 0;
    virtual void setTolerance(const WzGeTolerance& tol) = 0;
};

using WzSiSpatialIndexPtr = WzSmartPtr<WzSiSpatialIndex>;

// A new empty index in bulk-load mode. Callers in the system: the graphics
// model (flags 6, depth 30, 20 per node, 1e-10).
WzSiSpatialIndexPtr createSpatialIndex(std::uint32_t flags, std::uint32_t initialCapacity, std::uint8_t maxTreeDepth,
                                       std::uint8_t maxElementsInNode, double relativeTolerance);
