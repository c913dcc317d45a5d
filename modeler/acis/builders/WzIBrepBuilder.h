#pragma once
// A client's description of a body, face by face: faces on surfaces, loops
// of coedges over edges whose curves the client gives, turned into a modeler
// body by finishBody. Obtained from the modeler's creator service; failures
// are thrown as WzError.

#include <cstdint>

#include "database/modelerapi/WzModelerGeometry.h"

class WzGeCurve2d;
class WzGeCurve3d;
class WzGeSurface;

class WzIBrepBuilder : public WzRxObject
{
public:
    virtual std::int32_t builderKind() const = 0;
    // The ids are those appendLoop and appendEdge answered; the coedge id
    // is the client's bookkeeping only.
    virtual std::int32_t appendCoedge(const std::int32_t& loopId, const std::int32_t& edgeId, bool reversed,
                                      const WzGeCurve2d* pParamCurve) = 0;
    virtual std::int32_t appendEdge(const WzGeCurve3d* pCurve) = 0;
    virtual std::int32_t appendFace(const WzGeSurface* pSurface, bool reversed) = 0;
    virtual std::int32_t appendLoop(const std::int32_t& faceId) = 0;
    virtual void setClientData(void* pFirst, void* pSecond) = 0;
    virtual WzModelerGeometryPtr finishBody() = 0;
    virtual void setBuildFlag(bool flag) = 0;

protected:
    WzIBrepBuilder() = default;
};

using WzIBrepBuilderPtr = WzSmartPtr<WzIBrepBuilder>;
