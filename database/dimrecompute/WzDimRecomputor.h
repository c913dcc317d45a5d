#pragma once
// The working object that rebuilds one dimension's block: it reads the
// dimension into its parameter record, adjusts the defining points, computes
// the measurement, creates the block's entities from the effective style and
// writes the changed points back. Each kind derives from it; the builders of
// the pieces every kind uses (extension lines, arrowheads, the measurement
// text, its box, definition points) are here.

#include <string>
#include <utility>
#include <vector>

#include "database/entities/WzDbEntity.h"
#include "database/mtext/WzDbMText.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;
class WzDbDimension;
class WzDbDimensionObjectContextData;
class WzDbDimStyleTableRecord;
class WzGeExtents3d;
class WzRecomputorEngine;

namespace wzdimfmt
{
struct LocaleSeparators;
}

using WzDimEntityList = std::vector<WzSmartPtr<WzDbEntity>>;

class WzDimRecomputor
{
public:
    WzDimRecomputor() = default;
    virtual ~WzDimRecomputor() = default;
    WzDimRecomputor(const WzDimRecomputor&) = delete;
    WzDimRecomputor& operator=(const WzDimRecomputor&) = delete;

    virtual void getDimParams(const WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext);
    virtual void setDimParams(WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext);
    virtual void buildDimBlock(WzDimEntityList& entities, WzDbDimStyleTableRecord* pStyle) = 0;
    virtual void preprocess(WzDbDimStyleTableRecord* pStyle) = 0;
    virtual double computeMeasurement(WzDbDimStyleTableRecord* pStyle) = 0;
    // The MText contents of the measurement; the base turns the first "\X"
    // into "\P", the linear kinds keep it.
    virtual std::u16string buildMeasurementText(const WzDbDimStyleTableRecord* pStyle);
    virtual int dimensionType() const = 0;
    // What the kind puts before a formatted value ("R" of a radius).
    virtual std::u16string measurementPrefix() const { return std::u16string(); }

    // Whether setDimParams writes the kinds' points to the dimension itself:
    // without context data, or with the dimension's default context data.
    static bool writesDimension(const WzDbDimensionObjectContextData* pContext);

    // The measurement text without the "\X" change.
    std::u16string composeMeasurementText(const WzDbDimStyleTableRecord* pStyle) const;

