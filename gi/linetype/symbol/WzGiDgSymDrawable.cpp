/*
 * Replays a recorded symbol into a conveyor geometry, with the caller choosing whether the
 * symbol's own colours and lineweights apply. wzGiDgPlaySymbol asks the container which traits the
 * recording changes and saves those of the context. It then runs a player that sends primitives to
 * the destination and trait records to a DgSymReader, which filters them before writing to the
 * context's traits. A local guard writes the saved values back when the replay returns or throws.
 */
#include "gi/linetype/symbol/WzGiDgSymDrawable.h"

#include "gi/WzGiDummyDraw.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/recorder/WzGiGeometryPlayer.h"
#include "runtime/objects/WzRxObject.h"

namespace
{
constexpr std::uint32_t kDgSymColorDrawFlag = 0x8000;

// The traits a recording's trait records go to during a replay: they pass
// to the context's traits by the replay's rules; every other call does
// nothing.
class DgSymReader : public WzGiDummySubEntityTraits
{
public:
    DgSymReader(WzGiConveyorContext& context, bool bColor, bool bWeight)
        : m_context(context), m_bColor(bColor), m_bWeight(bWeight)
    {
    }
    // The reader lives on the stack of wzGiDgPlaySymbol, so counting references must not delete
    // it.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    void setColor(std::uint16_t index) override
    {
        if (!m_bColor) return;
        m_context.subEntityTraits().setColor(index);
        m_context.onTraitsModified();
    }
    void setTrueColor(const WzCmEntityColor& color) override
    {
        if (!m_bColor) return;
        m_context.subEntityTraits().setTrueColor(color);
        m_context.onTraitsModified();
    }
    void setSecondaryTrueColor(const WzCmEntityColor& color) override
    {
        if (!m_bColor) return;
        m_context.subEntityTraits().setSecondaryTrueColor(color);
        m_context.onTraitsModified();
    }
    void setFillType(std::int32_t fillType) override { m_context.subEntityTraits().setFillType(fillType); }
    void setLineWeight(std::int32_t lineweight) override
    {
        if (!m_bWeight) return;
        m_context.subEntityTraits().setLineWeight(lineweight);
        m_context.onTraitsModified();
    }
    void setDrawFlags(std::uint32_t flags) override
    {
        // The other flags pass even without the symbol's colours: 0x8001 reaches the context as
        // 0x0001.
        if (!m_bColor) flags &= ~kDgSymColorDrawFlag;
        m_context.subEntityTraits().setDrawFlags(flags);
        m_context.onTraitsModified();
    }

private:
    WzGiConveyorContext& m_context;
    bool m_bColor;
    bool m_bWeight;
};
}  // namespace

WzSmartPtr<WzGiDgSymDrawable> WzGiDgSymDrawable::create()
{
    // The object starts with a count of 1, so the pointer attaches to that reference instead of
    // adding a second one.
    return WzSmartPtr<WzGiDgSymDrawable>(new WzGiDgSymDrawable(), kWzAttach);
}

WzResult WzGiDgSymDrawable::bounds(WzGeExtents3d& extents) const
{
    // The box is written even when the result is eNotApplicable. The initial box, with minimum
    // 1e20 and maximum -1e20, fails the test below, while the box of a single point, with equal
    // corners, passes.
    extents = m_extents;
    const WzGePoint3d& a = m_extents.minPoint();
    const WzGePoint3d& b = m_extents.maxPoint();
    return (b.x >= a.x && b.y >= a.y && b.z >= a.z) ? WzResult(0) : WzResult(eNotApplicable);
}

void wzGiDgPlaySymbol(WzGiDgSymDrawable& symbol, WzGiConveyorGeometry* pDestination, WzGiConveyorContext& context,
                      bool bColor, bool bWeight)
{
    if (!pDestination) return;
    WzGiSubEntityTraits& traits = context.subEntityTraits();
    const std::uint32_t changed = symbol.container().changedTraits();
    // What the symbol may change, read before the replay.
    struct Saved
    {
        WzCmEntityColor color, secondary;
        std::int32_t fillType = 2;
        std::int32_t lineweight = 0;
        std::uint32_t drawFlags = 0;
    } saved;
    // A trait is saved and restored only if the recording changes it and, for colours and
    // lineweight, the caller lets the symbol's value through. The defaults in Saved are therefore
    // never written back.
    const bool color = bColor && (changed & WzGiDgSymContainer::kColor);
    const bool secondary = bColor && (changed & WzGiDgSymContainer::kSecondaryColor);
    const bool fill = (changed & WzGiDgSymContainer::kFillType) != 0;
    const bool weight = bWeight && (changed & WzGiDgSymContainer::kLineWeight);
    const bool flags = (changed & WzGiDgSymContainer::kDrawFlags) != 0;
    if (color) saved.color = traits.trueColor();
    if (secondary) saved.secondary = traits.secondaryTrueColor();
    if (fill) saved.fillType = traits.fillType();
    if (weight) saved.lineweight = traits.lineWeight();
    if (flags) saved.drawFlags = traits.drawFlags();
    // Restoring in a destructor also covers an exception from playAll. The guard is declared
    // before the reader and the player, so both are gone by the time it runs.
    struct Restore
    {
        WzGiSubEntityTraits& traits;
        WzGiConveyorContext& context;
        const Saved& saved;
        bool color, secondary, fill, weight, flags;
        ~Restore()
        {
            if (color) traits.setTrueColor(saved.color);
            if (secondary) traits.setSecondaryTrueColor(saved.secondary);
            if (fill) traits.setFillType(saved.fillType);
            if (weight) traits.setLineWeight(saved.lineweight);
            if (flags) traits.setDrawFlags(saved.drawFlags);
            if (color || secondary || fill || weight || flags)
            {
                // A destructor is noexcept by default, so an exception leaving it would end the
                // program.
                try
                {
                    context.onTraitsModified();
                }
                catch (...)
                {
                    // An error is already leaving the replay or the device
                    // reports it on its next call; the traits are back.
                }
            }
        }
    } restore{traits, context, saved, color, secondary, fill, weight, flags};
    DgSymReader reader(context, bColor, bWeight);
    WzGiGeometryPlayerTraits player(symbol.container().stream(), *pDestination, &context, &reader, nullptr);
    player.playAll();
}
