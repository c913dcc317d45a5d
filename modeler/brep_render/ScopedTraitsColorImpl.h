#pragma once
// Sets a face's or edge's colour as the traits' true colour for one face or
// edge and puts the previous one back when the guard ends, also when the
// previous colour was none.

#include "runtime/values/WzCmEntityColor.h"

class WzBrEdge;
class WzBrFace;
class WzGiSubEntityTraits;

class ScopedTraitsColor
{
public:
    // No change for a colour that is none (method none, or index 257).
    ScopedTraitsColor(WzGiSubEntityTraits& traits, const WzCmEntityColor& color);
    ScopedTraitsColor(WzGiSubEntityTraits& traits, const WzBrFace& face);
    ScopedTraitsColor(WzGiSubEntityTraits& traits, const WzBrEdge& edge);
    ScopedTraitsColor(const ScopedTraitsColor&) = delete;
    ScopedTraitsColor& operator=(const ScopedTraitsColor&) = delete;
    ~ScopedTraitsColor();

    bool changed() const noexcept { return m_changed; }
    static bool isNone(const WzCmEntityColor& color);

private:
    void apply(const WzCmEntityColor& color);

    WzGiSubEntityTraits* m_pTraits;
    WzCmEntityColor m_savedColor;
    bool m_changed = false;
};
