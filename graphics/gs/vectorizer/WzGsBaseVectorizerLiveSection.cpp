// Live sections in the view vectorizer: a sectionable drawable drawn as the
// lists of what the section cuts from it, the foreground with its own
// transparencies.

#include "graphics/gs/vectorizer/WzGsBaseVectorizer.h"

#include "database/meshes/WzGiSectionGeometryManager.h"
#include "gi/WzGiDrawableDesc.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "runtime/errors/WzError.h"

void WzGsBaseVectorizer::setSectionGeometry(WzRxObject* pSection, bool /*multipleViewports*/)
{
    m_pLiveSection = WzSmartPtr<WzGiDrawable>(dynamic_cast<WzGiDrawable*>(pSection));
    m_pSectionMap = nullptr;
    if (m_pLiveSection)
        if (WzGsBaseVectorizeDevice* pDevice = boundDevice()) m_pSectionMap = pDevice->sectionMap();
}

std::uint32_t WzGsBaseVectorizer::sectionTransparency(std::int32_t percentage) noexcept
{
    const double alpha = (100.0 - double(percentage)) * 0.01;
    if (alpha < 0.0) return 0x2000000u;
    if (alpha > 1.0) return 0x20000FFu;
    return 0x2000000u + std::uint32_t(alpha * 255.0);
}

bool WzGsBaseVectorizer::drawSectionGeometry(WzGiDrawable* pDrawable, bool& drawn)
{
    WzGsBaseVectorizeDevice* pDevice = boundDevice();
    if (!pDevice || !pDrawable || !m_pLiveSection) return false;
    const WzRxObjectPtr pManagerObject = pDevice->sectionGeometryManager();
    auto* pManager = dynamic_cast<WzGiSectionGeometryManager*>(pManagerObject.get());
    if (!pManager) return false;
    // The world geometry's own transform, the reference's included. Asking
    // for it marks what is being recorded as depending on where it is
    // placed: a shared block definition cut here is then given up, and each
    // of its references draws (and is cut) where it stands.
    const WzGeMatrix3d xform = getModelToWorldTransform();
    if (regenAbort())
    {
        drawn = false;
        return true;
    }
    if (m_pSectionMap && pDrawable->isPersistent())
    {
        auto* pMap = dynamic_cast<WzGiSectionGeometryMap*>(m_pSectionMap.get());
        if (!pMap) throw WzError(eNotThatKindOfClass);
        const WzGiSectionGeometry* pGeometry =
            pMap->sectionGeometry(m_pLiveSection.get(), currentDrawableDesc(), pDrawable, xform);
        if (!pGeometry) return false;
        drawn = drawSectionLists(*pGeometry);
        return true;
    }
    WzGiSectionGeometry geometry;
    if (!pManager->generateSectionGeometry(m_pLiveSection.get(), pDrawable, xform, geometry)) return false;
    drawn = drawSectionLists(geometry);
    return true;
}

bool WzGsBaseVectorizer::drawSectionLists(const WzGiSectionGeometry& geometry)
{
    // Traits, the option bit and the guard against cutting the lists again
    // come back on every exit.
    struct Restore
    {
        WzGsBaseVectorizer& v;
        WzGiSubEntityTraitsData traits;
        std::uint32_t transparencyBit;
        bool drawingLists;
        ~Restore()
        {
            v.m_traits = traits;
            v.m_changed = kWzGiAllChanged;
            v.m_flags = (v.m_flags & ~kOptSectionTransparency) | transparencyBit;
            v.m_drawingSectionLists = drawingLists;
        }
    } restore{*this, m_traits, m_flags & kOptSectionTransparency, m_drawingSectionLists};
    m_drawingSectionLists = true;

    drawList(geometry.m_background);
    if (m_pCurrentModel)
    {
        const WzGsBaseModel::Sectioning& sectioning = m_pCurrentModel->sectioning();
        if (sectioning.enabled && !sectioning.points.empty())
        {
            // The model's section shows the cut in its own visual style.
            if (sectioning.visualStyle.isNull()) return true;
            if (sectioning.visualStyle != m_traits.m_visualStyleId) setVisualStyle(sectioning.visualStyle);
        }
    }
    if (!geometry.m_foreground.isEmpty())
    {
        m_flags |= kOptSectionTransparency;
        m_sectionTransparencies[0] = sectionTransparency(geometry.m_faceTransparency);
        m_sectionTransparencies[1] = sectionTransparency(geometry.m_edgeTransparency);
        drawList(geometry.m_foreground);
    }
    drawList(geometry.m_boundary);
    drawList(geometry.m_fill);
    return true;
}

bool WzGsBaseVectorizer::drawList(const WzArray<WzSmartPtr<WzDbEntity>>& list)
{
    bool all = true;
    for (std::uint32_t i = 0; i < list.length(); ++i)
    {
        WzDbEntity* pEntity = list[i].get();
        if (!pEntity) continue;
        const std::int64_t marker = selectionMarker();
        struct MarkerBack
        {
            WzGsBaseVectorizer& v;
            std::int64_t marker;
            ~MarkerBack() { v.setSelectionMarkerValue(marker); }
        } back{*this, marker};
        draw(pEntity);
        all = all && !regenAbort();
    }
    return all;
}
