#pragma once
// The classic linetyper: a conveyor node that is at the same time a geometry
// simplifier. It reads the current linetype from its record (once per id and
// scale, or from its per-linetype cache), lays the dash pattern along the
// lines, curves and edges passing through it with one linetype applier, and
// sends the visible pieces to its destination. While the linetype has
// nothing to lay, its sources bypass it.

#include <cstdint>
#include <map>
#include <memory>

#include "geometry/base/WzGeVector3d.h"
#include "graphics/gi/WzGiSubEntityTraits.h"
#include "graphics/gi/WzGiTextStyle.h"
#include "graphics/gi/WzGiTextStyleTraits.h"
#include "graphics/gi/linetype/WzGiLinetypeApplier.h"
#include "graphics/gi/linetype/WzGiLinetyper.h"
#include "graphics/gi/simplifier/WzGiGeometrySimplifier.h"

class WzGeCurve3d;
class WzGeLineSeg3d;

class WzGiLinetyperImpl : public WzGiConveyorNodeImpl<WzGiLinetyperImpl, WzGiLinetyper>,
                          public WzGiGeometrySimplifier,
                          public WzGiLinetypeApplier::SegTaker
{
public:
    WzGiLinetyperImpl();
    ~WzGiLinetyperImpl() override;

    // --- linetyper ---------------------------------------------------------------------
    void setDrawContext(WzGiConveyorContext* pContext) override;
    void setDeviation(const WzGiDeviation* pDeviation) override { WzGiGeometrySimplifier::setDeviation(pDeviation); }
    void setDeviation(const WzArray<double>& deviations) override
    {
        WzGiGeometrySimplifier::setDeviation(deviations);
    }
    std::uint32_t setLinetype(WzDbObjectId linetypeId, double scale, double threshold) override;
    WzGiLinetypeTraits& linetypeTraits() override { return m_linetypeTraits; }
    void enable() override;
    bool enabled() const override { return !(m_state & kWzGiLinetyperDisabled); }
    void disable() override;
    void setOption1(bool bOn) override { m_option1 = bOn; }
    bool option1() const override { return m_option1; }
    void setOption2(bool bOn) override { m_option2 = bOn; }
    bool option2() const override { return m_option2; }
    WzGiConveyorGeometry* optionalGeometry() override;
    void enableCache() override;
    void disableCache() override;
    bool isCacheEnabled() const override { return (m_state & kWzGiLinetyperCacheOn) != 0; }
    void clearCache() override;
    void replaceDestination(WzGiConveyorGeometry& destination) override
    {
        WzGiConveyorNodeImpl::replaceDestination(destination);
    }

    // The node's own geometry while it works, else its destination.
    WzGiConveyorGeometry& conveyorTarget();

    // --- linetype traits part ------------------------------------------------------------
    // What a linetype record's attribute step fills.
    class LinetypeTraitsPart : public WzGiDrawableTraits, public WzGiLinetypeTraits
    {
    public:
        explicit LinetypeTraitsPart(WzGiLinetyperImpl& owner) : m_owner(owner) {}
        void addReference() override {}
        void releaseReference() override {}
        std::uint32_t referenceCount() const override { return 1; }

        void setDashes(const WzLinetypeDash* pDashes, std::uint32_t count) override;
        void setPatternLength(double length) override;
        double scale() const override { return m_owner.m_effectiveScale; }
        void setScale(double scale) override { m_owner.m_effectiveScale = scale; }
        double patternLength() { return m_owner.m_linetype.patternLength(); }
        WzGiLinetypeDashes dashes() const { return m_owner.m_linetype.m_dashes; }

    private:
        WzGiLinetyperImpl& m_owner;
    };
    // What a text style record's attribute step fills.
    class TextStyleTraitsPart : public WzGiDrawableTraits, public WzGiTextStyleTraits
    {
    public:
        explicit TextStyleTraitsPart(WzGiLinetyperImpl& owner) : m_owner(owner) {}
        void addReference() override {}
        void releaseReference() override {}
        std::uint32_t referenceCount() const override { return 1; }
        void setTextStyle(const WzGiTextStyle& style) override { m_owner.m_shapeStyle = style; }
        void textStyle(WzGiTextStyle& style) const { style = m_owner.m_shapeStyle; }

    private:
        WzGiLinetyperImpl& m_owner;
    };

    // --- state, for the tests and the dash output ------------------------------------------
    std::uint32_t stateWord() const noexcept { return m_state; }
    const WzGiLinetype& currentLinetype() const noexcept { return m_linetype; }
    WzDbObjectId currentLinetypeId() const noexcept { return m_linetypeId; }
    double effectiveLinetypeScale() const noexcept { return m_effectiveScale; }
    WzGiLinetypeApplier& applier() const noexcept { return *m_pApplier; }
    std::size_t cacheSize() const noexcept { return m_cache.size(); }
    bool passesThrough() const noexcept;

    // --- SegTaker ----------------------------------------------------------------------------
    void addDot(double param) override;
    void addSegment(double fromParam, double toParam) override;
    void addShapeOrText(double param, const WzGiLinetypeDash& dash) override;
    bool isAborted() override;

private:
    struct CacheEntry
    {
        std::uint32_t state = 0;
        double scaleRatio = 1.0;
        WzGiLinetype read;
        WzGiLinetype normalised;
    };

    // Opens the linetype and runs its attribute step; continuous when it
    // cannot be opened or has nothing to lay.
    void readLinetype(WzDbObjectId linetypeId);
    void updateTooSmall(double threshold);
    void relink() { updateConveyorTarget(); }

    WzGiLinetype m_linetype;
    WzDbObjectId m_linetypeId;
    double m_lastScale = 1.0;
    double m_effectiveScale = 1.0;
    WzGiTextStyle m_shapeStyle;
    WzGiTextStyle m_placementStyle;
    WzDbObjectId m_shapeStyleId;
    bool m_bShapeStyleValid = false;
    std::uint32_t m_state = kWzGiLinetypeContinuous;
    bool m_option1 = false;
    bool m_option2 = false;
    WzGiLinetypeApplierPtr m_pApplier;
    // Keyed by the id's stub: a strict order on ids without opening anything.
    std::map<const void*, CacheEntry> m_cache;
    LinetypeTraitsPart m_linetypeTraits{*this};
    TextStyleTraitsPart m_textStyleTraits{*this};
};
