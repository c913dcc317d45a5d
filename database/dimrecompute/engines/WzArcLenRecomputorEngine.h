#pragma once
// The engine of arc-length dimensions: the angular engine measuring the
// length of the arc, with extension lines parallel to the bisector for arcs
// below a quarter turn (the dimension arc shifted to keep the measured arc's
// radius when it lies inside), and the arc-length symbol before or above the
// text.

#include "database/dimrecompute/engines/WzAngularRecomputorEngine.h"

class WzArcLenRecomputorEngine : public WzAngularRecomputorEngine
{
public:
    void measureText(WzDbMText* pText, bool force) override;
    void measureInspectionTexts(WzDbMText* pLabel, WzDbMText* pRate, bool force) override;
    void computeTextBox(bool withSymbol = false) override;
    WzGeVector3d textSideDirection() override;
    double measure() override;
    void setupGeometry() override;
    void computeExtLineDirections() override;
    void placeTextOnArc(double extensionBeyond) override;
    double textHalfSpanOnArc() override;

    void buildArcSymbol();
    // The symbol turned with the text.
    void rotateArcSymbol(const WzDbMText* pText);

    // 0 before the text, 1 above it, 2 none.
    int arcSymbolType = 2;
    struct Symbol
    {
        WzGePoint3d centre;
        double radius = 0.0;
        double startAngle = 0.0, endAngle = 0.0;
        bool valid = false;
    } arcSymbol;
};
