#pragma once
// What a selection tells its caller: each drawable hit, by its path (with the
// viewport it was drawn in) or, for a caller that does not take paths, by
// its descriptor.

#include <cstdint>

class WzGiDrawableDesc;
class WzGiPathNode;
class WzGiViewport;

class WzGsSelectionReactor
{
public:
    // Results of selected().
    enum : std::uint32_t
    {
        kContinue = 0,
        kBreak = 1,             // stop the pass
        kSkipDrawable = 2,      // nothing more of this drawable
        kNotImplemented = 0x80000000u,  // ask selectedDrawable instead
    };
    virtual ~WzGsSelectionReactor() = default;
    virtual std::uint32_t selected(const WzGiPathNode& path, const WzGiViewport* pViewport) = 0;
    virtual bool selectedDrawable(const WzGiDrawableDesc& desc) = 0;
};
