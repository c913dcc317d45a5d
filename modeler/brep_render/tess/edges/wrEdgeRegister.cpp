/*
 * Keeps edge samples alive between traces by counting, for a shared NURBS edge, how many loops
 * still have to use them. noteEdge selects or creates the entry before an edge is traced, and
 * currentEntry then hands it to the trace, so the calls must come in that order. noteEdge never
 * erases entry 0, the scratch entry for other edges.
 */
#include "modeler/brep_render/tess/edges/wrEdgeRegisterImpl.h"

#include "modeler/brep/WzBrEdgeLoopTraverser.h"
#include "modeler/brep/WzBrStatus.h"
#include "runtime/errors/WzError.h"

wrEdgeRegister::wrEdgeRegister()
{
    entries.reserve(10);
    entries.emplace_back();
}

int wrEdgeRegister::coedgeCount(const WzBrEdge& edge)
{
    WzBrEdgeLoopTraverser loops;
    if (loops.setEdge(edge) != 0) return 0;
    int n = 0;
    for (; !loops.done(); loops.next()) ++n;
    return n;
}

wrEdgeRegisterEntry& wrEdgeRegister::currentEntry()
{
    if (current < 0 || std::size_t(current) >= entries.size()) throw WzError_InvalidIndex();
    return entries[std::size_t(current)];
}

const wrEdgeRegisterEntry& wrEdgeRegister::entryAt(std::uint32_t i) const
{
    if (i >= entries.size()) throw WzError_InvalidIndex();
    return entries[i];
}

void wrEdgeRegister::noteEdge(const WzBrEdge& edge, bool isNurbs)
{
    // A spent entry goes only on the next call, because the trace after its last noteEdge still
    // reads the samples.
    if (current > 0 && std::size_t(current) < entries.size() && entries[std::size_t(current)].usesLeft == 0)
        entries.erase(entries.begin() + current);
    if (isNurbs)
    {
        const int n = coedgeCount(edge);
        if (n > 1)
        {
            for (std::size_t i = 1; i < entries.size(); ++i)
                if (entries[i].edge.isEqualTo(edge))
                {
                    current = std::int32_t(i);
                    --entries[i].usesLeft;
                    return;
                }
            wrEdgeRegisterEntry entry;
            entry.edge = edge;
            // With three loops the count starts at 2, and the third visit brings it to 0.
            entry.usesLeft = n - 1;
            entries.push_back(std::move(entry));
            current = std::int32_t(entries.size() - 1);
            return;
        }
    }
    current = 0;
    wrEdgeRegisterEntry& scratch = entries[0];
    scratch.edge = edge;
    scratch.usesLeft = 0;
    scratch.samples.setLogicalLength(0);
    scratch.params.setLogicalLength(0);
}
