#pragma once
// Transform nodes: a node that applies one 4x4 matrix to everything passing
// through it, and the cheap node it hands pure translations to.

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "gi/conveyor/WzGiConveyorNode.h"

class WzGiConveyorContext;

class WzGiXform : public WzGiConveyorNode
{
    WZ_RX_DECLARE_MEMBERS(WzGiXform)

    // Stores the matrix, classifies it and re-links the sources.
    virtual void setTransform(const WzGeMatrix3d& xfm) = 0;
    virtual const WzGeMatrix3d& transform() const = 0;
    // Polylines and polygons come out with z = 0.
    virtual void setFlattenToXY(bool bFlatten) = 0;
    virtual bool flattenToXY() const = 0;
    virtual void setDrawContext(WzGiConveyorContext* pContext) = 0;
    // Stores the destination without re-pointing the sources.
    virtual void replaceDestination(WzGiConveyorGeometry& destination) = 0;
};

using WzGiXformPtr = WzSmartPtr<WzGiXform>;

// A transform node of the module's own kind, made whether the module is
// loaded or not.
WzRxObjectPtr wzGiCreateXform();

// A cheaper stand-in a transform node hands its geometry to while its matrix
// is of one special kind.
class WzGiXformOptimizer : public WzGiConveyorNode
{
    WZ_RX_DECLARE_MEMBERS(WzGiXformOptimizer)

    // Detaches from any owner; true when the node has work to do.
    virtual bool setTransform(const WzGeMatrix3d& xfm) = 0;
    virtual WzGeMatrix3d transform() const = 0;
    // Borrows the owner's connections and matrix; null detaches.
    virtual void attachTo(WzGiXform* pOwner) = 0;
    // The geometry the owner's sources feed; takes the owner's destination.
    virtual WzGiConveyorGeometry& optimizedGeometry() = 0;
};

using WzGiXformOptimizerPtr = WzSmartPtr<WzGiXformOptimizer>;

class WzGiTranslationXform : public WzGiXformOptimizer
{
    WZ_RX_DECLARE_MEMBERS(WzGiTranslationXform)

    // Detaches; active when the vector is longer than 1e-10.
    virtual bool setTranslation(const WzGeVector3d& translation) = 0;
    virtual const WzGeVector3d& translation() const = 0;
};

using WzGiTranslationXformPtr = WzSmartPtr<WzGiTranslationXform>;
