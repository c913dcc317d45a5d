// Reads arbitrary bytes as a whole drawing (ASCII or binary DXF, DWG) through
// the read entry, recovering what a failed read leaves as the converter does,
// and draws what was read: the active layout through the layout views, as
// the converter builds them, into a checking device of 64 x 48 pixels, then
// the first three layouts of the layout dictionary the same way. The
// device's end of the conveyor checks every point it is handed (finite), every count of a
// primitive (within the points handed over, shells naming their own
// vertices) and the whole image: at most kMaxPrimitives primitives and
// kMaxPoints points, drawn under a work budget of kDrawBudget copies as the
// converter's image has one. A read or a drawing ends with a result or a
// WzError; anything else is a finding.
//
// Seeds (fuzz/corpus/DrawingDrawFuzzer): the smallest real drawings of the
// shared test data (releases 2.6 to 10, DWG and DXF), and two newer ones cut
// down to their version and their entities (a 2000 drawing of curves, a 2018
// drawing of leaders and multileaders).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "database/layouts/WzDbLayout.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "gi/WzGiShellData.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/module/WzGsBaseModule.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizeView.h"
#include "render/dbcontext/WzDbRootModule.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "render/layout/WzDbLayoutViews.h"
#include "render/layout/WzGsLayoutHelper.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
[[noreturn]] void drawingDrawFail() { std::abort(); }

// What one image may hand the device: far more than any drawing of 1 KiB
// draws under the budget, far less than unbounded work.
constexpr std::uint64_t kMaxPrimitives = 2000000;
constexpr std::uint64_t kMaxPoints = 20000000;
// Copies (block contents below the drawing's own entities) one pass may draw.
constexpr std::uint64_t kDrawBudget = 20000;

struct DrawingCount
{
    std::uint64_t primitives = 0;
    std::uint64_t points = 0;
};

bool drawnFinite(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The end of the view's conveyor: curves, text and fills arrive reduced to
// polylines, polygons, shells and meshes, as at the raster device.
class CheckingOutput : public WzGiGeometrySimplifier
{
public:
    DrawingCount* pCount = nullptr;

    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pNormal,
                      const WzGeVector3d* pExtrusion, std::int64_t marker) override
    {
        checkPoints(n, p);
        WzGiGeometrySimplifier::polylineProc(n, p, pNormal, pExtrusion, marker);
    }
    void polygonProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pNormal,
                     const WzGeVector3d* pExtrusion) override
    {
        checkPoints(n, p);
        WzGiGeometrySimplifier::polygonProc(n, p, pNormal, pExtrusion);
    }
    void xlineProc(const WzGePoint3d& a, const WzGePoint3d& b) override
    {
        const WzGePoint3d p[2] = {a, b};
        checkPoints(2, p);
    }
    void rayProc(const WzGePoint3d& a, const WzGePoint3d& b) override
    {
        const WzGePoint3d p[2] = {a, b};
        checkPoints(2, p);
    }
    void meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* p, const WzGiEdgeData* pEdges,
                  const WzGiFaceData* pFaces, const WzGiVertexData* pVertices) override
    {
        checkPoints(std::uint64_t(rows) * columns, p);
        WzGiGeometrySimplifier::meshProc(rows, columns, p, pEdges, pFaces, pVertices);
    }
    void shellProc(std::uint32_t n, const WzGePoint3d* p, std::int32_t faceListSize, const std::int32_t* pFaces,
                   const WzGiEdgeData* pEdges, const WzGiFaceData* pFaceData, const WzGiVertexData* pVertices) override
    {
        checkPoints(n, p);
        // Each face: a count (negative for a hole), then as many vertex
        // indices, every one naming a vertex handed over.
        for (std::int32_t k = 0; pFaces && k < faceListSize;)
        {
            const std::int64_t count = std::abs(std::int64_t(pFaces[k]));
            if (count > faceListSize - k - 1) drawingDrawFail();
            for (std::int64_t i = 1; i <= count; ++i)
                if (pFaces[k + i] < 0 || std::uint32_t(pFaces[k + i]) >= n) drawingDrawFail();
            k += std::int32_t(count) + 1;
        }
        WzGiGeometrySimplifier::shellProc(n, p, faceListSize, pFaces, pEdges, pFaceData, pVertices);
    }
    void polypointProc(std::uint32_t n, const WzGePoint3d* p, const WzCmEntityColor* pColors,
                       const std::uint32_t* pTrueColors, const WzGeVector3d* pNormals,
                       const WzGeVector3d* pExtrusions, const std::int64_t* pMarkers, std::int32_t pointSize) override
    {
        checkPoints(n, p);
        WzGiGeometrySimplifier::polypointProc(n, p, pColors, pTrueColors, pNormals, pExtrusions, pMarkers, pointSize);
    }
    void rowOfDotsProc(std::uint32_t count, const WzGePoint3d& start, const WzGeVector3d& step) override
    {
        checkPoints(1, &start);
        if (!std::isfinite(step.x) || !std::isfinite(step.y) || !std::isfinite(step.z)) drawingDrawFail();
        count1(count);
    }
    void polylineOut(std::uint32_t n, const WzGePoint3d* p) override { checkPoints(n, p); }
    void polygonOut(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*) override { checkPoints(n, p); }

private:
    void checkPoints(std::uint64_t n, const WzGePoint3d* p)
    {
        if (n > 0 && !p) drawingDrawFail();
        for (std::uint64_t i = 0; i < n; ++i)
            if (!drawnFinite(p[i])) drawingDrawFail();
        count1(n);
    }
    void count1(std::uint64_t points)
    {
        if (!pCount) return;
        ++pCount->primitives;
        pCount->points += points;
        if (pCount->primitives > kMaxPrimitives || pCount->points > kMaxPoints) drawingDrawFail();
    }
};

