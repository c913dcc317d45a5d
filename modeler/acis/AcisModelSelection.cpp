// Subsets of a model written out as models of their own: the collector that
// gathers what a record references, the numbering of the subset, and the
// merge of several models into one.

#include <algorithm>

#include "modeler/acis/AcisFile.h"
#include "modeler/acis/AcisVersions.h"
#include "modeler/acis/records/Attrib_Unknown_AsmHeader.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/ENTITY.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Vertex.h"
#include "modeler/acis/records/SUBTYPE_OBJECT.h"
#include "modeler/acis/stream/AUXStreamBufWZOut.h"
#include "modeler/acis/stream/AUXStreamOutTextWZ.h"

namespace ACIS
{
void File::collectDependencies(ENTITY* pRecord)
{
    m_selection.clear();
    if (!pRecord) return;
    // Each record is asked once: a flag per position stands for the rounds
    // of sorting and set difference, with the same result.
    std::vector<char> reached(m_records.size(), 0);
    std::vector<std::int32_t> found;
    std::vector<ENTITY*> work{pRecord};
    if (pRecord->index() >= 0 && std::size_t(pRecord->index()) < reached.size()) reached[pRecord->index()] = 1;
    while (!work.empty())
    {
        ENTITY* p = work.back();
        work.pop_back();
        m_selection.clear();
        p->resolveReferences(true);
        for (const std::int32_t index : m_selection)
        {
            if (index < 0 || std::size_t(index) >= reached.size() || reached[index]) continue;
            reached[index] = 1;
            found.push_back(index);
            if (ENTITY* pNext = recordAt(index)) work.push_back(pNext);
        }
    }
    std::sort(found.begin(), found.end());
    m_selection = std::move(found);
}

void File::numberSelection() noexcept
{
    for (auto& p : m_records)
        if (p) p->setIndex(-1);
    for (std::size_t i = 0; i < m_selection.size(); ++i)
        if (ENTITY* p = recordAt(m_selection[i])) p->setIndex(std::int32_t(i));
}

void File::restoreNumbering() noexcept
{
    renumberRecords();
    resetSubtypeNumbering();
}

WzMemoryStreamPtr File::writeSelectionAsText()
{
    // After numberSelection a record's index is its place in the selection.
    std::vector<ENTITY*> chosen(m_selection.size(), nullptr);
    for (auto& p : m_records)
        if (p && p->index() >= 0 && std::size_t(p->index()) < chosen.size()) chosen[std::size_t(p->index())] = p.get();
    std::erase(chosen, nullptr);
    WzMemoryStreamPtr pStream = newMemoryStream(2048);
    AUXStreamBufWZOut buffer(pStream.get());
    AUXStreamOutTextWZ out(&buffer, m_version & kVersionMask, m_info.absoluteResolution);
    out.setCompactForm(true);
    resetSubtypeNumbering();
    writeHeader(out, std::int32_t(chosen.size()));
    for (ENTITY* p : chosen) p->writeRecord(out);
    if (before(m_version, kAcisV21800)) out.writeEndOfAcisData();
    else out.writeEndOfAsmData();
    pStream->rewind();
    return pStream;
}

bool File::mergeFiles(std::vector<File*>& others, bool roundTrip)
{
    if (others.empty()) return true;
    for (File* pOther : others)
    {
        if (!pOther || pOther == this) continue;
        // Their numbers belonged to the other model's lists.
        for (Face* p : pOther->m_faceList) p->setSubentityIndex(0);
        for (Edge* p : pOther->m_edgeList) p->setSubentityIndex(0);
        for (Vertex* p : pOther->m_vertexList) p->setSubentityIndex(0);
        for (auto& p : pOther->m_records)
        {
            if (!p) continue;
            if (&p == &pOther->m_records.front() && dynamic_cast<Attrib_Unknown_AsmHeader*>(p.get())) continue;
            p->setFile(this);
            m_records.push_back(std::move(p));
        }
        // The header left behind goes with its model's list.
        pOther->m_records.clear();
        pOther->m_faceList.clear();
        pOther->m_edgeList.clear();
        pOther->m_vertexList.clear();
        for (auto& p : pOther->m_subtypes)
        {
            p->setFile(this);
            m_subtypes.push_back(std::move(p));
        }
        pOther->m_subtypes.clear();
        pOther->m_subtypesByNumber.clear();
    }
    resetSubtypeNumbering();
    // Bodies first (after a leading header), in their order.
    std::size_t front = !m_records.empty() && dynamic_cast<Attrib_Unknown_AsmHeader*>(m_records.front().get()) ? 1 : 0;
    for (std::size_t i = front; i < m_records.size(); ++i)
        if (dynamic_cast<Body*>(m_records[i].get()))
        {
            if (i != front) std::swap(m_records[i], m_records[front]);
            ++front;
        }
    renumberRecords();
    std::int32_t bodies = 0;
    for (auto& p : m_records)
        if (dynamic_cast<Body*>(p.get())) ++bodies;
    m_bodyCount = bodies;
    if (roundTrip)
    {
        const WzMemoryStreamPtr pStream = newMemoryStream(2048);
        write(pStream.get(), kFormatSab | (std::uint32_t(m_version) & kVersionMask), true);
        pStream->rewind();
        return read(pStream.get(), nullptr, true, false);
    }
    buildSubentityIndex();
    return true;
}
} // namespace ACIS
