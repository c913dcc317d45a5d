/*
 * Keeps one traits record whose mapper, modifiers and fill pointers lead to objects owned here,
 * not to the caller's. assign() takes over a whole record and then goes through the single setters
 * to redirect those pointers. The setters here are the ones that copy, clone or pack bits.
 */
#include "graphics/vectorizer/WzGiSubEntityTraitsForData.h"

WzGiSubEntityTraitsForData::~WzGiSubEntityTraitsForData() = default;

void WzGiSubEntityTraitsForData::assign(const WzGiSubEntityTraitsData& data)
{
    // Copies first, so a failure leaves the old state.
    const WzGiMapper* pMapper = data.m_pMapper;
    // The source pointers are saved before the record is overwritten, because data may be this
    // object's own record.
    const WzGiLineStyleModifiers* pModifiers = data.m_pLineStyleModifiers;
    const WzGiFill* pFill = data.m_pFill;
    if (pFill != m_data.m_pFill) setFill(pFill);
    m_data = data;
    // The plain copy brought in the source's fill pointer; this puts the owned clone back.
    m_data.m_pFill = m_pFill.get();
    m_data.m_pMapper = nullptr;
    m_data.m_pLineStyleModifiers = nullptr;
    setMapper(pMapper);
    setLineStyleModifiers(pModifiers);
}

void WzGiSubEntityTraitsForData::setColor(std::uint16_t colorIndex)
{
    WzCmEntityColor c;
    c.setColorIndex(colorIndex);
    m_data.m_color = c;
}

void WzGiSubEntityTraitsForData::setMapper(const WzGiMapper* pMapper)
{
    if (!pMapper)
    {
        // Only the pointer is cleared. The owned copy stays, and the next mapper is written into
        // it without a new allocation.
        m_data.m_pMapper = nullptr;
        return;
    }
    if (!m_pMapper) m_pMapper = std::make_unique<WzGiMapper>();
    if (pMapper != m_pMapper.get()) *m_pMapper = *pMapper;
    m_data.m_pMapper = m_pMapper.get();
}

void WzGiSubEntityTraitsForData::setLineStyleModifiers(const WzGiLineStyleModifiers* pModifiers)
{
    if (!pModifiers)
    {
        // The copy goes with the value: a record without modifiers holds none.
        m_data.m_pLineStyleModifiers = nullptr;
        m_pModifiers.reset();
        return;
    }
    if (!m_pModifiers) m_pModifiers = std::make_unique<WzGiLineStyleModifiers>();
    if (pModifiers != m_pModifiers.get()) *m_pModifiers = *pModifiers;
    m_data.m_pLineStyleModifiers = m_pModifiers.get();
}

void WzGiSubEntityTraitsForData::setFill(const WzGiFill* pFill)
{
    if (!pFill)
    {
        m_pFill = WzGiFillPtr();
        m_data.m_pFill = nullptr;
        return;
    }
    if (pFill == m_pFill.get()) return;
    // Cloning and the type check come before any member changes, so an exception leaves the old
    // fill in place.
    const WzRxObjectPtr pClone = pFill->cloneObject();
    auto* pCopy = dynamic_cast<WzGiFill*>(pClone.get());
    if (!pCopy) rxThrowNotThatKindOfClass(pClone.get(), WzGiFill::desc());
    m_pFill = WzGiFillPtr(pCopy);
    m_data.m_pFill = pCopy;
}

void WzGiSubEntityTraitsForData::setSelectionGeom(bool on)
{
    m_data.m_flags = std::uint16_t(on ? m_data.m_flags | WzGiSubEntityTraitsData::kSelectionGeom
                                      : m_data.m_flags & ~WzGiSubEntityTraitsData::kSelectionGeom);
}

void WzGiSubEntityTraitsForData::setSectionable(bool on)
{
    m_data.m_flags = std::uint16_t(on ? m_data.m_flags | WzGiSubEntityTraitsData::kSectionable
                                      : m_data.m_flags & ~WzGiSubEntityTraitsData::kSectionable);
}

void WzGiSubEntityTraitsForData::setSelectionFlags(std::uint8_t flags)
{
    // Replaces the low byte and keeps the high one: 0x0312 with flags 0x05 becomes 0x0305.
    m_data.m_flags = std::uint16_t((m_data.m_flags & 0xFF00) | flags);
}
