// The device's own part of a saved graphics state: the palette, background
// colour and output rectangle in a settings section, then a trailer section.

#include <vector>

#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "gi/gsinterface/WzGsFiler.h"
#include "runtime/errors/WzError.h"

namespace
{
// More entries than any palette of the system; a larger count is damage.
constexpr std::int32_t kGsMaxSavedPalette = 65536;
// Sections one load walks at most (a filer that never ends is damage).
constexpr std::uint32_t kGsMaxLoadSections = 1u << 20;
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
