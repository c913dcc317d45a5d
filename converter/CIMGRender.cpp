#include "converter/CIMGRender.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "converter/CQuarvelApp.h"
#include "converter/ConverterText.h"
#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/curves/WzDbDrawnBox.h"
#include "database/entities/WzDbEntity.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "dwfimport/WzDwfImport.h"
#include "dwfimport/WzDwfImportModule.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "runtime/objects/WzArray.h"
#include "graphics/gs/device/WzGsUpdateFailure.h"
#include "gi/gsinterface/WzGsView.h"
#include "runtime/host/WzGsDevice.h"
#include "graphics/rasterdevice/HvRasterDeviceControl.h"
#include "platform/WzFileSystem.h"
#include "platform/WzPageBuffer.h"
#include "platform/gdiplus/WzGdiPlusSession.h"
#include "platform/imagefile/WzImageFile.h"
#include "platform/WzPlatformText.h"
#include "render/layout/WzDbLayoutViews.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzGsModule.h"
#include "runtime/host/WzMutex.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/values/WzVariant.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <new>

namespace
{
// Truncation toward zero that saturates, for image sides.
std::int32_t truncateSaturated(double value)
{
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// GDI+ statuses the conversion reports by name.
constexpr int kStatusOutOfMemory = 3;
constexpr int kStatusFileNotFound = 10;
constexpr int kStatusUnknownImageFormat = 13;
// What the conversion answers when the layout gives no view.
constexpr int kStatusNoView = 9;

WzGePoint3d mapped(const WzGeMatrix3d& m, WzGePoint3d p) { return p.transformBy(m); }

// Rounds half away from zero and saturates: the pixels of a point that may
// lie anywhere.
std::int32_t roundSaturated(double value)
{
    return truncateSaturated(value < 0.0 ? value - 0.5 : value + 0.5);
}

// Buffers the image buffers may still take before they fail (negative:
// no limit); see failImageBuffersAfter.
std::atomic<int> g_imageBuffersLeft{-1};

// A pixel buffer of `count` pixels, empty when the memory cannot be had.
// Page-backed: the pixels are written once over the whole image as soon as
// they are had, so huge pages spare most of the page faults.
wz::platform::WzPageBuffer newImageBuffer(std::size_t count)
{
    for (int left = g_imageBuffersLeft.load(); left >= 0;)
    {
        if (left == 0) return {};
        if (g_imageBuffersLeft.compare_exchange_weak(left, left - 1)) break;
    }
    if (count > SIZE_MAX / sizeof(std::uint32_t)) return {};
    return wz::platform::WzPageBuffer(count * sizeof(std::uint32_t));
}

// The image of one conversion: its pixels (32-bit ARGB, rows from the top)
// are ours, shown to GDI+ as a bitmap with a graphics to draw with, and
// encoded straight from this buffer.
class ImageBitmap
{
public:
    // The pixels start as the background: an opaque colour is stored as it
    // is (one pass over fresh memory, no clearing to zero first).
    ImageBitmap(int width, int height, std::uint32_t background)
    {
        const std::size_t count = std::size_t(width) * std::size_t(height);
        wz::platform::WzPageBuffer pixels = newImageBuffer(count);
        if (!pixels) return;
        const bool opaque = (background >> 24) == 0xFFu;
        std::uint32_t* pFirst = static_cast<std::uint32_t*>(pixels.data());
        hvFillPixels(pFirst, count, opaque ? background : 0u);
        attach(width, height, std::move(pixels));
        if (!opaque && m_pGraphics) GdipGraphicsClear(m_pGraphics, background);
    }
    ~ImageBitmap() { detach(); }
    ImageBitmap(const ImageBitmap&) = delete;
    ImageBitmap& operator=(const ImageBitmap&) = delete;
    void deleteGraphics()
    {
        if (m_pGraphics) GdipDeleteGraphics(m_pGraphics);
        m_pGraphics = nullptr;
    }
    GpBitmap* bitmap() const noexcept { return m_pBitmap; }
    GpGraphics* graphics() const noexcept { return m_pGraphics; }
    std::uint32_t* pixels() const noexcept { return static_cast<std::uint32_t*>(m_pixels.data()); }
    std::size_t pixelCount() const noexcept { return std::size_t(m_width) * std::size_t(m_height); }
    int width() const noexcept { return m_width; }
    int height() const noexcept { return m_height; }

    // Turns and flips the pixels (rotate-and-flip type 0..7: none, 90, 180
    // or 270 degrees clockwise, the same then mirrored left to right); false
    // when the turned image's memory cannot be had (the pixels stay as they
    // are).
    bool rotateFlip(int type)
    {
        if (type <= 0 || type > 7 || !m_pixels) return true;
        const int w = m_width, h = m_height;
        const bool quarter = (type & 1) != 0;
        const int nw = quarter ? h : w, nh = quarter ? w : h;
        wz::platform::WzPageBuffer turnedBuffer = newImageBuffer(pixelCount());
        if (!turnedBuffer) return false;
        std::uint32_t* turned = static_cast<std::uint32_t*>(turnedBuffer.data());
        const std::uint32_t* source = pixels();
        for (int y = 0; y < nh; ++y)
        {
            for (int x = 0; x < nw; ++x)
            {
                const int fx = type >= 4 ? nw - 1 - x : x;  // mirrored after turning
                int sx = 0, sy = 0;
                switch (type & 3)
                {
                case 0: sx = fx, sy = y; break;
                case 1: sx = y, sy = h - 1 - fx; break;
                case 2: sx = w - 1 - fx, sy = h - 1 - y; break;
                default: sx = w - 1 - y, sy = fx; break;
                }
                turned[std::size_t(y) * nw + x] = source[std::size_t(sy) * w + sx];
            }
        }
        detach();
        attach(nw, nh, std::move(turnedBuffer));
        return true;
    }

private:
    void attach(int width, int height, wz::platform::WzPageBuffer pixels)
    {
        m_width = width;
        m_height = height;
        m_pixels = std::move(pixels);
        // Premultiplied: the library draws straight into these pixels (every
        // pixel is opaque, so the values are those of plain ARGB).
        if (GdipCreateBitmapFromScan0(width, height, width * 4, WzGdipPixelFormat32bppPARGB,
                                      static_cast<std::uint8_t*>(m_pixels.data()), &m_pBitmap) != WzGdipOk)
            m_pBitmap = nullptr;
        if (m_pBitmap && GdipGetImageGraphicsContext(m_pBitmap, &m_pGraphics) != WzGdipOk) m_pGraphics = nullptr;
    }
    void detach()
    {
        deleteGraphics();
        if (m_pBitmap) GdipDisposeImage(m_pBitmap);
        m_pBitmap = nullptr;
    }

    int m_width = 0;
    int m_height = 0;
    wz::platform::WzPageBuffer m_pixels;
    GpBitmap* m_pBitmap = nullptr;
    GpGraphics* m_pGraphics = nullptr;
};

// Detaches the surface from the graphics and the context from the database
// on every way out: nothing keeps pointing at what the conversion frees.
class RenderBinding
{
public:
    RenderBinding(CIMGRender& render, HvRasterSurface& surface) : m_render(render), m_surface(surface) {}
    ~RenderBinding()
    {
        m_surface.attachGraphics(nullptr, 0, 0);
        m_render.setDatabase(nullptr);
    }
    RenderBinding(const RenderBinding&) = delete;
    RenderBinding& operator=(const RenderBinding&) = delete;

private:
    CIMGRender& m_render;
    HvRasterSurface& m_surface;
};

// A layer's name and whether it hides what is on it (frozen, off or a
// name beginning with '*').
bool layerHides(const WzDbObjectId& layerId)
{
    try
    {
        const WzDbObjectPtr pObject = layerId.open(WzDb::kForRead);
        const auto* pLayer = dynamic_cast<const WzDbLayerTableRecord*>(pObject.get());
        if (!pLayer) return false;
        const WzString name = pLayer->getName();
        return pLayer->isFrozen() || pLayer->isOff() || (name.getLength() > 0 && name.chars()[0] == u'*');
    }
    catch (const WzError&)
    {
        return false;
    }
}

bool isOfClass(const WzDbObject* pObject, WzDbClass::Id id)
{
    const WzRxClass* pClass = wzDbClassDesc(id);
    return pClass && pObject->dynamicClass() && pObject->dynamicClass()->isDerivedFrom(pClass);
}

// Extents of finite corners only; false otherwise.
bool finiteExtents(const WzDbEntity* pEntity, WzGeExtents3d& extents)
{
    if (pEntity->getGeomExtents(extents) != eOk) return false;
    const WzGePoint3d& a = extents.minPoint();
    const WzGePoint3d& b = extents.maxPoint();
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y) && a.x <= b.x &&
           a.y <= b.y;
}

// The importer of the DWF module, or null when the module is not there.
HV_DWF_IMPORT::WzDwfImportPtr loadDwfImportModule()
{
    WzRxDynamicLinker* pLinker = rxDynamicLinker();
    if (!pLinker) return HV_DWF_IMPORT::WzDwfImportPtr();
    const WzRxModulePtr pModule = pLinker->loadModule(WzString(HV_DWF_IMPORT::kDwfImportModuleName), true);
    auto* pModuleImport = dynamic_cast<HV_DWF_IMPORT::WzDwfImportModule*>(pModule.get());
    if (!pModuleImport) return HV_DWF_IMPORT::WzDwfImportPtr();
    const WzRxObjectPtr pObject = pModuleImport->createImporter();
    return HV_DWF_IMPORT::WzDwfImportPtr(dynamic_cast<HV_DWF_IMPORT::WzDwfImport*>(pObject.get()));
}

// Stores a property of the importer.
void putDwfProperty(HV_DWF_IMPORT::WzDwfImport& importer, const char16_t* name, WzRxObject* pValue)
{
    importer.properties()->putAt(WzString(name), pValue);
}

WzRxObjectPtr dwfStringValue(const std::u16string& text)
{
    WzRxVariantPtr pValue = WzRxVariant::createObject();
    pValue->setString(WzString(text.c_str(), static_cast<int>(text.size())));
    return WzRxObjectPtr(pValue.get());
}

WzRxObjectPtr dwfDoubleValue(double value)
{
    WzRxVariantPtr pValue = WzRxVariant::createObject();
    pValue->setDouble(value);
    return WzRxObjectPtr(pValue.get());
}
} // namespace

