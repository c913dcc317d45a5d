#pragma once
// The hatch's data record. Members not listed are zero, empty or null when
// a hatch is made.

#include <cstdint>
#include <vector>

#include "database/hatch/WzDbHatchLoop.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/tess/WzHatchPatternLine.h"
#include "runtime/WzArray.h"
#include "runtime/WzCmColor.h"
#include "runtime/WzString.h"

// Members in the order they are filed; the DXF group of each is noted.
class WzDbHatchImpl : public WzDbEntityImpl
{
public:
    enum HatchStyle : std::int16_t
    {
        kNormal = 0,
        kOuter = 1,
        kIgnore = 2,
    };
    enum PatternType : std::int16_t
    {
        kUserDefined = 0,
        kPreDefined = 1,
        kCustomDefined = 2,
    };

    WzDbHatchImpl() { makeContextDataSet(); }

    // The drawing caches (strokes and fill) are dropped: the pattern, loops,
    // style or gradient changed.
    void resetCaches()
    {
        m_strokeStarts.setLogicalLength(0);
        m_strokeEnds.setLogicalLength(0);
        m_strokesValid = false;
    }

    // The pattern lines from the pattern definition, placed by the pattern
    // scale and angle, when there are none (and the scale is not 0); user-
    // defined patterns make their own, the others come from the host
    // services' pattern manager (WzError 122 without a database).
    void makePatternLines();

    WzGeVector3d m_normal = WzGeVector3d(0.0, 0.0, 1.0);  // 210
    double m_elevation = 0.0;                             // z of 10
    WzString m_patternName;                               // 2 ("SOLID" is written for solid fill)
    std::vector<WzDbHatchLoop> m_loops;                   // 91 and loop data
    double m_patternAngle = 0.0;                          // 52; also the gradient angle, 460
    double m_patternScale = 1.0;                          // 41
    std::int16_t m_associative = 1;                       // 71
    std::int16_t m_solidFill = 0;                         // 70
    std::int32_t m_gradientFill = 0;                      // 450
    std::int16_t m_patternDouble = 0;                     // 77
    double m_pixelSize = 0.0;                             // 47
    WzArray<WzGePoint2d> m_seedPoints;                    // 98 and 10
    std::int16_t m_hatchStyle = kNormal;                  // 75
    std::int16_t m_patternType = kUserDefined;            // 76
    // Caches of the drawing: never filed.
    WzArray<WzGePoint2d> m_strokeStarts;
    WzArray<WzGePoint2d> m_strokeEnds;
    bool m_strokesValid = false;
    std::int32_t m_gradientOneColorMode = 1;              // 452
    double m_gradientShift = 0.0;                         // 461
    double m_gradientTint = 0.0;                          // 462
    WzString m_gradientName;                              // 470
    WzArray<WzCmColor> m_gradientColors;                  // 453 count, then per colour 463 and the colour
    WzArray<double> m_gradientValues;
    std::vector<WzHatchPatternLine> m_patternLines;       // 78 and line data
};
