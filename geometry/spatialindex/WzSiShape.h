#pragma once
// What the spatial index works with: the entities it holds, the visitors that
// receive query results and the shapes queries are run against. The index
// neither owns nor counts any of them.

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeTolerance.h"

class WzGeMatrix3d;

// Anything that can be indexed.
class WzSiEntity
{
public:
    // Writes the entity's world box and answers true, or answers false when it
    // has none.
    virtual bool extents(WzGeExtents3d& box) const = 0;

protected:
    ~WzSiEntity() = default;
};

class WzSiVisitor
{
public:
    // completelyInside: reported because a whole subtree lies inside the shape
    // (false when the entity was tested alone or could not be tested).
    virtual void visit(WzSiEntity* pEntity, bool completelyInside) = 0;

protected:
    ~WzSiVisitor() = default;
};

class WzSiRecursiveVisitor : public WzSiVisitor
{
protected:
    ~WzSiRecursiveVisitor() = default;
};

// A query volume. planar asks for a test in x and y only; the tolerance's point
// value is an absolute distance.
class WzSiShape
{
public:
    virtual bool contains(const WzGeExtents3d& box, bool planar, const WzGeTolerance& tol) const = 0;
    virtual bool intersects(const WzGeExtents3d& box, bool planar, const WzGeTolerance& tol) const = 0;
    virtual ~WzSiShape() = default;
    // A heap copy, or null where the shape cannot be copied.
    virtual WzSiShape* clone() const { return nullptr; }
    virtual void transformBy(const WzGeMatrix3d& /*m*/) {}

protected:
    WzSiShape() = default;
    WzSiShape(const WzSiShape&) = default;
    WzSiShape& operator=(const WzSiShape&) = default;
};
