#pragma once
// A drawable descriptor that lives on the stack of whoever draws (or queries)
// the drawable: made, it pushes itself on a descriptor stack; destroyed, it
// pops itself, so the stack always matches the nesting of the C++ scopes.

#include "graphics/vectorizer/WzGiBaseVectorizer.h"

class WzGiLocalDrawableDesc : public WzGiDrawableDesc
{
public:
    WzGiLocalDrawableDesc(WzGiDrawableDesc*& head, WzDbObjectId id, WzGiDrawable* pDrawable, std::uint32_t flags)
        : m_head(head)
    {
        m_pParent = head;
        m_id = id;
        m_pDrawable = pDrawable;
        m_flags = flags;
        head = this;
    }
    ~WzGiLocalDrawableDesc() { m_head = m_pParent; }
    WzGiLocalDrawableDesc(const WzGiLocalDrawableDesc&) = delete;
    WzGiLocalDrawableDesc& operator=(const WzGiLocalDrawableDesc&) = delete;

    WzGiDrawableDesc*& head() const noexcept { return m_head; }

private:
    WzGiDrawableDesc*& m_head;
};
