#pragma once
// The hatch's data record. Members not listed are zero, empty or null when
// a hatch is made.

#include <cstdint>
#include <memory>
#include <vector>

#include "database/hatch/WzDbHatchDashBudget.h"
#include "database/hatch/WzDbHatchLoop.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/tess/WzGeHatchStrokes.h"
#include "geometry/tess/WzHatchPatternLine.h"
#include "runtime/objects/WzArray.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/text/WzString.h"

class WzDbBlockReference;
class WzDbHatch;
class WzDbHatchScaleContextData;
class WzGeMatrix3d;
class WzResBuf;
class WzGeTolerance;
class WzGeExtents2d;
class WzGiCommonDraw;

// The triangles that fill a hatch, in the hatch plane (z = 0): per face the
// count 3 and three vertex indexes, one visibility byte per face edge, and
// one colour per vertex for gradients (empty otherwise).
struct WzDbHatchFillMesh
{
    WzArray<WzGePoint3d> vertices;
    WzArray<std::int32_t> faces;
    WzArray<std::uint8_t> edgeVisibility;
    WzArray<WzCmEntityColor> vertexColors;
};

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
        m_cachedFill.reset();
        m_dashCharge.release();
        m_fillGivenUp = false;
    }

    // Fills the stroke caches and the fill mesh from the loops and pattern
    // lines: 0 done, 292 when the hatch came out as a fill instead of a
    // pattern, otherwise the code of a failure of the line engine (the caches
    // then stay empty). maxDashes bounds the dashes kept; rotation turns the
    // pattern about the origin of the plane; withBackground asks for the
    // fill mesh under a pattern.
    // With per-scale data, its pattern lines (and its loops, when it holds
    // one per loop of the record) are used and the dashes go to it, and to
    // the record too when it is the default data.
    int evaluateHatch(std::uint32_t maxDashes, double rotation, bool withBackground,
                      WzDbHatchScaleContextData* pData = nullptr);
    // Empties the strokes of the per-scale data and marks them outdated;
    // without data, or with the default data, the record's caches go.
    void invalidateCaches(WzDbHatchScaleContextData* pData);
    // The angle an annotative pattern seen through a viewport turns by: the
    // per-scale pattern direction's angle in the eye frame (about the view
    // direction, negated when the view looks against the normal) less the
    // pattern angle; 0 when the view is not along the normal.
    static double patternRotation(const WzGeVector3d& viewDirection, const WzGeMatrix3d& worldToEye,
                                  const WzGeVector3d& normal, const WzGeVector3d& patternDirection,
                                  double patternAngle);
    // The points of one loop at the deviation, appended (edge by edge for
    // edge loops, shared end points twice); bad edges add nothing.
    static void samplePoints(const WzDbHatchLoop& loop, double deviation, WzArray<WzGePoint2d>& points);
    // The loops cut into segments at the cached deviation (appended), the
    // loop number of each segment and the flags of each loop taken.
    // pLoops replaces the record's loops; pTaken receives the index of each
    // loop taken.
    void prepareLoopSegments(WzArray<WzGeHatchSegment2d>& segments, WzArray<std::int32_t>& loopOf,
                             WzArray<std::int32_t>& loopFlags, const std::vector<WzDbHatchLoop>* pLoops = nullptr,
                             std::vector<std::uint32_t>* pTaken = nullptr) const;
    // The colours of a gradient fill: the fill mesh is cut by the gradient's
    // own mesh where its colour does not vary linearly, and every vertex
    // gets its colour. WzError 28 without two colours, 5 for an unknown name.
    void makeGradientColors();
    // A triangle of the gradient's cut and its edge bytes (first-second,
    // second-third, third-first).
    struct ClippedTriangle
    {
        WzGePoint2d p[3];
        std::uint8_t edge[3];
    };
    // The shape a gradient name gives (1 spherical, 2 hemispherical, 3
    // curved, 4 linear, 5 cylinder, 0 unknown; case-sensitive) and whether a
    // leading "INV" inverts it.
    static int gradientShape(const WzString& name, bool& inverted);
    // The gradient's value in [0, 1] at p for the box lo-hi; WzError 5 for an
    // unknown shape. A box without width or height never divides.
    static double gradientValue(const WzGePoint2d& lo, const WzGePoint2d& hi, const WzGePoint2d& p, int shape,
                                bool inverted, double angle, double shift);
    // Between the two colours (red, green, blue of each) by v, halves up.
    static WzCmEntityColor gradientColorAt(double v, const std::uint32_t rgb[6]);
    // The part of the triangle on the right of from-to, as up to two
    // triangles appended to out; edges on the cutting line take edgeByte.
    static void clipTriangleByEdge(const WzGePoint2d& from, const WzGePoint2d& to, std::uint8_t edgeByte,
                                   const ClippedTriangle& triangle, WzArray<ClippedTriangle>& out);
    // Replaces the fill mesh by the gradient triangles cut to it.
    void clipGradientMesh(const WzArray<WzGePoint3d>& gradVertices, const WzArray<std::int32_t>& gradTriangles);
    // Red, green and blue of a true or index colour; other methods leave out.
    static void colorRgb(const WzCmColor& color, std::uint32_t* out);
    // Gives kExcluded to every loop that repeats the outline of an earlier
    // loop (either way round, from any segment), outlines compared as chains
    // of segments (curves sampled).
    void markDuplicateLoops();
    // One chain of segments per loop, in edge order; answers their number.
    std::uint64_t lineSegmentsOfLoops(std::vector<std::vector<WzGeHatchSegment2d>>& out) const;
    // The gradient an older release kept in the round-trip xrecord comes
    // back (the xrecord goes); solid hatches of files before R2004 have their
    // repeated loops excluded.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // Before a save for a release before R2004: a gradient takes its first
    // colour as entity colour (WzError 28 without one), and a true colour
    // its nearest index for a DWG of R13 on (SAVEROUNDTRIP on); then the
    // entity's own step.
    void decomposeForSave(WzDbObject* pObject, int format, int version) override;
    // The save-time form for an older release: before R2004 a gradient's
    // data go into the "ACAD_XREC_ROUNDTRIP" xrecord (SAVEROUNDTRIP on);
    // before R14 a block reference to the exploded hatch in a new "*X" (or
    // "*U" for a solid fill) block is answered, its "ACAD" extended data the
    // hatch's record (SAVEROUNDTRIP on; message 124 to the host when they do
    // not fit). Null from R14 on.
    WzSmartPtr<WzDbObject> convertForOlderVersion(WzDbObject* pObject, int version);
    // The gradient chunks in the xrecord: WzError 28 without two values and
    // two colours.
    void writeGradientRecord(WzDbObject* pObject);
    // The "ACAD" chain that stands for the hatch before R14; associative
    // pattern hatches put their handle into their boundary objects'
    // "ASC_BOUNDS" groups, and every boundary object gives up the hatch as
    // reactor.
    WzSmartPtr<WzResBuf> olderHatchData(WzDbObject* pObject);
    // The gradient of the "ACAD_XREC_ROUNDTRIP" xrecord, which is erased; a
    // chunk that cannot be read is reported and both stay as they were.
    void restoreGradientFromXrecord(WzDbObject* pObject);
    // The hatch plane to world coordinates.
    WzGeMatrix3d planeToWorld() const;
    // Moves every field and cache by the matrix (the plane, loops, pattern
    // lines, seed points, strokes, fill mesh and per-scale data); the pattern
    // direction's image gives angle and scale of a pattern hatch. 5 before
    // anything changes when the normal degenerates.
    WzResult transformBy(const WzGeMatrix3d& xform);
    // Rebuilds this new hatch (pHatch's record) from the "ACAD" extended
    // data of a block reference that stood for a hatch in an older release,
    // and its properties and transform: false when the chain holds no hatch
    // record or no loop; 68 "Invalid ResBuf" for a chain that ends early or
    // holds an item of another kind than the record's.
    bool restoreFromBlockReference(WzDbHatch* pHatch, const WzResBuf* pChain, WzDbBlockReference* pReference);
    // The 2D box of every loop (arcs and ellipses by their bounds, splines by
    // their control points); empty without loops.
    WzGeExtents2d loopExtents() const;
    // Whether the loops' extents lie wholly outside the draw's clipping: the
    // box is pushed as a clip boundary and the geometry's answer read back.
    bool isClippedAway(WzGiCommonDraw* pDraw) const;

    // The hatch takes the pattern lines of the hatch's per-scale data.
    void applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                          const WzDbObjectContextData* pPrevious) override;
    // Turns the pattern direction of every per-scale data object (both
    // collections) by the angle about the normal; data of another class
    // throw WzError_NotThatKindOfClass.
    void turnContextDataDirections(double angle);
    // Every per-scale data object gets a copy of the pattern lines, offsets
    // and dashes divided by its scale, and is marked not evaluated.
    void pushPatternLinesToContextData();

    // Nothing for a hatch itself (it is filed as a hatch); classes derived
    // from it record their drawing.
    void makeProxyGraphics(WzDbEntity* pEntity, WzArray<std::uint8_t>& out, int version) override;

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
    // The record's dashes charged to the database's shared budget.
    WzDbHatchDashCharge m_dashCharge;
    // The fill mesh, shared with drawings in flight; null when none was made.
    std::shared_ptr<WzDbHatchFillMesh> m_cachedFill;
    // The finest deviation the caches were made for; 0 before any drawing.
    double m_cachedFillTolerance = 0.0;
    // Set by the evaluation when the hatch is filled instead of patterned.
    bool m_fillAsSolid = false;
    // Whether a pattern or a fill given up at the sweep's work limits was
    // reported (once per hatch).
    bool m_fillTooDenseReported = false;
    // Set by the evaluation when the fill was given up at the sweep's work
    // limits: the hatch draws its loops as outlines instead.
    bool m_fillGivenUp = false;
    std::int32_t m_gradientOneColorMode = 1;              // 452
    double m_gradientShift = 0.0;                         // 461
    double m_gradientTint = 0.0;                          // 462
    WzString m_gradientName;                              // 470
    WzArray<WzCmColor> m_gradientColors;                  // 453 count, then per colour 463 and the colour
    WzArray<double> m_gradientValues;
    std::vector<WzHatchPatternLine> m_patternLines;       // 78 and line data
};