DrawingCount* g_pDrawingCount = nullptr;

class CheckingView : public WzGsBaseViewVectorizer
{
public:
    CheckingView()
    {
        m_output.pCount = g_pDrawingCount;
        output().setDestination(m_output);
    }
    ~CheckingView() override { m_output.setDrawContext(nullptr); }
    void beginViewPass() override
    {
        WzGsBaseViewVectorizer::beginViewPass();
        m_output.setDrawContext(this);
    }

private:
    CheckingOutput m_output;
};

class CheckingDevice : public WzGsBaseVectorizeDevice
{
};

class CheckingModule : public WzGsBaseModule
{
protected:
    WzSmartPtr<WzGsBaseVectorizeDevice> createDeviceObject() override
    {
        return WzRxObjectImpl<CheckingDevice, WzGsBaseVectorizeDevice>::createObject();
    }
    WzSmartPtr<WzGsViewImpl> createViewObject(const ViewClientInfo*, bool) override
    {
        return WzRxObjectImpl<CheckingView, WzGsViewImpl>::createObject();
    }
};

// The drawing's context with the converter's kind of work budget.
class BudgetContext : public WzGiContextForDbDatabase
{
public:
    bool chargeDraw(std::uint64_t count) const override
    {
        if (m_left < count)
        {
            m_left = 0;
            m_spent = true;
            return false;
        }
        m_left -= count;
        return true;
    }
    bool drawBudgetSpent() const override { return m_spent; }
    std::uint64_t drawBudgetLeft() const override { return m_left; }
    void refill()
    {
        m_left = kDrawBudget;
        m_spent = false;
    }

private:
    mutable std::uint64_t m_left = kDrawBudget;
    mutable bool m_spent = false;
};

WzStaticRxObject<RxSystemServicesImpl>* g_pDrawingSystem = nullptr;
WzStaticRxObject<HvHostAppServices>* g_pDrawingServices = nullptr;
CheckingModule* g_pCheckingModule = nullptr;

WzDbDatabasePtr readDrawing(const std::uint8_t* data, std::size_t size)
{
    WzFlatMemStreamPtr pStream = newFlatMemStream(const_cast<std::uint8_t*>(data), size);
    try
    {
        const WzRxObjectPtr p = g_pDrawingServices->readFileFromStream(pStream.get());
        return WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
    }
    catch (const WzError&)
    {
        // A read that fails is recovered, as the converter's load does.
    }
    try
    {
        pStream->seek(0, 0);
        const WzRxObjectPtr p = g_pDrawingServices->recoverFile(pStream.get(), nullptr, WzString());
        return WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
    }
    catch (const WzError&)
    {
        return WzDbDatabasePtr();
    }
}

// One layout's views drawn into a new checking device.
void drawLayout(BudgetContext* pContext, const WzDbObjectId* pLayout)
{
    const WzGsDevicePtr pDevice = g_pCheckingModule->createDevice();
    if (!pDevice) drawingDrawFail();
    pContext->refill();
    try
    {
        const WzGsLayoutHelperPtr pHelper = pLayout ? buildLayoutViews(*pLayout, pDevice.get(), pContext)
                                                    : buildActiveLayoutViews(pDevice.get(), pContext);
        if (!pHelper) return;
        pHelper->onSize(WzGsDCRect{{0, 48}, {64, 0}});
        pHelper->update();
    }
    catch (const WzError&)
    {
        // A layout whose views cannot be made, or a view that fails, is what
        // the converter reports.
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzHostAppHooks hooks = hostAppHooks();
    wzDbSetHostAppHooks(hooks);
    wzRenderSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    g_pDrawingSystem = new WzStaticRxObject<RxSystemServicesImpl>();
    engineInitialize(g_pDrawingSystem);
    g_pDrawingServices = new WzStaticRxObject<HvHostAppServices>();
    g_pDrawingServices->setMeterQuiet(true);
    WzRxModule* pModule =
        getOrCreateModule(WzString(u"DrawingDrawFuzzer.hvv"), &wzCreateStaticModule<CheckingModule>);
    g_pCheckingModule = dynamic_cast<CheckingModule*>(pModule);
    if (!g_pCheckingModule) drawingDrawFail();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const WzDbDatabasePtr pDb = readDrawing(data, size);
    if (!pDb) return 0;
    DrawingCount count;
    g_pDrawingCount = &count;
    {
        const WzSmartPtr<BudgetContext> pContext = WzRxObjectImpl<BudgetContext>::createObject();
        pContext->setDatabase(pDb.get(), true);
        drawLayout(pContext.get(), nullptr);
        std::vector<WzDbObjectId> layouts;
        try
        {
            const WzDbObjectPtr pObject = pDb->layoutDictionaryId(false).open(WzDb::kForRead);
            if (const auto* pDict = dynamic_cast<const WzDbDictionary*>(pObject.get()))
                for (WzDbDictionaryIteratorPtr it = pDict->newIterator(0); !it->done() && layouts.size() < 3; it->next())
                    layouts.push_back(it->objectId());
        }
        catch (const WzError&)
        {
        }
        for (const WzDbObjectId& id : layouts) drawLayout(pContext.get(), &id);
        pContext->setDatabase(nullptr, false);
    }
    g_pDrawingCount = nullptr;
    return 0;
}
