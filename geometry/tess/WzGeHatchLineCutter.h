#pragma once
// Cuts a family of parallel lines by closed boundary loops one line at a time:
// the segments are sorted once along the sweep axis, and each line looks only
// at the segments it crosses (an active-segment table), ordered across it, so
// a family costs its sort and its crossings, whatever the number of loops
// beside or inside one another.

#include <cstdint>
#include <vector>

#include "geometry/base/WzGeTolerance.h"
#include "geometry/tess/WzGeHatchStrokes.h"
#include "runtime/objects/WzArray.h"

class WzGeHatchLineCutter
{
public:
    // Segments, edge ids, edge flags, selection mode and axis as for
    // computeHatchStrokes. Segments parallel to the lines (extent along the
    // axis below the point value) and non-finite ones take no part. Throws
    // WzError_InvalidIndex when edgeIds is shorter than segments, WzError 292
    // for a negative or non-finite tolerance.
    WzGeHatchLineCutter(const WzArray<WzGeHatchSegment2d>& segments, const WzArray<std::int32_t>& edgeIds,
                        const WzArray<std::int32_t>& edgeFlags, int selectionMode, const WzGeTolerance& tol,
                        int axis);

    // Cuts the family's next line that meets a segment (the first one on the
    // first call) and appends its strokes, bottom to top (and, when pairs is
    // given, the input segments at their ends). False when no line is left.
    // Throws WzError 292 past the line, stroke and crossing limits of
    // WzGeHatchStrokes.h (as lowered by the work limits' scope), and
    // WzError_InvalidIndex for an edge id outside edgeFlags.
    bool cutNextLine(WzGeHatchStrokes& lines, WzArray<WzGeHatchSegment2d>& strokes,
                     WzArray<WzGeHatchStrokePair>* pairs = nullptr);

private:
    struct Record
    {
        double s0, o0, s1, slope; // from (s0, o0) on at slope, up to the abscissa s1
        std::int32_t edge;
        std::int32_t input;
    };
    struct Crossing
    {
        double value;
        double slope;
        std::uint32_t record;
    };

    // Bottom to top at the line; level ones by slope, then by record.
    static bool before(const Crossing& a, const Crossing& b) noexcept;
    void snapAbscissae(double tolerance);
    std::int32_t flagsOf(std::int32_t edge) const;
    void selectPairs();

    const WzArray<std::int32_t>& m_edgeFlags;
    int m_mode;
    double m_pointTol;
    int m_axis;
    std::vector<Record> m_records; // by s0
    std::size_t m_next = 0;        // first record not yet admitted
    std::vector<Crossing> m_crossings; // the records the last line met, bottom to top
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_selected; // positions in m_crossings
    std::vector<char> m_excluded;                                    // per edge id: an open exclusion
    std::vector<std::int32_t> m_open;                                // the ids open in m_excluded
    bool m_started = false;
    double m_line = 0;
    double m_change = 0; // the next start or end after the line cut last
    std::uint64_t m_lineSteps = 0;
    std::uint64_t m_entries = 0;
    std::uint64_t m_strokes = 0;
    std::uint64_t m_maxEntries;
};
