#pragma once
// The drawing context that turns text in a text style into geometry and
// measures it: characters come from the text iterator, each is drawn by its
// font in glyph units through a small conveyor whose transform node carries
// the character's matrix, and measured strings are kept in a process-wide
// cache of at most 2000 entries.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "gi/WzGiContext.h"
#include "gi/WzGiTextStyle.h"
#include "gi/conveyor/WzGiConveyorNode.h"
#include "runtime/host/WzMutex.h"
#include "runtime/objects/WzRxObject.h"

class WzFont;
class WzGiTextExtentsKey;

class WzGiDefaultContext : public WzGiContext
{
    WZ_RX_DECLARE_MEMBERS(WzGiDefaultContext)

    // Measuring flags.
    enum : std::uint32_t
    {
        kMeasureRaw = 0x4,
        kMeasureExtentsOnly = 0x8,
        kMeasureFirstShape = 0x10,
    };

    void defaultTextStyle(WzGiTextStyle& style) const override;
    void drawText(WzGiConveyorGeometry* pDestination, const WzGePoint3d& position, const WzGeVector3d& u,
                  const WzGeVector3d& v, const char16_t* pText, std::int32_t length, bool raw,
                  const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion) const override;
    void drawShape(WzGiConveyorGeometry* pDestination, const WzGePoint3d& position, const WzGeVector3d& u,
                   const WzGeVector3d& v, std::int32_t shapeNumber, const WzGiTextStyle* pStyle,
                   const WzGeVector3d* pExtrusion) const override;
    void textExtentsBox(const WzGiTextStyle& style, const char16_t* pText, std::int32_t length, std::uint32_t flags,
                        WzGePoint3d& minPoint, WzGePoint3d& maxPoint, WzGePoint3d* pEndPos) const override;
    WzResult checkedTextExtentsBox(const WzGiTextStyle& style, const char16_t* pText, std::int32_t length,
                                   std::uint32_t flags, WzGePoint3d& minPoint, WzGePoint3d& maxPoint,
                                   WzGePoint3d* pEndPos) const override;
    void shapeExtentsBox(const WzGiTextStyle& style, std::int32_t shapeNumber, WzGePoint3d& minPoint,
                         WzGePoint3d& maxPoint) const override;
    WzResult checkedShapeExtentsBox(const WzGiTextStyle& style, std::int32_t shapeNumber, WzGePoint3d& minPoint,
                                    WzGePoint3d& maxPoint) const override;

    // Draws the text into a draw context (its raw geometry) for measuring;
    // eOk, or the first failure of a glyph that could not be built.
    WzResult textExtents(WzGiCommonDraw* pDraw, WzGePoint3d& endPos, const char16_t* pText, std::int32_t length,
                     const WzGiTextStyle& style, std::uint32_t flags) const;
    // Both boxes of a string, as checkedTextExtentsBox answers them with
    // kMeasureExtentsOnly (the cells) and without (the ink); a string neither
    // of whose boxes is cached is measured in one walk over its glyphs where
    // that walk places every glyph as the two walks would.
    void cellAndInkBoxes(const WzGiTextStyle& style, const char16_t* pText, std::int32_t length,
                         WzGePoint3d& cellMin, WzGePoint3d& cellMax, WzGePoint3d& cellEnd, WzGePoint3d& inkMin,
                         WzGePoint3d& inkMax, WzGePoint3d& inkEnd) const;
    WzResult shapeExtents(WzGiCommonDraw* pDraw, WzGePoint3d& endPos, std::int32_t shapeNumber,
                          const WzGiTextStyle& style) const;
    // Raw text of the given height through the draw context's raw geometry.
    void drawPlainText(WzGiCommonDraw* pDraw, const WzGePoint3d& position, double height,
                       const WzString& text) const;

    // The id of a handle in the context's database, asked through the
    // database's protocol extension (no id is made for a missing handle);
    // null without a database or extension.
    WzDbObjectId objectIdForHandle(const WzDbHandle& handle) const override;
    // The handle the id's stub holds; 0 for the null id.
    static std::uint64_t handleOfObjectId(WzDbObjectId id) noexcept
    {
        return id.isNull() ? 0 : id.ownHandle().value();
    }

    // Whether vertical TrueType text is placed character by character.
    virtual bool verticalTrueTypeByCharacter() const { return false; }

    // Characters drawn since the last reset that no font of their style
    // holds: each was drawn as its font's missing-glyph form (or not at all
    // when the font has none), for the host's report.
    std::uint64_t missingGlyphCount() const noexcept { return m_missingGlyphs.load(std::memory_order_relaxed); }
    void resetMissingGlyphCount() noexcept { m_missingGlyphs.store(0, std::memory_order_relaxed); }

