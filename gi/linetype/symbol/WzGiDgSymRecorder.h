#pragma once
// Records a point symbol once: the symbol's drawable draws its attributes
// and world geometry into the symbol's container, and the extents of what it
// drew become the symbol's extents. Nested drawables are drawn up to a depth
// of 64 and to 65536 drawables in all; primitives that are not numbers are
// left out.

#include <cstdint>

class WzGiConveyorContext;
class WzGiDgSymDrawable;
class WzGiDrawable;

class WzGiDgSymRecorder
{
public:
    static constexpr int kMaxNesting = 64;
    // Drawables drawn in one recording, the symbol's own included.
    static constexpr std::uint32_t kMaxDrawings = 1u << 16;

    // False when the drawing failed (a WzError or another error, counted) or
    // gave no extents; running out of memory is not caught.
    static bool recordSymbol(WzGiDgSymDrawable& symbol, WzGiDrawable& source, WzGiConveyorContext* pContext);
    // Symbols whose drawing failed with an error other than WzError.
    static std::uint64_t failedDrawings() noexcept;
};
