#include "modeler/brep_render/tess/graph/stNodeImpl.h"

#include <cmath>

#include "geometry/base/WzGeSettings.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/brep_render/tess/graph/stEdgeImpl.h"

namespace
{
constexpr double kGraphPi = 3.141592653589793;
constexpr double kGraphTwoPi = 6.283185307179586;
} // namespace

double directionAngle(const WzGePoint2d& a, const WzGePoint2d& b) noexcept
{
    const double du = a.x - b.x, dv = a.y - b.y;
    const double d = std::hypot(du, dv);
    if (!(d > 0.0)) return 0.0;
    const double c = du / d;
    double angle = c > 1.0 ? 0.0 : c < -1.0 ? kGraphPi : std::acos(c);
    if (dv < -1e-10) angle = kGraphTwoPi - angle;
    return angle;
}

double directionAngle(const stNode& a, const stNode& b) noexcept
{
    return directionAngle(a.point(), b.point());
}

bool nodesDistinct(const stNode& a, const stNode& b) noexcept
{
    const WzGeTolerance& tol = WzGeSettings::defaultTolerance;
    if (a.point().isEqualTo(b.point(), tol)) return false;
    return !(a.point() - b.point()).isZeroLength(tol);
}

std::int32_t appendPoint(WzArray<WzGePoint3d>& points, const WzGePoint3d& point)
{
    return std::int32_t(points.append(point));
}

void appendPointsWithIndices(WzArray<WzGePoint3d>& points, const WzArray<WzGePoint3d>& added,
                             WzArray<std::int32_t>& indices)
{
    const std::int32_t first = std::int32_t(points.length());
    points.append(added);
    for (std::uint32_t i = 0; i < added.length(); ++i) indices.append(first + std::int32_t(i));
}

stNode::stNode() : fan(4, -100) {}

stEdge* stNode::findFanEdge(const stNode* n) const
{
    for (stEdge* e : fan)
        if (e->isIncident(n)) return e;
    return nullptr;
}

bool stNode::hasLinkTo(const stNode* n) const
{
    for (stEdge* e : links)
        if (e->isIncident(n)) return true;
    return false;
}

void stNode::insertFanEdge(stEdge* e)
{
    const double a = e->angleFrom(this);
    const std::uint32_t n = fan.length();
    if (n == 0)
    {
        fan.reserve(6);
        fan.append(e);
        return;
    }
    if (!(a < fan[n - 1]->angleFrom(this)))
    {
        fan.append(e);
        return;
    }
    std::uint32_t i = 0;
    while (i + 1 < n && !(fan[i]->angleFrom(this) > a)) ++i;
    fan.insertAt(i, e);
}

stEdge* stNode::insertFanEdgeUnique(stEdge* e)
{
    const double a = e->angleFrom(this);
    std::uint32_t i = 0;
    for (; i < fan.length(); ++i)
    {
        const double b = fan[i]->angleFrom(this);
        if (std::fabs(b - a) <= 1e-10) return fan[i];
        if (b > a) break;
    }
    fan.insertAt(i, e);
    return nullptr;
}

bool stNode::removeFanEdge(const stEdge* e)
{
    for (std::uint32_t i = 0; i < fan.length(); ++i)
        if (fan[i] == e)
        {
            fan.removeAt(i);
            return true;
        }
    return false;
}

bool stNode::removeFanEdgeTo(const stNode* n)
{
    for (std::uint32_t i = 0; i < fan.length(); ++i)
        if (fan[i]->isIncident(n))
        {
            fan.removeAt(i);
            return true;
        }
    return false;
}

stEdge* stNode::previousFanEdge(const stEdge* e) const
{
    const std::uint32_t n = fan.length();
    for (std::uint32_t i = 0; i < n; ++i)
        if (fan[i] == e) return fan[i == 0 ? n - 1 : i - 1];
    return nullptr;
}

void stNode::detach()
{
    while (!fan.isEmpty()) fan.removeAt(0);
    removed = true;
}

void stNode::mergeLinksFrom(stNode* q)
{
    if (q != this)
    {
        const WzArray<stEdge*> theirs = q->links;
        for (stEdge* l : theirs)
        {
            stNode* o = l->otherNode(q);
            if (hasLinkTo(o)) continue;
            l->set(this, o, l->kind);
            links.append(l);
        }
    }
    q->clearLinks();
}

const WzGePoint3d& stNode::vertex(const WzGeSurface& surface, WzArray<WzGePoint3d>& points)
{
    if (vertexIndex == kNoVertex) vertexIndex = appendPoint(points, surface.evalPoint(point()));
    return points[std::uint32_t(vertexIndex)];
}

bool stNode::coincides(stNode& other, const WzGeSurface& surface, WzArray<WzGePoint3d>& points,
                       const WzGeTolerance& tol)
{
    if (point().isEqualTo(other.point(), tol)) return true;
    const WzGePoint3d a = vertex(surface, points);
    return a.isEqualTo(other.vertex(surface, points), tol);
}

bool stNode::findLinkedQuad(const stNode* p, stEdge*& e1, stEdge*& e2) const
{
    e1 = findFanEdge(p);
    for (stEdge* mine : links)
    {
        const stNode* o = mine->otherNode(this);
        if (o == p) continue;
        for (stEdge* theirs : p->links)
        {
            const stNode* f = theirs->otherNode(p);
            if (f == this) continue;
            if (stEdge* found = o->findFanEdge(f))
            {
                e2 = found;
                return true;
            }
        }
    }
    return false;
}

bool stNode::findFanCycle(const stEdge* e, stEdge*& c, stEdge*& f, stNode*& r, stNode*& s) const
{
    r = e->otherNode(this);
    for (stEdge* mine : fan)
    {
        const stNode* o = mine->otherNode(this);
        for (stEdge* theirs : r->fan)
        {
            stNode* far = theirs->otherNode(r);
            if (mine == theirs) continue;
            if (far->hasLinkTo(o))
            {
                c = mine;
                f = theirs;
                s = far;
                return true;
            }
        }
    }
    return false;
}
