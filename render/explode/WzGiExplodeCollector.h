#pragma once
// The explode collectors: a vectorizer an entity draws itself into as it
// would for display, turning every primitive into a new, non-resident entity
// that carries the traits in force. Nested entities become transformed copies
// of themselves. Some primitives are answered on the world geometry (in model
// coordinates, then transformed); the rest pass the conveyor and arrive at
// the collector's own simplifier in world coordinates.

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "gi/WzGiDrawObjectForExplode.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbDatabase;
class WzDbEntity;
class WzDbPolyFaceMesh;
class WzGiContextForDbDatabase;

class WzGiExplodeCollector : public WzGiDrawObjectForExplode, public WzGiBaseVectorizer
{
public:
    // New entities one explode makes at most.
    static constexpr std::size_t kMaxEntities = 1000000;
    // Vertices (and face-vertex references) of one polyface mesh or grid side.
    static constexpr std::uint32_t kMaxMeshCount = 32766;

    WzGiExplodeCollector(Kind kind, WzDbDatabase* pDb);
    ~WzGiExplodeCollector() override;

    // The factory WzDbRootModule registers.
    static std::unique_ptr<WzGiDrawObjectForExplode> make(Kind kind, WzRxObject* pDatabase, double deviation);

    WzResult explodeEntity(WzGiDrawable* pDrawable, WzArray<WzRxObjectPtr>& entities) override;
    void setRegenType(std::int32_t regenType) override { m_regenType = regenType; }
    void setViewportId(const WzDbObjectId& viewportId) override { m_viewportId = viewportId; }
    void setTextStyleId(const WzDbObjectId& textStyleId) override { m_textStyleId = textStyleId; }

    Kind kind() const noexcept { return m_kind; }

    // --- draw context answers ---------------------------------------------------------------
    WzGiRegenType regenType() const override { return static_cast<WzGiRegenType>(m_regenType); }
    WzDbObjectId viewportObjectId() const override { return m_viewportId; }
    bool doDraw(std::uint32_t flags, WzGiDrawable* pDrawable) override;

    // --- the world geometry's own answers ---------------------------------------------------
    void polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                  std::int64_t baseSubEntMarker) override;
    void polygon(std::uint32_t count, const WzGePoint3d* pPoints) override;
    void pline(const WzGiPolyline& polyline, std::uint32_t fromIndex, std::uint32_t numSegs) override;
    void text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction,
              const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle& style) override;
    void text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction, double height,
              double width, double oblique, const WzString& msg) override;
    void xline(const WzGePoint3d& first, const WzGePoint3d& second) override;
    void ray(const WzGePoint3d& base, const WzGePoint3d& through) override;
    // The leader kind keeps NURBS curves as splines; the others reduce them.
    void nurbs(const WzGeNurbCurve3d& curve) override;
    void draw(WzGiDrawable* pDrawable) override;
    // Only the geometry kinds honour clip boundaries (a boundary's frame is
    // drawn only when the boundary asks for it); the others explode what
    // lies outside them too.
    void pushClipBoundary(WzGiClipBoundary* pBoundary, WzGiAbstractClipBoundary* pAbstract) override;
    void pushClipBoundary(WzGiClipBoundary* pBoundary) override;
    void popClipBoundary() override;
    // While a geometry kind clips, the world geometry's own answers hand
    // their primitives down the conveyor, which clips them.
    bool drawAsGeometry() const;

    // --- builders (also used by the conveyor end) -------------------------------------------
    // The common tail of every entity made: transformed by the model-to-world
    // transform when asked (the world-geometry road), given the traits, kept.
    void addCreatedEntity(WzDbEntity* pEntity, bool transform);
    // Kept as it is (a nested entity's transformed copy).
    void addEntity(WzDbEntity* pEntity);
    void applyTraits(WzDbEntity* pEntity) const;
    // A line for two points, else a 2D polyline in the points' plane or a 3D
    // polyline; null below two points.
    WzSmartPtr<WzDbEntity> makePolyline(std::uint32_t count, const WzGePoint3d* pPoints) const;
    WzSmartPtr<WzDbEntity> makeCircle(const WzGePoint3d& center, double radius, const WzGeVector3d& normal) const;
    WzSmartPtr<WzDbEntity> makeSolid(std::uint32_t count, const WzGePoint3d* pPoints) const;
    // The hatch kind's face: a solid of 3 or 4 points with the face normal,
    // else the normal of the points when they lie in a plane; null for other
    // counts.
    WzSmartPtr<WzDbEntity> makeHatchFaceSolid(std::uint32_t count, const WzGePoint3d* pPoints,
                                              const WzGeVector3d* pNormal) const;
    void arcOut(const WzGePoint3d& center, double radius, const WzGeVector3d& normal, const WzGeVector3d& startVector,
                double sweepAngle);
    void meshOut(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices, const WzGiEdgeData* pEdgeData,
                 const WzGiFaceData* pFaceData);
    void shellOut(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
                  const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData);
    // The text style a single-line text of the drawing style takes: a record
    // of the drawing with its fonts and flags (the geometry kinds make one
    // when none has them; the MText kind answers its own).
    WzDbObjectId textStyleIdFor(const WzGiTextStyle& style) const;
    // A multiline text whose format codes carry the drawing style; raw text
    // keeps its "%%" codes as they stand.
    WzSmartPtr<WzDbEntity> makeStyledMText(const WzGePoint3d& position, const WzGeVector3d& normal,
                                           const WzGeVector3d& direction, const WzString& text, bool raw,
                                           const WzGiTextStyle& style) const;

