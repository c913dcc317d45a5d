#pragma once
// Parameters and intervals along primitives: ordered crossing lists, how
// crossings become inside intervals, the whole interval of a curve, the plane
// crossings of a curve and the pieces made from surviving intervals.

#include "geometry/clip/HvClipContext.h"

class WzGeCurve3d;

namespace HvClip
{
struct ClipParamList
{
    ClipParam* pFirst = nullptr;
    ClipParam* pLast = nullptr;
    bool empty() const noexcept { return !pFirst; }
};

struct ClipIntervalList
{
    ClipInterval* pFirst = nullptr;
    ClipInterval* pLast = nullptr;
    bool empty() const noexcept { return !pFirst; }
    int size() const noexcept;
    void releaseAll();
};

// Ordered crossing list of vertex links (by their parameter).
struct ClipLinkList
{
    ClipVertexLink* pFirst = nullptr;
    ClipVertexLink* pLast = nullptr;
    void releaseAll();
};

// Curve kinds the engine clips: 21 linear, 11 circular arc, 17 elliptical
// arc; -1 for everything else.
int classifyCurve(const WzGeCurve3d& curve);
bool isSupportedCurve(const WzGeCurve3d* pCurve);

// Inserts p at its place (after equal parameters met from the front, before
// equal ones met from the back) and takes one reference.
void insertCrossing(ClipParamList& list, ClipParam* p);
void releaseCrossings(ClipParamList& list);
// The same walk over a list of vertex links ordered by their parameter.
void insertCrossingMark(ClipLinkList& list, ClipVertexLink* p);

void intervalsFromCrossings(ClipContext& ctx, ClipParam* pStart, ClipParam* pEnd, const ClipParamList& crossings,
                            ClipIntervalList& out);
// Replaces `interval` by its inside pieces; returns the interval that followed it.
ClipInterval* splitInterval(ClipContext& ctx, ClipIntervalList& list, ClipInterval* interval,
                            const ClipParamList& crossings, ClipParam* pStart, ClipParam* pEnd);
ClipInterval* removeInterval(ClipIntervalList& list, ClipInterval* interval);
void appendInterval(ClipIntervalList& list, ClipInterval* interval) noexcept;
void setIntervalStart(ClipInterval& i, ClipParam* p);
void setIntervalEnd(ClipInterval& i, ClipParam* p);

// The curve's own parameter interval as new start and end parameters (null
// for an unbounded side); the caller owns the references.
void curveBounds(ClipContext& ctx, const ClipCurveRecord& rec, ClipParam*& pStart, ClipParam*& pEnd);
// The first and last intervals of a closed curve joined across its ends.
void joinClosedCurveEnds(ClipContext& ctx, const ClipCurveRecord& rec, ClipIntervalList& list);
// Crossings of the curve with a plane, each entering where the curve passes
// to the side the normal points to; without one, whether the curve lies on
// the kept side.
bool curvePlaneCrossings(ClipContext& ctx, ClipCurveRecord& rec, const WzGePoint3d& planePoint,
                         const WzGeVector3d& planeNormal, ClipParamList& crossings, double tol);
void curvePointAndTangent(ClipCurveRecord& rec, const ClipParam* pParam, WzGePoint3d& point, WzGeVector3d* pTangent);
// One new curve per surviving interval (null for an unsupported kind or an
// arc interval without both bounds); free it with deleteCurvePiece.
WzGeCurve3d* makeCurvePiece(const WzGeCurve3d& curve, const ClipInterval& interval);
void deleteCurvePiece(WzGeCurve3d* pPiece) noexcept;
}  // namespace HvClip
