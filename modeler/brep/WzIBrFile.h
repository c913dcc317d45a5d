#pragma once
// The model behind a body. Each next-operation is given the first element and
// the current one (null: start) and answers the following element of its
// kind, the first one again after the last.

#include <cstdint>

#include "modeler/brep/WzIBrEntity.h"

class WzIBrBrep;
class WzIBrComplex;
class WzIBrEdge;
class WzIBrFace;
class WzIBrShell;
class WzIBrVertex;

class WzIBrFile : public WzIBrEntity
{
public:
    virtual WzIBrComplex* nextComplex(WzIBrComplex* pFirst, WzIBrComplex* pCurrent) const = 0;
    virtual WzIBrEdge* nextEdge(WzIBrEdge* pFirst, WzIBrEdge* pCurrent) const = 0;
    virtual WzIBrFace* nextFace(WzIBrFace* pFirst, WzIBrFace* pCurrent) const = 0;
    virtual WzIBrShell* nextShell(WzIBrShell* pFirst, WzIBrShell* pCurrent) const = 0;
    virtual WzIBrVertex* nextVertex(WzIBrVertex* pFirst, WzIBrVertex* pCurrent) const = 0;
    virtual WzIBrBrep* nextBrep(WzIBrBrep* pFirst, WzIBrBrep* pCurrent) const = 0;
    // The item of subentity type 1 (face), 2 (edge) or 3 (vertex) and index, or null.
    virtual WzIBrEntity* findSubentity(std::int32_t type, std::int64_t index) const = 0;
    // How many records the model holds: no walk over its links takes more
    // steps than this before it comes back to its first element.
    virtual std::int64_t recordCount() const = 0;
};