CIMGRender::CIMGRender() : m_pSurface(hvNewRasterSurface()) {}
CIMGRender::~CIMGRender() = default;

void CIMGRender::applyDpiSize()
{
    CIMGRenderSettings& s = settings();
    if (s.dpiSizing != 1) return;
    const double pixelsPerMm = s.dpi / 25.416666667;
    if (s.usePlotSize)
    {
        s.width = truncateSaturated(pixelsPerMm * plotPaperWidth);
        s.height = truncateSaturated(pixelsPerMm * plotPaperHeight);
    }
    else
    {
        s.width = truncateSaturated(pixelsPerMm * s.heightMm);
        s.height = truncateSaturated(pixelsPerMm * s.widthMm);
    }
}

bool CIMGRender::isExcludedLayer(const std::u16string& name) const
{
    for (const std::string& layer : settings().excludedLayers)
    {
        const std::u16string wide = wz::platform::utf8ToUtf16(layer);
        if (wz::platform::compareNoCase(wide.c_str(), name.c_str()) == 0) return true;
    }
    return false;
}

int CIMGRender::computePlotSize(WzDbDatabase* pDb)
{
    if (!settings().usePlotSize) return 0;
    const bool model = pDb->getTILEMODE();
    const WzDbObjectPtr pBlockObject =
        (model ? pDb->modelSpaceBlockId() : pDb->paperSpaceBlockId()).openOrThrow(WzDb::kForRead);
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pBlockObject.get());
    if (!pBlock) throw WzError(eNotThatKindOfClass);
    const WzDbObjectPtr pLayoutObject = pBlock->getLayoutId().openOrThrow(WzDb::kForRead);
    const auto* pLayout = dynamic_cast<const WzDbLayout*>(pLayoutObject.get());
    if (!pLayout) throw WzError(eNotThatKindOfClass);
    if (model)
    {
        double width = 0.0, height = 0.0;
        pLayout->paperSize(width, height);
        if (std::isfinite(width) && std::isfinite(height) && width > 0.0 && height > 0.0)
        {
            plotPaperWidth = width;
            plotPaperHeight = height;
        }
        else
        {
            WzGePoint3d lo, hi;
            if (drawingExtents(pDb, lo, hi))
            {
                plotPaperHeight = std::fabs(hi.y - lo.y);
                plotPaperWidth = std::fabs(hi.x - lo.x);
            }
        }
        return 1;
    }
    const WzGePoint3d lo = pLayout->extentsMin();
    const WzGePoint3d hi = pLayout->extentsMax();
    const bool valid = std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(hi.x) && std::isfinite(hi.y) &&
                       lo.x <= hi.x && lo.y <= hi.y && hi.x - lo.x < 1e19;
    if (valid)
    {
        plotWindowMin = lo;
        plotWindowMax = hi;
    }
    else
    {
        const WzGePoint2d l = pLayout->limitsMin();
        const WzGePoint2d h = pLayout->limitsMax();
        plotWindowMin = WzGePoint3d(l.x, l.y, 0.0);
        plotWindowMax = WzGePoint3d(h.x, h.y, 0.0);
    }
    return 1;
}

