/*
 * Keeps the preset colours of five schemes, a table that stores the colours, switches and flags in
 * use, and a second table that passes its calls on to a target. Choosing a scheme only records its
 * number; colours and switches change when the presets are applied afterwards, so a caller needs
 * both steps in that order. Applying or copying overwrites colours and switches set one by one
 * before, but leaves the flag word alone.
 */
#include "gi/WzGiContextualColors.h"

#include "runtime/errors/WzError.h"

namespace
{
// A preset: a true colour (method 0xC2) or a colour index.
struct ContextualPreset
{
    bool index;
    std::uint32_t value;  // 0xRRGGBB or the index
};

constexpr ContextualPreset rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    // Nothing is masked, so each component must lie in 0 to 255: rgb(73, 79, 105) gives 0x494F69,
    // while a green of 256 would spill into the red bits.
    return {false, (r << 16) | (g << 8) | b};
}

constexpr ContextualPreset aci(std::uint32_t n)
{
    return {true, n};
}

// Sizes both preset tables and bounds the scheme in applyScheme. A new scheme needs a column in
// each colour row and a switch entry; a forgotten one still compiles and is zero-filled, which
// reads as true colour 0.
constexpr int kSchemeCount = 5;

// Colours 0 to 14 of schemes 0 to 4.
const ContextualPreset kSchemeColors[WzGiContextualColors::kColorCount][kSchemeCount] = {
    {rgb(73, 79, 105), rgb(157, 176, 234), rgb(220, 220, 220), rgb(230, 230, 230), rgb(157, 176, 234)},
    {rgb(50, 55, 72), rgb(157, 176, 234), rgb(202, 202, 202), rgb(215, 215, 215), rgb(157, 176, 234)},
    {rgb(71, 77, 93), rgb(157, 176, 234), aci(7), aci(7), rgb(140, 140, 140)},
    {rgb(32, 105, 160), aci(153), aci(7), aci(153), aci(153)},
    {rgb(255, 229, 0), aci(153), aci(7), aci(153), aci(153)},
    {aci(153), rgb(102, 102, 153), aci(153), rgb(102, 102, 153), rgb(102, 102, 153)},
    {aci(153), rgb(102, 102, 153), aci(153), rgb(102, 102, 153), rgb(102, 102, 153)},
    {aci(153), rgb(102, 102, 153), aci(153), rgb(102, 102, 153), rgb(102, 102, 153)},
    {rgb(255, 229, 0), rgb(255, 229, 0), rgb(255, 229, 0), rgb(255, 229, 0), rgb(255, 229, 0)},
    {aci(43), aci(43), aci(43), aci(43), aci(43)},
    {rgb(32, 105, 160), rgb(255, 229, 0), rgb(255, 229, 0), rgb(255, 229, 0), rgb(255, 229, 0)},
    {aci(1), aci(1), aci(1), aci(1), aci(1)},
    {rgb(32, 105, 160), rgb(51, 102, 255), rgb(51, 102, 255), rgb(51, 102, 255), rgb(51, 102, 255)},
    {rgb(255, 102, 102), rgb(255, 102, 102), rgb(255, 102, 102), rgb(255, 102, 102), rgb(255, 102, 102)},
    {aci(153), rgb(166, 202, 240), rgb(166, 202, 240), rgb(166, 202, 240), rgb(166, 202, 240)},
};

// Switch 2 of schemes 0 to 4; switches 0 and 1 are off in every scheme.
constexpr bool kSchemeSwitch2[kSchemeCount] = {true, false, true, true, true};

WzCmEntityColor presetColor(const ContextualPreset& preset)
{
    // The method byte sits above the 24 colour bits: rgb(255, 229, 0) becomes 0xC2FFE500.
    if (!preset.index) return WzCmEntityColor(0xC2000000u | preset.value);
    WzCmEntityColor color(0u);
    // The narrowing loses nothing, as the largest index among the presets is 153.
    color.setColorIndex(static_cast<std::uint16_t>(preset.value));
    return color;
}

void checkColorIndex(int index)
{
    if (index < 0 || index >= WzGiContextualColors::kColorCount) throw WzError(eInvalidIndex);
}

void checkSwitchIndex(int index)
{
    if (index < 0 || index >= WzGiContextualColors::kSwitchCount) throw WzError(eInvalidIndex);
}
} // namespace

WzRxObjectPtr wzGiCreateContextualColorsImpl()
{
    return rxCreateCounted<WzGiContextualColorsImpl>();
}

WzRxObjectPtr wzGiCreateContextualColorsRedir()
{
    return rxCreateCounted<WzGiContextualColorsRedir>();
}

WzGiContextualColorsImpl::WzGiContextualColorsImpl()
{
    // A new table holds raw value 0 in each entry, not a preset. Its scheme is -1, so applyScheme
    // has no effect until setScheme has been called.
    for (WzCmEntityColor& color : m_colors) color = WzCmEntityColor(0u);
}

