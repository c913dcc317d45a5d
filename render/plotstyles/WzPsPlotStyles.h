#pragma once
// Plot styles as the drawing context reads them: the record a plot style
// fills, a plot style, a table of them with its lineweight list, and the
// service module ("PlotStyleServices") that reads a table from a stream. The
// table reader itself lives with that module.

#include <cstdint>

#include "runtime/WzCmEntityColor.h"
#include "runtime/WzRxModule.h"
#include "runtime/WzRxObject.h"

class WzStreamBuf;
class WzString;

struct WzPsPlotStyleData
{
    WzCmEntityColor color;
    std::int16_t colorPolicy = 1;
    std::uint8_t physicalPen = 0;
    std::int16_t screening = 100;
    std::int16_t virtualPen = -1;
    std::int16_t linetype = -1;
    std::int16_t adaptiveLinetype = 31;
    std::int16_t lineJoin = 73;
    std::int16_t lineEnd = 4;
    std::int16_t fillStyle = 5;
    double linePatternSize = 0.0;
    // A plot style fills in its 1-based index into the table's lineweight
    // list; the drawing context turns it into the lineweight itself.
    double lineweight = -1.0;

    // The record a lookup that finds nothing hands out: true-colour white,
    // the table defaults above.
    static const WzPsPlotStyleData& defaultRecord() noexcept;
};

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
