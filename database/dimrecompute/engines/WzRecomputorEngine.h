#pragma once
// The geometry calculator of a dimension block rebuild: in the dimension's
// plane it answers where the dimension line runs, where the arrowheads sit,
// whether text and arrowheads fit between the extension lines, where the text
// goes and which pieces of line surround it. It creates no database objects;
// it only measures, moves, turns, splits or copies the multiline texts handed
// to it. One engine lives on the recomputor's stack for one rebuild; the
// recomputor reads its result fields directly.

#include <vector>

#include "database/mtext/WzDbMText.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzDbDatabase;

class WzRecomputorEngine
{
public:
    WzRecomputorEngine();
    virtual ~WzRecomputorEngine() = default;
    WzRecomputorEngine(const WzRecomputorEngine&) = delete;
    WzRecomputorEngine& operator=(const WzRecomputorEngine&) = delete;

    // --- operations every kind inherits ----------------------------------------
    virtual void transformToPlane(const WzGeMatrix3d& worldToPlane);
    virtual void setArrowSizes(double arrow1, double arrow2, double arrowFit, bool flip1, bool flip2);
    // Fills textExtents (kept when valid unless forced); no text: the point
    // textMiddle.
    virtual void measureText(WzDbMText* pText, bool force);
    virtual void measureInspectionTexts(WzDbMText* pLabel, WzDbMText* pRate, bool force);
    virtual void computeTextBox(bool flag = false);
    virtual double rotatedTextSpan();
    virtual double textBoxHeight(bool withGaps);
    virtual double textBoxWidth(bool withGaps);
    // DIMTMOVE 0, 1 and 2 of a user-positioned text.
    virtual void placeMovedText(int textMove, double arrowFitSize, double extensionBeyond);
    // Puts the lower line below the text; for a framed text the four frame
    // corners.
    virtual void placeLowerText(WzDbMText* pLowerText, std::vector<WzGePoint3d>& frameCorners);
    virtual void moveTextWithDimLine(double landingLength);
    virtual void moveTextWithLeader(double extensionBeyond);
    virtual void moveTextFreely(double extensionBeyond);

    void setTextParams(int justification, int verticalPlacement, double gap);
    void setInspectionParams(bool label, bool rate, bool shaped);
    // arrowsInside and textInside from the fit tests by DIMATFIT.
    void applyFitRule(int fitRule);
    double inspectionTextsWidth() const;
    double inspectionTextsHeight() const;
    // The angle a chord subtends on a circle; pi for a vanishing radius.
    static double chordAngle(double chord, double radius);
    // Splits the text at its last "\X": the lower line as a new text, or null
    // (user-positioned or rotated text stays one text with a paragraph break).
    WzSmartPtr<WzDbMText> splitTextAtLineBreak(WzDbMText* pText, int textMove, bool userPositioned,
                                               double rotation);

    // The database whose fonts measure the texts.
    WzDbDatabase* database = nullptr;

    // --- fields ------------------------------------------------------------------
    int textJustification = 0;
    int textVerticalPlacement = 0;
    double textGap = 0.0;
    bool textFramed = false;
    double arrow1Size = 0.0, arrow2Size = 0.0, arrowFitSize = 0.0;
    bool flipArrow1 = false, flipArrow2 = false;
    bool arrow1Inside = false, arrow2Inside = false;
    bool inspectionLabel = false, inspectionRate = false, inspectionShaped = false;
    WzGePoint3d xLine1Point, xLine2Point;
    WzGePoint3d dimLine1Point, dimLine2Point;
    WzGeVector3d xLine1Direction{1.0, 0.0, 0.0}, xLine2Direction{1.0, 0.0, 0.0};
    WzGeVector3d arrow1Direction{1.0, 0.0, 0.0}, arrow2Direction{1.0, 0.0, 0.0};
    WzGePoint3d dimLineStart, dimLineEnd;
    bool arrowsInside = true;
    bool textInside = true;
    bool textAndArrowsFit = false;
    bool textFits = false;
    bool textWiderThanArrows = true;
    bool arrowsFit = false;
    WzGePoint3d textPosition;
    WzGePoint3d textMiddle;
    WzGeVector3d textDirection{1.0, 0.0, 0.0};
    double textRotation = 0.0;
    bool textAngled = false;
    WzGeVector3d textOffsetDirection{0.0, 0.0, 0.0};
    WzGePoint3d labelPosition, ratePosition;
    bool textBreaksDimLine = true;
    WzGeExtents3d textExtents, textBox, labelExtents, rateExtents;
    bool textUserPositioned = false;
    WzGePoint3d leaderStart, leaderEnd;
    bool hasLeaderLine = false;
    int dimLineMode = 2;
    WzGePoint3d moveLeaderPoint1, moveLeaderPoint2, moveLeaderPoint3;
    bool hasMoveLeader = false;
    WzGeVector3d horizontalDirection{1.0, 0.0, 0.0};
    WzGeVector3d verticalDirection{0.0, 1.0, 0.0};
    bool textInsideHorizontal = false;
    bool textOutsideHorizontal = false;
    double textVerticalPosition = 0.0;
    bool textHorizontal = false;
    bool twoLineText = false;
    bool hasLowerText = false;
    double lowerTextHeight = 0.0;
    double combinedTextHeight = 0.0;
    double combinedTextWidth = 0.0;

protected:
    void measureInto(WzDbMText* pText, WzGeExtents3d& target);
};

// Empty extents: minimum 1e20, maximum -1e20 on every axis.
WzGeExtents3d wzEmptyExtents();
// x and y of a valid box; 0 for an invalid one.
double wzExtentsWidth(const WzGeExtents3d& box);
double wzExtentsHeight(const WzGeExtents3d& box);
// The in-plane perpendicular: the vector turned 90 degrees counter-clockwise.
inline WzGeVector3d wzPerp2d(const WzGeVector3d& v) { return WzGeVector3d(-v.y, v.x, 0.0); }
// Normalised copy; a vanishing vector comes back unchanged.
WzGeVector3d wzUnit(const WzGeVector3d& v);
// Where the line through a along da meets the line through b along db (x and
// y; z from a); false for (near) parallel directions, result untouched.
bool wzIntersectLines2d(WzGePoint3d& result, const WzGePoint3d& a, const WzGePoint3d& b, const WzGeVector3d& da,
                        const WzGeVector3d& db);
// The vector turned about z.
WzGeVector3d wzRotated(const WzGeVector3d& v, double angle);
