#include "modeler/brep_render/tess/graph/stEdgeImpl.h"

#include "geometry/base/WzGeTolerance.h"
#include "geometry/base/WzGeVector3d.h"
#include "modeler/brep_render/tess/graph/stEdgePoolImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"

namespace
{
constexpr double kEdgePi = 3.141592653589793;
} // namespace

double stEdge::set(stNode* a, stNode* b, std::int32_t k)
{
    start = a;
    end = b;
    kind = k;
    angle = directionAngle(*a, *b);
    return angle;
}

void stEdge::connect(stNode* a, stNode* b, std::int32_t k)
{
    set(a, b, k);
    a->insertFanEdge(this);
    b->insertFanEdge(this);
}

void stEdge::setNodes(stNode* a, stNode* b)
{
    start = a;
    end = b;
    angle = directionAngle(*a, *b);
}

double stEdge::angleFrom(const stNode* n) const noexcept
{
    if (n == start) return angle;
    if (n == end) return angle >= kEdgePi ? angle - kEdgePi : angle + kEdgePi;
    return kNoAngle;
}

void stEdge::setDirectionFlag(const stNode* from, const stNode* to, bool value) noexcept
{
    if (from == start && to == end)
        usedForward = value;
    else if (from == end && to == start)
        usedBackward = value;
}

bool stEdge::directionFlag(const stNode* n) const noexcept
{
    if (n == start) return usedForward;
    if (n == end) return usedBackward;
    return false;
}

void stEdge::addTriangle(std::int32_t t) noexcept
{
    if (triangle1 == -1)
        triangle1 = t;
    else
        triangle2 = t;
}

void stEdge::classify(const WzArray<WzGeVector3d>& normals)
{
    if (triangle1 == -1 || triangle2 == -1)
    {
        kind = 1;
        return;
    }
    const WzGeVector3d& a = normals[std::uint32_t(triangle1)];
    const WzGeVector3d& b = normals[std::uint32_t(triangle2)];
    const WzGeTolerance tol(1e-8, 1e-8);
    kind = (a.length() > 1e-8 && b.length() > 1e-8 && a.isParallelTo(b, tol)) ? 2 : 3;
}

void stEdge::replaceNode(stNode* p, stNode* q)
{
    if (p == start)
        setNodes(q, end);
    else if (p == end)
        setNodes(start, q);
    const WzArray<stEdge*> twins = p->links;
    for (stEdge* l : twins)
    {
        stNode* o = l->otherNode(p);
        if (o == q) continue;
        l->set(q, o, l->kind);
        q->addLink(l);
    }
    p->clearLinks();
}

void stEdge::splitAt(stNode* p, stEdgePool& pool)
{
    stNode* a = start;
    stNode* b = end;
    stEdge* ea = p->findFanEdge(a);
    stEdge* eb = p->findFanEdge(b);
    if (ea && eb)
    {
        a->removeFanEdge(this);
        b->removeFanEdge(this);
        ea->kind = kind;
        eb->kind = kind;
        removed = true;
    }
    else if (ea)
    {
        ea->kind = kind;
        stEdge* fresh = pool.createEdgeBetween(b, p, kind);
        b->removeFanEdge(this);
        b->insertFanEdge(fresh);
        p->insertFanEdge(fresh);
        a->removeFanEdge(this);
        removed = true;
    }
    else if (eb)
    {
        eb->kind = kind;
        b->removeFanEdge(this);
        set(a, p, kind);
        p->insertFanEdge(this);
    }
    else
    {
        stEdge* fresh = pool.createEdgeBetween(b, p, kind);
        for (std::uint32_t i = 0; i < b->fan.length(); ++i)
            if (b->fan[i] == this)
            {
                b->fan[i] = fresh;
                break;
            }
        p->insertFanEdge(fresh);
        set(a, p, kind);
        p->insertFanEdge(this);
    }
}
