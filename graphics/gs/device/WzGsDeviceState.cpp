// The device's own part of a saved graphics state: the palette, background
// colour and output rectangle in a settings section, one section per view
// (its camera, viewport, border, clipping, lineweight table, settings and
// frozen layers), one section per model its views draw (the
// handles of the drawables that name it, then its node runs, containers
// after the entities they list), then a
// trailer section.

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/persist/WzGsNodeChain.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "gi/gsinterface/WzGsFiler.h"
#include "runtime/errors/WzError.h"

namespace
{
// More entries than any palette of the system; a larger count is damage.
constexpr std::int32_t kGsMaxSavedPalette = 65536;
// Entries of a view's lineweight table at most (one per lineweight index).
constexpr std::int32_t kGsMaxLineweights = 256;
// Sections one load walks at most (a filer that never ends is damage).
constexpr std::uint32_t kGsMaxLoadSections = 1u << 20;
// Drawables a model section names at most.
constexpr std::int32_t kGsMaxModelIds = 1 << 20;

double gsReadFinite(WzGsFiler& filer)
{
    const double v = filer.readDouble();
    if (!std::isfinite(v)) throw WzError(eInvalidInput);
    return v;
}

WzGePoint3d gsReadPoint(WzGsFiler& filer)
{
    const double x = gsReadFinite(filer), y = gsReadFinite(filer), z = gsReadFinite(filer);
    return WzGePoint3d(x, y, z);
}

void gsWritePoint(WzGsFiler& filer, double x, double y, double z)
{
    filer.writeDouble(x);
    filer.writeDouble(y);
    filer.writeDouble(z);
}

// What a view record holds beyond its camera and viewport: the border,
// front and back clipping, the clip region (device polygons), the
// lineweight table, the background and visual style ids and the frozen
// layers.
struct GsViewExtras
{
    std::uint32_t borderColor = 0;
    std::int32_t borderWeight = 0;
    bool borderVisible = false;
    double frontClip = 0.0;
    double backClip = 0.0;
    bool frontClipped = false;
    bool backClipped = false;
    std::vector<std::int32_t> clipCounts;
    std::vector<WzGePoint2d> clipPoints;
    std::vector<std::uint8_t> lineweights;
    WzDbObjectId background;
    WzDbObjectId visualStyle;
    std::vector<WzDbObjectId> frozenLayers;
};

void gsWriteViewExtras(WzGsFiler& filer, const WzGsViewImpl& view)
{
    std::uint32_t color = 0;
    std::int32_t weight = 0;
    view.viewportBorderProperties(color, weight);
    filer.writeInt32(std::int32_t(color));
    filer.writeInt32(weight);
    filer.writeBool(view.isViewportBorderVisible());
    filer.writeDouble(view.frontClip());
    filer.writeDouble(view.backClip());
    filer.writeBool(view.isFrontClipped());
    filer.writeBool(view.isBackClipped());
    std::vector<std::int32_t> counts;
    std::vector<WzGePoint2d> points;
    view.viewportClipRegion(counts, points);
    filer.writeInt32(std::int32_t(counts.size()));
    for (const std::int32_t n : counts) filer.writeInt32(n);
    filer.writeInt32(std::int32_t(points.size()));
    for (const WzGePoint2d& pt : points)
    {
        filer.writeDouble(pt.x);
        filer.writeDouble(pt.y);
    }
    const std::vector<std::uint8_t>& lineweights = view.lineweightEnum();
    filer.writeInt32(std::int32_t(lineweights.size()));
    for (const std::uint8_t w : lineweights) filer.writeInt32(w);
    filer.writeHandle(view.background());
    filer.writeHandle(view.visualStyle());
    filer.writeInt32(std::int32_t(view.frozenLayers().size()));
    for (const WzDbObjectId& id : view.frozenLayers()) filer.writeHandle(id);
}

// Whether the load takes the view's record back: it refuses a clip-region
// point that is not finite (the view takes any, and a huge paper-space
// boundary can give one).
bool gsViewRecordLoads(const WzGsViewImpl& view)
{
    std::vector<std::int32_t> counts;
    std::vector<WzGePoint2d> points;
    view.viewportClipRegion(counts, points);
    return std::all_of(points.begin(), points.end(),
                       [](const WzGePoint2d& pt) { return std::isfinite(pt.x) && std::isfinite(pt.y); });
}

// A count read back: refused when negative, above the cap, or when its
// items (each at least itemBytes) cannot lie in the section's bytes left.
std::int32_t gsReadCount(WzGsFiler& filer, std::int32_t cap, std::uint64_t itemBytes)
{
    const std::int32_t n = filer.readInt32();
    if (n < 0 || n > cap || std::uint64_t(n) * itemBytes > filer.sectionBytesLeft()) throw WzError(eInvalidInput);
    return n;
}

// Reads what gsWriteViewExtras wrote, whole; a region whose counts do not
// add up to its points or a lineweight above 255 is damage. A frozen layer
// the database no longer names (or a stream saved without one) is left out.
GsViewExtras gsReadViewExtras(WzGsFiler& filer)
{
    GsViewExtras e;
    e.borderColor = std::uint32_t(filer.readInt32());
    e.borderWeight = filer.readInt32();
    e.borderVisible = filer.readBool();
    // The distances as the view took them (any double: a damaged viewport
    // may hand over an infinite or NaN one), so that a saved view loads.
    e.frontClip = filer.readDouble();
    e.backClip = filer.readDouble();
    e.frontClipped = filer.readBool();
    e.backClipped = filer.readBool();
    const std::int32_t polygons = gsReadCount(filer, kGsMaxModelIds, 4);
    std::uint64_t total = 0;
    for (std::int32_t k = 0; k < polygons; ++k)
    {
        const std::int32_t n = filer.readInt32();
        if (n < 0) throw WzError(eInvalidInput);
        total += std::uint64_t(n);
        e.clipCounts.push_back(n);
    }
    const std::int32_t points = gsReadCount(filer, kGsMaxModelIds, 16);
    if (std::uint64_t(points) != total) throw WzError(eInvalidInput);
    for (std::int32_t k = 0; k < points; ++k)
    {
        const double x = gsReadFinite(filer), y = gsReadFinite(filer);
        e.clipPoints.emplace_back(x, y);
    }
    const std::int32_t lineweights = gsReadCount(filer, kGsMaxLineweights, 4);
    for (std::int32_t k = 0; k < lineweights; ++k)
    {
        const std::int32_t w = filer.readInt32();
        if (w < 0 || w > 255) throw WzError(eInvalidInput);
        e.lineweights.push_back(std::uint8_t(w));
    }
    e.background = filer.readHandle();
    e.visualStyle = filer.readHandle();
    const std::int32_t frozen = gsReadCount(filer, kGsMaxModelIds, 1);
    for (std::int32_t k = 0; k < frozen; ++k)
        if (const WzDbObjectId id = filer.readHandle(); !id.isNull()) e.frozenLayers.push_back(id);
    return e;
}

void gsApplyViewExtras(WzGsViewImpl& view, const GsViewExtras& e)
{
    view.setViewportBorderProperties(e.borderColor, e.borderWeight);
    view.setViewportBorderVisibility(e.borderVisible);
    view.setFrontClip(e.frontClip);
    view.setBackClip(e.backClip);
    view.setEnableFrontClip(e.frontClipped);
    view.setEnableBackClip(e.backClipped);
    view.setViewportClipRegion(std::int32_t(e.clipCounts.size()), e.clipCounts.data(), e.clipPoints.data(),
                               e.clipPoints.size());
    view.setLineweightEnum(std::int32_t(e.lineweights.size()), e.lineweights.data());
    view.setBackground(e.background);
    view.setVisualStyle(e.visualStyle);
    view.clearFrozenLayers();
    for (const WzDbObjectId& id : e.frozenLayers) view.freezeLayer(id);
}

// A model the views draw, with the view that first draws it and the handles
// of its drawables (each once, in view order).
struct GsSavedModel
{
    const WzGsViewImpl* pView = nullptr;
    std::vector<WzDbObjectId> ids;
};
}  // namespace

