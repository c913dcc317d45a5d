#pragma once
// Records a point symbol once: the symbol's drawable draws its attributes
// and world geometry into the symbol's container, and the extents of what it
// drew become the symbol's extents. Nested drawables are drawn up to a depth
// of 64.

#include <cstdint>

class WzGiConveyorContext;
class WzGiDgSymDrawable;
class WzGiDrawable;

class WzGiDgSymRecorder
{
public:
    static constexpr int kMaxNesting = 64;

    // False when the drawing failed (a WzError or another error, counted) or
    // gave no extents; running out of memory is not caught.
    static bool recordSymbol(WzGiDgSymDrawable& symbol, WzGiDrawable& source, WzGiConveyorContext* pContext);
    // Symbols whose drawing failed with an error other than WzError.
    static std::uint64_t failedDrawings() noexcept;
};
