#pragma once
// The render context of one converter: the drawing context bound to the
// database being converted, the conversion settings and the image the raster
// device draws into (the device's surface, kept from image to image). It
// sizes the image, measures the drawing, hides excluded layers, sets up the
// views of the layout for the image and renders and saves one layout.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "geometry/base/WzGePoint3d.h"
#include "gi/WzGiDrawGrants.h"
#include "graphics/rasterdevice/HvRasterSurface.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"

class WzDbDatabase;
class WzDbEntity;
class WzGsDevice;

// Where the time of the last conversion went, in milliseconds.
struct CIMGRenderTimings
{
    double setup = 0.0;   // sizing, bitmap, device, views and zoom
    double update = 0.0;  // vectorizing and drawing every view
    double encode = 0.0;  // turning and saving the image
};

class CIMGRender : public WzGiContextForDbDatabase, public WzGiDrawGrants
{
public:
    // Largest image side and pixel count the settings accept. The graphics
    // library makes no bitmap wider or taller than 32767 pixels (saving one
    // crashes inside it), so that is the side limit.
    static constexpr std::int32_t kMaxImageSide = 32767;
    static constexpr std::int64_t kMaxImagePixels = std::int64_t(1) << 28;
    // What renderAndSave answers for an image size out of those bounds.
    static constexpr int kStatusBadImageSize = -1;
    // What renderAndSave answers when the file could not be written (the
    // GDI+ status of a failed system call); the reason is in lastSaveFailure().
    static constexpr int kStatusWriteFailed = 7;

    CIMGRender();
    ~CIMGRender() override;

    // The context lives inside its converter: no counting.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    // --- the conversion settings and the surface drawn into -------------------------
    CIMGRenderSettings& settings() noexcept { return m_pSurface->settings(); }
    const CIMGRenderSettings& settings() const noexcept { return m_pSurface->settings(); }
    void setBackgroundIndex(int index) { settings().setBackgroundIndex(index); }
    // The graphics of the image being drawn; null between conversions.
    GpGraphics* graphics() const noexcept { return m_pSurface->graphics(); }
    // What went wrong while the last image was drawn.
    const CIMGDrawReport& report() const noexcept { return m_pSurface->report(); }

    // --- sizing -----------------------------------------------------------------------
    // With DPI sizing on: width and height from the DPI and the millimetre
    // sizes (the pixel width follows heightMm, the pixel height widthMm) or
    // the plot paper size; sides saturate at 0 and 2^31 - 1.
    void applyDpiSize();
    // With the plot-size switch on: the plot paper size (model space) or the
    // plot window (paper space) of the active layout; 1 when on, else 0.
    int computePlotSize(WzDbDatabase* pDb);

    // Measured extents of the active space (2D); false when nothing counts.
    // Invisible entities, hatches and those on frozen, off or '*' layers do
    // not count.
    bool drawingExtents(WzDbDatabase* pDb, WzGePoint3d& minOut, WzGePoint3d& maxOut);
    // A block reference's pieces (nested references walked, to a depth
    // bound) clipped to its own extents; its own extents without pieces.
    bool blockReferenceExtents(const WzDbEntity* pReference, WzGePoint3d& minOut, WzGePoint3d& maxOut);

    // --- views --------------------------------------------------------------------------
    // The viewport views' borders hidden (model space from view 0, paper
    // space from view 1: view 0 is the sheet) when there are at least two.
    void hideViewportBorders(WzGsDevice* pHelper, bool modelSpace);
    // View 0 fitted to the drawing (errors ignored), then to the plot window
    // when the plot size is on in paper space.
    void zoomExtents(WzDbDatabase* pDb, WzGsDevice* pHelper);
    void applyPlotWindow(WzGsDevice* pHelper);
    // View 0 panned and zoomed onto a rectangle of device pixels; false
    // (nothing changed) below 3 pixels either way.
    bool zoomToPixelRect(WzGsDevice* pHelper, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);

    // --- layers -------------------------------------------------------------------------
    bool isExcludedLayer(const std::u16string& name) const;
    // Turns the excluded layers of the database off.
    void hideExcludedLayers(WzDbDatabase* pDb);

    // --- DWF -------------------------------------------------------------------------
    // A new database filled by the DWF import module; false with the reason
    // when the module is missing, the import gave no success or it threw
    // (the new database is kept in rpDb).
    bool importDwf(const std::u16string& path, WzSmartPtr<WzDbDatabase>& rpDb, std::u16string& reason);

    // --- converting ------------------------------------------------------------------------
    // Draws the current layout of the database and saves the image under the
    // output name (made by imageOutputName). The GDI+ status of the save, or
    // 9 when nothing could be drawn, kStatusBadImageSize (the reason in
    // drawError) for an image too large. An error while drawing leaves what
    // was drawn in the image and its text in drawError.
    int renderAndSave(WzDbDatabase* pDb, const std::u16string& outputName, std::u16string& drawError);

    // Writes the pixels (0xAARRGGBB, rows from the top) as the image file
    // `name` in the settings' format: 0 on success, else the status that
    // names the failure (10 the folder is missing, 3 out of memory,
    // kStatusWriteFailed anything else), with its reason in lastSaveFailure().
    int saveImage(const std::u16string& name, const std::uint32_t* pPixels, int width, int height);
    // Why the last save failed; empty after a successful one.
    const std::u16string& lastSaveFailure() const noexcept { return m_saveFailure; }

