// Playing a container's children for one view, in drawing order.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "geometry/base/WzGeSettings.h"
#include "geometry/spatialindex/WzSiShapes.h"
#include "graphics/gs/WzGsFlags.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsDisplayContext.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"

namespace
{
// Restores the vectorizer's highlight state when a display returns.
struct CdHighlightScope
{
    WzGsCacheVectorizer& v;
    bool saved;
    // Runs on each way out of display, early returns and exceptions included, so a highlight set
    // for one container does not leak to what is displayed after it.
    ~CdHighlightScope() { v.setHighlighted(saved); }
};

// Such a node stays in the entity list and still counts against the walks' budgets; only its
// drawing is left out.
bool cdSkipped(const WzGsEntityNode& node) { return (node.secondFlags() & WzGsEntityNode::kSkipDisplay) != 0; }

// The node's own extents when it has them (valid and within range).
bool cdNodeBox(const WzGsEntityNode& node, WzGeExtents3d& box) { return node.extents(box); }

// Clears the vectorizer's bit of every child the query finds within the shape.
class CdQueryResult : public WzSiVisitor
{
public:
    // A cleared bit means "to be drawn": the query takes the bit away, and displayListMasked plays
    // the nodes without it and sets it again. The shape is held by reference and must outlive the
    // visitor.
    CdQueryResult(const WzSiShape& shape, const WzGeTolerance& tol, std::uint32_t bit)
        : m_shape(shape), m_tol(tol), m_bit(bit)
    {
    }
    void visit(WzSiEntity* pEntity, bool completelyInside) override
    {
        auto* pNode = static_cast<WzGsEntityNode*>(pEntity);
        // With several redraw rectangles the same child can be reported more than once; once its
        // bit is clear there is nothing left to test.
        if ((pNode->visibilityMask() & m_bit) == 0) return;
        WzGeExtents3d box;
        // The index may report a child that only lies near the shape, so its own box decides. A
        // child without usable extents cannot be ruled out and counts as a hit.
        if (!completelyInside && cdNodeBox(*pNode, box) && !m_shape.intersects(box, false, m_tol)) return;
        pNode->setVisibilityBits(m_bit, false);
    }

private:
    const WzSiShape& m_shape;
    WzGeTolerance m_tol;
    std::uint32_t m_bit;
};

// Plays each child the query finds within the shape, in the index's order.
class CdDisplayNode : public WzSiVisitor
{
public:
    // Draws from inside the query, without touching visibility bits or the resume entry, so the
    // order is the index's and not the entity list's.
    CdDisplayNode(const WzSiShape& shape, const WzGeTolerance& tol, WzGsDisplayContext& context,
                  WzGsContainerNode& container)
        : m_shape(shape), m_tol(tol), m_context(context), m_container(container)
    {
    }
    void visit(WzSiEntity* pEntity, bool completelyInside) override
    {
        auto* pNode = static_cast<WzGsEntityNode*>(pEntity);
        WzGeExtents3d box;
        if (!completelyInside && cdNodeBox(*pNode, box) && !m_shape.intersects(box, false, m_tol)) return;
        displayChild(m_context, m_container, *pNode);
    }

private:
    const WzSiShape& m_shape;
    WzGeTolerance m_tol;
    WzGsDisplayContext& m_context;
    WzGsContainerNode& m_container;
};

// Invalidates each child the query reports for the view.
class CdInViewInvalidator : public WzSiVisitor
{
public:
    // Does no box test of its own: a child that the index reports but that lies just outside the
    // shape is invalidated too.
    CdInViewInvalidator(WzGsContainerNode& container, WzGsViewImpl& view) : m_container(container), m_view(view) {}
    void visit(WzSiEntity* pEntity, bool) override
    {
        static_cast<WzGsEntityNode*>(pEntity)->invalidate(&m_container, &m_view, 0x1FFFFFFFu);
    }

private:
    WzGsContainerNode& m_container;
    WzGsViewImpl& m_view;
};

// A screen rectangle may come with its corners swapped, for instance y running from 600 down to 0.
// The max/min cuts made with it need ordered corners, or they would come out empty.
WzGsDCRect cdNormalized(const WzGsDCRect& r)
{
    WzGsDCRect out;
    out.m_min.x = std::min(r.m_min.x, r.m_max.x);
    out.m_max.x = std::max(r.m_min.x, r.m_max.x);
    out.m_min.y = std::min(r.m_min.y, r.m_max.y);
    out.m_max.y = std::max(r.m_min.y, r.m_max.y);
    return out;
}
// Only the part of the view on the device's output is queried: the view's
// screen rectangle cut to the device's, in eye coordinates (x min, y min,
// x max, y max), replaces the rectangle, or with given corners cuts them.
// False when nothing had to change or nothing remains.
bool clipToDeviceRect(const WzGsViewImpl& view, const WzGeMatrix3d& fromScreen, double eyeRect[4], bool givenCorners)
{
    // Without a device there is no output to cut to; the caller's rectangle stays as it is.
    const WzGsBaseVectorizeDevice* pDevice = view.device();
    if (!pDevice) return false;
    WzGsDCRect own;
    view.screenRectInt(own);
    own = cdNormalized(own);
    const WzGsDCRect out = cdNormalized(pDevice->outputRect());
    const WzGsDCRect cut{{std::max(own.m_min.x, out.m_min.x), std::max(own.m_min.y, out.m_min.y)},
                         {std::min(own.m_max.x, out.m_max.x), std::min(own.m_max.y, out.m_max.y)}};
    // Off the device altogether: nothing shows, the rectangle stays.
    if (cut.m_max.x < cut.m_min.x || cut.m_max.y < cut.m_min.y) return false;
    // The view lies wholly on the output, so cutting would only repeat the rectangle the caller
    // already has.
    if (cut.m_min.x == own.m_min.x && cut.m_min.y == own.m_min.y && cut.m_max.x == own.m_max.x &&
        cut.m_max.y == own.m_max.y)
        return false;
    // Two opposite corners are enough because the caller uses this for parallel views only. The
    // mapping may flip an axis, so the ends are ordered again afterwards.
    const WzGePoint3d a = fromScreen.multiplyPoint(WzGePoint3d(cut.m_min.x, cut.m_min.y, 0));
    const WzGePoint3d b = fromScreen.multiplyPoint(WzGePoint3d(cut.m_max.x, cut.m_max.y, 0));
    double r[4] = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (givenCorners)
    {
        r[0] = std::max(r[0], eyeRect[0]);
        r[1] = std::max(r[1], eyeRect[1]);
        r[2] = std::min(r[2], eyeRect[2]);
        r[3] = std::min(r[3], eyeRect[3]);
        // Written as a negated "not empty" test so that a NaN also ends here. eyeRect has not been
        // written yet and keeps the caller's values.
        if (!(r[2] >= r[0] && r[3] >= r[1])) return false;
    }
    std::copy(r, r + 4, eyeRect);
    return true;
}

// The frustum of a perspective view through an eye-space rectangle on the
// target plane (x min, y min, x max, y max): a pyramid from the eye point
// through the rectangle's corners, cut across the view direction where the
// view is clipped (at the part of the extents' depth range that is kept).
const WzSiShape* perspectiveShape(const WzGsViewImpl& view, const WzGeExtents3d& extents, double eyeRect[4],
                                  double pixel, bool nearCut, bool farCut, double ezLow, double ezHigh,
                                  WzGsContainerNode::QueryShapeStorage& storage)
{
    const double focal = view.focalLength();
    // The negated comparison also catches NaN. Without a usable eye distance no pyramid can be
    // built, so nothing is culled.
    if (!(focal > 0.0) || !std::isfinite(focal)) return &WzSi::overallSpace();
    // A side of no length is one pixel wide.
    for (int k = 0; k < 2; ++k)
    {
        // Widened about its middle, so that the pyramid has a volume: with a pixel of 0.1, a side
        // from 5 to 5 becomes 4.95 to 5.05.
        if (eyeRect[k + 2] - eyeRect[k] > 1e-10) continue;
        const double mid = (eyeRect[k] + eyeRect[k + 2]) * 0.5;
        eyeRect[k] = mid - pixel * 0.5;
        eyeRect[k + 2] = mid + pixel * 0.5;
    }
    // Eye z = 0 is the target plane and the eye point sits at z = focal on the same axis, so the
    // four corners are given there, in order round the rectangle.
    const WzGeMatrix3d& toWorld = view.eyeToWorld();
    const WzGePoint3d corners[4] = {toWorld.multiplyPoint(WzGePoint3d(eyeRect[0], eyeRect[1], 0)),
                                    toWorld.multiplyPoint(WzGePoint3d(eyeRect[2], eyeRect[1], 0)),
                                    toWorld.multiplyPoint(WzGePoint3d(eyeRect[2], eyeRect[3], 0)),
                                    toWorld.multiplyPoint(WzGePoint3d(eyeRect[0], eyeRect[3], 0))};
    WzSi::Volume& frustum = storage.frustum;
    // A pyramid that cannot be built, such as one with a degenerate base, falls back to culling
    // nothing instead of hiding everything.
    if (!frustum.setPyramid(toWorld.multiplyPoint(WzGePoint3d(0, 0, focal)), corners)) return &WzSi::overallSpace();
    WzGeVector3d towardsEye = toWorld.multiplyVector(WzGeVector3d(0, 0, 1));
    // Eye z grows towards the eye, so the near cut lies at ezHigh and the far cut at ezLow. Each
    // normal points to the side that is kept: away from the eye for the near plane, towards it for
    // the far one.
    if (nearCut) frustum.addPlane(toWorld.multiplyPoint(WzGePoint3d(0, 0, ezHigh)), -towardsEye);
    if (farCut) frustum.addPlane(toWorld.multiplyPoint(WzGePoint3d(0, 0, ezLow)), towardsEye);
    // Replacing the frustum with the extents' own box lets display recognize with one contains
    // test that no child needs culling.
    if (frustum.contains(extents, false, WzGeTolerance(1e-8, 1e-8)))
    {
        // Everything lies inside: the caller sees the extents contained.
        static_cast<WzGeBoundBlock3d&>(storage).set(extents.minPoint(), extents.maxPoint());
        return &storage;
    }
    if (!frustum.intersects(extents, false, WzGeSettings::defaultTolerance)) return &WzSi::noSpace();
    return &frustum;
}
}  // namespace

