/*
 * Copies and compares visual styles, and stores one. Copy and comparison go through the virtual
 * accessors, so the two styles may be of different classes. The container keeps value and
 * operation in parallel arrays under one index.
 */
#include "graphics/gi/WzGiVisualStyle.h"

#include "runtime/WzError.h"

void WzGiVisualStyle::set(const WzGiVisualStyle& other)
{
    if (&other == this) return;
    setType(other.type());
    for (std::int32_t i = 0; i < kPropertyCount; ++i)
    {
        std::int32_t operation = 0;
        const WzGiVariant& value = other.trait(i, &operation);
        setTrait(i, value, operation);
    }
}

bool WzGiVisualStyle::isEqualTo(const WzGiVisualStyle& other) const
{
    if (type() != other.type()) return false;
    for (std::int32_t i = 0; i < kPropertyCount; ++i)
    {
        std::int32_t a = 0, b = 0;
        const WzGiVariant& va = trait(i, &a);
        const WzGiVariant& vb = other.trait(i, &b);
        if (a != b || !va.isEqualTo(&vb)) return false;
    }
    return true;
}

WzGiVisualStyleDataContainer::WzGiVisualStyleDataContainer()
{
    // Each slot gets its own variant up front, because trait and setTrait dereference it without a
    // null check.
    for (WzGiVariantPtr& p : m_properties) p = WzRxObjectImpl<WzGiVariant>::createObject();
}

const WzGiVariant& WzGiVisualStyleDataContainer::trait(std::int32_t property, std::int32_t* pOperation) const
{
    // Must precede the casts: -1 would turn into a huge unsigned index.
    if (property < 0 || property >= kPropertyCount) throw WzError_InvalidIndex();
    if (pOperation) *pOperation = m_operations[static_cast<std::size_t>(property)];
    return *m_properties[static_cast<std::size_t>(property)];
}

void WzGiVisualStyleDataContainer::setTrait(std::int32_t property, const WzGiVariant& value, std::int32_t operation)
{
    if (property < 0 || property >= kPropertyCount) throw WzError_InvalidIndex();
    // Assigns into the existing variant, so a reference obtained from trait still refers to this
    // slot's object.
    m_properties[static_cast<std::size_t>(property)]->assign(value);
    m_operations[static_cast<std::size_t>(property)] = operation;
}
