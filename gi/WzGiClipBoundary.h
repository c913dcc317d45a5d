#pragma once
// Clip boundaries pushed by drawables (block references with a spatial
// filter, viewports): a boundary polygon in a plane with optional front and
// back planes, and the extended forms that carry more loops or planes.

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include <cstdint>
#include <memory>

#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxObject.h"

class WzGiSectionGeometryOutput;

struct WzGiClipBoundary
{
    WzGeVector3d m_vNormal = WzGeVector3d::kZAxis;
    WzGePoint3d m_ptPoint;
    WzArray<WzGePoint2d> m_Points;
    // Into the boundary's clip space.
    WzGeMatrix3d m_xToClipSpace;
    // From the block to the model it is inserted in.
    WzGeMatrix3d m_xInverseBlockRefXForm;
    bool m_bClippingFront = false;
    double m_dFrontClipZ = 0.0;
    bool m_bClippingBack = false;
    double m_dBackClipZ = 0.0;
    // Whether the boundary's outline is drawn too.
    bool m_bDrawBoundary = false;
};

// Kinds of abstract clip boundary.
enum WzGiClipBoundaryType : int
{
    kWzGiClipBoundaryNormal = 0,
    kWzGiClipBoundaryInverted = 1,
    kWzGiClipBoundaryExtended = 2,
    kWzGiClipBoundaryComplex = 3,
    kWzGiClipBoundarySection = 4,
};

class WzGiAbstractClipBoundary
{
public:
    virtual ~WzGiAbstractClipBoundary() = default;
    virtual int type() const { return kWzGiClipBoundaryNormal; }
    // The section geometry output a section boundary carries, or null.
    virtual WzGiSectionGeometryOutput* sectionGeometryOutput() const { return nullptr; }
    // A copy that owns its own data (kept by logs of clip pushes).
    virtual std::unique_ptr<WzGiAbstractClipBoundary> clone() const
    {
        return std::make_unique<WzGiAbstractClipBoundary>(*this);
    }
};

// The clip of an inverted spatial filter: everything inside the inner
// polygon (2D points in clip space) is cut away. Copies and clones share the
// point array until one writes.
class WzGiInvertedClipBoundary : public WzGiAbstractClipBoundary
{
public:
    int type() const override { return kWzGiClipBoundaryInverted; }
    std::unique_ptr<WzGiAbstractClipBoundary> clone() const override
    {
        return std::make_unique<WzGiInvertedClipBoundary>(*this);
    }

    WzArray<WzGePoint2d> m_innerPoints;
};

// Several closed loops clipping at once (a viewport clipped by an outline
// with holes): one point count per loop and the 2D points of every loop one
// after the other. Copies and clones share both arrays until one writes.
class WzGiExtendedClipBoundary : public WzGiAbstractClipBoundary
{
public:
    int type() const override { return kWzGiClipBoundaryExtended; }
    std::unique_ptr<WzGiAbstractClipBoundary> clone() const override
    {
        return std::make_unique<WzGiExtendedClipBoundary>(*this);
    }

    WzArray<std::int32_t> m_loopCounts;
    WzArray<WzGePoint2d> m_clipPoints;
};

// Planes of a live section and the output its cut geometry goes to.
class WzGiSectionClipBoundary : public WzGiAbstractClipBoundary
{
public:
    int type() const override { return kWzGiClipBoundarySection; }
    WzGiSectionGeometryOutput* sectionGeometryOutput() const override { return m_pOutput; }
    std::unique_ptr<WzGiAbstractClipBoundary> clone() const override
    {
        return std::make_unique<WzGiSectionClipBoundary>(*this);
    }

    struct Plane
    {
        WzGePoint3d origin;
        WzGeVector3d normal;
    };
    WzArray<Plane> m_planes;
    WzGiSectionGeometryOutput* m_pOutput = nullptr;
};
