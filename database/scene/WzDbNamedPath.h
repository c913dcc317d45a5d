#pragma once
// The base of the paths a drawing keeps: each turns into a curve of the
// geometry library.

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"

class WzGeCurve3d;

class WzDbNamedPath : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbNamedPath)
    // It adds no data of its own.
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    // The path as a new curve, which the caller owns on 0 (pCurve is left
    // as it is otherwise).
    virtual WzResult pathGeometry(WzGeCurve3d*& pCurve) const = 0;

protected:
    explicit WzDbNamedPath(WzDbObjectImpl* pImpl) noexcept : WzDbObject(pImpl) {}
};

// Whether the id opens to a line, an arc, a circle, an ellipse, a
// lightweight, 2D or 3D polyline or a spline (or a class derived from one).
bool isSupportedPathCurve(const WzDbObjectId& id);
