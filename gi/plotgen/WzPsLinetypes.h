#pragma once
// The fixed plot-style linetypes and fill patterns. Plot styles can replace
// an entity's linetype by one of 30 dash patterns and its fill by one of nine
// fill styles. The patterns are kept, built lazily in parts, in the forms the
// drawing code reads: linetype definitions (part 1), integer pixel runs
// (part 2) and 16-pixel masks with a repeat factor (part 4). Fill patterns
// are made on request into the caller's arrays.

#include <cstdint>

#include "geometry/tess/WzHatchPatternLine.h"
#include "gi/linetype/WzGiLinetypeApplier.h"
#include "runtime/objects/WzArray.h"

using WzPsFillPattern = WzArray<WzHatchPatternLine>;

class WzPsLinetypes
{
public:
    enum Part : std::uint32_t
    {
        kDashDefinitions = 1,
        kPixelRuns = 2,
        kPixelMasks = 4,
        kAllParts = 7,
    };
    // Linetypes 1 to 30; index 0 is continuous.
    static constexpr int kLinetypeCount = 31;
    static constexpr int kMaxPatternValues = 10;
    static constexpr int kMaxRuns = 20;

    struct PixelRuns
    {
        std::int32_t count = 0;
        std::int32_t runs[kMaxRuns] = {};
    };
    struct PixelMask
    {
        std::uint16_t factor = 0;
        std::uint16_t mask = 0xFFFF;
    };
    // One entry of the static pattern table: dashes (> 0), gaps (< 0) and
    // dots (0) in the table's units.
    struct Pattern
    {
        std::int32_t count;
        double values[kMaxPatternValues];
    };

    // The one object, with the requested parts built (0: none).
    static WzPsLinetypes& instance(std::uint32_t parts);
    // Builds the requested parts that are missing; with 0 it only makes the
    // object ready for use.
    void ensure(std::uint32_t parts);
    // Whether every requested part is built.
    bool isReady(std::uint32_t parts) const;
    // Releasing the definitions (kDashDefinitions) frees them; the runs and
    // masks are only marked for rebuilding.
    // Releasing all three puts the object back to its unused state.
    void release(std::uint32_t parts);

    // The definitions, index 0 to 30. WzError 255 while not built.
    const WzArray<WzGiLinetype>& dashDefinitions() const;
    // The pixel runs, one record per linetype. WzError 255 while not built.
    const PixelRuns* pixelRuns() const;
    // The pixel masks, one record per linetype. WzError 255 while not built.
    const PixelMask* pixelMasks() const;
    // The static pattern table, entry n for linetype n (entry 0 unused).
    static const Pattern* patternTable() noexcept;
    static const Pattern* patternTableEnd() noexcept;

    // Hatch lines of fill code 64 to 72 at scale s (64: none, a solid fill).
    static void fillPattern(std::int32_t code, WzPsFillPattern& pattern, double scale);
    // Codes first to first + count - 1 into pPatterns[0 ... count - 1].
    // WzError 417 "Null Ptr" for no output, 28 for a code outside 64 to 72.
    static void fillPatterns(WzPsFillPattern* pPatterns, double scale, std::int32_t firstCode, std::int32_t count);

private:
    WzPsLinetypes() = default;
    void buildDashDefinitions();
    void buildPixelRuns();
    void buildPixelMasks();

    WzArray<WzGiLinetype> m_definitions;
    PixelRuns m_runs[kLinetypeCount];
    PixelMask m_masks[kLinetypeCount];
    bool m_initialised = false;
    std::uint32_t m_ready = 0;
};