// Turns what the view shows into a world-space shape for the spatial index. The result is either
// one of the shared shapes (all space, no space) or points into storage, so storage must live as
// long as the shape is used. Doubtful input, such as invalid extents or a matrix without an
// inverse, gives all space: too much is drawn rather than too little.
const WzSiShape* WzGsContainerNode::buildQueryShape(const WzGsViewImpl& view, const WzGeExtents3d& extents,
                                                    const std::int32_t* pRect, QueryShapeStorage& storage)
{
    const WzGePoint3d& lo = extents.minPoint();
    const WzGePoint3d& hi = extents.maxPoint();
    if (!(hi.x >= lo.x && hi.y >= lo.y && hi.z >= lo.z)) return &WzSi::overallSpace();
    // The clip interval along the eye direction.
    constexpr double kClipTol = 1e-12;
    // An unclipped side stays infinite and so never limits the depth range taken from the extents
    // below.
    double zLow = -std::numeric_limits<double>::infinity(), zHigh = std::numeric_limits<double>::infinity();
    if (view.isFrontClipped()) zHigh = view.frontClip() + kClipTol;
    if (view.isBackClipped()) zLow = view.backClip() - kClipTol;
    // Nothing behind the eye of a perspective view is seen.
    if (view.isPerspective() && view.isFrontClipped()) zHigh = std::min(zHigh, view.focalLength());
    // Both clips are on and leave no depth between them, for example front at 2 and back at 5:
    // nothing can show.
    if (view.isFrontClipped() && view.isBackClipped() && !(zHigh > zLow)) return &WzSi::noSpace();
    const WzGeMatrix3d& toEye = view.worldToEye();
    double ezLow = std::numeric_limits<double>::infinity(), ezHigh = -ezLow;
    // The bits of i pick the corner: i = 5 (binary 101) takes hi.x, lo.y and hi.z. All eight are
    // needed because a turned view can have its nearest point at any corner.
    for (int i = 0; i < 8; ++i)
    {
        const WzGePoint3d p =
            toEye.multiplyPoint(WzGePoint3d((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z));
        ezLow = std::min(ezLow, p.z);
        ezHigh = std::max(ezHigh, p.z);
    }
    // The depth range is the part of the extents the clips keep: extents from -10 to 4 with a
    // front clip at 2 give -10 to about 2.
    ezLow = std::max(ezLow, zLow);
    ezHigh = std::min(ezHigh, zHigh);
    // The extents lie wholly in front of or behind the clipped range.
    if (!(ezHigh >= ezLow)) return &WzSi::noSpace();
    // Screen corners to eye coordinates (a parallel projection: x and y do
    // not depend on depth).
    WzGsDCRect rect;
    // The given rectangle is in screen pixels, in the order x min, y min, x max, y max.
    if (pRect)
    {
        rect.m_min.x = pRect[0];
        rect.m_min.y = pRect[1];
        rect.m_max.x = pRect[2];
        rect.m_max.y = pRect[3];
    }
    else
    {
        view.screenRectInt(rect);
    }
    WzGeMatrix3d toScreen = view.projectionScreenMatrix(0);
    // Corners on the target plane: the perspective divide left out.
    if (view.isPerspective()) toScreen(3, 2) = 0.0;
    // A view that cannot be mapped back from the screen culls nothing.
    const double det = toScreen.det();
    if (!std::isfinite(det) || std::fabs(det) < 1e-300) return &WzSi::overallSpace();
    const WzGeMatrix3d fromScreen = toScreen.inverse();
    const WzGePoint3d a = fromScreen.multiplyPoint(WzGePoint3d(rect.m_min.x, rect.m_min.y, 0));
    const WzGePoint3d b = fromScreen.multiplyPoint(WzGePoint3d(rect.m_max.x, rect.m_max.y, 0));
    // Screen and eye axes may run in opposite directions, so minimum and maximum are taken after
    // the mapping.
    double eyeRect[4] = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    double ppu[2] = {1.0, 1.0};
    view.pixelsPerUnit(view.target(), ppu, false);
    const double largest = std::max(std::fabs(ppu[0]), std::fabs(ppu[1]));
    // Size of one pixel in eye units, from the axis with more pixels per unit: 20 and 25 give 1 /
    // 25 = 0.04. A zero or non-finite scale gives no margin at all.
    const double pixel = largest > 0.0 && std::isfinite(largest) ? 1.0 / largest : 0.0;
    if (view.isPerspective())
        return perspectiveShape(view, extents, eyeRect, pixel, view.isFrontClipped(), view.isBackClipped(), ezLow,
                                ezHigh, storage);
    // The answer is not needed: when it is false the rectangle is unchanged and still right to
    // use.
    clipToDeviceRect(view, fromScreen, eyeRect, pRect != nullptr);
    // One pixel of margin on each side keeps geometry lying exactly on the edge, and gives a
    // rectangle without width a width of two pixels.
    const double x0 = eyeRect[0] - pixel, x1 = eyeRect[2] + pixel;
    const double y0 = eyeRect[1] - pixel, y1 = eyeRect[3] + pixel;
    // One infinite or NaN term makes the whole sum non-finite, so a single test covers all six
    // values.
    if (!std::isfinite(x0 + x1 + y0 + y1 + ezLow + ezHigh)) return &WzSi::overallSpace();
    const WzGeMatrix3d& toWorld = view.eyeToWorld();
    // The block is a corner and three edge vectors. Each edge is the difference of two mapped
    // points, so the view's turn is carried over and its offset drops out.
    const WzGePoint3d base = toWorld.multiplyPoint(WzGePoint3d(x0, y0, ezLow));
    const WzGeVector3d side1 = toWorld.multiplyPoint(WzGePoint3d(x1, y0, ezLow)) - base;
    const WzGeVector3d side2 = toWorld.multiplyPoint(WzGePoint3d(x0, y1, ezLow)) - base;
    const WzGeVector3d side3 = toWorld.multiplyPoint(WzGePoint3d(x0, y0, ezHigh)) - base;
    static_cast<WzGeBoundBlock3d&>(storage).set(base, side1, side2, side3);
    const WzGeTolerance tol = WzGeSettings::defaultTolerance;
    // A plan view's block is a box along the world axes.
    bool plan = true;
    // Compares only the upper 3x3 part with the identity; a shifted view along the world axes
    // still counts as a plan view.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) plan = plan && std::fabs(toWorld(r, c) - (r == c ? 1.0 : 0.0)) <= tol.vectorValue;
    if (plan) storage.setToBox(true);
    if (storage.contains(extents, false, WzGeTolerance(1e-8, 1e-8)))
    {
        // Everything lies inside: the caller sees the extents contained.
        static_cast<WzGeBoundBlock3d&>(storage).set(lo, hi);
        return &storage;
    }
    // Extents and view do not meet, so the query is given a shape that finds nothing.
    if (!storage.intersects(extents, false, tol)) return &WzSi::noSpace();
    // The view may reach far beyond the contents; cutting the block down gives the index a smaller
    // shape to search, with no content lost.
    clipBlockToExtents(storage, extents);
    return &storage;
}

// Shrinks the block to the part that the box covers. When the box is invalid or the two do not
// overlap, the block is left as it was, never made empty. The block is only written once the whole
// result is known.
void WzGsContainerNode::clipBlockToExtents(WzSi::BBox& block, const WzGeExtents3d& box)
{
    const WzGeTolerance tol = WzGeSettings::defaultTolerance;
    const WzGePoint3d& lo = box.minPoint();
    const WzGePoint3d& hi = box.maxPoint();
    if (!(hi.x >= lo.x && hi.y >= lo.y && hi.z >= lo.z)) return;
    WzGeBoundBlock3d& b = block;
    if (b.isBox())
    {
        WzGePoint3d bLo, bHi;
        b.getMinMaxPoints(bLo, bHi);
        // A box that fits inside the block, within tolerance, leaves it alone. Otherwise each axis
        // is cut on its own: block 0 to 10 and box 4 to 12 give 4 to 10.
        const double e = tol.pointValue;
        if (lo.x >= bLo.x - e && lo.y >= bLo.y - e && lo.z >= bLo.z - e && hi.x <= bHi.x + e && hi.y <= bHi.y + e &&
            hi.z <= bHi.z + e)
            return;
        const WzGePoint3d nLo(std::max(lo.x, bLo.x), std::max(lo.y, bLo.y), std::max(lo.z, bLo.z));
        const WzGePoint3d nHi(std::min(hi.x, bHi.x), std::min(hi.y, bHi.y), std::min(hi.z, bHi.z));
        if (nHi.x < nLo.x || nHi.y < nLo.y || nHi.z < nLo.z) return;
        b.set(nLo, nHi);
        return;
    }
    // The box's corners in the block's own axes, where the block is the
    // unit cube.
    WzGePoint3d base;
    WzGeVector3d side[3];
    b.get(base, side[0], side[1], side[2]);
    // Per side, the kept part as fractions of its length, starting with the whole side.
    double t0[3] = {0.0, 0.0, 0.0}, t1[3] = {1.0, 1.0, 1.0};
    // For flat extents corners 4 to 7 repeat corners 0 to 3, so four are enough.
    const int corners = hi.z == lo.z ? 4 : 8;
    for (int k = 0; k < 3; ++k)
    {
        const double len2 = side[k].lengthSqrd();
        // A side without length, as when the depth range is a single plane, has no direction to
        // measure along and keeps its full range.
        if (!(len2 > 0.0)) continue;
        double a = std::numeric_limits<double>::infinity(), z = -a;
        for (int i = 0; i < corners; ++i)
        {
            const WzGePoint3d c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
            // Projection onto the side: 0 at the base, 1 at its far end. With a side of 10 along x
            // from 0 and a box from 4 to 12, t runs from 0.4 to 1.2 and is clamped to 0.4 to 1, so
            // the new side starts at 4 and is 6 long.
            const double t = (c - base).dotProduct(side[k]) / len2;
            a = std::min(a, t);
            z = std::max(z, t);
        }
        t0[k] = std::max(a, 0.0);
        t1[k] = std::min(z, 1.0);
        if (!(t1[k] >= t0[k])) return;
    }
    // Exact comparison works here, since the clamps above give exactly 0.0 and 1.0 when nothing is
    // cut off.
    if (t0[0] == 0.0 && t0[1] == 0.0 && t0[2] == 0.0 && t1[0] == 1.0 && t1[1] == 1.0 && t1[2] == 1.0) return;
    b.set(base + side[0] * t0[0] + side[1] * t0[1] + side[2] * t0[2], side[0] * (t1[0] - t0[0]),
          side[1] * (t1[1] - t0[1]), side[2] * (t1[2] - t0[2]));
}

// Invalidates, for this view, the children that show in its whole screen rectangle. A view without
// a device, or an index without valid extents, leaves everything untouched.
void WzGsContainerNode::invalidateViewRegion(WzGsViewImpl* pView)
{
    if (!pView || !pView->device()) return;
    VpData* pRecord = getVpData(viewportIndexFor(pView, false), true);
    WzGeExtents3d ext;
    if (!pRecord || !pRecord->spatialIndex || !pRecord->spatialIndex->extents(ext) || !ext.isValidExtents()) return;
    pRecord->resumeEntity = nullptr;
    QueryShapeStorage storage;
    CdInViewInvalidator visitor(*this, *pView);
    pRecord->spatialIndex->query(*buildQueryShape(*pView, ext, nullptr, storage), visitor);
}

void WzGsContainerNode::markChildrenInvalid()
{
    // Sets the mark for each viewport and keeps the other bits of its word.
    for (std::uint32_t& word : m_vpAwareness) word |= kChildrenInvalid;
}

// Widens a redraw rectangle by half the widest child lineweight, so that a line whose axis runs
// outside the rectangle but whose thickness reaches into it is also found. The rectangle must
// already have ordered corners.
void WzGsContainerNode::inflateByLineweight(std::int32_t rect[4], const WzGsViewImpl& view, const VpData& record)
{
    if (record.maxChildLineweight <= 0) return;
    std::int32_t px = 0;
    try
    {
        px = view.lineweightPixels(record.maxChildLineweight);
    }
    catch (const WzError&)
    {
        // A lineweight past the view's table widens nothing.
        return;
    }
    if (px <= 1) return;
    // Half the width, rounded up: 5 pixels grow each side by 3, 4 pixels by 2. A line of one pixel
    // or less has returned above.
    const std::int64_t grow = px / 2 + px % 2;
    // A huge lineweight stops at the device limits instead of wrapping round.
    const auto moved = [](std::int32_t at, std::int64_t by)
    {
        // The sum is made in 64 bits and clamped before it is narrowed.
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(at + by, std::numeric_limits<std::int32_t>::min(),
                                                                   std::numeric_limits<std::int32_t>::max()));
    };
    rect[0] = moved(rect[0], -grow);
    rect[1] = moved(rect[1], -grow);
    rect[2] = moved(rect[2], grow);
    rect[3] = moved(rect[3], grow);
}

