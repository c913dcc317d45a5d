// The small rules every part of the symbol-based linetyper shares: the
// effective length of a stroke, the solid-component test and the loading of
// the line style modifiers.

#include <cmath>

#include "gi/WzGiSubEntityTraits.h"
#include "gi/linetype/symbol/WzGiDgLinetypeComponent.h"
#include "gi/linetype/symbol/WzGiDgModifierState.h"
#include "runtime/errors/WzError.h"

namespace
{
// Only isSolid() measures with this: a solid length within 1e-10 of 0 on either side counts as
// none.
constexpr double kDgDataTol = 1e-10;
}  // namespace

// The factor stays 1.0 unless the modifiers are active and carry the flag for this kind of stroke.
// A scalable dash of length 2.0 under a dash scale of 1.5 gives 3.0; without the flag it stays
// 2.0.
double WzGiDgLinetypeStroke::effectiveLength(const WzGiDgModifierState& state) const noexcept
{
    if (!isScalable()) return m_length;
    const std::uint32_t flags = state.m_modifiers.m_flags;
    double factor = 1.0;
    // The braces tie the else below to this test. Without them a dash with no dash scale would
    // fall through to the gap scale.
    if (takesDashScale())
    {
        if (state.isActive() && (flags & WzGiDgLinetypeModifiers::kDashScale)) factor = state.m_modifiers.m_dashScale;
    }
    else if (state.isActive() && (flags & WzGiDgLinetypeModifiers::kGapScale))
        factor = state.m_modifiers.m_gapScale;
    return factor * m_length;
}

const WzGiDgLinetypeStroke& WzGiDgLinetypeComponent::strokeAt(std::uint32_t index) const
{
    if (index >= m_strokes.length()) throw WzError_InvalidIndex();
    return m_strokes[index];
}

bool WzGiDgLinetypeComponent::isSolid() const noexcept
{
    // A component without strokes is not solid. The negated comparison also makes a NaN solid
    // length give false.
    if (m_strokes.isEmpty() || !(std::fabs(m_solidLength) <= kDgDataTol)) return false;
    for (const WzGiDgLinetypeStroke& s : m_strokes)
        if (s.hasSymbol()) return false;
    return true;
}

void WzGiDgModifierState::reset() noexcept
{
    // Just these two bits are cleared; the other bits of m_state keep their values.
    m_state = std::uint16_t(m_state & ~(kLoaded | kActive));
    m_modifiers = WzGiDgLinetypeModifiers();
    m_widthMode = kNoWidth;
    m_shiftMode = kNoShift;
    m_cornerMode = 0;
}

void WzGiDgModifierState::load(const WzGiSubEntityTraits* pTraits) noexcept
{
    const WzGiLineStyleModifiers* pWords = pTraits ? pTraits->lineStyleModifiers() : nullptr;
    WzGiDgLinetypeModifiers m;
    if (pWords) m = WzGiDgLinetypeModifiers::fromWords(*pWords);
    if (!pWords || m.m_flags == 0)
    {
        // Modifiers of an earlier load must not linger when the traits give none; a state that is
        // not loaded is left alone.
        if (m_state & kLoaded) reset();
        return;
    }
    // A value a drawing cannot mean (not finite, a scale not above 0) is
    // taken as not given, so that no length, width or phase turns into NaN.
    using M = WzGiDgLinetypeModifiers;
    // Negated so that NaN fails the test too. A scale of -2.0 loses its flag and becomes 1.0,
    // which leaves lengths unchanged.
    if (!(std::isfinite(m.m_dashScale) && m.m_dashScale > 0.0))
    {
        m.m_flags &= ~std::uint32_t(M::kDashScale);
        m.m_dashScale = 1.0;
    }
    if (!(std::isfinite(m.m_gapScale) && m.m_gapScale > 0.0))
    {
        m.m_flags &= ~std::uint32_t(M::kGapScale);
        m.m_gapScale = 1.0;
    }
    // One bad width drops both, because a taper is computed from its two ends.
    if (!std::isfinite(m.m_startWidth) || !std::isfinite(m.m_endWidth))
    {
        m.m_flags &= ~std::uint32_t(M::kWidthMask);
        m.m_startWidth = m.m_endWidth = 0.0;
    }
    if (!std::isfinite(m.m_shift))
    {
        m.m_flags &= ~std::uint32_t(M::kShiftMask);
        m.m_shift = 0.0;
    }
    m_state = std::uint16_t(m_state | kLoaded | kActive);
    m_modifiers = m;
    // The masked bits are compared as a whole, so a combination that equals neither named mode
    // gives kNoWidth. This runs after the checks above, so a flag dropped there cannot select a
    // mode.
    const std::uint32_t width = m.m_flags & M::kWidthMask;
    m_widthMode = width == M::kConstantWidth ? kConstant : width == M::kTaperedWidth ? kTapered : kNoWidth;
    const std::uint32_t shift = m.m_flags & M::kShiftMask;
    m_shiftMode = shift == M::kShiftDistance   ? kDistance
                  : shift == M::kShiftFraction ? kFraction
                  : shift == M::kShiftCentred  ? kCentreStretch
                                               : kNoShift;
    const std::uint32_t corner = m.m_flags & M::kCornerMask;
    m_cornerMode = corner == M::kCornerMode1 ? 1 : corner == M::kCornerMode2 ? 2 : 0;
}
