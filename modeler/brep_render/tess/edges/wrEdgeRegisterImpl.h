#pragma once
// The edges of one body draw that several loops trace: a shared NURBS edge
// keeps its samples until its last loop has used them, so that the faces on
// both sides meet; every other edge uses the scratch entry 0, emptied for
// each edge.

#include <cstdint>
#include <vector>

#include "modeler/brep_render/tess/edges/wrEdgeRegisterEntryImpl.h"

class wrEdgeRegister
{
public:
    wrEdgeRegister();

    // Points current at the entry the next trace of this edge uses.
    void noteEdge(const WzBrEdge& edge, bool isNurbs);
    // Loops around the edge; 0 when the edge has no coedges.
    static int coedgeCount(const WzBrEdge& edge);

    // The entry at current; WzError_InvalidIndex when current is outside.
    wrEdgeRegisterEntry& currentEntry();
    std::uint32_t entryCount() const noexcept { return std::uint32_t(entries.size()); }
    const wrEdgeRegisterEntry& entryAt(std::uint32_t i) const;

    std::vector<wrEdgeRegisterEntry> entries;
    std::int32_t current = 0;
};
