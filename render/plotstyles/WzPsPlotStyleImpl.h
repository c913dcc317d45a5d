#pragma once
// A plot style: its names, description and the record its pen takes.

#include "render/plotstyles/WzPsPlotStyles.h"
#include "runtime/text/WzString.h"

class WzPsPlotStyleImpl : public WzPsPlotStyle
{
public:
    bool fillData(WzPsPlotStyleData& data) const override
    {
        data = m_data;
        return true;
    }
    const WzPsPlotStyleData& data() const noexcept { return m_data; }
    void setData(const WzPsPlotStyleData& data) { m_data = data; }
    WzString name() const { return m_name; }
    WzString localizedName() const { return m_localizedName; }
    WzString description() const { return m_description; }
    void setName(const WzString& name) { m_name = name; }
    void setLocalizedName(const WzString& name) { m_localizedName = name; }
    void setDescription(const WzString& text) { m_description = text; }

    // A new style with the default record (white, true colour).
    static WzSmartPtr<WzPsPlotStyleImpl> create();

private:
    WzString m_description;
    WzString m_name;
    WzString m_localizedName;
    WzPsPlotStyleData m_data;
};
