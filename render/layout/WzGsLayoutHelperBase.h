#pragma once
// The device side both helpers share: every device operation the helper does
// not serve itself goes to the underlying device unchanged, and the helper
// operations that only read the shared state.

#include <algorithm>
#include <cmath>

#include "database/objectmodel/WzDbObject.h"
#include "gi/gsinterface/WzGsFiler.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "render/layout/WzGsLayoutHelperImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"

template <class TInterface>
class WzGsLayoutHelperBase : public TInterface
{
public:
    // --- forwarded device operations ---
    WzRxObjectPtr properties() override { return dev()->properties(); }
    WzGiContext* userGiContext() const override { return dev()->userGiContext(); }
    void setUserGiContext(WzGiContext* pContext) override { dev()->setUserGiContext(pContext); }
    void invalidateRect(const WzGsDCRect& rect) override { dev()->invalidateRect(rect); }
    void invalidate() override { dev()->invalidate(); }
    bool isValid() const override { return dev()->isValid(); }
    void update(WzGsDCRect* pRect = nullptr) override { dev()->update(pRect); }
    // The double rectangle goes through the helper's own integer operation.
    void onSizeReal(const WzGsDCRectDouble& rect) override
    {
        const auto round = [](double v) {
            if (!std::isfinite(v)) return 0;
            v = std::round(v);
            return v > 2147483647.0 ? 2147483647 : (v < -2147483648.0 ? -2147483647 - 1 : static_cast<int>(v));
        };
        this->onSize(WzGsDCRect{{round(rect.m_min.x), round(rect.m_min.y)}, {round(rect.m_max.x), round(rect.m_max.y)}});
    }
    void onSize(const WzGsDCRect& rect) override { dev()->onSize(rect); }
    void getSizeReal(WzGsDCRectDouble& rect) const override
    {
        WzGsDCRect r;
        this->getSize(r);
        rect = WzGsDCRectDouble{{double(r.m_min.x), double(r.m_min.y)}, {double(r.m_max.x), double(r.m_max.y)}};
    }
    void getSize(WzGsDCRect& rect) const override { dev()->getSize(rect); }
    void onRealizeForegroundPalette() override { dev()->onRealizeForegroundPalette(); }
    void onRealizeBackgroundPalette() override { dev()->onRealizeBackgroundPalette(); }
    void onDisplayChange(std::int32_t bits, std::int32_t x, std::int32_t y) override
    {
        dev()->onDisplayChange(bits, x, y);
    }
    WzSmartPtr<WzGsView> createView(const ViewClientInfo* pInfo = nullptr, bool flag = false) override
    {
        return dev()->createView(pInfo, flag);
    }
    WzSmartPtr<WzGsModel> createModel() override { return dev()->createModel(); }
    bool isModelCompatible(WzGsModel* pModel) const override { return dev()->isModelCompatible(pModel); }
    std::uint32_t numViews() const override { return dev()->numViews(); }
    WzGsView* viewAt(std::uint32_t index) const override { return dev()->viewAt(index); }
    bool setBackgroundColor(std::uint32_t color) override { return dev()->setBackgroundColor(color); }
    std::uint32_t backgroundColor() const override { return dev()->backgroundColor(); }
    void setLogicalPalette(const std::uint32_t* pColors, std::uint32_t count) override
    {
        dev()->setLogicalPalette(pColors, count);
    }
    const std::uint32_t* logicalPalette(std::uint32_t& count) const override { return dev()->logicalPalette(count); }
    void getSnapshot(WzRxObjectPtr& image, const WzGsDCRect& rect) override { dev()->getSnapshot(image, rect); }

