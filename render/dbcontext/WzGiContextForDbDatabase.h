#pragma once
// The drawing context bound to one drawing database: the drawing-wide
// settings read from the database's header and its host services, opening
// drawables by id, the default text style, plot styles by colour index or
// name, materials by name, id and handle conversions, contextual colours of
// views, and the option word the layout helpers read. Without a database
// every query answers a fixed default. Text and shape drawing come from the
// default context.
//
// The context registers a reactor with its database (unless asked not to)
// and unbinds itself when that database goes away, so it never holds a
// dangling database.

#include <cstdint>

#include "database/layouts/WzDbLayout.h"
#include "database/registry/WzDbDatabaseReactor.h"
#include "render/plotstyles/WzPsPlotStyles.h"
#include "render/text/WzGiDefaultContext.h"

class WzDbDatabase;
class WzGsView;
class WzStreamBuf;
struct ViewClientInfo;

class WzGiContextForDbDatabase : public WzGiDefaultContext, public WzDbPaperBackgroundSource
{
    WZ_RX_DECLARE_MEMBERS(WzGiContextForDbDatabase)

    // Option word bits.
    enum : std::uint32_t
    {
        kPlotGeneration = 0x1,
        kGsModelEnabled = 0x2,
        kOptionFlag4 = 0x4,
        kLinkReactorsDisabled = 0x8,
        kOptionFlag16 = 0x10,
        kReactorAttached = 0x20,
        kContextualColorsEnabled = 0x40,
        kHelperViewModeA = 0x80,
        kHelperViewModeB = 0x100,
        kModelLineweightRefresh = 0x200,
        kSilhouettesForPlot = 0x400,
        kStateOption1 = 0x800,
        kStateOption2 = 0x1000,
    };

    // The reactor the context registers with its database. It unbinds the
    // context when the database goes away and reacts to nothing else; its
    // counting does nothing (it lives inside the context).
    class DatabaseHolder : public WzDbDatabaseReactor
    {
    public:
        explicit DatabaseHolder(WzGiContextForDbDatabase& owner) noexcept : m_owner(owner) {}
        void addReference() override {}
        void releaseReference() override {}
        std::uint32_t referenceCount() const override { return 1; }
        void databaseGoingAway(const WzDbDatabase* pDb) override;

    private:
        WzGiContextForDbDatabase& m_owner;
    };

    WzGiContextForDbDatabase();
    ~WzGiContextForDbDatabase() override;
    WzGiContextForDbDatabase(const WzGiContextForDbDatabase&) = delete;
    WzGiContextForDbDatabase& operator=(const WzGiContextForDbDatabase&) = delete;

    // Binds a database (null unbinds). With a database and attachReactor the
    // holder joins the database's reactors; the previous database's reactor
    // list loses it first when it was attached.
    void setDatabase(WzDbDatabase* pDb, bool attachReactor = true);

