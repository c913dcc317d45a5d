#pragma once
// Scope guards that put sub-entity traits back after a primitive changed them
// for its own drawing. restore() puts them back on the normal path (errors of
// the notification reach the caller); the destructor does it when an error
// leaves the scope, and then drops any further error, since one is already
// on its way.

#include <cstdint>
#include <optional>

#include "geometry/base/WzGeVector3d.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "runtime/values/WzCmEntityColor.h"

// Keeps the traits' draw flags, fill type and true colour as they were before
// the first change through it; restore sets back what was changed and tells
// the context once.
class WzGiTraitsRestorer
{
public:
    // notify: whether putting traits back tells the context.
    WzGiTraitsRestorer(WzGiConveyorContext* pContext, WzGiSubEntityTraits* pTraits, bool notify = true) noexcept
        : m_pContext(pContext), m_pTraits(pTraits), m_notify(notify)
    {
    }
    WzGiTraitsRestorer(const WzGiTraitsRestorer&) = delete;
    WzGiTraitsRestorer& operator=(const WzGiTraitsRestorer&) = delete;
    ~WzGiTraitsRestorer()
    {
        try
        {
            restore();
        }
        catch (...)
        {
            // An error is already leaving the scope; it is the one reported.
        }
    }

    WzGiSubEntityTraits* traits() const noexcept { return m_pTraits; }

    // Adds draw flags (kept first); false when there are no traits.
    bool addDrawFlags(std::uint32_t flags)
    {
        if (!m_pTraits) return false;
        const std::uint32_t current = m_pTraits->drawFlags();
        if (!m_drawFlags) m_drawFlags = current;
        if ((current & flags) != flags) m_pTraits->setDrawFlags(current | flags);
        return true;
    }
    bool setFillType(std::int32_t fillType)
    {
        if (!m_pTraits) return false;
        const std::int32_t current = m_pTraits->fillType();
        if (!m_fillType) m_fillType = current;
        if (current != fillType) m_pTraits->setFillType(fillType);
        return true;
    }
    bool setTrueColor(const WzCmEntityColor& color)
    {
        if (!m_pTraits) return false;
        if (!m_trueColor) m_trueColor = m_pTraits->trueColor();
        m_pTraits->setTrueColor(color);
        return true;
    }
    void notify()
    {
        if (m_pContext) m_pContext->onTraitsModified();
    }

    // Puts back what was changed and notifies when anything was.
    void restore()
    {
        if (!m_pTraits) return;
        bool changed = false;
        if (m_trueColor)
        {
            m_pTraits->setTrueColor(*m_trueColor);
            m_trueColor.reset();
            changed = true;
        }
        if (m_fillType)
        {
            if (m_pTraits->fillType() != *m_fillType) m_pTraits->setFillType(*m_fillType);
            m_fillType.reset();
            changed = true;
        }
        if (m_drawFlags)
        {
            if (m_pTraits->drawFlags() != *m_drawFlags) m_pTraits->setDrawFlags(*m_drawFlags);
            m_drawFlags.reset();
            changed = true;
        }
        if (changed && m_notify) notify();
    }

private:
    WzGiConveyorContext* m_pContext;
    WzGiSubEntityTraits* m_pTraits;
    bool m_notify;
    std::optional<std::uint32_t> m_drawFlags;
    std::optional<std::int32_t> m_fillType;
    std::optional<WzCmEntityColor> m_trueColor;
};

// Lineweight, fill type and fill plane of the traits for the time of one
// primitive (wide polylines, text and shapes): apply sets what differs and
// notifies; the kept values come back at the end of the scope.
class WzGiTraitsSaver
{
public:
    WzGiTraitsSaver(WzGiConveyorContext* pContext, WzGiSubEntityTraits* pTraits, std::int32_t defaultLineWeight = 0,
                    std::int32_t defaultFillType = 2)
        : m_pContext(pContext), m_pTraits(pTraits), m_lineWeight(defaultLineWeight), m_fillType(defaultFillType)
    {
        if (!m_pTraits) return;
        WzGeVector3d plane;
        if (m_pTraits->fillPlane(plane)) m_fillPlane = plane;
        m_lineWeight = m_pTraits->lineWeight();
        m_fillType = m_pTraits->fillType();
    }
    WzGiTraitsSaver(const WzGiTraitsSaver&) = delete;
    WzGiTraitsSaver& operator=(const WzGiTraitsSaver&) = delete;
    ~WzGiTraitsSaver()
    {
        if (m_restored) return;
        try
        {
            restore();
        }
        catch (...)
        {
            // An error is already leaving the scope; it is the one reported.
        }
    }

    std::int32_t keptLineWeight() const noexcept { return m_lineWeight; }
    std::int32_t keptFillType() const noexcept { return m_fillType; }

    void apply(std::int32_t lineWeight, std::int32_t fillType, const WzGeVector3d* pFillPlane)
    {
        if (!m_pTraits) return;
        bool changed = false;
        if (m_pTraits->lineWeight() != lineWeight)
        {
            m_pTraits->setLineWeight(lineWeight);
            changed = true;
        }
        if (m_pTraits->fillType() != fillType)
        {
            m_pTraits->setFillType(fillType);
            changed = true;
        }
        WzGeVector3d current;
        const bool hasPlane = m_pTraits->fillPlane(current);
        if (hasPlane != (pFillPlane != nullptr))
        {
            m_pTraits->setFillPlane(pFillPlane);
            changed = true;
        }
        if (changed && m_pContext) m_pContext->onTraitsModified();
    }
    void setFillType(std::int32_t fillType)
    {
        // The line weight and the plane are given back as they are: with the
        // fill type already set nothing changes (thin segments ask per arc).
        if (!m_pTraits || m_pTraits->fillType() == fillType) return;
        WzGeVector3d plane;
        const bool hasPlane = m_pTraits->fillPlane(plane);
        apply(m_pTraits->lineWeight(), fillType, hasPlane ? &plane : nullptr);
    }
    void restore()
    {
        m_restored = true;
        apply(m_lineWeight, m_fillType, m_fillPlane ? &*m_fillPlane : nullptr);
    }

private:
    WzGiConveyorContext* m_pContext;
    WzGiSubEntityTraits* m_pTraits;
    std::int32_t m_lineWeight;
    std::int32_t m_fillType;
    std::optional<WzGeVector3d> m_fillPlane;
    bool m_restored = false;
};
