#pragma once
// The drawing context: what a drawable learns about the drawing in progress
// (database, defaults of the host, text and shape services, plot styles), in
// slot order, with the answers of the static default context.

#include <cstdint>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "gi/WzGiDrawable.h"
#include "runtime/errors/WzResultCodes.h"

class WzDbDatabase;
class WzGiCommonDraw;
class WzGiConveyorGeometry;
class WzGiTextStyle;
class WzGePoint2d;
class WzString;

class WzGiContext : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiContext)

    // 1-5
    virtual WzDbDatabase* database() const { return nullptr; }
    virtual WzGiDrawablePtr openDrawable(WzDbObjectId) { return WzGiDrawablePtr(); }
    // Replaces the default lineweight -3.
    virtual std::int32_t defaultLineweight() const { return 0; }
    virtual double commonLinetypeScale() const { return 1.0; }
    virtual void defaultTextStyle(WzGiTextStyle&) const {}
    // 6-12: text and shape services (the fonts' own contract).
    virtual void drawText(WzGiCommonDraw*, const WzGePoint3d&, const char16_t*, std::int32_t, const WzGiTextStyle*,
                          std::uint32_t) const {}
    virtual void drawText(WzGiCommonDraw*, const WzGePoint3d&, double, double, double, const WzString&) const {}
    virtual void drawText(WzGiConveyorGeometry*, const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&,
                          const char16_t*, std::int32_t, bool, const WzGiTextStyle*, const WzGeVector3d*) const {}
    virtual void drawShape(WzGiCommonDraw*, const WzGePoint3d&, std::int32_t, const WzGiTextStyle*) const {}
    virtual void drawShape(WzGiConveyorGeometry*, const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&,
                           std::int32_t, const WzGiTextStyle*, const WzGeVector3d*) const {}
    virtual void textExtentsBox(const WzGiTextStyle&, const char16_t*, std::int32_t, std::uint32_t, WzGePoint3d&,
                                WzGePoint3d&, WzGePoint3d*) const {}
    // The same measurement, telling as well whether every glyph could be
    // built: eOk, or the first failure of a glyph whose shape data is broken
    // (the box is then of what the other glyphs hold).
    virtual WzResult checkedTextExtentsBox(const WzGiTextStyle& style, const char16_t* pText, std::int32_t length,
                                           std::uint32_t flags, WzGePoint3d& minPoint, WzGePoint3d& maxPoint,
                                           WzGePoint3d* pEndPos) const
    {
        textExtentsBox(style, pText, length, flags, minPoint, maxPoint, pEndPos);
        return eOk;
    }
    virtual void shapeExtentsBox(const WzGiTextStyle&, std::int32_t, WzGePoint3d&, WzGePoint3d&) const {}
    // The shape's box, telling as well whether its glyph could be built (as
    // checkedTextExtentsBox does for text).
    virtual WzResult checkedShapeExtentsBox(const WzGiTextStyle& style, std::int32_t shapeNumber,
                                            WzGePoint3d& minPoint, WzGePoint3d& maxPoint) const
    {
        shapeExtentsBox(style, shapeNumber, minPoint, maxPoint);
        return eOk;
    }
    // 13: of the viewport object (100 when the id opens nothing).
    virtual std::int32_t circleZoomPercent(WzDbObjectId) const { return 100; }
    virtual bool isPlotGeneration() const { return false; }
    virtual std::uint32_t reservedQuery15() const { return 0; }
    virtual bool ttfPolyDraw() const { return true; }
    virtual std::uint32_t numberOfIsolines() const { return 4; }
    virtual bool fillMode() const { return true; }
    // Hatch fills also drawn as boundary polygons: 0 no, 1 polygons instead
    // of the fill, 2 polygons and the fill.
    virtual std::int32_t hatchPolygonMode() const { return 0; }
    virtual bool quickTextMode() const { return false; }
    virtual std::uint32_t textQuality() const { return 50; }
    // Two switches only outline fonts read (as text properties 0x80 and
    // 0x100): glyph shells without face data, and glyphs sent as curved
    // paths. Nothing on a conversion turns them on.
    virtual bool trueTypeShellsWithoutFaceData() const { return false; }
    virtual bool trueTypeCurvedPaths() const { return false; }
    virtual std::uint32_t reservedQuery21() const { return 1; }
    // 22: kind 0 locked layers, 1 external references, 2 references in place.
    virtual std::int32_t fadingIntensityPercentage(std::int32_t kind) const { return kind == 2 ? 70 : 50; }
    virtual std::int32_t reservedKindQuery(std::int32_t kind) const { return kind == 1 ? 50 : 0; }
    virtual std::int32_t reservedFlagQuery(bool flag) const { return flag ? 2 : 1; }
    virtual bool hasSynergyData(WzDbObjectId) const { return false; }
    virtual void plotStyleTable() {}
    virtual bool reservedFlag27() const { return false; }
    virtual bool contextRegenAbort() const { return false; }
    // The work budget of one image bounds what copies add: every drawable a
    // vectorizer draws below one of the drawing's own entities (a block's
    // entities, each copy of an array) and every glyph drawn there costs one.
    // The own entities (those of the space a view draws) and the glyphs of
    // their own texts are bounded by the file and cost nothing. Once it is
    // spent the rest of the copies is passed over (not aborted: what was
    // drawn stays) and the host reports it. Unbounded by default.
    virtual bool chargeDraw(std::uint64_t) const { return true; }
    virtual bool drawBudgetSpent() const { return false; }
    // What is left of the budget (the largest count while unbounded).
    virtual std::uint64_t drawBudgetLeft() const { return UINT64_MAX; }
    // Told by the vectorizer while a text of an own entity is drawn: its
    // glyphs are then not charged.
    virtual void setDrawingOwnText(bool) const {}
    // 0 without a plot style table, 1 colour-dependent, 2 named.
    virtual std::uint32_t plotStyleMode() const { return 0; }
    // 30, 31: fill a plot style record (the plot styles' own type).
    virtual void plotStyleByName(WzDbObjectId, void*) const {}
    virtual void plotStyleByColor(std::int32_t, void*) const {}
    virtual WzDbObjectId objectIdForHandle(const WzDbHandle&) const { return WzDbObjectId(); }
    virtual void* idField33(WzDbObjectId) const { return nullptr; }
    virtual WzDbDatabase* idDatabase(WzDbObjectId) const { return nullptr; }
    virtual void* idField35(WzDbObjectId) const { return nullptr; }
    virtual WzDbObjectId dictionaryLookup(const WzString&, const WzString&) const { return WzDbObjectId(); }
    // 0x2 silhouettes shown; 0x1 also for plotting.
    virtual std::uint32_t silhouetteFlags() const { return 0; }
    virtual WzRxObjectPtr sectionGeometryManager() const { return WzRxObjectPtr(); }
    virtual bool reservedHostFlag() const { return false; }
    virtual bool xrefOverride() const { return false; }
    // Read by the conveyor's end: the host's TEXTFILL (true without a
    // database), and bit 0x1 of the context's flag word.
    virtual bool textFillMode() const { return true; }
    virtual bool firstFlag() const { return false; }
    // The drawing's mode flags, set by the host through its context: with
    // kModeHideConstraints dimensional constraints draw nothing.
    enum : std::uint32_t
    {
        kModeHideConstraints = 0x1,
    };
    virtual std::uint32_t modeFlags() const { return 0; }
    // How lines with a lineweight end: value 0 non-zero when points get a
    // lineweight, 1 the cap style, 2 the join style (2: round).
    virtual std::int32_t lineweightStyle(std::int32_t which) const { return which == 0 ? 1 : 2; }
};

// The static drawing context used while a vectorizer has been given none:
// every query answers the defaults above; counting has no effect.
class DummyContext : public WzGiContext
{
public:
    static WzGiContext* instance() noexcept;
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
};
