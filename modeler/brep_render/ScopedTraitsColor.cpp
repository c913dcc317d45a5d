/*
 * Overrides the traits' true colour for the guard's lifetime. Each constructor decides whether
 * there is a colour to set, and apply saves the old one before setting it. The traits are borrowed
 * and must outlive the guard.
 */
#include "modeler/brep_render/ScopedTraitsColorImpl.h"

#include "gi/WzGiSubEntityTraits.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep/WzBrFace.h"

namespace
{
WzCmEntityColor startingTrueColor()
{
    WzCmEntityColor color;
    color.setColorMethod(WzCmEntityColor::kByColor);
    return color;
}
} // namespace

bool ScopedTraitsColor::isNone(const WzCmEntityColor& color)
{
    if (color.colorMethod() == WzCmEntityColor::kNone) return true;
    // Index 257 means none only under the ACI method.
    return color.colorMethod() == WzCmEntityColor::kByACI && color.colorIndex() == 257;
}

void ScopedTraitsColor::apply(const WzCmEntityColor& color)
{
    m_savedColor = m_pTraits->trueColor();
    m_changed = true;
    m_pTraits->setTrueColor(color);
}

ScopedTraitsColor::ScopedTraitsColor(WzGiSubEntityTraits& traits, const WzCmEntityColor& color) : m_pTraits(&traits)
{
    if (!isNone(color)) apply(color);
}

ScopedTraitsColor::ScopedTraitsColor(WzGiSubEntityTraits& traits, const WzBrFace& face) : m_pTraits(&traits)
{
    WzCmEntityColor color = startingTrueColor();
    if (face.getColor(color)) apply(color);
}

ScopedTraitsColor::ScopedTraitsColor(WzGiSubEntityTraits& traits, const WzBrEdge& edge) : m_pTraits(&traits)
{
    WzCmEntityColor color = startingTrueColor();
    if (edge.getColor(color)) apply(color);
}

ScopedTraitsColor::~ScopedTraitsColor()
{
    // The flag decides, not the saved colour, since that one may itself be none and must still be
    // put back.
    if (m_changed) m_pTraits->setTrueColor(m_savedColor);
}