// Chooses between three ways of playing the children: the whole list when there is nothing to cull
// with; mark by query, then walk the list, when drawing order matters; or straight from the query,
// in index order. Lights and highlight are set up first because they hold for all three.
void WzGsContainerNode::display(WzGsDisplayContext& context)
{
    WzGsCacheVectorizer& vect = context.vectorizer();
    WzGsViewImpl* pView = vect.cacheView();
    if (!pView) return;
    setupLights(vect);
    const std::uint32_t v = viewportIndexFor(pView, false);
    CdHighlightScope scope{vect, (vect.gsFlags() & WzGsCacheVectorizer::kHighlightAll) != 0};
    // The scope has already saved the old state. A highlighted container highlights its contents
    // only at the top level (no drawable being drawn) or inside something already highlighted;
    // otherwise the highlight is switched off for its children.
    vect.setHighlighted((m_flags & kHighlighted) && (scope.saved || vect.drawableDescHead() == nullptr));
    const WzGsBaseVectorizeDevice* pDevice = pView->device();
    VpData* pRecord = getVpData(v, true);
    WzGeExtents3d indexExtents;
    // The test also fills indexExtents, so below this point they are known to be valid.
    const bool indexEmpty = !pRecord || !pRecord->spatialIndex || !pRecord->spatialIndex->extents(indexExtents) ||
                            !indexExtents.isValidExtents();
    if ((pDevice && (pDevice->flags() & kGsDeviceDisplayAll)) || indexEmpty)
    {
        displayEntityList(context);
        return;
    }
    WzSiSpatialIndex& index = *pRecord->spatialIndex;
    const WzGeTolerance tol = index.tolerance();
    const std::uint32_t bit = vect.workerBit();
    // Rectangles to redraw, within the view's own.
    std::vector<std::array<std::int32_t, 4>> rects;
    // Redraw rectangles are used only when no shape was handed down by the context.
    if (!context.shape() && pDevice)
    {
        WzGsDCRect own;
        pView->screenRectInt(own);
        own = cdNormalized(own);
        for (const WzGsDCRect& r : pDevice->invalidRects(pDevice->overlayOf(baseModel())))
        {
            const WzGsDCRect n = cdNormalized(r);
            const std::array<std::int32_t, 4> c = {std::max(n.m_min.x, own.m_min.x), std::max(n.m_min.y, own.m_min.y),
                                                   std::min(n.m_max.x, own.m_max.x), std::min(n.m_max.y, own.m_max.y)};
            // A rectangle that has no area left inside the view is dropped, including one that
            // only touches its edge.
            if (c[2] > c[0] && c[3] > c[1]) rects.push_back(c);
        }
    }
    // The shape set below may point into storage, which ends with this call, so the context must
    // not keep it.
    struct ShapeRestore
    {
        WzGsDisplayContext& context;
        const WzSiShape* pSaved;
        ~ShapeRestore() { context.setShape(pSaved); }
    } restoreShape{context, context.shape()};
    QueryShapeStorage storage;
    if (pView->mode() == 0 || !rects.empty())
    {
        // Drawing order kept: the query only marks, the list walk plays.
        std::uint32_t budget = pRecord->entityCount;
        // A walk that stopped early may leave cleared bits from its stopping entry on. They are
        // set again first, or children outside today's shape would be drawn. The budget limits the
        // walk to the number of entries.
        for (WzGsEntityNode* p = pRecord->resumeEntity; p && budget > 0; --budget)
        {
            p->setVisibilityBits(bit, true);
            p = p->nextEntity(v);
        }
        pRecord->resumeEntity = nullptr;
        // After an abort no query is made, and the masked walk below stops at its first entry.
        if (!vect.passAborted())
        {
            if (rects.size() >= 2)
            {
                // Each query only clears bits, so the marks add up to the union of the rectangles,
                // and a child in two of them is still drawn once. No one shape describes that
                // union, so the context gets none.
                for (std::array<std::int32_t, 4>& r : rects)
                {
                    inflateByLineweight(r.data(), *pView, *pRecord);
                    const WzSiShape* pShape = buildQueryShape(*pView, indexExtents, r.data(), storage);
                    CdQueryResult visitor(*pShape, tol, bit);
                    index.query(*pShape, visitor);
                }
            }
            else
            {
                const WzSiShape* pShape = nullptr;
                if (rects.size() == 1)
                {
                    inflateByLineweight(rects[0].data(), *pView, *pRecord);
                    pShape = buildQueryShape(*pView, indexExtents, rects[0].data(), storage);
                }
                else
                {
                    pShape = buildQueryShape(*pView, indexExtents, nullptr, storage);
                }
                context.setShape(pShape);
                // All children are inside, so marking is pointless: the plain list walk plays
                // them, and the all-space shape tells the levels below that nothing needs culling.
                if (pShape->contains(indexExtents, false, WzGeSettings::defaultTolerance))
                {
                    context.setShape(&WzSi::overallSpace());
                    displayEntityList(context);
                    return;
                }
                CdQueryResult visitor(*pShape, tol, bit);
                index.query(*pShape, visitor);
            }
        }
        WzGsEntityNode* pCursor = pRecord->firstEntity;
        displayListMasked(context, pCursor, v);
        // The entry where the walk stopped, or null when it finished; the next display restores
        // the bits from there.
        pRecord->resumeEntity = pCursor;
        return;
    }
    const WzSiShape* pShape = buildQueryShape(*pView, indexExtents, nullptr, storage);
    context.setShape(pShape);
    // A highlighted container draws its highlighted children after the others, which the index's
    // order cannot give, so the query marks and the list walk plays.
    if (m_flags & kHighlighted)
    {
        CdQueryResult visitor(*pShape, tol, bit);
        index.query(*pShape, visitor);
        // Passed by reference as the cursor, so the record itself follows the progress of the
        // walk.
        pRecord->resumeEntity = pRecord->firstEntity;
        displayListMasked(context, pRecord->resumeEntity, v);
        return;
    }
    CdDisplayNode visitor(*pShape, tol, context, *this);
    index.query(*pShape, visitor);
}