    // --- helper operations on the shared state ---
    WzDbObjectId layoutId() const override { return m_int.layoutId; }
    WzSmartPtr<WzGsView> activeView() const override
    {
        if (!m_int.device || m_int.activeViewIndex < 0) return WzSmartPtr<WzGsView>();
        return WzSmartPtr<WzGsView>(m_int.viewAt(static_cast<std::uint32_t>(m_int.activeViewIndex)));
    }
    void makeViewActive(WzGsView* pView) override
    {
        const std::int32_t i = m_int.indexOf(pView);
        if (!pView || i < 0) throw WzError(eInvalidInput);
        m_int.activeViewIndex = i;
    }
    WzGsModel* gsModel() const override { return m_int.gsModel.get(); }
    WzGsDevicePtr underlyingDevice() const override { return m_int.device; }
    bool setActiveViewportById(const WzDbObjectId& viewportId) override
    {
        const std::uint32_t n = m_int.viewCount();
        for (std::uint32_t i = 0; i < n; ++i)
            if (WzGsLayoutHelperInt::viewportIdOf(m_int.viewAt(i)) == viewportId)
            {
                this->makeViewActive(m_int.viewAt(i));
                return true;
            }
        return false;
    }
    void restoreViewportLinks() override
    {
        const std::uint32_t n = m_int.viewCount();
        for (std::uint32_t i = 0; i < n; ++i)
        {
            WzGsView* pView = m_int.viewAt(i);
            const WzDbObjectPtr pViewport = WzGsLayoutHelperInt::viewportIdOf(pView).open(WzDb::kForRead);
            if (pViewport) setViewportGsView(pViewport.get(), pView);
        }
    }
    bool saveState(WzGsFiler* pFiler) override
    {
        if (!pFiler) throw WzError(eNullObjectPointer);
        if (pFiler->isSectionEnabled(WzGsFiler::kLayoutHelperSection))
        {
            pFiler->beginSection(WzGsFiler::kLayoutHelperSection);
            pFiler->writeDatabase(m_int.database);
            pFiler->writeHandle(m_int.layoutId);
            pFiler->writeInt32(m_int.activeViewIndex);
            pFiler->writeBool(isPaperHelper());
            writeOwnState(*pFiler);
            pFiler->endSection();
        }
        // The device's sections follow the helper's own.
        WzGsBaseVectorizeDevice* pDevice = vectorizeDevice();
        return !pDevice || pDevice->saveDeviceState(pFiler);
    }
    bool loadState(WzGsFiler* pFiler) override
    {
        if (!pFiler) throw WzError(eNullObjectPointer);
        if (pFiler->currentSection() != WzGsFiler::kLayoutHelperSection)
        {
            if (pFiler->readSectionHeader() != WzGsFiler::kLayoutHelperSection)
            {
                pFiler->skipSection();
                return true;
            }
            if (!pFiler->readDatabase(m_int.database))
            {
                // Written for another database: nothing of it applies here.
                pFiler->skipSection();
                return false;
            }
            // The layout is the one this helper was made for.
            pFiler->readHandle();
        }
        const std::int32_t active = pFiler->readInt32();
        if (active < 0 || static_cast<std::uint32_t>(active) >= std::max<std::uint32_t>(m_int.viewCount(), 1u))
            throw WzError(eInvalidInput);
        if (pFiler->readBool() != isPaperHelper()) throw WzError(eInvalidInput);
        readOwnState(*pFiler);
        pFiler->checkSectionEnd();
        // The device's sections follow; the helper takes its own state once
        // they have loaded (a damaged stream leaves the active view).
        WzGsBaseVectorizeDevice* pDevice = vectorizeDevice();
        if (pDevice && !pDevice->loadDeviceState(pFiler)) return false;
        m_int.activeViewIndex = active;
        return true;
    }
    // No device of this system saves a state of its own.
    bool supportsLayoutState() override { return false; }
    bool saveLayoutState(WzStreamBuf* pStream) override
    {
        WzRxObjectPtr pHolder;
        WzGsFilerCreatorPE* pCreator = filerCreator(pHolder);
        const std::unique_ptr<WzGsFiler> pFiler =
            pCreator ? pCreator->createFiler(pStream, true, m_int.database) : std::unique_ptr<WzGsFiler>();
        return pFiler && this->saveState(pFiler.get());
    }
    bool loadLayoutState(WzStreamBuf* pStream) override
    {
        WzRxObjectPtr pHolder;
        WzGsFilerCreatorPE* pCreator = filerCreator(pHolder);
        const std::unique_ptr<WzGsFiler> pFiler =
            pCreator ? pCreator->createFiler(pStream, false, m_int.database) : std::unique_ptr<WzGsFiler>();
        if (!pFiler || pFiler->readSectionHeader() != WzGsFiler::kLayoutHelperSection) return false;
        if (!pFiler->readDatabase(m_int.database)) return false;
        // The layout is the one this helper was made for.
        pFiler->readHandle();
        return this->loadState(pFiler.get());
    }

