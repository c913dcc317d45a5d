#pragma once
// Plot styles as the drawing context reads them: the record a plot style
// fills, a plot style, a table of them with its lineweight list, and the
// service module ("PlotStyleServices") that reads a table from a stream. The
// table reader itself lives with that module.

#include <cstdint>

#include "graphics/gs/vectorizer/WzPsPlotStyleValues.h"
#include "runtime/objects/WzRxModule.h"
#include "runtime/objects/WzRxObject.h"

class WzStreamBuf;
class WzString;

// The record a plot style fills (the values the view's pen takes).
using WzPsPlotStyleData = WzPsPlotStyleValues;

class WzPsPlotStyle : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzPsPlotStyle)

    // False when the style cannot describe itself.
    virtual bool fillData(WzPsPlotStyleData& data) const = 0;
};

using WzPsPlotStylePtr = WzSmartPtr<WzPsPlotStyle>;

class WzPsPlotStyleTable : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzPsPlotStyleTable)

    // Null for an index or name the table does not hold.
    virtual WzPsPlotStylePtr plotStyleAt(std::int32_t index) const = 0;
    virtual WzPsPlotStylePtr plotStyleNamed(const WzString& name) const = 0;
    virtual std::uint32_t lineweightCount() const = 0;
    virtual double lineweightAt(std::uint32_t index) const = 0;
};

using WzPsPlotStyleTablePtr = WzSmartPtr<WzPsPlotStyleTable>;

class WzPsPlotStyleServices : public WzRxModule
{
    WZ_RX_DECLARE_MEMBERS(WzPsPlotStyleServices)

    // Null when the stream holds no table.
    virtual WzPsPlotStyleTablePtr loadPlotStyleTable(WzStreamBuf* pStream) = 0;
};

// The plot style services module's name and the entry a host lists among its
// static modules.
inline constexpr const char16_t* kPlotStyleServicesModuleName = u"PlotStyleServices";
WzRxModule* wzPlotStyleServicesModuleEntry(const WzString& moduleName);
