/*
 * Reads, writes and resolves the fields shared by the records of a model, and keeps each record's
 * attribute chain. The chain is doubly linked: the record holds the first attribute, each
 * attribute its next, its previous and its owner. Attaching and detaching must leave all of these
 * agreeing, and both bound their walks so that a looping chain raises an exception instead of
 * hanging.
 */
#include "modeler/acis/records/ENTITY.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/AcisVersions.h"
#include "modeler/acis/attributes/Attrib.h"
#include "modeler/acis/records/UnknownPart.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
ENTITY::ENTITY(File* pFile) : BASE_OBJECT(pFile)
{
    if (pFile) m_index = pFile->appendRecord(this);
}

ENTITY::~ENTITY() = default;

AUXStreamIn& ENTITY::readFrom(AUXStreamIn& in)
{
    in.readPointer(m_attribute);
    // Before version 700 nothing is read and the id number keeps its initial -1.
    if (since(in.version(), kAcisV700)) in.readLong(m_idNumber);
    return in;
}

AUXStreamOut& ENTITY::writeTo(AUXStreamOut& out)
{
    out.writePointer(m_attribute);
    if (since(out.version(), kAcisV700)) out.writeLong(m_idNumber);
    return out;
}

void ENTITY::resolveReferences(bool collect)
{
    m_attribute.resolveAs<Attrib>(file(), collect);
    if (m_pUnknownPart) m_pUnknownPart->resolveReferences(collect);
}

void ENTITY::setUnknownPart(std::unique_ptr<UnknownPart> pPart)
{
    m_pUnknownPart = std::move(pPart);
}

void ENTITY::writeRecord(AUXStreamOut& out)
{
    std::string name = recordName(out.version());
    // An unknown part named "x" on a coedge record gives "x-coedge"; with an empty record name the
    // part's name stands alone, without a dash.
    if (m_pUnknownPart) name = name.empty() ? m_pUnknownPart->name() : m_pUnknownPart->name() + "-" + name;
    out.writeRecordName(name);
    writeTo(out);
    if (m_pUnknownPart) m_pUnknownPart->writeTo(out);
    out.writeRecordEnd();
}

Attrib* ENTITY::firstAttribute() const
{
    return dynamic_cast<Attrib*>(m_attribute.get());
}

namespace
{
// Treats an unresolved reference as no attribute, where firstAttribute would raise an exception.
Attrib* attribOf(const AUXPointer& reference)
{
    return reference.isResolved() ? dynamic_cast<Attrib*>(reference.get()) : nullptr;
}
} // namespace

void ENTITY::attachAttribute(Attrib* pAttrib)
{
    const auto linked = [](const AUXPointer& p) { return p.isResolved() && p.get(); };
    if (!pAttrib || linked(pAttrib->nextAttrib()) || linked(pAttrib->previousAttrib()) || linked(pAttrib->owner()))
        throw ABException(kAbWrongLink);
    Attrib* pLast = attribOf(m_attribute);
    if (!pLast) m_attribute.set(pAttrib);
    else
    {
        // The chain is walked at most once around the file's records.
        const std::size_t budget = file() ? file()->recordCount() + 1 : 1u << 20;
        std::size_t steps = 0;
        while (Attrib* pNext = attribOf(pLast->nextAttrib()))
        {
            // Meeting the new attribute here means it is already in this chain although its own
            // links are empty; linking it again would close a loop.
            if (++steps > budget || pNext == pAttrib) throw ABException(kAbUnresolved);
            pLast = pNext;
        }
        pLast->nextAttrib().set(pAttrib);
        pAttrib->previousAttrib().set(pLast);
    }
    pAttrib->owner().set(this);
}

void ENTITY::detachAttribute(Attrib* pAttrib)
{
    if (!pAttrib) throw ABException(kAbWrongLink);
    // Each pass detaches the first nested attribute, which moves the next one to the front, so the
    // loop ends when none is left. The recursion clears deeper levels first.
    while (Attrib* pOwn = attribOf(pAttrib->attribute()))
    {
        pAttrib->detachAttribute(pOwn);
        if (File* pFile = pOwn->file()) pFile->clearRecordSlot(pOwn);
        delete pOwn;
    }
    if (!pAttrib->owner().isResolved() || pAttrib->owner().get() != this) throw ABException(kAbWrongLink);
    Attrib* pNext = attribOf(pAttrib->nextAttrib());
    if (pNext && (!pNext->owner().isResolved() || pNext->owner().get() != this)) throw ABException(kAbUnresolved);
    Attrib* pPrevious = attribOf(pAttrib->previousAttrib());
    if (pPrevious && (!pPrevious->owner().isResolved() || pPrevious->owner().get() != this))
        throw ABException(kAbUnresolved);
    // The back link must name the attribute whose next this one is (none
    // for the first): a model read may carry any other.
    const auto agrees = [&](const Attrib* p) {
        // With a previous attribute, its next must be this one and the head must not be; without
        // one, the head must be this one.
        return p ? attribOf(p->nextAttrib()) == pAttrib && attribOf(m_attribute) != pAttrib
                 : attribOf(m_attribute) == pAttrib;
    };
    if (!agrees(pPrevious))
    {
        // Repairs the back links of the chain, walked at most once around
        // the file's records.
        const std::size_t budget = file() ? file()->recordCount() + 1 : 1u << 20;
        std::size_t steps = 0;
        Attrib* pBefore = nullptr;
        for (Attrib* p = attribOf(m_attribute); p; p = attribOf(p->nextAttrib()))
        {
            if (++steps > budget) throw ABException(kAbUnresolved);
            // Next links are taken as the truth: for a chain A, B, C the previous links become
            // none, A, B. An attribute the walk does not reach still fails the second check.
            p->previousAttrib().set(pBefore);
            pBefore = p;
        }
        pPrevious = attribOf(pAttrib->previousAttrib());
        if (!agrees(pPrevious)) throw ABException(kAbUnresolved);
    }
    if (pPrevious) pPrevious->nextAttrib().set(pNext);
    else m_attribute.set(pNext);
    if (pNext) pNext->previousAttrib().set(pPrevious);
    // Empty links and owner let attachAttribute accept the attribute again, as it refuses linked
    // ones.
    pAttrib->nextAttrib().set(nullptr);
    pAttrib->previousAttrib().set(nullptr);
    pAttrib->owner().set(nullptr);
}
} // namespace ACIS
