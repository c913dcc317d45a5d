#pragma once
// The engines of dimensions whose dimension line is an arc: the angle's
// rays, the arc's centre, radius and end angles, the arrowheads along the
// chords they cover, short arcs beyond arrowheads drawn outside, the fit of
// text and arrowheads in the angle, the text's place on, beside or away from
// the arc, the gap the text cuts into the arc and the arc reaching out to a
// moved text. The 3-point and 2-line kinds add their own set-up.

#include <vector>

#include "database/dimrecompute/engines/WzRecomputorEngine.h"

// A piece of the dimension circle, counter-clockwise from start to end.
struct WzDimArcPiece
{
    double startAngle = 0.0;
    double endAngle = 0.0;
};

class WzAngularRecomputorEngine : public WzRecomputorEngine
{
public:
    WzAngularRecomputorEngine() = default;

    void transformToPlane(const WzGeMatrix3d& worldToPlane) override;
    void setArrowSizes(double arrow1, double arrow2, double arrowFit, bool flip1, bool flip2) override;
    void moveTextWithDimLine(double landingLength) override;
    void moveTextWithLeader(double extensionBeyond) override;
    void moveTextFreely(double extensionBeyond) override;

    virtual WzGeVector3d textSideDirection() { return textRadialDirection; }
    // Ray directions (ordered so that the arc point lies in the sweep) and the
    // radius; returns the radius.
    virtual double prepareArcGeometry();
    virtual double measure() { return 0.0; }
    virtual void setupGeometry() {}
    virtual void computeExtLineDirections() {}
    virtual void placeTextOnArc(double extensionBeyond);
    virtual void offsetTextVertically();
    // Half the text's reach along the arc for a text beside an extension line.
    virtual double textHalfSpanOnArc();

    void computeAngles();
    void computeArrowSides();
    void computeArrowDirections();
    void computeArcEnds();
    void addOutsideArcs(double arrowFit, bool suppressOutside);
    void computeTextGap();
    void testFit(bool withText, bool withArrows, bool withGaps);
    bool textFitsBetween(const WzGePoint3d& point1, const WzGePoint3d& point2);
    void decideFit(int fitRule, bool textInsideForced);
    void fitArcToText();
    void updateArcPoint();

    // Text placement.
    void makeTextDirectionReadable();
    void extendExtLineUnderText();
    void placeTextBesideArc(double landing, double angleBeyond);
    void placeTextBesideArrows();
    void placeTextBesideOutsideArrows();
    void moveTextOut(int textMove);
    void placeTextDefault(int textMove, double extensionBeyond);
    bool textBoxCrossesChord();
    void flipArrowsIfCrowded();

    // The arc against the text box.
    void computeTextCutAngles(bool flag);
    void intersectTextBoxWithOuterArc(std::vector<WzGePoint3d>& points);
    bool computeArcExtensionToText(int textMove);

    // Whether the angle lies on the arc from startAngle counter-clockwise to
    // endAngle.
    bool angleOnArc(double angle) const;

    // --- fields --------------------------------------------------------------
    WzGePoint3d centerPoint;
    WzGePoint3d arcCenter;
    WzGePoint3d arcPoint;
    WzGePoint3d defaultTextPoint;
    WzGeVector3d textRadialDirection{0.0, 1.0, 0.0};
    double startAngle = 0.0, endAngle = 0.0;
    double textCutStartAngle = 0.0, textCutEndAngle = 0.0;
    double arcStartAngle = 0.0, arcEndAngle = 0.0;
    double measuredAngle = 0.0;
    double arcRadius = 0.0;
    double xLine1Distance = 0.0;
    double textGapEndAngle = 0.0, textGapStartAngle = 0.0;
    double arrow1Angle = 0.0, arrow2Angle = 0.0;
    double gapAngle = 0.0;
    WzDimArcPiece outsideArc1, outsideArc2;
    bool hasOutsideArc1 = false, hasOutsideArc2 = false;
    double textArcStartAngle = 0.0, textArcEndAngle = 0.0;

protected:
    // The text box (with gaps) as four corners turned by textRotation about
    // textMiddle: lower left, upper left, upper right, lower right.
    void turnedTextBox(WzGePoint3d corners[4], bool fromTextBox);
};

class Wz3PointAngularRecomputorEngine : public WzAngularRecomputorEngine
{
public:
    double measure() override;
    void setupGeometry() override;
    void computeExtLineDirections() override;
    void placeTextOnArc(double extensionBeyond) override;
};

class Wz2LineAngularRecomputorEngine : public Wz3PointAngularRecomputorEngine
{
public:
    void computeExtLineDirections() override { setupTwoLineGeometry(); }
    void placeTextOnArc(double extensionBeyond) override;
    void setupTwoLineGeometry();

    bool xLine1Needed = true, xLine2Needed = true;
    bool linesSwapped = false;
};

// Counter-clockwise angle about z from a to b, in [0, 2 pi).
double wzCcwAngle(const WzGeVector3d& a, const WzGeVector3d& b);
// The points where the segment a-b meets the circle, in order from a.
int wzSegmentCircle(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& centre, double radius,
                    WzGePoint3d out[2]);