// Plays the list without any visibility test. In a highlighted container, unless the context has
// flag 2, the highlighted children come in a second pass: for A, B*, C, D* (* highlighted) the
// order is A, C, B, D.
void WzGsContainerNode::displayEntityList(WzGsDisplayContext& context)
{
    WzGsCacheVectorizer& vect = context.vectorizer();
    const std::uint32_t v = viewportIndexFor(vect.cacheView(), false);
    VpData* pRecord = getVpData(v, true);
    if (!pRecord) return;
    std::uint32_t budget = pRecord->entityCount;
    WzGsEntityNode* p = pRecord->firstEntity;
    const bool twoPasses = (m_flags & kHighlighted) && !context.hasFlag2();
    if (!twoPasses)
    {
        for (; p && budget > 0; --budget)
        {
            if (vect.passAborted()) break;
            // Read before the child is displayed, so the walk does not depend on the child's link
            // afterwards.
            WzGsEntityNode* pNext = p->nextEntity(v);
            if (!cdSkipped(*p))
            {
                displayChild(context, *this, *p);
                if (vect.displayTimeExceeded())
                {
                    // Resumed from the next entry.
                    return;
                }
            }
            p = pNext;
        }
        // With budget left, p is the entry an abort stopped at, or null at the end of the list.
        pRecord->resumeEntity = budget > 0 ? p : nullptr;
        return;
    }
    WzGsEntityNode* pFirstHighlighted = nullptr;
    std::uint32_t highlighted = 0;
    for (; p && budget > 0; --budget)
    {
        if (vect.passAborted()) break;
        WzGsEntityNode* pNext = p->nextEntity(v);
        if (p->isHighlighted())
        {
            if (!pFirstHighlighted) pFirstHighlighted = p;
            // Skipped nodes are counted as well, so the second pass counts them down before it
            // looks at the skip flag; the two must agree for that pass to end on the last
            // highlighted entry.
            ++highlighted;
        }
        else if (!cdSkipped(*p))
        {
            displayChild(context, *this, *p);
            if (vect.displayTimeExceeded()) return;
        }
        p = pNext;
    }
    if (highlighted == 0) return;
    p = pFirstHighlighted;
    for (budget = pRecord->entityCount; p && highlighted > 0 && budget > 0; --budget)
    {
        if (vect.passAborted()) break;
        WzGsEntityNode* pNext = p->nextEntity(v);
        if (p->isHighlighted())
        {
            --highlighted;
            if (!cdSkipped(*p)) displayChild(context, *this, *p);
            if (vect.displayTimeExceeded()) return;
        }
        // Null after the last highlighted child ends the loop and leaves no resume entry.
        p = highlighted > 0 ? pNext : nullptr;
    }
    pRecord->resumeEntity = p;
}

