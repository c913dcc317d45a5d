#pragma once
// The module "PlotStyleServices": plot style tables made, read from and
// written to their compressed files. A file is hostile input: its lengths
// must fit the stream and the caps, else the load answers null.

#include <cstddef>
#include <cstdint>

#include "render/plotstyles/WzPsPlotStyleTableImpl.h"

// The text body of a table file is at most this long.
constexpr std::uint64_t kPlotStyleMaxTextBytes = std::uint64_t(16) << 20;
// Deflate never expands data more than this many times.
constexpr std::uint64_t kPlotStyleMaxInflateRatio = 1032;
// A table holding more styles than this is refused: a body of empty lines
// would otherwise make a style of every two bytes.
constexpr std::size_t kPlotStyleMaxStyles = 32768;

// The table a file holds, from the stream's offset 48 on; null when the file
// is not a readable table. Stream errors propagate.
WzSmartPtr<WzPsPlotStyleTableImpl> wzReadPlotStyleTable(WzStreamBuf& stream);
// The table's file, written from the stream's start.
void wzWritePlotStyleTable(WzStreamBuf& stream, const WzPsPlotStyleTableImpl& table);

class WzPsPlotStyleServicesImpl : public WzPsPlotStyleServices
{
public:
    static constexpr const char16_t* kModuleName = kPlotStyleServicesModuleName;

    void initApp() override {}
    void uninitApp() override {}
    WzPsPlotStyleTablePtr loadPlotStyleTable(WzStreamBuf* pStream) override;
    WzSmartPtr<WzPsPlotStyleTableImpl> createPlotStyleTable();
    void savePlotStyleTable(WzStreamBuf* pStream, const WzPsPlotStyleTableImpl& table);
};
