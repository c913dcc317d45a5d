#pragma once
// The model-to-view processor: the compound stage every primitive of a view
// passes. It owns the view's transforms (a stack of model transforms, the
// world-to-eye and the eye-to-output transform), takes geometry in model and
// in eye coordinates at two inputs and delivers it in output coordinates at
// one output, clips by nested clip boundaries, and tells tessellating nodes
// their deviations in model and in eye coordinates.

#include <cstdint>

#include "geometry/base/WzGeMatrix3d.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/conveyor/WzGiConveyorNode.h"
#include "runtime/objects/WzArray.h"
#include "runtime/text/WzString.h"

class WzGiXform;
class WzGiAbstractClipBoundary;
struct WzGiClipBoundary;

// Clip spaces.
enum WzGiClipSpace : std::int32_t
{
    kWzGiClipEye = 0,
    kWzGiClipWorld = 1,
    kWzGiClipOutput = 2,
};

class WzGiModelToViewProc : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiModelToViewProc)

    virtual void setDrawContext(WzGiConveyorContext* pContext) = 0;
    virtual WzGiConveyorInput& modelInput() = 0;
    virtual WzGiConveyorInput& eyeInput() = 0;
    virtual WzGiConveyorOutput& output() = 0;
    virtual void setEyeToOutputTransform(const WzGeMatrix3d& xfm) = 0;
    virtual const WzGeMatrix3d& eyeToOutputTransform() const = 0;
    virtual void setEyeCoordinateSystem(const WzGePoint3d& origin, const WzGeVector3d& xAxis,
                                        const WzGeVector3d& yAxis, const WzGeVector3d& zAxis) = 0;
    virtual void setWorldToEyeTransform(const WzGeMatrix3d& xfm) = 0;
    virtual const WzGeMatrix3d& worldToEyeTransform() const = 0;
    virtual const WzGeMatrix3d& eyeToWorldTransform() = 0;
    virtual const WzGeMatrix3d& modelToEyeTransform() const = 0;
    virtual const WzGeMatrix3d& eyeToModelTransform() = 0;
    virtual void pushModelTransform(const WzGeMatrix3d& xfm) = 0;
    virtual void popModelTransform() = 0;
    virtual const WzGeMatrix3d& modelToWorldTransform() const = 0;
    virtual const WzGeMatrix3d& worldToModelTransform() = 0;
    virtual WzGiXform& modelTransformNode() = 0;
    virtual WzGiXform& eyeTransformNode() = 0;
    virtual void pushClipBoundary(const WzGiClipBoundary& boundary, const WzGiAbstractClipBoundary* pAbstract) = 0;
    virtual void pushClipBoundary(const WzGiClipBoundary& boundary) = 0;
    // WzError 4 without a boundary.
    virtual void popClipBoundary() = 0;
    virtual bool isClipping() const = 0;
    // The innermost boundary emptied the clip region.
    virtual bool isClippedAway() const = 0;
    virtual void setDeviationValues(const WzArray<double>& values) = 0;
    virtual void setDeviationSource(const WzGiDeviation* pDeviation) = 0;
    virtual const WzGiDeviation& deviation() const = 0;
    virtual const WzGiDeviation& modelDeviation() const = 0;
    virtual const WzGiDeviation& eyeDeviation() const = 0;
    virtual void setClipSpace(std::int32_t space) = 0;
    virtual std::int32_t clipSpace() const = 0;
    virtual void setAnalyticCurves(bool bAnalytic) = 0;
    virtual bool analyticCurves() const = 0;
    virtual void attachClipLog(const WzString& filePath) = 0;
    virtual void detachClipLog(bool bFlush) = 0;
    virtual bool hasClipLog() const = 0;
    virtual void enableSections(bool bEnable) = 0;
    virtual bool isSectioning() const = 0;
};

using WzGiModelToViewProcPtr = WzSmartPtr<WzGiModelToViewProc>;