// Plays the children whose bit the query cleared and sets the bit again after each, so that the
// next query starts from set bits. pCursor goes in as the starting entry and comes out as the
// place where the walk stopped, null when it reached the end.
void WzGsContainerNode::displayListMasked(WzGsDisplayContext& context, WzGsEntityNode*& pCursor,
                                          std::uint32_t viewport)
{
    WzGsCacheVectorizer& vect = context.vectorizer();
    const std::uint32_t bit = vect.workerBit();
    VpData* pRecord = getVpData(viewport, false);
    std::uint32_t budget = pRecord ? pRecord->entityCount : 0;
    // The bit belongs to this vectorizer's worker, so its marks are kept apart from those of
    // workers with another bit.
    auto clear = [&](WzGsEntityNode* p) { return (p->visibilityMask() & bit) == 0; };
    if ((m_flags & kHighlighted) && !context.hasFlag2())
    {
        WzGsEntityNode* pFirstHighlighted = nullptr;
        std::uint32_t highlighted = 0;
        for (; pCursor && budget > 0; --budget)
        {
            if (vect.passAborted()) break;
            WzGsEntityNode* p = pCursor;
            pCursor = p->nextEntity(viewport);
            if (!clear(p) || cdSkipped(*p)) continue;
            if (p->isHighlighted())
            {
                if (!pFirstHighlighted) pFirstHighlighted = p;
                // Only marked children that are not skipped are counted here, so the second pass
                // must test the same three conditions before it counts down.
                ++highlighted;
                continue;
            }
            displayChild(context, *this, *p);
            p->setVisibilityBits(bit, true);
        }
        pCursor = nullptr;
        if (highlighted == 0) return;
        WzGsEntityNode* p = pFirstHighlighted;
        for (budget = pRecord ? pRecord->entityCount : 0; p && highlighted > 0 && budget > 0; --budget)
        {
            if (vect.passAborted())
            {
                // Hands back the first entry not handled, so that the marks from it onwards can be
                // restored by the next display.
                pCursor = p;
                return;
            }
            WzGsEntityNode* pNext = p->nextEntity(viewport);
            if (clear(p) && p->isHighlighted() && !cdSkipped(*p))
            {
                --highlighted;
                displayChild(context, *this, *p);
                p->setVisibilityBits(bit, true);
            }
            p = pNext;
        }
        return;
    }
    while (pCursor && budget > 0)
    {
        --budget;
        if (vect.passAborted()) return;
        WzGsEntityNode* p = pCursor;
        if (!clear(p))
        {
            // Time is checked before moving on, so the cursor still names this entry.
            if (vect.displayTimeExceeded()) return;
            pCursor = p->nextEntity(viewport);
            continue;
        }
        // Moved on before drawing: if time runs out after this child, the cursor already names the
        // next one and the child is not handled twice.
        pCursor = p->nextEntity(viewport);
        if (cdSkipped(*p))
        {
            // Not drawn, but its mark is used up all the same.
            p->setVisibilityBits(bit, true);
            continue;
        }
        displayChild(context, *this, *p);
        p->setVisibilityBits(bit, true);
        if (vect.displayTimeExceeded()) return;
    }
    // All entries have been visited, so nothing is left to resume, even if the last one still
    // links on.
    if (budget == 0) pCursor = nullptr;
}