    const CIMGRenderTimings& lastTimings() const noexcept { return m_timings; }
    // The eye box the last zoom to extents measured view 0's drawing in
    // (without a paper layout's viewports); false when it measured nothing.
    bool lastMeasuredExtents(WzGePoint3d& minPoint, WzGePoint3d& maxPoint) const noexcept
    {
        minPoint = m_measuredMin;
        maxPoint = m_measuredMax;
        return m_measured;
    }

    // On (the default): a conversion draws straight through, keeping no
    // graphics cache; off: it draws through the graphics system's node
    // cache, recording each entity and playing the recordings back.
    void setDrawStraightThrough(bool on) noexcept { m_straightThrough = on; }
    bool drawStraightThrough() const noexcept { return m_straightThrough; }
    // Through the node cache only: the raster device's "BlocksCache" (block
    // references get nodes of their own). Off by default; a conversion
    // never turns it on by itself.
    void setBlocksCache(bool on) noexcept { m_blocksCache = on; }
    bool blocksCache() const noexcept { return m_blocksCache; }
    // Through the node cache only: the views record display lists and play
    // them back. Off by default.
    void setRecordsDisplayLists(bool on) noexcept { m_displayLists = on; }
    // Through the node cache only: containers regenerate on up to n workers
    // (the raster device's "EnableMultithread" and "MaxRegenThreads") when a
    // thread-pool service is registered; 1 (the default) keeps every
    // regeneration on the calling thread. A conversion never sets it.
    void setRegenThreads(std::uint32_t n) noexcept { m_regenThreads = n; }
    std::uint32_t regenThreads() const noexcept { return m_regenThreads; }

    // --- the work budget of one image ----------------------------------------------------
    // Drawables of copies (below the drawing's own entities, see
    // WzGiContext::chargeDraw) one image may draw, in measuring its extents
    // and again in drawing it: hostile drawings insert blocks into blocks
    // until copies outnumber what any image can show. The richest shared
    // drawing draws about 150,000.
    static constexpr std::uint64_t kDefaultDrawBudget = 400000;
    // Each own entity of a view adds this many to the budget: a large
    // drawing of many block references is not hostile, and its copies stay
    // within a fixed multiple of what the file holds.
    static constexpr std::uint64_t kDrawsPerOwnEntity = 16;
    bool chargeDraw(std::uint64_t count) const override;
    bool drawBudgetSpent() const override { return m_overBudget.load(std::memory_order_relaxed); }
    std::uint64_t drawBudgetLeft() const override { return m_drawsLeft.load(std::memory_order_relaxed); }
    // Own content (a table's cells) adds to the current pass's budget.
    void grantDraws(std::uint64_t count) const override;
    // The fixed part of the budget; the own entities add theirs.
    void setDrawBudget(std::uint64_t budget) noexcept { m_drawBudget = budget; }
    std::uint64_t drawBudget() const noexcept { return m_drawBudget; }
    // The budget of each pass of the last conversion: the fixed part, what
    // the own entities of its views add and what their own content (a
    // table's cells) was granted in its last pass.
    std::uint64_t passDrawBudget() const noexcept
    {
        const std::uint64_t granted = m_granted.load(std::memory_order_relaxed);
        return m_passBudget > UINT64_MAX - granted ? UINT64_MAX : m_passBudget + granted;
    }
    // The warning of the last conversion when its budget was spent; empty
    // when everything was drawn.
    const std::u16string& budgetWarning() const noexcept { return m_budgetWarning; }

    // --- the plot window and paper (kept from conversion to conversion) ----------------
    WzGePoint3d plotWindowMin;
    WzGePoint3d plotWindowMax;
    double plotPaperHeight = 200.0;
    double plotPaperWidth = 300.0;

private:
    // Made by the raster device, which draws into it.
    std::unique_ptr<HvRasterSurface> m_pSurface;
    CIMGRenderTimings m_timings;
    std::u16string m_saveFailure;
    bool m_straightThrough = true;
    bool m_blocksCache = false;
    bool m_displayLists = false;
    std::uint32_t m_regenThreads = 1;
    std::uint64_t m_drawBudget = kDefaultDrawBudget;
    std::uint64_t m_passBudget = kDefaultDrawBudget;
    // Spent by drawing, which holds the context const, on as many threads
    // as regenerate: one thread loads and stores, several compare and
    // exchange, so that together they spend exactly the budget.
    mutable std::atomic<std::uint64_t> m_drawsLeft{kDefaultDrawBudget};
    mutable std::atomic<bool> m_overBudget{false};
    // Granted by own content in the current pass.
    mutable std::atomic<std::uint64_t> m_granted{0};
    std::u16string m_budgetWarning;
    bool m_measured = false;
    WzGePoint3d m_measuredMin, m_measuredMax;
};

// The file name an image of the format is saved under: the last '.' and
// exactly three characters after it are cut, then the format's extension is
// appended (".bmp", ".jpg", ".gif", ".png", ".tif"; nothing for another
// format).
std::u16string imageOutputName(const std::u16string& name, int imageFormat);
// The encoder MIME type of a format; null outside 0..4.
const char16_t* imageMimeType(int imageFormat);
// The GDI+ rotate-and-flip type of a rotate code (0 for unknown codes).
int rotateFlipType(int rotateType);
// Makes every pixel buffer of an image after the next `allowed` ones fail
// as memory that cannot be had (a negative count: none fail). For tests of
// a conversion that runs out of memory.
void failImageBuffersAfter(int allowed);
