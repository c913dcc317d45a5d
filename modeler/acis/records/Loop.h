#pragma once
// A ring of coedges bounding a face: the next loop of the face, a coedge of
// the ring and the face. The stored coedge may sit on a tail that leads
// into the ring of a damaged file; walks start at startCoedge.

#include <vector>

#include "modeler/acis/records/ENTITYPatTemplate.h"

namespace ACIS
{
class Coedge;
class Edge;
class Face;
class Vertex;

class Loop : public ENTITYPatTemplate
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "loop";

    using ENTITYPatTemplate::ENTITYPatTemplate;
    // The builder's loop: a ring in array order of the non-null coedges
    // (the first one must be set), all naming this loop.
    Loop(Coedge* const* ppCoedges, std::size_t count);
    std::string recordName(std::int32_t) const override { return kRecordName; }

    Loop* nextLoop() const;
    Coedge* coedge() const;
    Face* face() const;
    AUXPointer& nextLoopRef() noexcept { return m_nextLoop; }
    AUXPointer& coedgeRef() noexcept { return m_coedge; }

    // ABException 6 when the loop already has a coedge (or a face).
    virtual void attachCoedges(Coedge* pFirst);
    virtual void attachFace(Face* pFace);
    // Appends after the last loop of the chain (a chain that comes back
    // ends where it met itself).
    void appendLoop(Loop* pLoop);

    // The first coedge of the ring the walk from the stored one meets
    // twice; null when the walk ends in none.
    Coedge* startCoedge();
    // The coedges of the ring from startCoedge, each once.
    std::vector<Coedge*> ringCoedges();
    bool touchesVertex(const Vertex* pVertex);
    Coedge* findCoedgeStartingAt(const Vertex* pVertex);
    Coedge* findCoedgeOnEdge(const Edge* pEdge);
    void clearStartCoedge() noexcept { m_pStartCoedge = nullptr; }

private:
    AUXPointer m_nextLoop;
    AUXPointer m_coedge;
    AUXPointer m_face;
    Coedge* m_pStartCoedge = nullptr;
};
} // namespace ACIS
