#pragma once
// The engine of linear dimensions (aligned and rotated): directions of the
// dimension and extension lines, the fit of text and arrowheads, the text's
// place under DIMJUST, DIMTAD, DIMTVP, DIMTIH and DIMTOH, user-moved text
// under DIMTMOVE, the cut of the dimension line around the text, arrowhead
// directions, outside pieces and the jog symbol.

#include "database/dimrecompute/engines/WzRecomputorEngine.h"

class WzAlignedRecomputorEngine : public WzRecomputorEngine
{
public:
    WzAlignedRecomputorEngine() = default;

    void transformToPlane(const WzGeMatrix3d& worldToPlane) override;
    void moveTextWithDimLine(double landingLength) override;
    void moveTextWithLeader(double extensionBeyond) override;
    void moveTextFreely(double extensionBeyond) override;
    virtual void placeTextAlongDimLine(double extensionBeyond);
    virtual void placeTextVertically();

    // Set-up: directions, the dimension line's ends and middle. The oblique
    // angle is 0 for perpendicular extension lines.
    void setupGeometry(double obliqueAngle, bool isRotated, double rotation);
    // Default position: the fit decision, then the placement.
    void decideFit(int fitRule, bool textInsideForced);
    void placeTextDefault(int textMove, double extensionBeyond);
    void testFit(bool hasText, bool testArrows, bool gapsAroundText);

    // Line pieces, after the extension lines.
    void splitDimLineAroundText();
    void computeArrowDirections();
    void computeDimLineParts();
    void addOutsideDimLines(bool suppressOutside, double extension);
    void splitDimLineAtTextBox();
    // True when a jog symbol was placed; its four points are appended.
    bool addJogSymbol(WzGePoint3d& position, double heightFactor, std::vector<WzGePoint3d>& points, bool sd1,
                      bool sd2);

    // Helpers (public for the tests that pin their rules).
    double textSpanAlongDimLine();
    double textSpanAlongX();
    int intersectTextBox(WzGePoint3d& first, WzGePoint3d& second, bool alongDimLine);
    void makeTextDirectionReadable();
    void computeTextOffsetDirection();
    double textOffsetDistance();
    double textCornerReach();
    void shiftTextAlongExtLine();
    void placeTextOutside(int textMove, double extensionBeyond);
    void placeTextOutsideDefault();
    void placeTextOutsideHorizontal();
    void placeTextOutsideAligned(double largestArrow);
    void setMoveLeaderFromText(const WzGePoint3d& point, const WzGeVector3d& direction);

    // --- fields --------------------------------------------------------------
    double cachedTextSpan = 0.0;
    bool cachedTextSpanValid = false;
    WzGeVector3d leaderDirection{1.0, 0.0, 0.0};
    bool dimLineHorizontal = false;
    WzGePoint3d dimLinePoint;
    WzGePoint3d dimLineMiddle;
    WzGePoint3d dimLineFrom, dimLineTo;
    WzGePoint3d gapStart, gapEnd;
    WzGeVector3d dimDirection{1.0, 0.0, 0.0};
    WzGeVector3d extDirection{0.0, 1.0, 0.0};
    WzGePoint3d outsideLine1Start, outsideLine1End;
    bool hasOutsideLine1 = false;
    WzGePoint3d outsideLine2Start, outsideLine2End;
    bool hasOutsideLine2 = false;
    bool oneHalfSuppressed = false;
    bool justificationFits = true;
    bool hasJogPiece = false;
    WzGePoint3d jogPieceStart, jogPieceEnd;
    bool dimLineToText = false;
    unsigned fitRule = 0;
    bool textOutsideOnSide1 = false;

private:
    // Coordinates of a point in the frame of the dimension line's middle.
    void frameCoordinates(const WzGePoint3d& p, double& x, double& y) const;
    bool isBetween(double& tx, double& ty, double& sx, double& ex) const;
    void arrowheadRetest();
    void decideTextWithDimLine();
    void fitDimLineToMovedText(const WzGePoint3d& t);
    bool decideMovedTextFit(double extensionBeyond);
    void decideFreeTextFit(double extensionBeyond);
    void setMoveLeaderFromPoint(const WzGePoint3d& end, const WzGePoint3d& crossing);
    void moveTextBeyondExtLine(const WzGePoint3d& end, double distance);
};