WzCmEntityColor WzGiContextualColorsImpl::colorAt(int index) const
{
    checkColorIndex(index);
    return m_colors[index];
}

bool WzGiContextualColorsImpl::switchAt(int index) const
{
    checkSwitchIndex(index);
    return m_switches[index];
}

void WzGiContextualColorsImpl::setFlags(std::uint32_t mask, bool on)
{
    // Bits outside the mask keep their state: flags 0x5 with mask 0x3 become 0x7 when on, and 0x4
    // when off.
    if (on) m_flags |= mask;
    else m_flags &= ~mask;
}

bool WzGiContextualColorsImpl::testFlags(std::uint32_t mask) const
{
    // A mask of 0 therefore gives false.
    return (m_flags & mask) != 0;
}

void WzGiContextualColorsImpl::setScheme(std::int32_t scheme)
{
    // Stored without a range check; a number outside the presets is still returned by scheme().
    m_scheme = scheme;
}

std::int32_t WzGiContextualColorsImpl::scheme() const
{
    return m_scheme;
}

void WzGiContextualColorsImpl::setColorAt(int index, const WzCmEntityColor& color)
{
    checkColorIndex(index);
    m_colors[index] = color;
}

void WzGiContextualColorsImpl::setSwitchAt(int index, bool value)
{
    checkSwitchIndex(index);
    m_switches[index] = value;
}

void WzGiContextualColorsImpl::applyScheme()
{
    // The scheme is used below as a subscript, so this test must come first.
    if (m_scheme < 0 || m_scheme >= kSchemeCount) return;
    for (int i = 0; i < kColorCount; ++i) m_colors[i] = presetColor(kSchemeColors[i][m_scheme]);
    m_switches[0] = m_switches[1] = false;
    m_switches[2] = kSchemeSwitch2[m_scheme];
}

void WzGiContextualColorsImpl::copyContentsFrom(const WzRxObject* pSource)
{
    // A null source fails the cast too and throws. Casting to the shared base lets a redirecting
    // table serve as source; it is read through its target, and throws at the first colour if it
    // has none.
    const auto* pColors = dynamic_cast<const WzGiContextualColors*>(pSource);
    if (!pColors) throw WzError(eNotApplicable);
    // Read all first: a failing source leaves this table as it was.
    WzCmEntityColor colors[kColorCount];
    bool switches[kSwitchCount];
    for (int i = 0; i < kColorCount; ++i) colors[i] = pColors->colorAt(i);
    for (int i = 0; i < kSwitchCount; ++i) switches[i] = pColors->switchAt(i);
    for (int i = 0; i < kColorCount; ++i) m_colors[i] = colors[i];
    for (int i = 0; i < kSwitchCount; ++i) m_switches[i] = switches[i];
}

void WzGiContextualColorsRedir::setTarget(WzGiContextualColorsImpl* pTarget)
{
    // Null is accepted and drops the current target; forwarded calls then throw until another is
    // set.
    if (pTarget == m_pTarget.get()) return;
    m_pTarget = pTarget;
}

WzGiContextualColorsImpl* WzGiContextualColorsRedir::target() const
{
    // Unlike the forwarded calls, this returns null without a target instead of throwing.
    return m_pTarget.get();
}

// Forwarded calls pass through here. The inherited arrays, flags and scheme of the redirecting
// table are never consulted, so its state is the target's.
WzGiContextualColorsImpl& WzGiContextualColorsRedir::checkedTarget() const
{
    if (!m_pTarget) throw WzError(eNullObjectPointer);
    return *m_pTarget;
}

WzCmEntityColor WzGiContextualColorsRedir::colorAt(int index) const
{
    // The target checks the index, so a missing target is reported before a bad index.
    return checkedTarget().colorAt(index);
}

bool WzGiContextualColorsRedir::switchAt(int index) const
{
    return checkedTarget().switchAt(index);
}

void WzGiContextualColorsRedir::setFlags(std::uint32_t mask, bool on)
{
    checkedTarget().setFlags(mask, on);
}

bool WzGiContextualColorsRedir::testFlags(std::uint32_t mask) const
{
    return checkedTarget().testFlags(mask);
}

void WzGiContextualColorsRedir::setScheme(std::int32_t scheme)
{
    checkedTarget().setScheme(scheme);
}

std::int32_t WzGiContextualColorsRedir::scheme() const
{
    return checkedTarget().scheme();
}

void WzGiContextualColorsRedir::setColorAt(int index, const WzCmEntityColor& color)
{
    checkedTarget().setColorAt(index, color);
}

void WzGiContextualColorsRedir::setSwitchAt(int index, bool value)
{
    checkedTarget().setSwitchAt(index, value);
}

void WzGiContextualColorsRedir::applyScheme()
{
    checkedTarget().applyScheme();
}

void WzGiContextualColorsRedir::copyContentsFrom(const WzRxObject* pSource)
{
    // The copy lands in the target, so other redirecting tables sharing it see the new colours.
    checkedTarget().copyContentsFrom(pSource);
}