namespace
{
// A 2D box that starts empty.
struct ExtentsBox
{
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    void add(const WzGeExtents3d& e)
    {
        const WzGePoint3d& a = e.minPoint();
        const WzGePoint3d& b = e.maxPoint();
        if (!any)
        {
            x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
            any = true;
            return;
        }
        x0 = std::min(x0, a.x), y0 = std::min(y0, a.y), x1 = std::max(x1, b.x), y1 = std::max(y1, b.y);
    }
};

// Block references nested deeper than this are not measured: a block that
// inserts itself must end.
constexpr int kMaxMeasuredNesting = 16;

bool isBlockReference(const WzDbEntity* pEntity)
{
    return isOfClass(pEntity, WzDbClass::AcDbBlockReference) && !isOfClass(pEntity, WzDbClass::AcDbTable);
}

// The pieces of a block reference into the box (nested references walked
// into the same box).
void measureBlockReferencePieces(const WzDbEntity* pReference, ExtentsBox& box, int depth)
{
    if (depth > kMaxMeasuredNesting) return;
    WzArray<WzRxObjectPtr> pieces;
    if (pReference->explode(pieces) != eOk) return;
    for (std::uint32_t i = 0; i < pieces.length(); ++i)
    {
        const auto* pPiece = dynamic_cast<const WzDbEntity*>(pieces[i].get());
        if (!pPiece || pPiece->visibility() != 0 || layerHides(pPiece->layerId())) continue;
        if (isOfClass(pPiece, WzDbClass::AcDbOrdinateDimension) || isOfClass(pPiece, WzDbClass::AcDbMText) ||
            isOfClass(pPiece, WzDbClass::AcDbTable) || isOfClass(pPiece, WzDbClass::AcDbAttributeDefinition))
            continue;
        if (isBlockReference(pPiece))
        {
            measureBlockReferencePieces(pPiece, box, depth + 1);
            continue;
        }
        WzGeExtents3d e;
        if (finiteExtents(pPiece, e)) box.add(e);
    }
}
} // namespace

bool CIMGRender::blockReferenceExtents(const WzDbEntity* pReference, WzGePoint3d& minOut, WzGePoint3d& maxOut)
{
    WzGeExtents3d own;
    const bool hasOwn = finiteExtents(pReference, own);
    ExtentsBox box;
    measureBlockReferencePieces(pReference, box, 0);
    if (!box.any)
    {
        if (!hasOwn) return false;
        box.add(own);
    }
    else if (hasOwn)
    {
        box.x0 = std::max(box.x0, own.minPoint().x), box.y0 = std::max(box.y0, own.minPoint().y);
        box.x1 = std::min(box.x1, own.maxPoint().x), box.y1 = std::min(box.y1, own.maxPoint().y);
    }
    minOut = WzGePoint3d(box.x0, box.y0, 0.0);
    maxOut = WzGePoint3d(box.x1, box.y1, 0.0);
    return true;
}

