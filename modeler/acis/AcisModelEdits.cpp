// The edits a modeler body forwards to its model: colours, materials and
// their mappings, face sidedness and the per-subentity history stamps.

#include <algorithm>

#include "modeler/acis/AcisFile.h"
#include "modeler/acis/attributes/AcisColorAttributes.h"
#include "modeler/acis/attributes/Adesksolidhistory.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Vertex.h"

namespace ACIS
{
namespace
{
// Gathers the matches into a separate list before any edit, because edits can add records or empty
// slots while the caller loops. An empty slot fails the cast and is skipped.
template <class R>
std::vector<R*> recordsOfClass(const File& file)
{
    std::vector<R*> found;
    for (std::size_t i = 0; i < file.recordCount(); ++i)
        if (auto* p = dynamic_cast<R*>(file.recordAt(std::int32_t(i)))) found.push_back(p);
    return found;
}

// The edges of a loop's ring in order (a ring that does not come back ends
// where it meets itself).
std::vector<Edge*> ringEdges(Loop* pLoop)
{
    // A coedge without an edge is skipped, and an edge used by two coedges of the ring appears
    // twice. A null loop gives an empty list.
    std::vector<Edge*> edges;
    if (!pLoop) return edges;
    for (Coedge* pCoedge : pLoop->ringCoedges())
        if (Edge* pEdge = pCoedge->edge()) edges.push_back(pEdge);
    return edges;
}
} // namespace

void File::setColour(std::int32_t rgb, std::uint16_t colourIndex, std::uint32_t kinds, bool keepOwn)
{
    bool removed = false;
    for (ColoredEntity* p : recordsOfClass<ColoredEntity>(*this))
        if (p->setColor(rgb, colourIndex, true, keepOwn, kinds)) removed = true;
    // Slots are closed only when a call reported a removal, but numbering and subentity lists are
    // refreshed in either case. Closing the gaps has to come first, since it moves positions.
    if (removed) dropEmptySlots();
    renumberRecords();
    buildSubentityIndex();
}

void File::setEntityColour(ColoredEntity* pRecord, std::int32_t rgb, std::uint16_t colourIndex, std::uint32_t kinds,
                           bool keepOwn)
{
    if (!pRecord) return;
    pRecord->setColor(rgb, colourIndex, false, keepOwn, kinds);
    // For a face, the edges of its loop get the same colour under the same kinds and keepOwn
    // rules. The results of the calls are not looked at, so empty slots are dropped without a
    // test.
    if (auto* pFace = dynamic_cast<Face*>(pRecord))
        for (Edge* pEdge : ringEdges(pFace->loop())) pEdge->setColor(rgb, colourIndex, false, keepOwn, kinds);
    dropEmptySlots();
    renumberRecords();
}

void File::setFacesMaterial(std::uint64_t materialId, bool keepExisting)
{
    for (Face* pFace : recordsOfClass<Face>(*this))
    {
        std::uint64_t existing = 0;
        // The value read into existing is not used; only the answer whether the face carries a
        // material decides. Without keepExisting the face is not asked at all.
        if (keepExisting && pFace->materialReference(existing)) continue;
        pFace->setMaterial(materialId);
    }
    dropEmptySlots();
    renumberRecords();
    buildSubentityIndex();
}

void File::setFacesMaterialMapper(const WzGeMatrix3d& transform, std::uint8_t projection, std::uint8_t tiling,
                                  std::uint8_t autoTransform, bool keepExisting)
{
    for (Face* pFace : recordsOfClass<Face>(*this))
    {
        WzGeMatrix3d existing;
        // These receive the present mapping only because the query needs somewhere to put it; they
        // are not used afterwards.
        std::uint8_t a = 0, b = 0, c = 0;
        if (keepExisting && pFace->materialMapper(existing, a, b, c)) continue;
        pFace->setMaterialMapping(transform, projection, tiling, autoTransform);
    }
    dropEmptySlots();
    renumberRecords();
    buildSubentityIndex();
}

bool File::setSubentityMaterial(std::int32_t kind, std::int64_t index, std::uint64_t materialId)
{
    // The cast to a face is valid only because kind 1 selects the face list, so the kind is tested
    // before it. Another kind or an unlisted index returns false with the model unchanged.
    auto* pFace = kind == 1 ? static_cast<Face*>(subentityAt(kind, index)) : nullptr;
    if (!pFace) return false;
    pFace->setMaterial(materialId);
    dropEmptySlots();
    renumberRecords();
    buildSubentityIndex();
    return true;
}

bool File::setSubentityMaterialMapper(std::int32_t kind, std::int64_t index, const WzGeMatrix3d& transform,
                                      std::uint8_t projection, std::uint8_t tiling, std::uint8_t autoTransform)
{
    auto* pFace = kind == 1 ? static_cast<Face*>(subentityAt(kind, index)) : nullptr;
    if (!pFace) return false;
    pFace->setMaterialMapping(transform, projection, tiling, autoTransform);
    dropEmptySlots();
    renumberRecords();
    buildSubentityIndex();
    return true;
}

template <class Pred>
void File::removeAttributesWhere(Pred isOfClass)
{
    // Moves the matching records to the tail and keeps the order within both groups. Face, colour,
    // edge, colour becomes face, edge, colour, colour, and the removal loop starts at 2.
    const auto firstOfClass = std::stable_partition(m_records.begin(), m_records.end(),
                                                    [&](const std::unique_ptr<ENTITY>& p) { return !isOfClass(p.get()); });
    // With no match the partition has moved nothing, so indexes and lists are still right.
    if (firstOfClass == m_records.end()) return;
    const std::size_t from = static_cast<std::size_t>(firstOfClass - m_records.begin());
    // The partition changed positions, so indexes are set to match before any attribute is
    // detached.
    renumberRecords();
    for (std::size_t i = from; i < m_records.size(); ++i)
    {
        // A slot emptied meanwhile held an attribute carried by one removed.
        auto* pAttrib = dynamic_cast<Attrib*>(m_records[i].get());
        // An attribute without a resolved owner cannot be unlinked and stays in the model, now at
        // the tail.
        if (!pAttrib || !pAttrib->owner().isResolved()) continue;
        ENTITY* pOwner = pAttrib->owner().get();
        if (!pOwner) continue;
        // The order matters: the owner must stop pointing at the attribute, then the slot must
        // give up ownership, and only then may it be deleted. Otherwise the chain would dangle or
        // the record would be deleted twice.
        pOwner->detachAttribute(pAttrib);
        clearRecordSlot(pAttrib);
        delete pAttrib;
    }
    dropEmptySlots();
    renumberRecords();
    buildSubentityIndex();
}

void File::removeColourAttributes()
{
    // Colours are held in three attribute classes, and all of them go in one pass.
    removeAttributesWhere([](const ENTITY* p) {
        return dynamic_cast<const Adesk_attached_color*>(p) || dynamic_cast<const Adesk_attached_truecolor*>(p) ||
               dynamic_cast<const AttribST_attached_rgb_color*>(p);
    });
}

void File::removeMaterialAttributes()
{
    removeAttributesWhere([](const ENTITY* p) { return dynamic_cast<const Adesk_material*>(p) != nullptr; });
}

void File::removeMaterialMapperAttributes()
{
    removeAttributesWhere([](const ENTITY* p) { return dynamic_cast<const Adesk_MaterialMapper*>(p) != nullptr; });
}

void File::setAllFacesSided(bool doubleSided)
{
    // Goes through the listed faces, those of the first body, whereas setFacesMaterial visits
    // every face record in the model.
    for (Face* pFace : m_faceList) pFace->setDoubleSided(doubleSided);
}

void File::addHistoryAttributes(std::int32_t historyValue)
{
    // The lists are copied: the new attributes join the record list.
    std::vector<ENTITY*> subentities(m_faceList.begin(), m_faceList.end());
    subentities.insert(subentities.end(), m_edgeList.begin(), m_edgeList.end());
    subentities.insert(subentities.end(), m_vertexList.begin(), m_vertexList.end());
    // The number runs on across the three kinds: with 2 faces, 3 edges and 1 vertex, the faces get
    // 1 and 2, the edges 3 to 5 and the vertex 6.
    std::int32_t number = 0;
    for (ENTITY* p : subentities)
        p->attachAttribute(new Adesksolidhistory_persubent(this, historyValue, ++number, 0));
}
} // namespace ACIS
