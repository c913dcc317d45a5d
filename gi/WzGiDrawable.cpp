#include "gi/WzGiDrawable.h"

#include "runtime/errors/WzError.h"

namespace
{
// The first drawable overrule from a list node on that applies to the
// drawable. Overrules of other kinds in the list are skipped. Nothing is
// stored: workers draw at once, and one overrule may sit in the chains of
// several classes with a different rest of the chain in each.
WzGiDrawableOverrule* applicableFrom(WzRxOverruleNode* pNode, const WzGiDrawable* pDrawable)
{
    for (; pNode; pNode = pNode->m_pNext)
    {
        auto* pOverrule = dynamic_cast<WzGiDrawableOverrule*>(pNode->m_pOverrule);
        if (pOverrule && pOverrule->isApplicable(pDrawable)) return pOverrule;
    }
    return nullptr;
}

WzRxOverruleNode* drawableChain(const WzGiDrawable* pDrawable)
{
    const WzRxClass* pClass = pDrawable->dynamicClass();
    return pClass ? pClass->overrules(WzGiDrawableOverrule::kListKind) : nullptr;
}

// Null while overruling is off or none applies.
WzGiDrawableOverrule* firstDrawableOverrule(const WzGiDrawable* pDrawable)
{
    if (!WzRxOverrule::isOverruling()) return nullptr;
    return applicableFrom(drawableChain(pDrawable), pDrawable);
}

// The rest of the chain is the part after the overrule's own node in the
// drawable's chain (an overrule is listed at most once per class); an
// overrule that is not in that chain has nothing to pass on to.
WzGiDrawableOverrule* nextDrawableOverrule(const WzGiDrawableOverrule* pThis, const WzGiDrawable* pDrawable)
{
    WzRxOverruleNode* pNode = drawableChain(pDrawable);
    while (pNode && pNode->m_pOverrule != pThis) pNode = pNode->m_pNext;
    return pNode ? applicableFrom(pNode->m_pNext, pDrawable) : nullptr;
}
}  // namespace

std::uint32_t WzGiDrawable::setAttributes(WzGiDrawableTraits* pTraits)
{
    if (WzGiDrawableOverrule* p = firstDrawableOverrule(this)) return p->setAttributes(this, pTraits);
    return subSetAttributes(pTraits);
}

bool WzGiDrawable::worldDraw(WzGiWorldDraw* pWd)
{
    if (WzGiDrawableOverrule* p = firstDrawableOverrule(this)) return p->worldDraw(this, pWd);
    return subWorldDraw(pWd);
}

void WzGiDrawable::viewportDraw(WzGiViewportDraw* pVd)
{
    if (WzGiDrawableOverrule* p = firstDrawableOverrule(this)) return p->viewportDraw(this, pVd);
    subViewportDraw(pVd);
}

std::uint32_t WzGiDrawable::viewportDrawLogicalFlags(WzGiViewportDraw* pVd)
{
    if (WzGiDrawableOverrule* p = firstDrawableOverrule(this)) return p->viewportDrawLogicalFlags(this, pVd);
    return subViewportDrawLogicalFlags(pVd);
}

std::uint32_t WzGiDrawable::drawableFlags()
{
    if (WzGiDrawableOverrule* p = firstDrawableOverrule(this)) return p->drawableFlags(this);
    return subDrawableFlags();
}

WzResult WzGiDrawable::bounds(WzGeExtents3d&) const
{
    return eInvalidExtents;
}

bool WzGiDrawable::drawnBox(WzGeExtents3d& box) const { return drawnBox(box, WzGiDrawnBoxQuery()); }

bool WzGiDrawable::drawnBox(WzGeExtents3d& box, const WzGiDrawnBoxQuery& query) const
{
    // An overrule may draw anything in the class's place.
    if (firstDrawableOverrule(this)) return false;
    return subDrawnBox(box, query);
}

std::uint32_t WzGiDrawable::subDrawableFlags()
{
    const WzRxClass* pClass = dynamicClass();
    return pClass ? (pClass->customFlags() & 0xFu) : 0u;
}

// Each base passes the call on along the list, ending in the drawable's own step.
std::uint32_t WzGiDrawableOverrule::setAttributes(WzGiDrawable* pSubject, WzGiDrawableTraits* pTraits)
{
    if (WzGiDrawableOverrule* p = nextDrawableOverrule(this, pSubject)) return p->setAttributes(pSubject, pTraits);
    return pSubject->subSetAttributes(pTraits);
}

bool WzGiDrawableOverrule::worldDraw(WzGiDrawable* pSubject, WzGiWorldDraw* pWd)
{
    if (WzGiDrawableOverrule* p = nextDrawableOverrule(this, pSubject)) return p->worldDraw(pSubject, pWd);
    return pSubject->subWorldDraw(pWd);
}

void WzGiDrawableOverrule::viewportDraw(WzGiDrawable* pSubject, WzGiViewportDraw* pVd)
{
    if (WzGiDrawableOverrule* p = nextDrawableOverrule(this, pSubject)) return p->viewportDraw(pSubject, pVd);
    pSubject->subViewportDraw(pVd);
}

std::uint32_t WzGiDrawableOverrule::viewportDrawLogicalFlags(WzGiDrawable* pSubject, WzGiViewportDraw* pVd)
{
    if (WzGiDrawableOverrule* p = nextDrawableOverrule(this, pSubject))
        return p->viewportDrawLogicalFlags(pSubject, pVd);
    return pSubject->subViewportDrawLogicalFlags(pVd);
}

std::uint32_t WzGiDrawableOverrule::drawableFlags(WzGiDrawable* pSubject)
{
    if (WzGiDrawableOverrule* p = nextDrawableOverrule(this, pSubject)) return p->drawableFlags(pSubject);
    return pSubject->subDrawableFlags();
}