bool CIMGRender::drawingExtents(WzDbDatabase* pDb, WzGePoint3d& minOut, WzGePoint3d& maxOut)
{
    const WzDbObjectPtr pBlockObject =
        (pDb->getTILEMODE() ? pDb->modelSpaceBlockId() : pDb->paperSpaceBlockId()).openOrThrow(WzDb::kForRead);
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pBlockObject.get());
    if (!pBlock) return false;
    ExtentsBox box;
    // Once the box exists, specks below this diagonal do not widen it.
    const auto addUnlessSpeck = [&box](const WzGeExtents3d& e) {
        const WzGePoint3d& a = e.minPoint();
        const WzGePoint3d& b = e.maxPoint();
        if (box.any && std::hypot(b.x - a.x, b.y - a.y) < 1e-4) return;
        box.add(e);
    };
    for (WzDbObjectIteratorPtr it = pBlock->newSortedEntityIterator(true, true, true); !it->done(); it->step(true, true))
    {
        const WzDbObjectPtr pObject = it->entity(WzDb::kForRead, false);
        const auto* pEntity = dynamic_cast<const WzDbEntity*>(pObject.get());
        if (!pEntity || pEntity->isErased() || pEntity->visibility() != 0) continue;
        if (layerHides(pEntity->layerId()) || isOfClass(pEntity, WzDbClass::AcDbHatch)) continue;
        if (isBlockReference(pEntity))
        {
            WzGePoint3d lo, hi;
            if (blockReferenceExtents(pEntity, lo, hi)) addUnlessSpeck(WzGeExtents3d(lo, hi));
            continue;
        }
        if (isOfClass(pEntity, WzDbClass::AcDbMText))
        {
            // A multiline text counts with the pieces it explodes into.
            WzArray<WzRxObjectPtr> pieces;
            if (pEntity->explode(pieces) == eOk && pieces.length() > 0)
            {
                for (std::uint32_t i = 0; i < pieces.length(); ++i)
                {
                    const auto* pPiece = dynamic_cast<const WzDbEntity*>(pieces[i].get());
                    WzGeExtents3d e;
                    if (!pPiece || pPiece->visibility() != 0 || !finiteExtents(pPiece, e)) continue;
                    if (std::hypot(e.maxPoint().x - e.minPoint().x, e.maxPoint().y - e.minPoint().y) >= 1e-4) box.add(e);
                }
                continue;
            }
        }
        WzGeExtents3d e;
        if (finiteExtents(pEntity, e)) addUnlessSpeck(e);
    }
    if (box.any)
    {
        minOut = WzGePoint3d(box.x0, box.y0, 0.0);
        maxOut = WzGePoint3d(box.x1, box.y1, 0.0);
    }
    return box.any;
}

void CIMGRender::hideExcludedLayers(WzDbDatabase* pDb)
{
    if (settings().excludedLayers.empty()) return;
    const WzDbObjectPtr pTableObject = pDb->layerTableId().openOrThrow(WzDb::kForRead);
    const auto* pTable = dynamic_cast<const WzDbSymbolTable*>(pTableObject.get());
    if (!pTable) throw WzError(eNotThatKindOfClass);
    const std::vector<std::string>& excluded = settings().excludedLayers;
    std::vector<bool> matched(excluded.size(), false);
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(true, true); !it->done(); it->step(true, true))
    {
        const WzDbObjectPtr pRecordObject = it->getRecordId().openOrThrow(WzDb::kForRead);
        const auto* pRecord = dynamic_cast<const WzDbLayerTableRecord*>(pRecordObject.get());
        if (!pRecord) continue;
        const std::u16string name = wzconv::fromWzString(pRecord->getName());
        bool hide = false;
        for (std::size_t i = 0; i < excluded.size(); ++i)
            if (wz::platform::compareNoCase(wz::platform::utf8ToUtf16(excluded[i]).c_str(), name.c_str()) == 0)
                hide = matched[i] = true;
        if (!hide) continue;
        const WzDbObjectPtr pWrite = it->getRecordId().openOrThrow(WzDb::kForWrite);
        if (auto* pLayer = dynamic_cast<WzDbLayerTableRecord*>(pWrite.get())) pLayer->setIsOff(true);
    }
    // A name no layer has excludes nothing: most likely a typing error.
    for (std::size_t i = 0; i < excluded.size(); ++i)
        if (!matched[i])
            CQuarvelApp::instance().services().reportWarning(
                WzString(u"EXCLUDELAYER"),
                wzconv::toWzString(u"No layer is named \"" + wz::platform::utf8ToUtf16(excluded[i]) +
                                   u"\": nothing is excluded for it."));
}

namespace
{
// The own entities of the visible views: those of each view's root blocks
// (a block drawn by several views, model space in several viewports,
// counts for each), and one for a root that is no block.
std::uint64_t ownEntitiesOfViews(WzGsDevice* pHelper, const HvRasterDeviceControl& control)
{
    std::uint64_t count = 0;
    std::map<WzDbStub*, std::uint64_t> ofBlock;
    std::vector<WzDbObjectId> roots;
    for (std::uint32_t i = 0; i < pHelper->numViews(); ++i)
    {
        const WzGsView* pView = pHelper->viewAt(i);
        if (!pView || !pView->isVisible() || !control.rootDrawables(pView, roots)) continue;
        for (const WzDbObjectId& drawableId : roots)
        {
            const auto known = ofBlock.find(drawableId.stub());
            if (known != ofBlock.end())
            {
                count += known->second;
                continue;
            }
            std::uint64_t n = 1;
            if (!drawableId.isNull())
            {
                const WzDbObjectPtr pObject = drawableId.open(WzDb::kForRead);
                if (const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get()))
                {
                    n = 0;
                    for (WzDbObjectIteratorPtr it = pBlock->newIterator(true, true); !it->done(); it->step(true, true))
                        ++n;
                }
                ofBlock.emplace(drawableId.stub(), n);
            }
            count += n;
        }
    }
    return count;
}
} // namespace

