// The device's own part of a saved graphics state: the palette, background
// colour and output rectangle in a settings section, one section per model
// its views draw (the handles of the drawables that name it, then its node
// runs), then a trailer section.

#include <algorithm>
#include <map>
#include <vector>

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/persist/WzGsNodeChain.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "gi/gsinterface/WzGsFiler.h"
#include "runtime/errors/WzError.h"

namespace
{
// More entries than any palette of the system; a larger count is damage.
constexpr std::int32_t kGsMaxSavedPalette = 65536;
// Sections one load walks at most (a filer that never ends is damage).
constexpr std::uint32_t kGsMaxLoadSections = 1u << 20;
// Drawables a model section names at most.
constexpr std::int32_t kGsMaxModelIds = 1 << 20;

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
            // Layers first: an entity's recordings name its layers' nodes.
            if (!saveGsNodesChain(pModel->firstNode(WzGsNode::kLayerNode), *pFiler, nullptr) ||
                !saveGsNodesChain(pModel->firstNode(WzGsNode::kMaterialNode), *pFiler, nullptr) ||
                !saveGsNodesChain(pModel->firstNode(WzGsNode::kEntityNode), *pFiler, nullptr))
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
    return true;
}