bool WzGsBaseVectorizeDevice::saveDeviceState(WzGsFiler* pFiler)
{
    if (!pFiler) return canSaveState();
    if (pFiler->isSectionEnabled(WzGsFiler::kDeviceSettingsSection))
    {
        pFiler->beginSection(WzGsFiler::kDeviceSettingsSection);
        pFiler->writeInt32(static_cast<std::int32_t>(m_logicalPalette.size()));
        for (const std::uint32_t c : m_logicalPalette) pFiler->writeInt32(static_cast<std::int32_t>(c));
        pFiler->writeInt32(static_cast<std::int32_t>(m_backgroundColor));
        pFiler->writeInt32(m_outputRect.m_min.x);
        pFiler->writeInt32(m_outputRect.m_min.y);
        pFiler->writeInt32(m_outputRect.m_max.x);
        pFiler->writeInt32(m_outputRect.m_max.y);
        const bool extra = saveExtraState(*pFiler);
        pFiler->endSection();
        if (!extra) return false;
    }
    if (pFiler->isSectionEnabled(WzGsFiler::kDeviceViewSection))
        for (std::size_t i = 0; i < m_views.size(); ++i)
        {
            const WzGsViewImpl& view = *m_views[i];
            // A record its load would refuse stays out of the stream: the
            // loading device keeps that view as it has it, as it keeps a view
            // the stream does not name.
            if (!gsViewRecordLoads(view)) continue;
            pFiler->beginSection(WzGsFiler::kDeviceViewSection);
            pFiler->writeInt32(static_cast<std::int32_t>(i));
            const WzGePoint3d position = view.position(), target = view.target();
            const WzGeVector3d up = view.upVector();
            gsWritePoint(*pFiler, position.x, position.y, position.z);
            gsWritePoint(*pFiler, target.x, target.y, target.z);
            gsWritePoint(*pFiler, up.x, up.y, up.z);
            pFiler->writeDouble(view.storedFieldWidth());
            pFiler->writeDouble(view.storedFieldHeight());
            pFiler->writeBool(view.isPerspective());
            pFiler->writeDouble(view.lensLength());
            WzGePoint2d lowerLeft, upperRight;
            view.viewport(lowerLeft, upperRight);
            for (const double v : {lowerLeft.x, lowerLeft.y, upperRight.x, upperRight.y}) pFiler->writeDouble(v);
            gsWriteViewExtras(*pFiler, view);
            pFiler->endSection();
        }
    if (pFiler->isSectionEnabled(WzGsFiler::kDeviceModelSection))
    {
        // Ordered by address: a second save of the same device writes its
        // models in the same order.
        std::map<WzGsBaseModel*, GsSavedModel> models;
        for (const WzSmartPtr<WzGsViewImpl>& pView : m_views)
            for (const DrawableHolder& h : pView->drawables())
            {
                if (h.drawableId.isNull() || !h.model) continue;
                GsSavedModel& m = models[h.model.get()];
                if (!m.pView) m.pView = pView.get();
                if (std::find(m.ids.begin(), m.ids.end(), h.drawableId) == m.ids.end()) m.ids.push_back(h.drawableId);
            }
        for (const auto& [pModel, saved] : models)
        {
            pFiler->beginSection(WzGsFiler::kDeviceModelSection);
            pFiler->writeInt32(static_cast<std::int32_t>(saved.ids.size()));
            for (const WzDbObjectId& id : saved.ids) pFiler->writeHandle(id);
            // Layers first: an entity's recordings name its layers' nodes;
            // containers after the entities their lists name; blocks last: a
            // block node names the references that draw it.
            if (!saveGsNodesChain(pModel->firstNode(WzGsNode::kLayerNode), *pFiler, nullptr) ||
                !saveGsNodesChain(pModel->firstNode(WzGsNode::kMaterialNode), *pFiler, nullptr) ||
                !saveGsNodesChain(pModel->firstNode(WzGsNode::kEntityNode), *pFiler, nullptr) ||
                !saveGsNodesChain(pModel->firstNode(WzGsNode::kContainerNode), *pFiler, nullptr, this) ||
                !saveGsNodesChain(pModel->firstNode(WzGsNode::kBlockNode), *pFiler, nullptr))
                return false;
            pFiler->endSection();
        }
    }
    if (pFiler->isSectionEnabled(WzGsFiler::kDeviceTrailerSection))
    {
        pFiler->beginSection(WzGsFiler::kDeviceTrailerSection);
        const bool trailer = saveTrailerState(*pFiler);
        pFiler->endSection();
        if (!trailer) return false;
    }
    return true;
}

