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

    // Every primitive is a hit, whatever its arguments: all but the
    // lightweight polyline (reduced to what polylineOut takes) and those the
    // base draws with others.
#define WZ_GI_Selector_KEEPS_plineProc WZ_GI_KEEP
#define WZ_GI_Selector_KEEPS_textProc2 WZ_GI_KEEP
#define WZ_GI_Selector_KEEPS_xlineDirProc WZ_GI_KEEP
#define WZ_GI_Selector_KEEPS_rayDirProc WZ_GI_KEEP
#define WZ_GI_Selector_KEEPS_extentsProc WZ_GI_KEEP
#define WZ_GI_Selector_KEEPS_ttfPolyDrawProc WZ_GI_KEEP
#define WZ_GI_OPT(value) = value
#define WZ_GI_OVERRIDE_BODY(args) { hitBy args; }
#define WZ_GI_OVERRIDE_PRIMITIVES Selector
#include "gi/WzGiPrimitives.def"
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
    template <class... Args>
    void hitBy(const Args&...)
    {
        reportDrawable();
    }

    SelectionCallback* m_pCallback = nullptr;
};

WzRxObjectPtr wzGiCreateSelector();
