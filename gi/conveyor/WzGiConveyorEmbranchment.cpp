#include "gi/conveyor/WzGiConveyorEmbranchment.h"

#include <cmath>

#include "gi/WzGiContext.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/conveyor/WzGiExtAccum.h"

WzRxObjectPtr wzGiCreateConveyorEmbranchment()
{
    return rxCreateCounted<WzGiConveyorEmbranchmentImpl>();
}

WzGiConveyorEmbranchmentImpl::~WzGiConveyorEmbranchmentImpl()
{
    WzGiGeometrySimplifier::setDrawContext(nullptr);
}

bool WzGiConveyorEmbranchmentImpl::hasContextFlags(std::uint32_t mask) const
{
    const WzGiConveyorContext* pContext = WzGiGeometrySimplifier::drawContext();
    return pContext && (pContext->contextFlags() & mask) != 0;
}

WzGiConveyorGeometry& WzGiConveyorEmbranchmentImpl::conveyorTarget()
{
    WzGiConveyorGeometry& empty = WzGiEmptyGeometry::kVoid();
    if (&second() == &empty) return first();
    if (&first() == &empty) return second();
    return *this;
}

#define WZ_GI_BOTH(call) \
    first().call;        \
    second().call

void WzGiConveyorEmbranchmentImpl::plineProc(const WzGiPolyline& a, const WzGeMatrix3d* b, std::uint32_t c,
                                             std::uint32_t d)
{
    WZ_GI_BOTH(plineProc(a, b, c, d));
}
void WzGiConveyorEmbranchmentImpl::polylineProc(std::uint32_t a, const WzGePoint3d* b, const WzGeVector3d* c,
                                                const WzGeVector3d* d, std::int64_t e)
{
    WZ_GI_BOTH(polylineProc(a, b, c, d, e));
}
void WzGiConveyorEmbranchmentImpl::polygonProc(std::uint32_t a, const WzGePoint3d* b, const WzGeVector3d* c,
                                               const WzGeVector3d* d)
{
    WZ_GI_BOTH(polygonProc(a, b, c, d));
}
void WzGiConveyorEmbranchmentImpl::xlineProc(const WzGePoint3d& a, const WzGePoint3d& b)
{
    WZ_GI_BOTH(xlineProc(a, b));
}
void WzGiConveyorEmbranchmentImpl::rayProc(const WzGePoint3d& a, const WzGePoint3d& b)
{
    WZ_GI_BOTH(rayProc(a, b));
}
void WzGiConveyorEmbranchmentImpl::meshProc(std::uint32_t a, std::uint32_t b, const WzGePoint3d* c,
                                            const WzGiEdgeData* d, const WzGiFaceData* e, const WzGiVertexData* f)
{
    WZ_GI_BOTH(meshProc(a, b, c, d, e, f));
}
void WzGiConveyorEmbranchmentImpl::shellProc(std::uint32_t a, const WzGePoint3d* b, std::int32_t c,
                                             const std::int32_t* d, const WzGiEdgeData* e, const WzGiFaceData* f,
                                             const WzGiVertexData* g)
{
    WZ_GI_BOTH(shellProc(a, b, c, d, e, f, g));
}
void WzGiConveyorEmbranchmentImpl::circle3ptProc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c,
                                                 const WzGeVector3d* d)
{
    WZ_GI_BOTH(circle3ptProc(a, b, c, d));
}
void WzGiConveyorEmbranchmentImpl::circleProc(const WzGePoint3d& a, double b, const WzGeVector3d& c,
                                              const WzGeVector3d* d)
{
    WZ_GI_BOTH(circleProc(a, b, c, d));
}
void WzGiConveyorEmbranchmentImpl::circArc3ptProc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c,
                                                  std::int32_t d, const WzGeVector3d* e)
{
    WZ_GI_BOTH(circArc3ptProc(a, b, c, d, e));
}
void WzGiConveyorEmbranchmentImpl::circArcProc(const WzGePoint3d& a, double b, const WzGeVector3d& c,
                                               const WzGeVector3d& d, double e, std::int32_t f, const WzGeVector3d* g)
{
    WZ_GI_BOTH(circArcProc(a, b, c, d, e, f, g));
}
void WzGiConveyorEmbranchmentImpl::ellipArcProc(const WzGeEllipArc3d& a, const WzGePoint3d* b, std::uint32_t c,
                                                const WzGeVector3d* d)
{
    WZ_GI_BOTH(ellipArcProc(a, b, c, d));
}
void WzGiConveyorEmbranchmentImpl::nurbsProc(const WzGeNurbCurve3d& a)
{
    // Tessellated here once, the polylines duplicated.
    if (hasContextFlags(kTessellateNurbs))
    {
        WzGiGeometrySimplifier::nurbsProc(a);
        return;
    }
    WZ_GI_BOTH(nurbsProc(a));
}
void WzGiConveyorEmbranchmentImpl::textProc(const WzGePoint3d& a, const WzGeVector3d& b, const WzGeVector3d& c,
                                            const char16_t* d, std::int32_t e, bool f, const WzGiTextStyle* g,
                                            const WzGeVector3d* h)
{
    if (hasContextFlags(kTextAsGeometry))
    {
        WzGiGeometrySimplifier::textProc(a, b, c, d, e, f, g, h);
        return;
    }
    const WzGiConveyorContext* pContext = WzGiGeometrySimplifier::drawContext();
    if (!pContext || !g)
    {
        WZ_GI_BOTH(textProc(a, b, c, d, e, f, g, h));
        return;
    }
    // Measured once, so that neither branch measures it again.
    WzGePoint3d box[2] = {{1e20, 1e20, 1e20}, {-1e20, -1e20, -1e20}};
    wzGiTextExtentsWithFontHeight(pContext->giContext(), *g, d, e, f ? 4u : 0u, box[0], box[1]);
    if (box[0].isEqualTo(box[1]))
    {
        WZ_GI_BOTH(textProc(a, b, c, d, e, f, g, h));
        return;
    }
    textProc2(a, b, c, d, e, f, g, h, box);
}
void WzGiConveyorEmbranchmentImpl::textProc2(const WzGePoint3d& a, const WzGeVector3d& b, const WzGeVector3d& c,
                                             const char16_t* d, std::int32_t e, bool f, const WzGiTextStyle* g,
                                             const WzGeVector3d* h, const WzGePoint3d* i)
{
    WZ_GI_BOTH(textProc2(a, b, c, d, e, f, g, h, i));
}
void WzGiConveyorEmbranchmentImpl::shapeProc(const WzGePoint3d& a, const WzGeVector3d& b, const WzGeVector3d& c,
                                             std::int32_t d, const WzGiTextStyle* e, const WzGeVector3d* f)
{
    WZ_GI_BOTH(shapeProc(a, b, c, d, e, f));
}
void WzGiConveyorEmbranchmentImpl::rasterProc(const WzGePoint3d& a, const WzGeVector3d& b, const WzGeVector3d& c,
                                              const WzGiRasterImage* d, const WzGePoint2d* e, std::uint32_t f, bool g,
                                              double h, double i, double j)
{
    WZ_GI_BOTH(rasterProc(a, b, c, d, e, f, g, h, i, j));
}
void WzGiConveyorEmbranchmentImpl::metafileProc(const WzGePoint3d& a, const WzGeVector3d& b, const WzGeVector3d& c,
                                                const WzGiMetafile* d, bool e, bool f)
{
    WZ_GI_BOTH(metafileProc(a, b, c, d, e, f));
}
void WzGiConveyorEmbranchmentImpl::xlineDirProc(const WzGePoint3d& a, const WzGeVector3d& b)
{
    WZ_GI_BOTH(xlineDirProc(a, b));
}
void WzGiConveyorEmbranchmentImpl::rayDirProc(const WzGePoint3d& a, const WzGeVector3d& b)
{
    WZ_GI_BOTH(rayDirProc(a, b));
}
void WzGiConveyorEmbranchmentImpl::extentsProc(const WzGeExtents3d& a, bool b)
{
    WZ_GI_BOTH(extentsProc(a, b));
}
void WzGiConveyorEmbranchmentImpl::ttfPolyDrawProc(std::uint32_t a, const WzGePoint3d* b, std::uint32_t c,
                                                   const std::int32_t* d, const std::uint8_t* e, const WzGiFaceData* f)
{
    WZ_GI_BOTH(ttfPolyDrawProc(a, b, c, d, e, f));
}
void WzGiConveyorEmbranchmentImpl::boundaryInfoProc(const WzGeBoundBlock3d& a, std::uint32_t& b)
{
    WZ_GI_BOTH(boundaryInfoProc(a, b));
}
void WzGiConveyorEmbranchmentImpl::polypointProc(std::uint32_t a, const WzGePoint3d* b, const WzCmEntityColor* c,
                                                 const std::uint32_t* d, const WzGeVector3d* e, const WzGeVector3d* f,
                                                 const std::int64_t* g, std::int32_t h)
{
    WZ_GI_BOTH(polypointProc(a, b, c, d, e, f, g, h));
}
void WzGiConveyorEmbranchmentImpl::rowOfDotsProc(std::uint32_t a, const WzGePoint3d& b, const WzGeVector3d& c)
{
    WZ_GI_BOTH(rowOfDotsProc(a, b, c));
}
void WzGiConveyorEmbranchmentImpl::edgeProc(const WzArray<WzGeCurve2d*>& a, const WzGeMatrix3d* b)
{
    WZ_GI_BOTH(edgeProc(a, b));
}

#undef WZ_GI_BOTH