bool WzGsBaseVectorizeDevice::loadDeviceState(WzGsFiler* pFiler)
{
    if (!pFiler) return canSaveState();
    // The models whose nodes the stream held, for the steps after the last
    // section.
    std::vector<WzGsBaseModel*> loaded;
    for (std::uint32_t n = 0;; ++n)
    {
        if (n == kGsMaxLoadSections) throw WzError(eInvalidInput);
        const std::int32_t tag = pFiler->readSectionHeader();
        if (tag == WzGsFiler::kEndOfFile) break;
        if (tag == WzGsFiler::kDeviceSettingsSection)
        {
            const std::int32_t count = pFiler->readInt32();
            if (count < 0 || count > kGsMaxSavedPalette) throw WzError(eInvalidInput);
            std::vector<std::uint32_t> palette(static_cast<std::size_t>(count));
            for (std::uint32_t& c : palette) c = static_cast<std::uint32_t>(pFiler->readInt32());
            const auto background = static_cast<std::uint32_t>(pFiler->readInt32());
            WzGsDCRect rect;
            rect.m_min.x = pFiler->readInt32();
            rect.m_min.y = pFiler->readInt32();
            rect.m_max.x = pFiler->readInt32();
            rect.m_max.y = pFiler->readInt32();
            if (!loadExtraState(*pFiler)) return false;
            pFiler->checkSectionEnd();
            m_logicalPalette = std::move(palette);
            m_backgroundColor = background;
            // The views follow the rectangle as after a resize; the device
            // is drawn again with what was loaded.
            onSize(rect);
            invalidate();
        }
        else if (tag == WzGsFiler::kDeviceViewSection)
        {
            const std::int32_t index = pFiler->readInt32();
            if (index < 0) throw WzError(eInvalidInput);
            const WzGePoint3d position = gsReadPoint(*pFiler), target = gsReadPoint(*pFiler);
            const WzGePoint3d up = gsReadPoint(*pFiler);
            const double width = gsReadFinite(*pFiler), height = gsReadFinite(*pFiler);
            const bool perspective = pFiler->readBool();
            const double lens = gsReadFinite(*pFiler);
            const double x0 = gsReadFinite(*pFiler), y0 = gsReadFinite(*pFiler);
            const double x1 = gsReadFinite(*pFiler), y1 = gsReadFinite(*pFiler);
            const GsViewExtras extras = gsReadViewExtras(*pFiler);
            pFiler->checkSectionEnd();
            // A camera no view could have had, or a viewport outside the
            // device's unit square, is damage.
            const WzGeVector3d direction = target - position, upVector = up - WzGePoint3d::kOrigin;
            if (width <= 0 || height <= 0 || lens <= 0 || direction.isZeroLength() || upVector.isZeroLength() ||
                upVector.isParallelTo(direction) || !(0 <= x0 && x0 < x1 && x1 <= 1) || !(0 <= y0 && y0 < y1 && y1 <= 1))
                throw WzError(eInvalidInput);
            // A view this device does not have is passed over.
            if (static_cast<std::size_t>(index) >= m_views.size()) continue;
            WzGsViewImpl& view = *m_views[static_cast<std::size_t>(index)];
            view.setLensLength(lens);
            view.setView(position, target, upVector, width, height, perspective ? 1 : 0);
            view.setViewport(WzGePoint2d(x0, y0), WzGePoint2d(x1, y1));
            gsApplyViewExtras(view, extras);
            continue;
        }
        else if (tag == WzGsFiler::kDeviceModelSection)
        {
            const std::int32_t count = pFiler->readInt32();
            if (count < 0 || count > kGsMaxModelIds) throw WzError(eInvalidInput);
            std::vector<WzDbObjectId> ids;
            for (std::int32_t k = 0; k < count; ++k) ids.push_back(pFiler->readHandle());
            // The model of this device that draws one of the drawables.
            WzGsBaseModel* pModel = nullptr;
            const WzGsViewImpl* pModelView = nullptr;
            for (const WzSmartPtr<WzGsViewImpl>& pView : m_views)
            {
                for (const DrawableHolder& h : pView->drawables())
                    if (h.model && !h.drawableId.isNull() &&
                        std::find(ids.begin(), ids.end(), h.drawableId) != ids.end())
                    {
                        pModel = h.model.get();
                        pModelView = pView.get();
                        break;
                    }
                if (pModel) break;
            }
            // None of its drawables is drawn here: its nodes have no place.
            if (!pModel)
            {
                pFiler->skipSection();
                continue;
            }
            if (!loadGsNodesChain(*pModel, *pFiler, nullptr, pModelView)) return false;
            pFiler->checkSectionEnd();
            if (std::find(loaded.begin(), loaded.end(), pModel) == loaded.end()) loaded.push_back(pModel);
        }
        else if (tag == WzGsFiler::kDeviceTrailerSection)
        {
            if (!loadTrailerState(*pFiler)) return false;
            pFiler->checkSectionEnd();
        }
        else
        {
            pFiler->skipSection();
        }
    }
    // Every node of the stream is there: the containers index their listed
    // children again.
    for (WzGsBaseModel* pModel : loaded)
        for (WzGsNode* p = pModel->firstNode(WzGsNode::kContainerNode); p; p = p->nextNode())
            if (auto* pContainer = dynamic_cast<WzGsContainerNode*>(p); pContainer && !pContainer->finishLoad(pFiler))
                return false;
    return true;
}
