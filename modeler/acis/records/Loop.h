#pragma once
// A ring of coedges bounding a face: the next loop of the face, a coedge of
// the ring and the face. The stored coedge may sit on a tail that leads
// into the ring of a damaged file; walks start at startCoedge.

#include <vector>

#include "modeler/acis/records/ENTITYPatTemplate.h"
#include "modeler/acis/records/Face.h"
#include "modeler/brep/WzIBrLoop.h"

namespace ACIS
{
class Coedge;
class Edge;
class Face;
class Vertex;

class Loop : public ENTITYPatTemplate, public WzIBrLoop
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
    Face* face() const override;
    AUXPointer& nextLoopRef() noexcept { return m_nextLoop; }
    AUXPointer& coedgeRef() noexcept { return m_coedge; }

    // The B-rep access of the record.
    bool isEqualTo(const WzIBrEntity* pOther) const override { return pOther == this; }
    bool isNull() const override { return false; }
    WzIBrFile* file() const override;
    bool getSubentId(std::int32_t& type, std::int32_t& index) const override;
    std::uint32_t displayFlags() const override { return 0; }
    void releaseDisplayFlags() override {}
    // The ring from startCoedge; the vertices where its coedges start.
    WzIBrCoedge* nextCoedge(WzIBrCoedge* pFirst, WzIBrCoedge* pCurrent) const override;
    WzIBrVertex* nextVertex(WzIBrVertex* pFirst, WzIBrVertex* pCurrent) const override;
    WzIBrCoedge* coedgeOf(const WzIBrEdge* pEdge) const override;
    // These work on the coedge given.
    bool paramCurve(const WzIBrCoedge* pCoedge, WzGeNurbCurve2d& curve) const override;
    WzGeCurve3d* newCoedgeCurve(const WzIBrCoedge* pCoedge) const override;
    bool coedgeCurve(const WzIBrCoedge* pCoedge, WzGeNurbCurve3d& curve) const override;
    bool coedgeSense(const WzIBrCoedge* pCoedge) const override;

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