void CIMGRender::hideViewportBorders(WzGsDevice* pHelper, bool modelSpace)
{
    const std::uint32_t count = pHelper->numViews();
    if (count < 2) return;
    const std::uint32_t border = WzCmEntityColor::outputPalette(CIMGRenderSettings::colorTableEntry(settings().backgroundIndex))[0];
    for (std::uint32_t i = modelSpace ? 0 : 1; i < count; ++i)
    {
        WzGsView* pView = pHelper->viewAt(i);
        if (!pView) continue;
        pView->setViewportBorderVisibility(false);
        pView->setViewportBorderProperties(border, 1);
    }
}

namespace
{
// The control of the raster device module while it is loaded (the views
// of a device of that module are measured through it), else null.
const HvRasterDeviceControl* loadedRasterDeviceControl()
{
    WzRxDynamicLinker* pLinker = rxDynamicLinker();
    if (!pLinker) return nullptr;
    const WzRxModulePtr pModule = pLinker->getModule(WzString(HvRasterDeviceControl::kModuleName));
    return HvRasterDeviceControl::of(pModule.get());
}

// Widens the eye box by the bounds of every viewport of the paper layout
// that is on (the overall viewport, which is the sheet's own view, left
// out): what the viewports show belongs to the layout's extents.
void addViewportBounds(WzDbDatabase* pDb, const WzGeMatrix3d& worldToEye, WzGeExtents3d& eye, bool& any)
{
    const WzDbObjectPtr pBlockObject = pDb->paperSpaceBlockId().open(WzDb::kForRead);
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pBlockObject.get());
    if (!pBlock) return;
    const WzDbObjectPtr pLayoutObject = pBlock->getLayoutId().open(WzDb::kForRead);
    const auto* pLayout = dynamic_cast<const WzDbLayout*>(pLayoutObject.get());
    if (!pLayout) return;
    const WzDbObjectId overall = pLayout->overallViewportId();
    const WzDbObjectIdArray ids = pLayout->viewportIds();
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        if (ids[i] == overall) continue;
        WzDbObjectPtr pObject;
        try
        {
            pObject = ids[i].open(WzDb::kForRead);
        }
        catch (const WzError&)
        {
            continue;  // a viewport that cannot be opened shows nothing
        }
        const auto* pViewport = dynamic_cast<const WzDbViewport*>(pObject.get());
        WzGeExtents3d box;
        if (!pViewport || !pViewport->isOn() || !finiteExtents(pViewport, box)) continue;
        if (!any) eye = WzGeExtents3d();
        eye.addTransformedCorners(box, worldToEye);
        any = true;
    }
}
} // namespace

void CIMGRender::zoomExtents(WzDbDatabase* pDb, WzGsDevice* pHelper)
{
    m_measured = false;
    try
    {
        WzGsView* pView = pHelper->viewAt(0);
        if (!pView) return;
        const WzSmartPtr<WzAbstractViewPE> pViewPE = checkedAbstractViewOf(pView);
        // Measured without making the device's geometry first: the zoom
        // changes the view, so the update makes it again anyway.
        WzGeExtents3d eye;
        bool any = false;
        const HvRasterDeviceControl* pControl = loadedRasterDeviceControl();
        if (!pControl || !pControl->measureViewExtents(pView, eye, any))
        {
            pViewPE->zoomExtents(pView, nullptr, 1.02);
        }
        else
        {
            m_measured = any;
            m_measuredMin = eye.minPoint();
            m_measuredMax = eye.maxPoint();
            if (!pDb->getTILEMODE()) addViewportBounds(pDb, pView->viewingMatrix(), eye, any);
            if (any)
            {
                WzGeBoundBlock3d block;
                block.set(eye.minPoint(), eye.maxPoint());
                pViewPE->zoomExtents(pView, &block, 1.02);
            }
        }
    }
    catch (const WzError&)
    {
    }
    if (settings().usePlotSize && !pDb->getTILEMODE()) applyPlotWindow(pHelper);
}