    // Marks the calling thread's current text as an own entity's: the mark
    // belongs to the drawing thread, as regeneration workers share the
    // context while each draws a text of its own.
    void setDrawingOwnText(bool own) const override;

private:
    // Counted by whichever thread draws; a missing glyph is rare.
    mutable std::atomic<std::uint64_t> m_missingGlyphs{0};

    // Whether the calling thread draws an own entity's text in this
    // context: its glyphs cost no budget.
    bool drawingOwnText() const noexcept;
    bool chargeGlyph() const { return drawingOwnText() || chargeDraw(1); }

    // The outline font that draws a character a shape font lacks, for a
    // script of its own character set: the face the host names for it (a
    // system face holding the character), with a style of that face; null
    // when there is none or no host to ask.
    // Answers are kept per font and character; the lacking font is held so
    // that its address names it.
    struct Fallback
    {
        WzRxObjectPtr pLacking;
        WzFont* pFont = nullptr;
        WzGiTextStyle style;
    };
    // The entry is shared so that it outlives its place in the cache for as
    // long as the text that asked for it is drawn: another thread may drop
    // the cache meanwhile.
    std::shared_ptr<const Fallback> fallbackFor(WzFont* pLacking, char16_t c) const;
    bool asksFallbacks() const;
    // Entered only while more than one thread works.
    mutable WzMutexAux m_fallbacksLock;
    mutable std::map<std::pair<const WzFont*, char16_t>, std::shared_ptr<const Fallback>> m_fallbacks;

    // Runs `draw` (draw context, end position out, style; answers a status)
    // into a fast extents calculator; the box, or the origin twice when
    // nothing was drawn, and what `draw` answered.
    template <class Draw>
    WzResult measure(const WzGiTextStyle& style, WzGePoint3d& minPoint, WzGePoint3d& maxPoint, WzGePoint3d& end,
                     Draw&& draw) const;
    // The cache key of a measurement in this context (a length of -1: the
    // text up to its 0, borrowed).
    WzGiTextExtentsKey measuredKey(const WzGiTextStyle& style, const char16_t* pText, std::int32_t length,
                                   std::uint32_t flags) const;
    // The walk of textExtents; with pCells, every glyph is drawn into it as
    // well, as a walk with kMeasureExtentsOnly draws it (its end and status
    // into cellsEnd and cellsStatus). Answers false, with nothing measured
    // into pCells, when that walk could place a glyph otherwise: vertical
    // text, fonts that place whole strings, a glyph whose two advances differ.
    bool walkText(WzGiCommonDraw* pDraw, WzGiCommonDraw* pCells, WzGePoint3d& endPos, WzGePoint3d& cellsEnd,
                  WzResult& status, WzResult& cellsStatus, const char16_t* pText, std::int32_t length,
                  const WzGiTextStyle& style, std::uint32_t flags) const;
};

// Forwards the curve primitives with the node's extrusion; drops the rest.
// Without an extrusion it stands aside (its sources feed its destination).
class AddExtrusion : public WzGiConveyorNodeImpl<AddExtrusion, WzGiConveyorNode>, public WzGiEmptyGeometry
{
public:
    explicit AddExtrusion(const WzGeVector3d* pExtrusion = nullptr) : m_pExtrusion(pExtrusion) {}
    WzGiConveyorGeometry& conveyorTarget()
    {
        return m_pExtrusion ? static_cast<WzGiConveyorGeometry&>(*this) : destinationGeometry();
    }

    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pNormal, const WzGeVector3d*,
                      std::int64_t marker) override
    {
        destinationGeometry().polylineProc(n, p, pNormal, m_pExtrusion, marker);
    }
    void circleProc(const WzGePoint3d& c, double r, const WzGeVector3d& n, const WzGeVector3d*) override
    {
        destinationGeometry().circleProc(c, r, n, m_pExtrusion);
    }
    void circle3ptProc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c,
                       const WzGeVector3d*) override
    {
        destinationGeometry().circle3ptProc(a, b, c, m_pExtrusion);
    }
    void circArc3ptProc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c, std::int32_t type,
                        const WzGeVector3d*) override
    {
        destinationGeometry().circArc3ptProc(a, b, c, type, m_pExtrusion);
    }
    void circArcProc(const WzGePoint3d& c, double r, const WzGeVector3d& n, const WzGeVector3d& s, double sweep,
                     std::int32_t type, const WzGeVector3d*) override
    {
        destinationGeometry().circArcProc(c, r, n, s, sweep, type, m_pExtrusion);
    }
    void ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEnds, std::uint32_t type,
                      const WzGeVector3d*) override
    {
        destinationGeometry().ellipArcProc(arc, pEnds, type, m_pExtrusion);
    }

private:
    const WzGeVector3d* m_pExtrusion;
};

// Entries in the process-wide text extents cache (for tests and benchmarks).
std::size_t textExtentsCacheSize();
void clearTextExtentsCache();

void registerDefaultContextClass();
void unregisterDefaultContextClass();
