#pragma once
// The selection node's record: the region, the mode, the reactor and the
// tests the simplifier's outputs are replaced by.

#include <memory>
#include <vector>

#include "gi/WzGiDrawableDesc.h"
#include "gi/select/WzGiSelectProc.h"

class WzGiSelectProcImpl : public WzGiConveyorNodeImpl<WzGiSelectProcImpl, WzGiSelectProc>,
                           public WzGiGeometrySimplifier
{
    using NodeBase = WzGiConveyorNodeImpl<WzGiSelectProcImpl, WzGiSelectProc>;

public:
    // A saved link of the path of a drawable hit in depth mode: a copy of
    // its descriptor (parent, id, drawable, flags, state) and its children.
    class PathSaverElement : public WzGiPathNode
    {
    public:
        const WzGiPathNode* parent() const override { return m_pParent; }
        WzDbObjectId persistentDrawableId() const override { return m_desc.m_id; }
        const WzGiDrawable* transientDrawable() const override { return m_desc.transientDrawable(); }
        std::int64_t selectionMarker() const override { return m_desc.m_marker; }

        PathSaverElement* m_pParent = nullptr;  // null below the root
        WzGiDrawableDesc m_desc;                // what selectedDrawable is given
        std::vector<std::unique_ptr<PathSaverElement>> m_children;
        // The model-to-eye transform the drawable was drawn under, when it
        // was not the view's; shared by siblings drawn alike.
        std::shared_ptr<const WzGeMatrix3d> m_pXform;
    };
    // The depth samples of one drawable (and marker) hit in depth mode.
    struct HitRecord
    {
        PathSaverElement* pPath = nullptr;
        std::int64_t marker = 0;
        double minDepth = 1.7976931348623157e308;
        double maxDepth = 1.7976931348623157e308;
        std::uint32_t flags = 0;  // 1 minimum set, 2 maximum set, 4 from a face
        std::uint32_t index = 0;
    };
    // Hits in the order they are told: nearer (greater minimum depth) first,
    // ties by the order they were found; then the record with the deepest
    // maximum moves ahead to the first face record before it.
    static void orderHits(std::vector<HitRecord>& hits);

    bool setSelection(const WzGePoint2d* pPoints, std::uint32_t count, std::int32_t mode,
                      WzGsSelectionReactor* pReactor) override;
    std::int32_t selection(WzArray<WzGePoint2d>& points, std::int32_t& mode) const override;
    void onDrawableEvent(std::uint32_t event) override;
    bool drawableOutside() override;
    void setDeviationSource(const WzGiDeviation* pDeviation) override { setDeviation(pDeviation); }
    void setDeviationValues(const WzArray<double>& values) override { setDeviation(values); }
    void setDrawContext(WzGiConveyorContext* pContext) override;
    void replaceDestination(WzGiConveyorGeometry& destination) override { NodeBase::replaceDestination(destination); }
    using WzGiGeometrySimplifier::drawContext;

    std::int32_t mode() const noexcept { return m_mode; }
    bool isRectangle() const noexcept { return m_bRectangle; }
    bool takesPaths() const noexcept { return m_bPathForm; }
    bool depthMode() const noexcept { return m_bDepth; }
    const WzArray<WzGePoint2d>& selectionPoints() const noexcept { return m_points; }

    // --- primitives with a test of their own ---------------------------------------------
    void xlineProc(const WzGePoint3d& first, const WzGePoint3d& second) override;
    void rayProc(const WzGePoint3d& base, const WzGePoint3d& through) override;
    void shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::int32_t faceListSize,
                   const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData = nullptr,
                   const WzGiFaceData* pFaceData = nullptr, const WzGiVertexData* pVertexData = nullptr) override;
    // Images and metafiles are never hit.
    void rasterProc(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, const WzGiRasterImage*,
                    const WzGePoint2d*, std::uint32_t, bool, double, double, double) override {}
    void metafileProc(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, const WzGiMetafile*, bool,
                      bool) override {}
    void extentsProc(const WzGeExtents3d&, bool = true) override {}
    // Text is drawn through its font, in quick-text boxes when the drawing
    // asks for them in a 2D view; a text box that settles the region spares
    // the drawing.
    void textProc(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                  const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle* pStyle,
                  const WzGeVector3d* pExtrusion = nullptr) override;
    void textProc2(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                   const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle* pStyle,
                   const WzGeVector3d* pExtrusion, const WzGePoint3d* pExtentsBox) override;
    // Fonts drawn from outlines offer every character here first.
    std::int32_t queryProc(std::int32_t, void*) override { return 2; }
    // True when the character is settled by its box without its outline.
    bool ttfCharProc(char16_t character, const WzGePoint3d& position, const WzGeBoundBlock3d* pBox) override;
    void boundaryInfoProc(const WzGeBoundBlock3d&, std::uint32_t&) override {}

    // --- the simplifier's outputs, tested ---------------------------------------------------
    void polylineOut(std::uint32_t count, const WzGePoint3d* pPoints) override;
    void triangleOut(const std::int32_t indices[3], const WzGeVector3d* pNormal) override;

private:
    const WzGiDrawableDesc* currentDesc() const;
    void mark(std::uint32_t bits) const;
    bool windowMode() const noexcept { return m_mode == kWindow || m_mode == kWindowPolygon; }
    std::uint32_t regionEdgeCount() const noexcept;
    // Whether the point lies inside or on the region polygon.
    bool insideRegion(const WzGePoint2d& p) const;
    void registerHit();
    // Asks the reactor by path (with the descriptor as the fallback).
    std::uint32_t ask(bool fallback);
    // True when every point lies in the widened rectangle and the
    // primitive is settled.
    bool rectangleFastPath(std::uint32_t count, const WzGePoint3d* pPoints);
    // Whether the primitive is settled (a hit, or a window's crossing).
    bool testPolyline(std::uint32_t count, const WzGePoint3d* pPoints);
    void testInfinite(const WzGePoint3d& base, const WzGeVector3d& dir, bool ray);
    bool depthWanted() const;
    void resetDepth();
    void recordDepth(double z, bool feedsMax);
    void closeRecord();
    bool recordMatches() const;
    void reportByDepth();

    WzArray<WzGePoint2d> m_points;
    std::int32_t m_mode = kCrossing;
    std::int32_t m_requestedMode = kCrossing;
    WzGsSelectionReactor* m_pReactor = nullptr;
    double m_minX = 1e20, m_minY = 1e20, m_maxX = -1e20, m_maxY = -1e20;
    bool m_bRectangle = false;
    bool m_bPathForm = false;
    bool m_bFace = false;
    bool m_bDepth = false;
    PathSaverElement m_root;
    std::vector<HitRecord> m_hits;
    HitRecord m_current;
};
