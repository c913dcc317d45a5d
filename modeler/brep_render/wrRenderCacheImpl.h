#pragma once
// What a shaded draw of a body keeps: one element per face, the settings it
// was made with and the body transformation to draw it under. It is derived
// state, never filed: a changed body drops it.
//
// A cache replays as valid only when a shaded walk finished filling it
// (complete): a walk cut short by an error or an abort leaves faces out.

#include <list>

#include "geometry/base/WzGeMatrix3d.h"
#include "modeler/brep_render/wrRenderCacheElementImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"

class WzGiCommonDraw;
class WzGiGeometry;

class wrRenderCache
{
public:
    wrRenderCache() = default;
    virtual ~wrRenderCache() = default;

    // Equal settings (the three switches aside, doubles exactly), a complete
    // walk and at least one element: draws the elements when given a
    // context and answers true. Otherwise empties the cache and answers false.
    bool isValidFor(const wrRenderSettings& current, WzGiCommonDraw* pDraw);
    static bool sameSettings(const wrRenderSettings& a, const wrRenderSettings& b);
    void clear();
    // The elements under the cache transform, each with its colour, mapper,
    // material and marker; the traits' material and mapper come back after.
    void drawCache(WzGiCommonDraw& draw) const;
    // transform = xfm x transform; unless cacheOnly, every mapper too.
    void transformCache(const WzGeMatrix3d& xfm, bool cacheOnly);

    std::list<wrRenderCacheElement> elements;
    wrRenderSettings settings;
    WzGeMatrix3d transform;
    bool complete = false;
};

// The geometry when the transform (not the identity) was pushed on it, else null.
WzGiGeometry* pushCacheTransform(const WzGeMatrix3d& xfm, WzGiGeometry* pGeometry);