private:
    class Output;
    struct ShellRun;
    void polyfaceOut(const ShellRun& run);
    void captureBlockProperties(WzDbEntity* pEntity);
    void inheritBlockProperties(WzDbEntity* pEntity) const;
    bool isSegmentKind() const noexcept { return m_kind == kPolylineGeometry; }
    bool isR12() const noexcept { return m_kind == kAsR12; }
    bool isHatch() const noexcept { return m_kind == kHatch; }
    // The kinds that only geometry may result from (clip honoured, text
    // styles made); the dimension's kind is one of them.
    bool isGeometryKind() const noexcept
    {
        return m_kind == kGeometry || m_kind == kPolylineGeometry || m_kind == kBlockRefGeometry ||
               m_kind == kViewportGeometry || m_kind == kDimension;
    }
    // Nested entities of the geometry kinds: a transformed copy, else the
    // entity's geometry exploded and drawn again.
    void drawNestedAsGeometry(WzDbEntity* pEntity);
    // Where an entity's box lies against the clip boundaries in force, as
    // far as the boundaries this collector pushed can tell.
    enum class ClipSide
    {
        kOutside,
        kInside,
        kUndecided
    };
    ClipSide clipSideOf(const WzDbEntity* pEntity) const;

    Kind m_kind;
    WzDbDatabase* m_pDb;
    WzSmartPtr<WzGiContextForDbDatabase> m_pContextPart;
    std::unique_ptr<Output> m_pOutput;
    std::vector<WzRxObjectPtr> m_results;
    WzDbObjectId m_viewportId;
    WzDbObjectId m_textStyleId;
    std::int32_t m_regenType = 5;
    int m_nestedExplodes = 0;
    // The boundaries pushed, one a level, in the coordinates they clip in:
    // a polygon (two points: a rectangle) and front and back planes. Kinds
    // of boundary the box test cannot answer are unknown.
    struct ClipRegion
    {
        bool known = false;
        WzGeMatrix3d worldToBoundary;
        std::vector<WzGePoint2d> polygon;
        bool front = false, back = false;
        double frontZ = 0.0, backZ = 0.0;
    };
    std::vector<ClipRegion> m_clips;
    // Set while an entity wholly inside the clip is drawn, so it comes out
    // exact.
    bool m_noClip = false;
    // The dimension's properties its block's entities inherit.
    struct BlockProperties
    {
        bool captured = false;
        WzDbObjectId layerId, linetypeId, materialId;
        std::int32_t lineweight = -3;
        WzCmColor color;
        int visibility = 0;
        WzDbObjectId layerZero, byBlockLinetype, byLayerLinetype, byBlockMaterial, byLayerMaterial;
    } m_block;
};

// Registers the collectors' factory with WzGiDrawObjectForExplode and takes
// it back out.
void registerExplodeCollectors();
void unregisterExplodeCollectors();
