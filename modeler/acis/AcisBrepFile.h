#pragma once
// A model file as the B-rep access sees it: its bodies, lumps, shells,
// faces, edges and vertices in record order, the subentities by number, and
// the edges and loops at each vertex, indexed once per model state.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "modeler/brep/WzIBrFile.h"

class WzIBrLoop;

namespace ACIS
{
class Edge;
class File;
class Loop;
class Vertex;

class AcisBrepFile : public WzIBrFile
{
public:
    explicit AcisBrepFile(File& file) noexcept : m_file(file) {}

    bool isEqualTo(const WzIBrEntity* pOther) const override { return pOther == this; }
    bool isNull() const override { return false; }
    WzIBrFile* file() const override { return const_cast<AcisBrepFile*>(this); }
    bool getSubentId(std::int32_t& type, std::int32_t& index) const override;
    std::uint32_t displayFlags() const override { return 0; }
    void releaseDisplayFlags() override {}

    WzIBrComplex* nextComplex(WzIBrComplex* pFirst, WzIBrComplex* pCurrent) const override;
    WzIBrEdge* nextEdge(WzIBrEdge* pFirst, WzIBrEdge* pCurrent) const override;
    WzIBrFace* nextFace(WzIBrFace* pFirst, WzIBrFace* pCurrent) const override;
    WzIBrShell* nextShell(WzIBrShell* pFirst, WzIBrShell* pCurrent) const override;
    WzIBrVertex* nextVertex(WzIBrVertex* pFirst, WzIBrVertex* pCurrent) const override;
    WzIBrBrep* nextBrep(WzIBrBrep* pFirst, WzIBrBrep* pCurrent) const override;
    WzIBrEntity* findSubentity(std::int32_t type, std::int64_t index) const override;
    std::int64_t recordCount() const override;

    File& acisFile() const noexcept { return m_file; }

    // The edges that start or end at the vertex and the loops that touch
    // it, in record order; indexed on first use and again after records
    // were added or removed.
    const std::vector<Edge*>& edgesAt(const Vertex* pVertex);
    const std::vector<Loop*>& loopsAt(const Vertex* pVertex);

private:
    void index();

    File& m_file;
    std::size_t m_indexedCount = static_cast<std::size_t>(-1);
    std::unordered_map<const Vertex*, std::vector<Edge*>> m_edgesAt;
    std::unordered_map<const Vertex*, std::vector<Loop*>> m_loopsAt;
};

// The access interface of a record's model, null without one.
WzIBrFile* brepFileOf(File* pFile);

// The next item after the current one in a cyclic sequence (the first for
// none; the first again after the last), as the B-rep access walks it.
template <class T>
T* nextInSequence(const std::vector<T*>& items, T* pCurrent)
{
    if (items.empty()) return nullptr;
    if (!pCurrent) return items.front();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == pCurrent) return items[(i + 1) % items.size()];
    return nullptr;
}
} // namespace ACIS