    // --- settings (the drawing context's queries) ---
    WzDbDatabase* database() const override { return m_pDb; }
    // The object opened for read (erased objects are not); null when it
    // cannot be opened or no database is bound.
    WzGiDrawablePtr openDrawable(WzDbObjectId id) override;
    WzGiDrawablePtr openDrawableById(WzDbObjectId id) { return openDrawable(id); }
    std::int32_t defaultLineweight() const override;
    double linetypeScale() const;
    double commonLinetypeScale() const override { return linetypeScale(); }
    void getDefaultTextStyle(WzGiTextStyle& style) const;
    void defaultTextStyle(WzGiTextStyle& style) const override { getDefaultTextStyle(style); }
    // 100 when the viewport cannot be opened; 63 for an object without
    // viewport data.
    std::int16_t viewportCircleZoomPercent(WzDbObjectId viewportId) const;
    std::int32_t circleZoomPercent(WzDbObjectId id) const override { return viewportCircleZoomPercent(id); }
    bool isPlotGeneration() const override { return (m_options & kPlotGeneration) != 0; }
    std::int32_t auxiliaryValue() const noexcept { return m_auxiliaryValue; }
    void setAuxiliaryValue(std::int32_t value) noexcept { m_auxiliaryValue = value; }
    bool ttfFillMode() const;
    bool textFillMode() const override { return ttfFillMode(); }
    std::int16_t isolineCount() const;
    std::uint32_t numberOfIsolines() const override { return static_cast<std::uint16_t>(isolineCount()); }
    bool fillMode() const override;
    bool quickTextMode() const override;
    std::uint32_t textQuality() const override;
    // 1 high, 0 draft (the drawing's raster variables say so).
    std::int32_t imageQuality() const;
    std::uint32_t reservedQuery21() const override { return static_cast<std::uint32_t>(imageQuality()); }
    // Kind 0 locked layers, 1 external references, 2 references in place.
    std::int32_t fadingPercent(std::int32_t kind) const;
    std::int32_t fadingIntensityPercentage(std::int32_t kind) const override { return fadingPercent(kind); }
    std::int32_t percentForKind(std::int32_t kind) const { return kind == 1 ? 50 : 0; }
    std::int32_t classForKind(std::int32_t kind) const { return kind == 0 ? 1 : 2; }
    // 1 when the viewport carries "AcSynergy" extended data, else 0.
    std::int32_t viewportFilterId(WzDbObjectId viewportId) const;
    bool hasSynergyData(WzDbObjectId id) const override { return viewportFilterId(id) != 0; }
    bool filterDrawable(std::uint32_t filterId, const WzGiDrawable* pDrawable, std::uint32_t flags) const;
    bool isOptionFlag16() const noexcept { return (m_options & kOptionFlag16) != 0; }
    bool reservedQueryA() const noexcept { return false; }
    // 0 without a plot style table; 1 colour-dependent, 2 named.
    std::uint32_t plotStyleType() const;
    std::uint32_t plotStyleMode() const override { return plotStyleType(); }
    void plotStyleByNameId(WzDbObjectId nameId, WzPsPlotStyleData& data) const;
    void plotStyleByColorIndex(std::int32_t colorIndex, WzPsPlotStyleData& data) const;
    void plotStyleByName(WzDbObjectId id, void* pData) const override
    {
        if (pData) plotStyleByNameId(id, *static_cast<WzPsPlotStyleData*>(pData));
    }
    void plotStyleByColor(std::int32_t index, void* pData) const override
    {
        if (pData) plotStyleByColorIndex(index, *static_cast<WzPsPlotStyleData*>(pData));
    }
    WzDbObjectId stubForHandle(std::uint64_t handle) const;
    WzDbObjectId objectIdForHandle(const WzDbHandle& handle) const override { return stubForHandle(handle); }
    static std::uint64_t handleOfStub(WzDbObjectId id) noexcept;
    static WzDbDatabase* databaseOfStub(WzDbObjectId id) noexcept { return id.database(); }
    WzDbDatabase* idDatabase(WzDbObjectId id) const override { return databaseOfStub(id); }
    static WzDbObjectId ownerOfStub(WzDbObjectId id) noexcept;
    WzDbObjectId materialIdByName(const WzString& name) const;
    // 0x2 silhouettes shown; 0x1 also while plotting.
    std::uint32_t silhouetteDisplayFlags() const;
    std::uint32_t silhouetteFlags() const override { return silhouetteDisplayFlags(); }
    // The program's one section geometry manager.
    WzRxObjectPtr sectionGeometryManager() const override;
    bool lineSmoothing() const;
    bool reservedHostFlag() const override { return lineSmoothing(); }
    bool xrefOverride() const override;
    bool firstFlag() const override { return isPlotGeneration(); }
    // 0 after construction.
    std::uint32_t modeFlags() const override { return m_modeFlags; }
    void setModeFlags(std::uint32_t bits, bool on) noexcept
    {
        m_modeFlags = on ? (m_modeFlags | bits) : (m_modeFlags & ~bits);
    }

