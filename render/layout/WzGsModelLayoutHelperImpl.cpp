// The model layout helper: one view per "*Active" viewport record, the
// lineweight display of its views kept in step with LWDISPLAY and
// LWDISPSCALE, and the active view following the viewport table's active
// record.

#include <cmath>

#include "database/layouts/WzDbLayout.h"
#include "database/objects/WzDbGeoData.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "render/geo/WzDbGeoDataMarker.h"
#include "render/layout/WzGsLayoutHelperBase.h"
#include "runtime/host/WzDbHostAppServices.h"

namespace
{
WzDbGsLinkReactorMSPtr makeModelLink(void*, WzGsView* pView, const WzDbObjectId& viewportId)
{
    // Model links need no helper state, so the owner argument goes unused and the plain link class
    // is enough.
    return WzRxObjectImpl<WzDbGsLinkReactorMS>::createObject(pView, viewportId);
}

// Takes m_int, m_links and the active view handling from the base and adds the lineweight state,
// the geographic marker and the viewport table to follow. It serves as its own callback, which
// enableLinks installs in m_int.
class WzGsModelLayoutHelperImpl : public WzGsLayoutHelperBase<WzGsModelLayoutHelper>,
                                  public WzGsLayoutHelperIntCallback
{
public:
    ~WzGsModelLayoutHelperImpl() override
    {
        // Nothing may throw out of here: a viewport that no longer opens
        // simply keeps no link.
        try
        {
            // Viewports record the views that present them, so the links are undone while the
            // device is still held.
            if (m_int.device && m_int.linksEnabled()) m_links.removeAll();
        }
        catch (...)
        {
        }
        // m_int lives in the base and outlives this part of the object; a callback left in place
        // would point into a destroyed object.
        m_int.callback = nullptr;
        m_geoMarker.removeFromAllViews();
        forgetViewportViews();
    }

    void attach(WzGsDevice* pDevice, const WzDbObjectId& layoutId) { m_int.attach(pDevice, layoutId); }

    // --- view list ---
    void addView(WzGsView* pView) override
    {
        dev();
        if (m_geoMarkerShown) m_geoMarker.addView(pView, m_int.gsModel.get());
        dev()->addView(pView);
        // The link keeps an uncounted view pointer, so it is made only once the device holds the
        // view. If the view's viewport does not open, the view is still added, just without a
        // link.
        if (m_int.linksEnabled()) m_links.add(pView, &makeModelLink, this);
    }
    void insertView(std::uint32_t index, WzGsView* pView) override
    {
        // followInsert needs the count as it was before the device's list grew.
        const std::uint32_t before = m_int.viewCount();
        if (m_geoMarkerShown) m_geoMarker.addView(pView, m_int.gsModel.get());
        dev()->insertView(index, pView);
        followInsert(index, before);
        if (m_int.linksEnabled()) m_links.add(pView, &makeModelLink, this);
    }
    bool eraseView(WzGsView* pView) override
    {
        // Looked up now because the view has no position once it is erased; -1 means it was not in
        // the list.
        const std::int32_t index = m_int.indexOf(pView);
        if (m_geoMarkerShown) m_geoMarker.removeView(pView);
        // The link goes before the device lets go of the view, so no viewport keeps pointing at a
        // released one.
        if (m_int.linksEnabled()) m_links.remove(pView);
        const bool erased = dev()->eraseView(pView);
        if (erased) followErase(index);
        return erased;
    }
    bool eraseViewAt(std::uint32_t index) override
    {
        // The marker and links are keyed by view, not by index, so the view must be fetched while
        // it still stands at this index. An index past the end skips both steps and is left to the
        // device to answer.
        if (m_geoMarkerShown && index < m_int.viewCount()) m_geoMarker.removeView(m_int.viewAt(index));
        if (m_int.linksEnabled() && index < m_int.viewCount()) m_links.remove(m_int.viewAt(index));
        const bool erased = dev()->eraseViewAt(index);
        if (erased) followErase(static_cast<std::int32_t>(index));
        return erased;
    }
    void eraseAllViews() override
    {
        if (m_geoMarkerShown) m_geoMarker.removeFromAllViews();
        if (m_int.linksEnabled())
        {
            m_links.removeAll();
            // Without the callback, changes to the viewport table no longer reach objectModified
            // until enableLinks sets it again.
            m_int.callback = nullptr;
        }
        dev()->eraseAllViews();
        m_int.activeViewIndex = 0;
    }

    void update(WzGsDCRect* pRect = nullptr) override
    {
        dev();
        WzGiContextForDbDatabase* pContext = m_int.context();
        WzDbDatabase* pDb = m_int.database;
        if (!pDb) throw WzError(eNoDatabase);
        updateGeoMarker(pDb);
        const bool lwDisplay = pDb->getLWDISPLAY();
        WzDbHostAppServices* pServices = pDb->appServices();
        // The fallback equals the initial m_lastLineweightScale, so a first update without host
        // services and with lineweights off counts as unchanged.
        const double lwScale = pServices ? pServices->getLWDISPSCALE() : 0.55;
        const bool refresh = pContext->isModelLineweightRefresh();
        const bool plot = pContext->isPlotGeneration();
        const bool same = lwDisplay == m_lastLineweightDisplay && std::fabs(lwScale - m_lastLineweightScale) <= 1e-10;
        // Boils down to two rules. A plotting update never touches lineweights here. Otherwise the
        // block runs when the display flag or scale changed, or on every update while lineweights
        // are shown in refresh mode, because that scale depends on the view matrix, which zooming
        // alters.
        if (!((same || plot) && (!lwDisplay || !refresh || plot)))
        {
            const std::uint32_t n = m_int.viewCount();
            if (lwDisplay && refresh)
            {
                const WzDbObjectPtr pObject = m_int.layoutId.openOrThrow(WzDb::kForRead);
                const WzSmartPtr<WzDbLayout> pLayout = checkedCast<WzDbLayout>(pObject.get());
                for (std::uint32_t i = 0; i < n; ++i)
                {
                    WzGsViewImpl* pView = gsViewImpl(m_int.viewAt(i));
                    // The layout scale is multiplied by the display scale: 0.04 device units per
                    // hundredth of a millimetre at 0.55 gives 0.022. Plot generation is passed as
                    // false because a plotting update never gets here.
                    pView->setLineweightToDcScale(lineweightToDcScale(pView, pDb, pLayout.get(), false) * lwScale);
                }
            }
            else if (lwDisplay)
            {
                // Outside refresh mode the widths are fixed pixel counts that do not depend on the
                // view, so one table serves all the views and is rebuilt only after a change.
                std::vector<std::uint8_t> table;
                makeLineweightPixelTable(table, lwScale);
                for (std::uint32_t i = 0; i < n; ++i)
                    gsViewImpl(m_int.viewAt(i))->setLineweightEnum(static_cast<std::int32_t>(table.size()), table.data());
            }
            else if (m_lastLineweightDisplay)
            {
                // Lineweights were just switched off, so the scale is zeroed once. If they were
                // already off and only the scale changed, the views need nothing.
                for (std::uint32_t i = 0; i < n; ++i) gsViewImpl(m_int.viewAt(i))->setLineweightToDcScale(0.0);
            }
            // Stored only when the block ran: a change made during plotting is still seen as a
            // change by the next ordinary update.
            m_lastLineweightDisplay = lwDisplay;
            m_lastLineweightScale = lwScale;
        }
        if (pContext->isContextualColorsEnabled())
            for (std::uint32_t i = 0; i < m_int.viewCount(); ++i) pContext->updateViewContextualColors(m_int.viewAt(i));
        m_int.tellLightsInBlocks();
        // Comes last so that the marker, lineweights, contextual colours and light setting are all
        // in place for this redraw.
        dev()->update(pRect);
    }

    bool setActiveViewportAt(const WzGePoint2d& point) override
    {
        // Searches from the last view to the first, so where views overlap the later one wins.
        // Counting i down to 1 and using i - 1 keeps the unsigned index from wrapping, also with
        // no views.
        for (std::uint32_t i = m_int.viewCount(); i > 0; --i)
        {
            auto* pView = dynamic_cast<WzGsViewImpl*>(m_int.viewAt(i - 1));
            if (pView && pView->isVisible() && pView->pointInViewport(point))
            {
                makeViewActive(pView);
                return true;
            }
        }
        return false;
    }

    void enableLinks()
    {
        if (!m_int.linksEnabled()) return;
        // Views that already have a link are passed over by add, so this may run more than once.
        for (std::uint32_t i = 0; i < m_int.viewCount(); ++i) m_links.add(m_int.viewAt(i), &makeModelLink, this);
        // Remembered so that objectModified can dismiss every other changed object by comparing
        // ids; a null id turns the following off.
        m_viewportTableId = m_int.database ? m_int.database->viewportTableId() : WzDbObjectId();
        m_int.callback = this;
    }

    // --- callback ---
    void objectModified(const WzDbObject* pObject) override
    {
        if (!m_int.linksEnabled() || !pObject || m_viewportTableId.isNull() || pObject->objectId() != m_viewportTableId)
            return;
        const auto* pTable = dynamic_cast<const WzDbViewportTable*>(pObject);
        if (!pTable) return;
        const WzDbObjectId active = pTable->activeRecordId();
        const WzSmartPtr<WzGsView> pView = activeView();
        // The table can change without its active record changing. Comparing first avoids
        // activating the view that is already active.
        if (active != WzGsLayoutHelperInt::viewportIdOf(pView.get())) setActiveViewportById(active);
    }
    // Nothing to do for model views; the shared state itself redraws the device when MAXACTVP
    // changes.
    void maxActiveViewportsChanged() override {}

    const WzDbGeoDataMarker* geoMarker() const { return m_geoMarkerShown ? &m_geoMarker : nullptr; }

protected:
    bool isPaperHelper() const override { return false; }
    void writeOwnState(WzGsFiler& filer) const override
    {
        // The order is the format: readOwnState must read the same three values in the same
        // sequence.
        filer.writeBool(m_lastLineweightDisplay);
        filer.writeDouble(m_lastLineweightScale);
        filer.writeHandle(m_viewportTableId);
    }
    void readOwnState(WzGsFiler& filer) override
    {
        // All three values are read and checked before any member is set, so a failed read leaves
        // the helper as it was.
        const bool display = filer.readBool();
        const double scale = filer.readDouble();
        const WzDbObjectId table = filer.readHandle();
        if (!std::isfinite(scale)) throw WzError(eInvalidInput);
        m_lastLineweightDisplay = display;
        m_lastLineweightScale = scale;
        m_viewportTableId = table;
    }

private:
    // Shown while the drawing has geographic data and GEOMARKERVISIBILITY
    // stays at the value it was shown for.
    void updateGeoMarker(WzDbDatabase* pDb)
    {
        WzDbObjectId geoData;
        // A lookup that succeeds but yields a null id counts as having no geographic data.
        const bool hasGeoData = geoDataObjectId(pDb, geoData) == eOk && !geoData.isNull();
        const std::int16_t visibility = pDb->getGEOMARKERVISIBILITY();
        if (!m_geoMarkerShown)
        {
            if (!hasGeoData || visibility == 0) return;
            for (std::uint32_t i = 0; i < m_int.viewCount(); ++i)
                m_geoMarker.addView(m_int.viewAt(i), m_int.gsModel.get());
            m_geoMarkerShown = 1;
        }
        else if (hasGeoData && visibility == m_geoMarkerShown)
        {
            m_geoMarker.updatePixelDensities();
        }
        else
        {
            m_geoMarker.removeFromAllViews();
            m_geoMarkerShown = 0;
        }
    }

    std::int16_t m_geoMarkerShown = 0;
    WzStaticRxObject<WzDbGeoDataMarker> m_geoMarker;
    bool m_lastLineweightDisplay = false;
    double m_lastLineweightScale = 0.55;
    WzDbObjectId m_viewportTableId;
};
}  // namespace

WzGsModelLayoutHelperPtr createModelLayoutHelper(WzGsDevice* pDevice, const WzDbObjectId& layoutId)
{
    WzSmartPtr<WzGsModelLayoutHelperImpl> p =
        WzRxObjectImpl<WzGsModelLayoutHelperImpl>::createObject();
    // The smart pointer already owns the helper, so if attach throws over a wrong context or a
    // missing database, the unfinished helper is released.
    p->attach(pDevice, layoutId);
    return WzGsModelLayoutHelperPtr(p.get());
}

const WzDbGeoDataMarker* modelHelperGeoMarker(const WzGsModelLayoutHelper* pHelper)
{
    // Null both for a helper of another class and for a model helper whose marker is hidden.
    const auto* p = dynamic_cast<const WzGsModelLayoutHelperImpl*>(pHelper);
    return p ? p->geoMarker() : nullptr;
}

void enableModelViewLinks(WzGsModelLayoutHelper* pHelper)
{
    // A null helper or one of another class is ignored without an error.
    if (auto* p = dynamic_cast<WzGsModelLayoutHelperImpl*>(pHelper)) p->enableLinks();
}
