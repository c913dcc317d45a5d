#pragma once
// The hatch entity: an area of a plane, enclosed by boundary loops, filled
// with a line pattern, a solid colour or a colour gradient.

#include <vector>

#include "database/entities/WzDbEntity.h"
#include "database/hatch/WzDbHatchLoop.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/tess/WzHatchPatternLine.h"
#include "runtime/text/WzString.h"

class WzCmColor;
class WzGePlane;
class WzDbHatchImpl;

class WzDbHatch : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbHatch)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)
    // A new hatch with one reference, open for write and newly created.
    static WzSmartPtr<WzDbHatch> createObject();
    static WzRxObjectPtr pseudoConstructor();

protected:
    explicit WzDbHatch(WzDbHatchImpl* pImpl) noexcept;

public:
    enum HatchStyle : int
    {
        kNormal = 0,
        kOuter = 1,
        kIgnore = 2,
    };
    enum PatternType : int
    {
        kUserDefined = 0,
        kPreDefined = 1,
        kCustomDefined = 2,
    };

    // Getters throw 61 unless open for read, setters 62 unless open for write.
    WzString patternName() const;
    double patternScale() const;
    double patternAngle() const;
    bool patternDouble() const;
    PatternType patternType() const;
    bool associative() const;
    bool isSolidFill() const;
    bool isGradient() const;
    bool isHatch() const;
    std::uint32_t numLoops() const;
    double elevation() const;
    WzGeVector3d normal() const;
    HatchStyle hatchStyle() const;
    void setHatchStyle(HatchStyle style);
    std::uint32_t numSeedPoints() const;
    WzGePoint2d seedPointAt(std::uint32_t index) const;
    std::uint32_t numPatternDefinitions() const;
    WzString gradientName() const;
    double gradientShift() const;
    double gradientTint() const;
    bool gradientOneColorMode() const;

    // The background colour, kept in the extended data of
    // "HATCHBACKGROUNDCOLOR" (1071 packed value, 1000 colour name, 1000
    // book name); colour method 200 (none) without it.
    WzCmColor backgroundColor() const;
    void setBackgroundColor(const WzCmColor& color);
    // The first 1010 point of the "ACAD" extended data, else (0, 0).
    WzGePoint2d patternOrigin() const;
    // Red, green and blue of gradient colours 0 and 1 (true colours as they
    // are, index colours from the standard table; other methods leave their
    // values): 28 without two colours (after colour 0's values).
    void gradientColorsRgb(std::uint32_t rgb[6]) const;
    // The hatch plane: through elevation times normal, with the normal.
    WzResult getPlane(WzGePlane& plane, int& planarity) const override;

    // Type 1 makes a gradient (solid, predefined, named "SOLID"); 0 only
    // clears the gradient flag. Caches and pattern lines stay.
    void setHatchObjectType(int type);
    // 4 unless the hatch is a gradient.
    void setGradientName(const WzString& name);
    void setGradientAngle(double angle);
    // Exactly two colours at values 0 and 1: 5 for fewer or other end
    // values, 3 for more; 4 unless the hatch is a gradient.
    void setGradientColors(std::uint32_t count, const WzCmColor* pColors, const double* pValues);

    // Pattern editing. A solid fill refuses with 4 (the spacing with 5); a
    // value equal to the stored one changes nothing; otherwise the caches
    // go and the pattern lines are made again.
    void setPatternAngle(double angle);
    void setPatternScale(double scale);
    void setPatternSpace(double space);
    // 5 unless the pattern is user-defined, then 4 for a solid fill.
    void setPatternDouble(bool isDouble);
    // The name without ",_I" or ",_O" (hatch style 2 or 1); "SOLID" makes a
    // solid fill (5 with a type other than predefined, and every loop not
    // flagged kNotClosed is closed into a chain). The pattern lines are made:
    // 304 when none come (type and name stay), 122 without a database.
    void setPattern(PatternType type, const WzString& name);
    // Line `index` of the pattern (made when there are none): 4 for a solid
    // fill, 28 for an index past the lines.
    void getPatternDefinitionAt(std::uint32_t index, double& angle, double& baseX, double& baseY, double& offsetX,
                                double& offsetY, WzArray<double>& dashes);

    // Loop editing; 28 for an index out of range.
    std::int32_t loopTypeAt(int index) const;
    // The loop as it is kept.
    WzDbHatchLoop getLoopAt(int index) const;
    // An edge loop (4 when the flags hold kPolyline); closed into a chain
    // when the hatch is solid.
    void appendLoop(std::int32_t loopType, const std::vector<WzDbHatchEdge>& edges);
    // A polyline loop (4 without kPolyline, 28 without a vertex); a last
    // vertex repeating the first is dropped. index == numLoops() appends.
    void appendLoop(std::int32_t loopType, const WzArray<WzGePoint2d>& vertices, const WzArray<double>& bulges);
    void insertLoopAt(int index, std::int32_t loopType, const WzArray<WzGePoint2d>& vertices,
                      const WzArray<double>& bulges);
    // 4 without loops.
    void removeLoopAt(int index);
    // One loop made from the boundary entities (see
    // wzHatchLoopFromObjects), appended; an associative hatch keeps the ids
    // and becomes their persistent reactor (a new hatch when it is first
    // closed). An empty list appends a loop without geometry and flags 0.
    // Nothing changes when the loop cannot be made.
    void appendLoop(std::int32_t loopType, const WzDbObjectIdArray& ids);
    // Switching it off leaves the boundary objects and empties every loop's
    // list of them.
    void setAssociative(bool associative);
    // A new associative hatch links its boundary objects (or stops being
    // associative when one is gone); a changed one tells the class's
    // evaluation watcher.
    void subClose() override;
    // A clone whose boundary objects were not all cloned with it stops being
    // associative.
    void appendToOwner(WzDbIdPair& pair, WzDbObject* pOwner, WzDbIdMapping& mapping) override;

    // Extents: one polygon per loop. Otherwise the fill (one shell) and the
    // pattern (one two-point polyline per dash, selection markers 1, 2, ...),
    // evaluated once and again only for a finer deviation. Nothing with
    // FILLMODE off; an annotative hatch is drawn per viewport.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    // The box of the loops, for a solid or gradient fill of closed loops of
    // lines only: what it draws then lies inside them and does not depend on
    // the view's deviation or on what other hatches drew before. Anything
    // else (patterns, curves, polyline loops, annotative hatches, polygon
    // modes) answers none.
    bool subDrawnBox(WzGeExtents3d& box, const WzGiDrawnBoxQuery& query) const override;
    // 5 for a matrix that flattens the hatch's normal (nothing changes).
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    // Any matrix, non-uniform scaling included.
    WzResult subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;
    // The pattern as lines and the fill (a gradient's too) as 2D solids;
    // 153 when nothing results or no explode collector is registered.
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;
    WzResult subExplodeGeometry(WzArray<WzRxObjectPtr>& entities) const override;
    // The number of pattern dashes (0 for a solid fill), evaluating first
    // when the caches are empty.
    std::uint32_t strokeCount() const;
    // The area inside the loops under the hatch style: 5 when the loops are
    // not sound or no fill can be made.
    WzResult getArea(double& area) const;
    // Marker i names dash i (edge paths only): 5 for a solid fill, 189 for
    // another kind, 28 for a marker past the dashes.
    WzResult getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                      const WzGeMatrix3d& viewXform, WzDbSubentityPathArray& paths,
                                      const WzDbObjectIdArray* pEntityPath = nullptr) const override;
    // Marker i of dash i (edge paths only): 5 for a solid fill, 28 for an
    // index outside 1 to the dash count, 189 for another kind.
    WzResult getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) const override;
    // Dash i as a new line in world coordinates (from the current scale's
    // data when that is not the default); null for a solid fill, another
    // kind or an index outside the dashes.
    WzSmartPtr<WzDbEntity> getSubentity(const WzDbSubentityPath& path) const override;
    // The arbitrary-axis matrix of the normal, without translation.
    void getEcs(WzGeMatrix3d& ecs) const override;
    // After the entity's defaults: HPCOLOR replaces a colour that is
    // CECOLOR, HPBACKGROUNDCOLOR fills a missing background, HPLAYER (made
    // when missing; "." keeps the layer) replaces CLAYER, HPTRANSPARENCY
    // replaces CETRANSPARENCY. Colours of method 200 and transparency
    // method 3 leave the property alone.
    void subSetDatabaseDefaults(WzDbDatabase* pDb, bool doSubents) override;
    // A watched boundary object changed: handed to the class's evaluation
    // watcher, unless the database reads a file or suppresses dependent
    // updates or the object is being undone. The loops stay as they are.
    void onModify(const WzDbObject* pObject) override;

    // Boundary objects that lost the hatch, a missing pattern (made again
    // from its definition when it can be), duplicated polyline vertices and
    // no loops at all.
    void audit(WzAuditInfo* pAuditInfo) override;
    // Before R14 a block reference standing for the hatch (its extended
    // data not exchanged); before R2004 a gradient writes its round-trip
    // record and the hatch keeps its place.
    WzDbObjectPtr subDecomposeForSave(int version, WzDbObjectId& replacementId, bool& exchangeXData) override;

    // The hatch's own fields of DWG records and DXF groups: loops, pattern
    // lines, seed points and the gradient. Counts only announce what
    // follows; an edge, vertex or pattern line that is not finite (or an
    // edge that makes no curve) is dropped and reported.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
};

// A pattern name split from its island suffix (",_I" ignore islands, ",_O"
// outer, case-sensitive) and whether it names the solid fill; WzError 5 for
// a solid name with a pattern type other than predefined.
struct WzHatchPatternNameParts
{
    WzString name;
    bool ignoreIslands = false;
    bool outer = false;
    bool solid = false;
};
WzHatchPatternNameParts parsePatternName(const WzString& text, int patternType);

// Pattern lines placed in the hatch plane: each line turned by `angle`, its
// offset (along and across the line) rotated into the line's direction and
// scaled, its base point scaled, rotated and moved to the origin, its dashes
// scaled.
void placePatternLines(WzArray<WzHatchPatternLine>& lines, const WzGePoint2d& origin, double scale, double angle);