void CIMGRender::applyPlotWindow(WzGsDevice* pHelper)
{
    WzGsView* pView = pHelper->viewAt(0);
    WzGeMatrix3d toDevice;
    if (!pView || !pView->worldToDeviceMatrix(toDevice)) return;
    const WzGePoint3d a = mapped(toDevice, plotWindowMin);
    const WzGePoint3d b = mapped(toDevice, plotWindowMax);
    const std::int32_t ax = roundSaturated(a.x), ay = roundSaturated(a.y);
    const std::int32_t bx = roundSaturated(b.x), by = roundSaturated(b.y);
    zoomToPixelRect(pHelper, std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
}

bool CIMGRender::zoomToPixelRect(WzGsDevice* pHelper, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    if (std::int64_t(x1) - x0 < 3 || std::int64_t(y1) - y0 < 3) return false;
    WzGsView* pView = pHelper->viewAt(0);
    if (!pView) return false;
    WzGsDCRect device;
    pView->viewport(device);
    const std::int64_t dx0 = std::min(device.m_min.x, device.m_max.x), dx1 = std::max(device.m_min.x, device.m_max.x);
    const std::int64_t dy0 = std::min(device.m_min.y, device.m_max.y), dy1 = std::max(device.m_min.y, device.m_max.y);
    if (dx1 - dx0 < 1 || dy1 - dy0 < 1) return false;
    // The camera moves by the pixel vector between the two centres, taken
    // back into eye coordinates.
    const WzGeMatrix3d toDevice = pView->worldToDeviceMatrix();
    WzGeMatrix3d toWorld = toDevice;
    toWorld.invert();
    const WzGePoint3d wanted = mapped(toWorld, WzGePoint3d(double((std::int64_t(x0) + x1) / 2), double((std::int64_t(y0) + y1) / 2), 0.0));
    const WzGePoint3d centre = mapped(toWorld, WzGePoint3d(double((dx0 + dx1) / 2), double((dy0 + dy1) / 2), 0.0));
    const WzGeMatrix3d toEye = pView->viewingMatrix();
    const WzGePoint3d eyeWanted = mapped(toEye, wanted);
    const WzGePoint3d eyeCentre = mapped(toEye, centre);
    pView->dolly(eyeWanted.x - eyeCentre.x, eyeWanted.y - eyeCentre.y, 0.0);
    const double factor = std::min(double(dy1 - dy0) / double(std::int64_t(y1) - y0),
                                   double(dx1 - dx0) / double(std::int64_t(x1) - x0));
    pView->zoom(factor);
    return true;
}

namespace
{
// Adds to a count that saturates; exact under several threads, a plain load
// and store on one.
void addSaturating(std::atomic<std::uint64_t>& value, std::uint64_t count, bool threads)
{
    std::uint64_t now = value.load(std::memory_order_relaxed);
    const auto sum = [count](std::uint64_t v) { return v > UINT64_MAX - count ? UINT64_MAX : v + count; };
    if (!threads)
    {
        value.store(sum(now), std::memory_order_relaxed);
        return;
    }
    while (!value.compare_exchange_weak(now, sum(now), std::memory_order_relaxed))
    {
    }
}

bool severalThreads() noexcept
{
    return globalThreadCounter().count() > 1;
}
}  // namespace

bool CIMGRender::chargeDraw(std::uint64_t count) const
{
    // Charged per glyph: one thread pays no read-modify-write.
    std::uint64_t left = m_drawsLeft.load(std::memory_order_relaxed);
    if (!severalThreads())
    {
        if (left < count)
        {
            m_drawsLeft.store(0, std::memory_order_relaxed);
            m_overBudget.store(true, std::memory_order_relaxed);
            return false;
        }
        m_drawsLeft.store(left - count, std::memory_order_relaxed);
        return true;
    }
    for (;;)
    {
        // What is left goes to 0 only as it stood: a grant meanwhile is kept.
        const std::uint64_t after = left < count ? 0 : left - count;
        if (m_drawsLeft.compare_exchange_weak(left, after, std::memory_order_relaxed))
        {
            if (left >= count) return true;
            m_overBudget.store(true, std::memory_order_relaxed);
            return false;
        }
    }
}

void CIMGRender::grantDraws(std::uint64_t count) const
{
    const bool threads = severalThreads();
    addSaturating(m_drawsLeft, count, threads);
    addSaturating(m_granted, count, threads);
}

int CIMGRender::renderAndSave(WzDbDatabase* pDb, const std::u16string& outputName, std::u16string& drawError)
{
    drawError.clear();
    m_saveFailure.clear();
    m_timings = CIMGRenderTimings();
    // The image is made and saved through GDI+: it runs at least as long as
    // this call (a converter keeps it running from one image to the next).
    const wz::gdiplus::Session gdiplus;
    using Clock = std::chrono::steady_clock;
    const auto msSince = [](Clock::time_point from) {
        return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
    };
    Clock::time_point mark = Clock::now();
    m_pSurface->beginImage();
    resetMissingGlyphCount();
    m_passBudget = m_drawBudget;
    m_drawsLeft = m_passBudget;
    m_granted = 0;
    m_overBudget = false;
    m_budgetWarning.clear();
    m_measured = false;
    // Nothing changes the drawing while it is measured and drawn: each
    // block's extents are measured once for the whole image.
    const WzDbBlockExtentsMemo blockExtentsOnce;
    // So is each linetype's answer to whether it draws beside a curve.
    const WzDbDrawnBoxMemo drawnBoxLinetypesOnce;
    // Bound before measuring: text measures through the context of its database.
    RenderBinding binding(*this, *m_pSurface);
    setDatabase(pDb, true);
    hideExcludedLayers(pDb);
    computePlotSize(pDb);
    applyDpiSize();
    CIMGRenderSettings& s = settings();
    if (s.width < 1 || s.height < 1 || s.width > kMaxImageSide || s.height > kMaxImageSide ||
        std::int64_t(s.width) * s.height > kMaxImagePixels)
    {
        const std::string text = "The image size " + std::to_string(s.width) + " x " + std::to_string(s.height) +
                                 " is out of range (1 to " + std::to_string(kMaxImageSide) + " a side, at most " +
                                 std::to_string(kMaxImagePixels) + " pixels)";
        drawError = std::u16string(text.begin(), text.end());
        return kStatusBadImageSize;
    }
    const int width = s.width, height = s.height;
    ImageBitmap image(width, height, s.backgroundArgb);
    if (!image.bitmap() || !image.graphics()) return kStatusOutOfMemory;
    m_pSurface->attachGraphics(image.graphics(), width, height, image.pixels());

    WzRxDynamicLinker* pLinker = rxDynamicLinker();
    const WzRxModulePtr pModuleObject =
        pLinker ? pLinker->loadModule(WzString(HvRasterDeviceControl::kModuleName), true) : WzRxModulePtr();
    auto* pModule = dynamic_cast<WzGsModule*>(pModuleObject.get());
    if (!pModule) return kStatusNoView;
    // The raster module's own settings, which a device of another module has not.
    const HvRasterDeviceControl* pControl = HvRasterDeviceControl::of(pModuleObject.get());
    const WzGsDevicePtr pDevice = pModule->createDevice();
    if (!pDevice) return kStatusNoView;
    // One image from one drawing: every drawable is vectorized once, straight
    // into the bitmap, and no graphics cache or display list is kept.
    const bool straight = drawStraightThrough();
    if (pControl) pControl->setDrawStraightThrough(pDevice.get(), straight);
    if (isPlotGeneration())
    {
        // A generated plot is made at the image's resolution: its lineweights
        // become that many device pixels a millimetre.
        if (auto* pProps = dynamic_cast<WzRxDictionary*>(pDevice->properties().get()))
        {
            const WzRxVariantPtr pDpi = WzRxVariant::createObject();
            pDpi->setInt32(s.dpi);
            pProps->putAt(WzString(u"DPI1"), pDpi.get());
        }
    }
    if (!straight && m_blocksCache)
        if (auto* pProps = dynamic_cast<WzRxDictionary*>(pDevice->properties().get()))
        {
            const WzRxVariantPtr pOn = WzRxVariant::createObject();
            pOn->setBool(true);
            pProps->putAt(WzString(u"BlocksCache"), pOn.get());
        }
    if (!straight && pControl) pControl->setRegenThreads(pDevice.get(), m_regenThreads);
    enableGsModel(!straight);
    const WzGsLayoutHelperPtr pHelper = buildActiveLayoutViews(pDevice.get(), this);
    if (!pHelper) return kStatusNoView;
    hideViewportBorders(pHelper.get(), pDb->getTILEMODE());
    if (pHelper->numViews() == 0 || !pHelper->viewAt(0)) return kStatusNoView;
    for (std::uint32_t i = 0; pControl && i < pHelper->numViews(); ++i)
    {
        pControl->setRenderSurface(pHelper->viewAt(i), m_pSurface.get());
        if (!straight && m_displayLists) pControl->setRecordsDisplayLists(pHelper->viewAt(i), true);
    }
    const std::uint32_t background = CIMGRenderSettings::colorTableEntry(s.backgroundIndex);
    pHelper->setBackgroundColor(background);
    pHelper->setLogicalPalette(WzCmEntityColor::outputPalette(background), 256);
    setPaletteBackground(background);
    pHelper->onSize(WzGsDCRect{{0, 0}, {width, height}});
    const std::uint64_t own = pControl ? ownEntitiesOfViews(pHelper.get(), *pControl) : 0;
    const std::uint64_t allowance =
        own > (std::numeric_limits<std::uint64_t>::max() - m_drawBudget) / kDrawsPerOwnEntity
            ? std::numeric_limits<std::uint64_t>::max() - m_drawBudget
            : own * kDrawsPerOwnEntity;
    m_passBudget = m_drawBudget + allowance;
    m_drawsLeft = m_passBudget;
    if (s.zoomType == 0) zoomExtents(pDb, pHelper.get());
    // Measuring and drawing each have the whole budget; each own table
    // grants its cells again as it is drawn again.
    bool spent = drawBudgetSpent();
    const std::uint64_t measuredBudget = passDrawBudget();
    m_drawsLeft = m_passBudget;
    m_granted = 0;
    m_overBudget = false;
    m_timings.setup = msSince(mark);
    mark = Clock::now();
    try
    {
        pHelper->update();
    }
    catch (const WzError& e)
    {
        drawError = wzconv::fromWzString(e.description());
    }
    if (drawError.empty())
    {
        const WzGsUpdateFailure* pFailure =
            pControl ? pControl->lastUpdateFailure(pHelper->underlyingDevice().get()) : nullptr;
        if (pFailure)
        {
            const WzGsUpdateFailure& failure = *pFailure;
            if (failure.code != 0 || !failure.failedViews.empty()) drawError = wzconv::fromWzString(failure.text);
            if (drawError.empty() && (failure.code != 0 || !failure.failedViews.empty()))
                drawError = u"a view could not be drawn";
            if (drawError.empty() && failure.drawableErrors > 0)
            {
                const std::string text = std::to_string(failure.drawableErrors) + " object(s) could not be drawn";
                drawError = std::u16string(text.begin(), text.end());
                if (!failure.firstDrawableErrors.empty())
                {
                    const WzGsUpdateFailure::DrawableFailure& first = failure.firstDrawableErrors.front();
                    drawError += u" (first: " + wzconv::fromWzString(WzError(first.code).description()) + u")";
                }
            }
        }
    }
    spent = spent || drawBudgetSpent();
    if (spent)
    {
        const std::string text = "The drawing asks for more than " +
                                 std::to_string(std::max(measuredBudget, passDrawBudget())) +
                                 " objects to be drawn: the rest is not drawn";
        m_budgetWarning = std::u16string(text.begin(), text.end());
        // Sent as a warning of its own group, like the converter's other
        // warnings, so that the host shows it beside the image.
        if (WzDbHostAppServices* pServices = pDb->appServices())
            pServices->reportWarning(WzString(u"DRAWBUDGET"), WzString(m_budgetWarning.c_str()));
    }
    m_timings.update = msSince(mark);
    mark = Clock::now();
    m_pSurface->attachGraphics(nullptr, 0, 0);
    image.deleteGraphics();
    // An image that cannot be turned is not saved unturned.
    if (!image.rotateFlip(rotateFlipType(s.rotateType))) return kStatusOutOfMemory;

    const std::u16string name = imageOutputName(outputName, s.imageFormat);
    int status = 0;
    if (s.imageFormat < 0 || s.imageFormat > 4)
        status = kStatusUnknownImageFormat;
    else
    {
        // The colour mode turns a BMP grey before it is written.
        if (s.colorMode != 0 && s.imageFormat == 0) hvGrayPixels(image.pixels(), image.pixelCount());
        status = saveImage(name, image.pixels(), image.width(), image.height());
    }
    m_timings.encode = msSince(mark);
    return status;
}

int CIMGRender::saveImage(const std::u16string& name, const std::uint32_t* pPixels, int width, int height)
{
    m_saveFailure.clear();
    const CIMGRenderSettings& s = settings();
    wz::platform::WzImageSaveOptions options;
    options.jpegQuality = s.quality;
    options.dpi = s.dpiSizing == 1 && s.dpi > 0 ? s.dpi : 0;
    std::vector<std::string> warnings;
    const wz::platform::WzImageFileError error =
        wz::platform::saveImageFile(wz::platform::pathToNative(name), static_cast<wz::platform::WzImageFormat>(s.imageFormat),
                                    wz::platform::WzImagePixels{pPixels, width, height}, options, &warnings);
    for (const std::string& warning : warnings)
        CQuarvelApp::instance().services().warning(WzString(wz::platform::utf8ToUtf16(warning).c_str()));
    if (!error) return 0;
    m_saveFailure = wz::platform::utf8ToUtf16(error.text);
    switch (error.kind)
    {
    case wz::platform::WzImageFileError::kFolderMissing: return kStatusFileNotFound;
    case wz::platform::WzImageFileError::kOutOfMemory: return kStatusOutOfMemory;
    default: return kStatusWriteFailed;
    }
}

bool CIMGRender::importDwf(const std::u16string& path, WzSmartPtr<WzDbDatabase>& rpDb, std::u16string& reason)
{
    rpDb = nullptr;
    reason.clear();
    const WzRxObjectPtr pObject = CQuarvelApp::instance().services().createDatabase(true, 0);
    rpDb = WzSmartPtr<WzDbDatabase>(dynamic_cast<WzDbDatabase*>(pObject.get()));
    if (!rpDb) return false;
    try
    {
        // The import fills a new drawing: its tables, dictionaries and layouts.
        rpDb->createDefaultObjects(0);
        HV_DWF_IMPORT::WzDwfImportPtr pImporter = loadDwfImportModule();
        if (!pImporter)
        {
            reason = u"the DWF import module is not part of this program";
            return false;
        }
        putDwfProperty(*pImporter, u"Database", rpDb.get());
        putDwfProperty(*pImporter, u"DwfPath", dwfStringValue(path).get());
        putDwfProperty(*pImporter, u"Password", dwfStringValue(std::u16string()).get());
        putDwfProperty(*pImporter, u"PaperWidth", dwfDoubleValue(297.0).get());
        putDwfProperty(*pImporter, u"PaperHeight", dwfDoubleValue(210.0).get());
        // A failed import is a failed load: the database holds nothing of the file.
        if (pImporter->import() != 0)
        {
            reason = wzconv::fromWzString(pImporter->resultMessage());
            return false;
        }
        pImporter = nullptr;
        rpDb->closeInput();
        return true;
    }
    catch (const WzError& e)
    {
        reason = u"the DWF import failed: " + wzconv::fromWzString(e.description());
        return false;
    }
    catch (const std::bad_alloc&)
    {
        reason = u"out of memory";
        return false;
    }
    catch (...)
    {
        reason = u"the DWF import failed";
        return false;
    }
}

std::u16string imageOutputName(const std::u16string& name, int imageFormat)
{
    std::u16string out = name;
    const std::size_t dot = out.rfind(u'.');
    // Only a dot of the file's own name starts an extension: "a.b/c" is the
    // file c in the folder a.b, not a.png beside it.
    const std::size_t separator = out.find_last_of(u"/\\");
    const bool inName = separator == std::u16string::npos || dot > separator;
    if (dot != std::u16string::npos && inName && out.size() - dot - 1 == 3) out.erase(dot);
    static const char16_t* const kExtensions[] = {u".bmp", u".jpg", u".gif", u".png", u".tif"};
    if (imageFormat >= 0 && imageFormat <= 4) out += kExtensions[imageFormat];
    return out;
}

const char16_t* imageMimeType(int imageFormat)
{
    static const char16_t* const kTypes[] = {u"image/bmp", u"image/jpeg", u"image/gif", u"image/png", u"image/tiff"};
    return imageFormat >= 0 && imageFormat <= 4 ? kTypes[imageFormat] : nullptr;
}

void failImageBuffersAfter(int allowed) { g_imageBuffersLeft.store(allowed < 0 ? -1 : allowed); }

int rotateFlipType(int rotateType)
{
    // Codes 0..15 map to the eight rotate-and-flip types; any other code
    // turns nothing.
    static const int kTypes[16] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 7, 4, 5, 2, 3, 0, 1};
    return rotateType >= 0 && rotateType < 16 ? kTypes[rotateType] : 0;
}
