#pragma once
// Orthogonal clipper nodes: the simple clipper's interface and the extended
// one's, with its stack of clip stages and its section output.

#include <cstdint>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "gi/conveyor/WzGiConveyorNode.h"

class WzGiConveyorContext;
class WzGiDeviation;
class WzStreamBuf;
class WzGiAbstractClipBoundary;
struct WzGiClipBoundary;

class WzGiOrthoClipper : public WzGiConveyorNode
{
    WZ_RX_DECLARE_MEMBERS(WzGiOrthoClipper)

    // A boundary polygon in XY (two points: opposite corners of an
    // axis-parallel rectangle) with optional lower and upper Z limits.
    virtual void setBoundary(const WzArray<WzGePoint2d>& boundary, bool clipLower, double lowerZ, bool clipUpper,
                             double upperZ) = 0;
    virtual void setBoundary(std::uint32_t numPoints, const WzGePoint2d* pPoints, bool clipLower, double lowerZ,
                             bool clipUpper, double upperZ) = 0;
    virtual void getBoundary(WzArray<WzGePoint2d>& boundary, bool& clipLower, double& lowerZ, bool& clipUpper,
                             double& upperZ) const = 0;
    virtual void setDeviationSource(const WzGiDeviation* pDeviation) = 0;
    virtual void setDeviationValues(const WzArray<double>& values) = 0;
    virtual void setDrawContext(WzGiConveyorContext* pContext) = 0;
};

using WzGiOrthoClipperPtr = WzSmartPtr<WzGiOrthoClipper>;

class WzGiOrthoClipperEx : public WzGiOrthoClipper
{
    WZ_RX_DECLARE_MEMBERS(WzGiOrthoClipperEx)

    // A stage from a clip boundary, its points taken into clip space by the
    // matrix.
    virtual void pushClipBoundary(const WzGiClipBoundary& boundary, const WzGiAbstractClipBoundary* pAbstract,
                                  const WzGeMatrix3d& xfm) = 0;
    virtual void popClipStage() = 0;
    // Every stage; with bFreeMemory the stores are released as well.
    virtual void clearClipStages(bool bFreeMemory) = 0;
    virtual std::uint32_t numClipStages() const = 0;
    // The clip region is empty: every primitive is dropped.
    virtual bool isClipAll() const = 0;
    virtual bool isClipActive() const = 0;
    virtual void setAnalyticCurves(bool bAnalytic) = 0;
    virtual bool analyticCurves() const = 0;
    // Sends the collected section geometry to the section output.
    virtual void flushSections(bool bFlag1, bool bFlag2, bool bClear) = 0;
    virtual WzGiConveyorOutput& sectionOutput() = 0;
    virtual void attachLog(WzStreamBuf* pStream) = 0;
    virtual void detachLog(bool bFlush) = 0;
    virtual bool hasLog() const = 0;
};

using WzGiOrthoClipperExPtr = WzSmartPtr<WzGiOrthoClipperEx>;
