#pragma once
// A plot style table: its header values, the lineweight list, the styles in
// the order they were added, the by-position list colour indexes use, and a
// map from localized names (compared without regard to case) to styles.

#include <map>
#include <string>
#include <vector>

#include "render/plotstyles/WzPsPlotStyleImpl.h"

class WzPsPlotStyleTableImpl : public WzPsPlotStyleTable
{
public:
    using StylePtr = WzSmartPtr<WzPsPlotStyleImpl>;

    WzPsPlotStyleTableImpl();

    // --- what the drawing context reads: null past the list or for an unknown name.
    WzPsPlotStylePtr plotStyleAt(std::int32_t index) const override;
    WzPsPlotStylePtr plotStyleNamed(const WzString& name) const override;
    std::uint32_t lineweightCount() const override { return std::uint32_t(m_lineweights.size()); }
    // WzError 28 past the list.
    double lineweightAt(std::uint32_t index) const override;

    const WzString& description() const noexcept { return m_description; }
    void setDescription(const WzString& text) { m_description = text; }
    double scaleFactor() const noexcept { return m_scaleFactor; }
    void setScaleFactor(double factor) noexcept { m_scaleFactor = factor; }
    bool applyFactor() const noexcept { return m_flags & kApplyFactor; }
    void setApplyFactor(bool on) noexcept { setFlag(kApplyFactor, on); }
    bool customLineweightDisplayUnits() const noexcept { return m_flags & kCustomUnits; }
    void setCustomLineweightDisplayUnits(bool on) noexcept { setFlag(kCustomUnits, on); }
    bool aciTableAvailable() const noexcept { return m_flags & kAciTable; }
    void setAciTableAvailable(bool on) noexcept { setFlag(kAciTable, on); }

    // WzError 28 past the list.
    void setLineweightAt(double value, std::uint32_t index);
    std::uint32_t plotStyleCount() const noexcept { return std::uint32_t(m_aciStyles.size()); }
    // The style of that localized name, or null.
    StylePtr findPlotStyle(const WzString& name) const;
    // Listed in both lists; mapped unless its key is taken.
    void addPlotStyle(const StylePtr& pStyle);
    // Named name, or "Style N" (N the count before) when empty.
    StylePtr addNewPlotStyle(const WzString& name);
    // The by-position list from names (all found), else the file order.
    void setAciTable(const std::vector<WzString>& names);
    const std::vector<StylePtr>& aciStyles() const noexcept { return m_aciStyles; }
    const std::vector<StylePtr>& allStyles() const noexcept { return m_allStyles; }

private:
    enum : std::uint8_t
    {
        kApplyFactor = 1,
        kCustomUnits = 2,
        kAciTable = 4,
    };
    void setFlag(std::uint8_t bit, bool on) noexcept { m_flags = on ? (m_flags | bit) : (m_flags & ~bit); }
    static std::u16string foldKey(const WzString& name);

    WzString m_description;
    double m_scaleFactor = 0.0;
    std::uint8_t m_flags = 0;
    std::vector<double> m_lineweights;
    std::map<std::u16string, StylePtr> m_byName;
    std::vector<StylePtr> m_aciStyles;
    std::vector<StylePtr> m_allStyles;
};
