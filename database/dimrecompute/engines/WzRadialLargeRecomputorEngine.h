#pragma once
// The engine of jogged radius dimensions: the jog between the line from the
// override centre and the radial segment to the chord point, the text on that
// segment and the gap it cuts, and the extension arc.

#include "database/dimrecompute/engines/WzRecomputorEngine.h"

class WzRadialLargeRecomputorEngine : public WzRecomputorEngine
{
public:
    void transformToPlane(const WzGeMatrix3d& worldToPlane) override;

    void computeJogGeometry();
    void computeTextDirection();
    void applyTextOffset(int textMove);
    void placeTextOnLeader(int textMove);
    void computeTextGap();
    bool computeExtensionArc(double startAngle, double endAngle, double extensionBeyond, double extensionOffset);

    // --- fields --------------------------------------------------------------
    WzGePoint3d center;
    WzGePoint3d chordPoint;
    WzGePoint3d overrideCenter;
    WzGePoint3d jogPoint;
    WzGePoint3d arrowBackPoint;
    WzGePoint3d jogEndPoint;
    WzGePoint3d jogStartPoint;
    double jogAngle = 1.57079632679489661923;
    bool hasTextGap = false;
    WzGePoint3d gapFarPoint;
    WzGePoint3d gapNearPoint;
    WzGeVector3d leaderDirection{1.0, 0.0, 0.0};
    double extArcStartAngle = 0.0, extArcEndAngle = 0.0;
    unsigned gapPointCount = 0;
};