    WzGsLayoutHelperInt& state() noexcept { return m_int; }
    const WzGsLayoutHelperInt& state() const noexcept { return m_int; }

protected:
    // The helper's device when it is one of the graphics system's.
    WzGsBaseVectorizeDevice* vectorizeDevice() const
    {
        return dynamic_cast<WzGsBaseVectorizeDevice*>(m_int.device.get());
    }
    // The filer maker attached to the device class, looked up by its class
    // name; null when there is none. The holder keeps it alive.
    static WzGsFilerCreatorPE* filerCreator(WzRxObjectPtr& holder)
    {
        WzRxDictionary* pDict = rxClassDictionaryPointer();
        const WzRxObjectPtr pEntry = pDict ? pDict->getAt(WzString(u"WzGsFilerCreatorPE")) : WzRxObjectPtr();
        const auto* pClass = dynamic_cast<const WzRxClass*>(pEntry.get());
        if (!pClass || !WzGsDevice::desc()) return nullptr;
        holder = WzGsDevice::desc()->protocolExtension(pClass);
        return dynamic_cast<WzGsFilerCreatorPE*>(holder.get());
    }

    // The fields each kind of helper adds to its saved state (read ones are
    // checked before anything is kept).
    virtual bool isPaperHelper() const = 0;
    virtual void writeOwnState(WzGsFiler& filer) const = 0;
    virtual void readOwnState(WzGsFiler& filer) = 0;

    // No viewport keeps a view of this helper once it goes (views recorded by
    // restoreViewportLinks have no link that would clear them).
    void forgetViewportViews() noexcept
    {
        try
        {
            if (!m_int.device || !m_int.database) return;
            const std::uint32_t n = m_int.viewCount();
            for (std::uint32_t i = 0; i < n; ++i)
            {
                WzGsView* pView = m_int.viewAt(i);
                const WzDbObjectPtr pViewport = WzGsLayoutHelperInt::viewportIdOf(pView).open(WzDb::kForRead, true);
                if (pViewport && viewportGsView(pViewport.get()) == pView) setViewportGsView(pViewport.get(), nullptr);
            }
        }
        catch (...)
        {
        }
    }

    // The active position follows the views inserted before it or taken out.
    void followInsert(std::uint32_t index, std::uint32_t countBefore)
    {
        if (m_int.viewCount() > countBefore && m_int.activeViewIndex >= static_cast<std::int32_t>(index))
            ++m_int.activeViewIndex;
    }
    void followErase(std::int32_t index)
    {
        if (index < 0) return;
        if (m_int.activeViewIndex > index)
            --m_int.activeViewIndex;
        else if (m_int.activeViewIndex == index)
            m_int.activeViewIndex = 0;
    }

    WzGsDevice* dev() const
    {
        // A helper whose database went away has no device left.
        if (!m_int.device) throw WzError(eNoDatabase);
        return m_int.device.get();
    }

    WzGsLayoutHelperInt m_int;
    WzGsLinkReactorList m_links;
};
