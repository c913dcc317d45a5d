#pragma once
// The engine of radius and diameter dimensions: whether text and arrowheads
// go inside the circle or outside it, where the text goes by default, from a
// leader length or where the user put it, which pieces of the radial line are
// drawn round the text, the landing of horizontal text and the extension arc
// for a chord point off the dimensioned arc.

#include "database/dimrecompute/engines/WzRecomputorEngine.h"

// Where the segment a-b crosses the edges (left, top, right, bottom) of the
// box middle +- (halfWidth, halfHeight) turned by rotation; a corner may be
// found twice.
std::vector<WzGePoint3d> wzTextBoxCrossings(const WzGePoint3d& middle, double halfWidth, double halfHeight,
                                            double rotation, const WzGePoint3d& a, const WzGePoint3d& b);
// The extension arc from the end of the dimensioned arc (start to end,
// counter-clockwise about center) nearer the tested point, past it by the
// extension beyond, leaving the extension offset at the curve; false when
// the point lies on the arc or the arc is empty.
bool wzExtensionArcAngles(const WzGePoint3d& center, double radius, const WzGePoint3d& tested, double startAngle,
                          double endAngle, double extensionBeyond, double extensionOffset, double& arcStart,
                          double& arcEnd);

class WzRadialRecomputorEngine : public WzRecomputorEngine
{
public:
    WzRadialRecomputorEngine();

    void placeMovedText(int textMove, double arrowFitSize, double extensionBeyond) override;
    void moveTextWithDimLine(double landingLength) override;
    void moveTextWithLeader(double extensionBeyond) override;
    void moveTextFreely(double extensionBeyond) override;

    // centre and radius from the two points.
    void computeCenter();
    void computeTextDirection();
    bool isLeaderNearlyHorizontal() const;
    void computeArrowDirections();
    bool arrowsOutside() const { return !arrowsInside; }
    void decideFit(int textMove, int fit, bool forceInside, bool forceDimLineInside);
    bool needsTextOffset() const;
    double textExtentAcrossLeader();
    void applyTextOffset();
    void placeTextByLeaderLength();
    void placeTextDefault(int textMove, double extra);
    void computeDefaultLines(bool forceDimLineInside);
    void addFlippedArrowLines();
    bool testArrowsBesideText();
    int intersectTextBox(WzGePoint3d& first, WzGePoint3d& second, bool alongDimLine);
    double textSpanAlongLeader();
    void computeDimLinePieces();
    void addOutsideArrowLines();
    bool computeExtensionArc(double startAngle, double endAngle, double extensionBeyond, double extensionOffset);

    // User-positioned text.
    void decideMovedTextSide(int textMove);
    void adjustMovedText(int textMove);
    void layoutMovedTextInside();
    void finishMovedTextArrows(bool forceDimLineInside, bool extArcSuppressed, double extArcStart, double extArcEnd);

    // --- fields --------------------------------------------------------------
    WzGePoint3d center;
    double radius = 0.0;
    WzGePoint3d leaderEndPoint;
    bool isRadial = true;
    WzGePoint3d chordLineStart, chordLineEnd;
    bool hasChordLine = false;
    bool solidDimLine = false;
    double leaderLength = 0.0;
    WzGePoint3d farLineStart, farLineEnd;
    bool hasFarLine = false;
    WzGePoint3d flipLineStart, flipLineEnd;
    bool hasFlipLine = false;
    WzGeVector3d leaderDirection{0.0, 0.0, 0.0};
    bool textOffsetApplied = false;
    bool drawFarArrow = false;
    bool textNearFarEnd = false;
    unsigned fitRule = 3;
    unsigned forceTextInside = 0;
    int textMove = 0;
    double extArcStartAngle = 0.0, extArcEndAngle = 0.0;
    bool landingOnRadius = false;

private:
    // The end of the radial line the text box covers (the one crossing's
    // other end).
    WzGePoint3d coveredEnd() const;
    bool insideTextBox(const WzGePoint3d& p) const;
    // Foot of the perpendicular from p on the radial line.
    WzGePoint3d footOnLeader(const WzGePoint3d& p) const;
    double landingSign() const;
};
