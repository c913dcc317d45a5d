#pragma once
// The selector ends a selection chain: whatever primitive reaches it proves
// the drawable being drawn is hit. It reports that drawable once to its
// callback and marks the descriptor; it draws and forwards nothing.

#include <cstdint>

#include "gi/conveyor/WzGiConveyorNode.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"

class WzGiDrawableDesc;

class WzGiSelector : public WzGiConveyorNode
{
    WZ_RX_DECLARE_MEMBERS(WzGiSelector)

    // What the selector tells.
    class SelectionCallback
    {
    public:
        virtual ~SelectionCallback() = default;
        virtual void selected(const WzGiDrawableDesc& desc) = 0;
    };
    // Selection-state bit of a drawable already told.
    static constexpr std::uint32_t kReported = 1;

    virtual void setDrawContext(WzGiConveyorContext* pContext) = 0;
    // Not owned; must be set before geometry flows.
    virtual void setSelectionCallback(SelectionCallback* pCallback) = 0;
    virtual void replaceDestination(WzGiConveyorGeometry& destination) = 0;
};

using WzGiSelectorPtr = WzSmartPtr<WzGiSelector>;

class WzGiSelectorImpl : public WzGiConveyorNodeImpl<WzGiSelectorImpl, WzGiSelector>,
                         public WzGiGeometrySimplifier
{
    using NodeBase = WzGiConveyorNodeImpl<WzGiSelectorImpl, WzGiSelector>;

public:
    void setDrawContext(WzGiConveyorContext* pContext) override;
    void setSelectionCallback(SelectionCallback* pCallback) override { m_pCallback = pCallback; }
    void replaceDestination(WzGiConveyorGeometry& destination) override { NodeBase::replaceDestination(destination); }
    using WzGiGeometrySimplifier::drawContext;

    // Every primitive is a hit, whatever its arguments.
    void polylineProc(std::uint32_t, const WzGePoint3d*, const WzGeVector3d* = nullptr,
                      const WzGeVector3d* = nullptr, std::int64_t = -1) override { reportDrawable(); }
    void polygonProc(std::uint32_t, const WzGePoint3d*, const WzGeVector3d* = nullptr,
                     const WzGeVector3d* = nullptr) override { reportDrawable(); }
    void xlineProc(const WzGePoint3d&, const WzGePoint3d&) override { reportDrawable(); }
    void rayProc(const WzGePoint3d&, const WzGePoint3d&) override { reportDrawable(); }
    void meshProc(std::uint32_t, std::uint32_t, const WzGePoint3d*, const WzGiEdgeData* = nullptr,
                  const WzGiFaceData* = nullptr, const WzGiVertexData* = nullptr) override { reportDrawable(); }
    void shellProc(std::uint32_t, const WzGePoint3d*, std::int32_t, const std::int32_t*,
                   const WzGiEdgeData* = nullptr, const WzGiFaceData* = nullptr,
                   const WzGiVertexData* = nullptr) override { reportDrawable(); }
    void circle3ptProc(const WzGePoint3d&, const WzGePoint3d&, const WzGePoint3d&,
                       const WzGeVector3d* = nullptr) override { reportDrawable(); }
    void circleProc(const WzGePoint3d&, double, const WzGeVector3d&, const WzGeVector3d* = nullptr) override
    {
        reportDrawable();
    }
    void circArc3ptProc(const WzGePoint3d&, const WzGePoint3d&, const WzGePoint3d&, std::int32_t = 0,
                        const WzGeVector3d* = nullptr) override { reportDrawable(); }
    void circArcProc(const WzGePoint3d&, double, const WzGeVector3d&, const WzGeVector3d&, double,
                     std::int32_t = 0, const WzGeVector3d* = nullptr) override { reportDrawable(); }
    void ellipArcProc(const WzGeEllipArc3d&, const WzGePoint3d* = nullptr, std::uint32_t = 0,
                      const WzGeVector3d* = nullptr) override { reportDrawable(); }
    void nurbsProc(const WzGeNurbCurve3d&) override { reportDrawable(); }
    void textProc(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, const char16_t*, std::int32_t, bool,
                  const WzGiTextStyle*, const WzGeVector3d* = nullptr) override { reportDrawable(); }
    void shapeProc(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, std::int32_t, const WzGiTextStyle*,
                   const WzGeVector3d* = nullptr) override { reportDrawable(); }
    void rasterProc(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, const WzGiRasterImage*,
                    const WzGePoint2d*, std::uint32_t, bool, double, double, double) override { reportDrawable(); }
    void metafileProc(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, const WzGiMetafile*, bool,
                      bool) override { reportDrawable(); }
    void polypointProc(std::uint32_t, const WzGePoint3d*, const WzCmEntityColor*, const std::uint32_t*,
                       const WzGeVector3d*, const WzGeVector3d*, const std::int64_t*, std::int32_t) override
    {
        reportDrawable();
    }
    void rowOfDotsProc(std::uint32_t, const WzGePoint3d&, const WzGeVector3d&) override { reportDrawable(); }
    void edgeProc(const WzArray<WzGeCurve2d*>&, const WzGeMatrix3d* = nullptr) override { reportDrawable(); }
    // What the reduced primitives (polylines with widths, text outlines,
    // TrueType loops) come out as.
    void polylineOut(std::uint32_t, const WzGePoint3d*) override { reportDrawable(); }
    void polygonOut(std::uint32_t, const WzGePoint3d*, const WzGeVector3d* = nullptr) override { reportDrawable(); }
    void triangleOut(const std::int32_t[3], const WzGeVector3d*) override { reportDrawable(); }
    // Extents alone never select.
    void extentsProc(const WzGeExtents3d&, bool = true) override {}
    void boundaryInfoProc(const WzGeBoundBlock3d&, std::uint32_t&) override {}
    void placeholderProc() override {}

    // Tells the callback of the current drawable, once per descriptor.
    void reportDrawable();

private:
    SelectionCallback* m_pCallback = nullptr;
};

WzRxObjectPtr wzGiCreateSelector();