    // --- builders ------------------------------------------------------------
    void addExtensionLine(const WzGePoint3d& origin, const WzGePoint3d& onDimLine, WzDimEntityList& entities,
                          const WzDbDimStyleTableRecord* pStyle, double extraLength, const WzGeVector3d& fallback,
                          double oblique);
    // False when suppressed (DIMSE1, DIMSE2).
    bool addExtensionLine1(const WzGePoint3d& origin, const WzGePoint3d& onDimLine, WzDimEntityList& entities,
                           const WzDbDimStyleTableRecord* pStyle, double extraLength, const WzGeVector3d& fallback);
    bool addExtensionLine2(const WzGePoint3d& origin, const WzGePoint3d& onDimLine, WzDimEntityList& entities,
                           const WzDbDimStyleTableRecord* pStyle, double extraLength, const WzGeVector3d& fallback);
    // `direction` points from the tip back along the dimension line; a null
    // block is the default closed filled arrowhead.
    void addArrowhead(const WzGePoint3d& tip, const WzGeVector3d& direction, WzDimEntityList& entities,
                      const WzDbDimStyleTableRecord* pStyle, const WzDbObjectId& block);
    void addArrowhead1(const WzGePoint3d& tip, const WzGeVector3d& direction, WzDimEntityList& entities,
                       const WzDbDimStyleTableRecord* pStyle);
    void addArrowhead2(const WzGePoint3d& tip, const WzGeVector3d& direction, WzDimEntityList& entities,
                       const WzDbDimStyleTableRecord* pStyle);
    // Whether the arrowhead takes no length of the dimension line.
    static bool isZeroLengthArrow(const WzDbObjectId& block);
    static bool isZeroLengthArrowName(const WzString& name);
    WzSmartPtr<WzDbMText> makeMeasurementMText(const WzDbDimStyleTableRecord* pStyle);
    // Null for a single-space user text.
    WzSmartPtr<WzDbMText> makeDimensionMText(const WzDbDimStyleTableRecord* pStyle);
    // The label (flag 0x10) and rate (flag 0x20) texts of an inspection
    // dimension, set up like the measurement text; null where not shown.
    void makeInspectionMTexts(WzSmartPtr<WzDbMText>& label, WzSmartPtr<WzDbMText>& rate,
                              const WzDbDimStyleTableRecord* pStyle);
    // Lays label, value and rate out across the engine's text place (setting
    // its label, value and rate positions) and appends the frame round them.
    void addInspectionFrame(const WzDbDimStyleTableRecord* pStyle, WzRecomputorEngine& engine,
                            WzDimEntityList& entities);
    // The frame, then the value, label and rate texts (those given) at the
    // places it gave them, frame and texts all along the direction.
    void addInspectionTexts(const WzDbDimStyleTableRecord* pStyle, WzRecomputorEngine& engine, WzDbMText* pValue,
                            const WzSmartPtr<WzDbMText>& label, const WzSmartPtr<WzDbMText>& rate,
                            const WzGeVector3d& direction, WzDimEntityList& entities);
    // Where the segment a-b (x and y) crosses the sides of the box: the
    // vertical sides x0 then x1, then the horizontal sides y0 then y1, a
    // point already found on a vertical side not taken again.
    static void clipSegmentToBox(const WzGePoint3d& a, const WzGePoint3d& b, const WzGeExtents3d& box,
                                 std::vector<WzGePoint2d>& points);
    // Four lines round the text when DIMGAP x DIMSCALE is negative.
    void addTextBox(const WzDbDimStyleTableRecord* pStyle, WzDbMText* pText, WzDimEntityList& entities);
    // A line of the dimension line's properties.
    WzSmartPtr<WzDbEntity> dimLine(const WzGePoint3d& from, const WzGePoint3d& to,
                                   const WzDbDimStyleTableRecord* pStyle) const;
    void addDefinitionPoint(const WzGePoint3d& at, WzDimEntityList& entities);
    WzDbObjectId defpointsLayerId();
    // Per-segment break indexes: only while the break data asks for them.
    void setBreakIndex(WzDbEntity* pEntity, int index);

    // The world x and y axes turned about z by minus the horizontal rotation.
    void horizontalAxes(WzGeVector3d& xAxis, WzGeVector3d& yAxis) const;

    // The desktop unit format's separators for tests; null: the environment's.
    const wzdimfmt::LocaleSeparators* desktopSeparators = nullptr;

    // --- parameter record ----------------------------------------------------------
    double measurement = 0.0;
    WzString dimText;
    WzDbObjectId linetypeId;
    double linetypeScale = 0.0;
    int lineWeight = 0;
    std::uint32_t transparency = 0;
    WzGeVector3d normal{0.0, 0.0, 1.0};
    WzGePoint3d definingPoint;
    bool userTextPosition = false;
    WzGePoint3d textPosition;
    double horizontalRotation = 0.0;
    double textRotation = 0.0;
    WzDbDatabase* database = nullptr;
    double linearScale = 0.0;
    bool toleranceAlign = false;
    int lineSpacingStyle = 0;
    double lineSpacingFactor = 0.0;
    int textAttachment = 0;
    int textFill = 0;
    WzCmColor textFillColor;
    bool fixedExtLines = false;
    double fixedExtLineLength = 0.0;
    WzDbObjectId dimLineLinetypeId, extLine1LinetypeId, extLine2LinetypeId;
    bool arrow1Flipped = false, arrow2Flipped = false;
    bool inspection = false;
    int inspectionFlags = 0;
    WzString inspectionLabel, inspectionRate;
    bool annotative = false;
    bool splitForBreaks = false;
    // The line index of each entity that manual breaks may target.
    std::vector<std::pair<const WzDbEntity*, int>> breakIndexes;
    double textDefinedWidth = 0.0;
};

// The world-to-plane matrix of a normal and its inverse, guarding a vanishing
// normal.
WzGeMatrix3d wzDimWorldToPlane(const WzGeVector3d& normal);
WzGeMatrix3d wzDimPlaneToWorld(const WzGeVector3d& normal);
