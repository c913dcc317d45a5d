#pragma once
// The recomputors of angular dimensions: the 3-point kind (a vertex, a point
// on each leg and a point on the arc) and the 2-line kind (two lines and a
// point on the arc, which picks one of the four angles between them). Both
// measure an angle, write it in the angular unit and build the block from an
// angular engine.

#include "database/dimrecompute/WzDimRecomputor.h"

class WzAngularRecomputorEngine;
class WzDbArc;
class WzDbMText;

class Wz3PointAngularDimRecomputor : public WzDimRecomputor
{
public:
    void getDimParams(const WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext) override;
    void setDimParams(WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext) override;
    void buildDimBlock(WzDimEntityList& entities, WzDbDimStyleTableRecord* pStyle) override;
    void preprocess(WzDbDimStyleTableRecord*) override {}
    double computeMeasurement(WzDbDimStyleTableRecord* pStyle) override;
    std::u16string buildMeasurementText(const WzDbDimStyleTableRecord* pStyle) override;
    int dimensionType() const override { return 5; }

    WzGePoint3d xLine1Point, xLine2Point, centerPoint;
    bool extArcOn = false;

protected:
    // The steps both kinds share once the engine's arc is set up.
    void buildFromEngine(WzAngularRecomputorEngine& engine, WzDimEntityList& entities, WzDbDimStyleTableRecord* s,
                         bool twoLine, bool swappedRays, bool extension1, bool extension2, bool extensionArc);
    // Where the block's arc point is written back.
    virtual WzGePoint3d& storedArcPoint() { return definingPoint; }
};

class Wz2LineAngularDimRecomputor : public Wz3PointAngularDimRecomputor
{
public:
    void getDimParams(const WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext) override;
    void setDimParams(WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext) override;
    void buildDimBlock(WzDimEntityList& entities, WzDbDimStyleTableRecord* pStyle) override;
    double computeMeasurement(WzDbDimStyleTableRecord* pStyle) override;
    int dimensionType() const override { return 2; }

    // The angle of the two lines that holds the arc point: its vertex, the
    // arc point's distance, the two rays and whether they were exchanged an
    // odd number of times. False when a line has no length.
    struct LineAnalysis
    {
        WzGePoint3d centre;
        double radius = 0.0;
        WzGeVector3d e1, e2;
        bool odd = false;
    };
    bool analyseLines(LineAnalysis& result) const;

    WzGePoint3d arcPoint;
    bool lineExtArcOn = false;

protected:
    WzGePoint3d& storedArcPoint() override { return arcPoint; }
};

// The arc point of the angular and arc-length kinds: the scale's when its
// data is given, else the dimension's own; the writer changes only data.
WzGePoint3d wzArcPointOf(const WzGePoint3d& own, const WzDbDimensionObjectContextData* pContext);
void wzWriteArcPoint(const WzGePoint3d& point, WzDbDimensionObjectContextData* pContext);

// An arc of the dimension line's properties; angles past a full turn are
// taken back once.
WzSmartPtr<WzDbEntity> wzDimLineArc(const WzDimRecomputor& recomputor, const WzGePoint3d& centre, double radius,
                                    double startAngle, double endAngle, const WzDbDimStyleTableRecord* pStyle);

// The dimension arc of an angular engine's results: the outside arcs, the arc
// in one or two pieces round the text (or the half left of a suppressed one)
// and the arrowheads. The arc-length kind draws the arc whatever the text's
// place when the arrowheads are outside.
void wzAddDimensionArc(WzDimRecomputor& recomputor, WzAngularRecomputorEngine& engine, WzDimEntityList& entities,
                       WzDbDimStyleTableRecord* pStyle, bool userPlaced, bool arcLength);

// The leaders to a text placed away from the arc, then the gap the text (if
// any) cuts into the arc, for both angular kinds and the arc-length kind.
void wzAddTextLeadersAndCut(WzDimRecomputor& recomputor, WzAngularRecomputorEngine& engine, WzDimEntityList& entities,
                            WzDbDimStyleTableRecord* pStyle, WzDbMText* pText);
