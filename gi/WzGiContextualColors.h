#pragma once
// A viewport's contextual colours: the colours and switches of what is drawn
// around the geometry itself (15 colours, 3 switches and a flag word), loaded
// from the presets of a scheme that follows the kind of view. A redirecting
// table forwards every query to another table.

#include <cstdint>

#include "runtime/values/WzCmEntityColor.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzGiContextualColors : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiContextualColors)

    static constexpr int kColorCount = 15;
    static constexpr int kSwitchCount = 3;

    // WzError 28 "Invalid index" outside 0 to 14 (colours) or 0 to 2 (switches).
    virtual WzCmEntityColor colorAt(int index) const = 0;
    virtual bool switchAt(int index) const = 0;
    // Sets (on) or clears the mask's bits in the flag word.
    virtual void setFlags(std::uint32_t mask, bool on) = 0;
    // True when any bit of the mask is set.
    virtual bool testFlags(std::uint32_t mask) const = 0;
};

using WzGiContextualColorsPtr = WzSmartPtr<WzGiContextualColors>;

class WzGiContextualColorsImpl : public WzGiContextualColors
{
    WZ_RX_DECLARE_MEMBERS(WzGiContextualColorsImpl)

    WzCmEntityColor colorAt(int index) const override;
    bool switchAt(int index) const override;
    void setFlags(std::uint32_t mask, bool on) override;
    bool testFlags(std::uint32_t mask) const override;

    // Scheme 0 model views, 1 viewports marked so in their traits, 2 and 3
    // paper views; 4 only by hand; -1 when new.
    virtual void setScheme(std::int32_t scheme);
    virtual std::int32_t scheme() const;
    virtual void setColorAt(int index, const WzCmEntityColor& color);
    virtual void setSwitchAt(int index, bool value);
    // Loads the presets of the current scheme; a scheme outside 0 to 4
    // changes nothing.
    virtual void applyScheme();

    // Colours and switches of another table (WzError 4 "Not applicable" for
    // anything else, which leaves this table unchanged); flags and scheme
    // stay.
    void copyContentsFrom(const WzRxObject* pSource) override;

protected:
    WzGiContextualColorsImpl();

private:
    WzCmEntityColor m_colors[kColorCount];
    bool m_switches[kSwitchCount] = {false, false, false};
    std::uint32_t m_flags = 0;
    std::int32_t m_scheme = -1;
};

using WzGiContextualColorsImplPtr = WzSmartPtr<WzGiContextualColorsImpl>;

// Forwards every operation to its target; without one each fails with
// WzError 20 "Null object pointer".
class WzGiContextualColorsRedir : public WzGiContextualColorsImpl
{
    WZ_RX_DECLARE_MEMBERS(WzGiContextualColorsRedir)

    // Keeps a reference to the table, releasing the previous one.
    virtual void setTarget(WzGiContextualColorsImpl* pTarget);
    virtual WzGiContextualColorsImpl* target() const;

    WzCmEntityColor colorAt(int index) const override;
    bool switchAt(int index) const override;
    void setFlags(std::uint32_t mask, bool on) override;
    bool testFlags(std::uint32_t mask) const override;
    void setScheme(std::int32_t scheme) override;
    std::int32_t scheme() const override;
    void setColorAt(int index, const WzCmEntityColor& color) override;
    void setSwitchAt(int index, bool value) override;
    void applyScheme() override;
    void copyContentsFrom(const WzRxObject* pSource) override;

protected:
    WzGiContextualColorsRedir() = default;

private:
    WzGiContextualColorsImpl& checkedTarget() const;

    WzSmartPtr<WzGiContextualColorsImpl> m_pTarget;
};

WzRxObjectPtr wzGiCreateContextualColorsImpl();
WzRxObjectPtr wzGiCreateContextualColorsRedir();