    // --- options ---
    void setPlotGeneration(bool on) noexcept { setOption(kPlotGeneration, on); }
    bool isOptionFlag4() const noexcept { return (m_options & kOptionFlag4) != 0; }
    bool reservedQueryB() const noexcept { return false; }
    bool isGsModelEnabled() const noexcept { return (m_options & kGsModelEnabled) != 0; }
    void enableGsModel(bool on) noexcept { setOption(kGsModelEnabled, on); }
    std::int32_t stateOption() const noexcept;
    std::int32_t hatchPolygonMode() const override { return stateOption(); }
    void setStateOption(std::int32_t value) noexcept;
    bool isLinkReactorsDisabled() const noexcept { return (m_options & kLinkReactorsDisabled) != 0; }
    bool isContextualColorsEnabled() const noexcept { return (m_options & kContextualColorsEnabled) != 0; }
    bool isHelperViewModeA() const noexcept { return (m_options & kHelperViewModeA) != 0; }
    bool isHelperViewModeB() const noexcept { return (m_options & kHelperViewModeB) != 0; }
    bool isModelLineweightRefresh() const noexcept { return (m_options & kModelLineweightRefresh) != 0; }
    std::uint32_t options() const noexcept { return m_options; }
    // Sets or clears option bits (the layout helpers read them).
    void setOptions(std::uint32_t bits, bool on) noexcept { setOption(bits, on); }

    // --- contextual colours of views ---
    // Copies the viewport id into the record and clears its window id; with
    // contextual colours enabled, also gives it new colours (255 when their
    // class is not registered).
    void initViewContextualColors(WzDbObjectId viewportId, ViewClientInfo& info) const;
    // Brings the view's colours to the mode its flags and render mode ask for.
    void updateViewContextualColors(WzGsView* pView) const;
    void applyContextualColors(WzRxObject* pColors) const;

    // The background colour of the palette (red in the low byte); white
    // until set.
    std::uint32_t paletteBackground() const noexcept override { return m_paletteBackground; }
    void setPaletteBackground(std::uint32_t color) noexcept { m_paletteBackground = color; }

    // --- plot styles ---
    // Reads a table through the "PlotStyleServices" module; the held table
    // stays when the module is missing or reads nothing.
    void loadPlotStyleTable(WzStreamBuf* pStream);
    // Replaces the held table (null removes it).
    void setPlotStyleTable(WzPsPlotStyleTable* pTable);
    WzPsPlotStyleTable* plotStyleTableObject() const noexcept { return m_pPlotStyleTable.get(); }

private:
    void setOption(std::uint32_t bit, bool on) noexcept { m_options = on ? (m_options | bit) : (m_options & ~bit); }
    bool fillFromStyle(const WzPsPlotStyle* pStyle, WzPsPlotStyleData& data) const;

    std::uint32_t m_options = 0;
    std::uint32_t m_modeFlags = 0;
    DatabaseHolder m_holder;
    WzDbDatabase* m_pDb = nullptr;
    std::int32_t m_auxiliaryValue = 0;
    WzPsPlotStyleTablePtr m_pPlotStyleTable;
    std::uint32_t m_paletteBackground = 0x00FFFFFFu;
};

using WzGiContextForDbDatabasePtr = WzSmartPtr<WzGiContextForDbDatabase>;

// The raster image loader attached to the context's class: the host's file
// search for the database, then the "RxRasterServices" module.
class WzGiRasterImageLoaderForDbDatabase;
WzRxObject* wzRasterImageLoaderForDbDatabase() noexcept;

// Registration of the class (with its loader attached) and the reverse:
// 313 when registered already, 255 when not registered.
void registerContextForDbDatabaseClass();
void unregisterContextForDbDatabaseClass();
