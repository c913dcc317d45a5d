/*
 * Hands out a layout's plot settings, block and extents to callers that hold it only as a
 * WzRxObject. Every query goes through layout(), which narrows the object to WzDbLayout and throws
 * for null or another class, so there is no quiet default for a null layout. Many then forward to
 * one accessor; the model-space checks also consult the owning database, and geometricExtents
 * opens the layout's block. The extension itself keeps nothing between calls.
 */
#include "database/dbcontext/WzDbBaseProtocolExtensions.h"

#include "database/layouts/WzDbLayout.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/base/WzGeExtents3d.h"
#include "runtime/errors/WzError.h"

// Both registered by the database root module.
WZ_RX_DEFINE_MEMBERS(WzDbBaseLayoutPE, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzBaseLayoutPEImpl, WzDbBaseLayoutPE)

namespace
{
class WzDbBaseLayoutPEImpl : public WzBaseLayoutPEImpl
{
public:
    WzString layoutName(const WzRxObject* p) const override { return layout(p)->layoutName(); }
    bool isModelLayout(const WzRxObject* p) const override
    {
        WzDbLayout* pLayout = layout(p);
        WzDbDatabase* pDb = pLayout->database();
        // A layout without a database never counts as the model layout, since there is no
        // model-space block to compare with.
        return pDb && pLayout->blockTableRecordId() == pDb->modelSpaceBlockId();
    }
    bool printLineweights(const WzRxObject* p) const override { return layout(p)->printsLineweights(); }
    bool showPlotStyles(const WzRxObject* p) const override { return layout(p)->showsPlotStyles(); }
    WzString paperSizeName(const WzRxObject* p) const override { return layout(p)->mediaName(); }
    void plotPaperSize(const WzRxObject* p, double& width, double& height) const override
    {
        layout(p)->paperSize(width, height);
    }
    std::int32_t plotRotation(const WzRxObject* p) const override { return layout(p)->paperRotation(); }
    double topMargin(const WzRxObject* p) const override { return margins(p).top; }
    double rightMargin(const WzRxObject* p) const override { return margins(p).right; }
    double bottomMargin(const WzRxObject* p) const override { return margins(p).bottom; }
    double leftMargin(const WzRxObject* p) const override { return margins(p).left; }
    bool isOverallViewportErased(const WzRxObject* p) const override
    {
        const WzDbObjectId id = layout(p)->overallViewportId();
        // The null test comes first, so the later tests are made only on an id that is not null.
        return id.isNull() || !id.isValid() || id.isErased();
    }
    WzResult geometricExtents(const WzRxObject* p, WzGeExtents3d& extents) const override
    {
        // pBlock holds the block open while bounds() runs and lets go on return. A failed open
        // throws, whereas the outcome of bounds() comes back as a result code, so callers have
        // both to handle.
        const WzDbObjectPtr pBlock = layout(p)->blockTableRecordId().openOrThrow(WzDb::kForRead);
        return extensionTarget<WzDbBlockTableRecord>(pBlock.get())->bounds(extents);
    }
    bool useStandardScale(const WzRxObject* p) const override { return layout(p)->usesStandardScale(); }
    void standardScale(const WzRxObject* p, double& factor) const override
    {
        factor = layout(p)->standardScaleFactor();
    }
    void customPrintScale(const WzRxObject* p, double& numerator, double& denominator) const override
    {
        layout(p)->customScale(numerator, denominator);
    }
    std::int32_t plotType(const WzRxObject* p) const override { return layout(p)->plotAreaType(); }
    WzString plotViewName(const WzRxObject* p) const override { return layout(p)->plotViewName(); }
    void plotWindowArea(const WzRxObject* p, double& minX, double& minY, double& maxX, double& maxY) const override
    {
        layout(p)->plotWindow(minX, minY, maxX, maxY);
    }
    void plotOrigin(const WzRxObject* p, double& x, double& y) const override { layout(p)->plotOffset(x, y); }
    std::int32_t plotPaperUnits(const WzRxObject* p) const override { return layout(p)->paperUnits(); }
    WzDbObjectId blockTableRecordId(const WzRxObject* p) const override { return layout(p)->blockTableRecordId(); }
    bool psltScale(const WzRxObject* p) const override { return layout(p)->psLtScale(); }
    bool extents(const WzRxObject* p, WzGePoint3d& min, WzGePoint3d& max) const override
    {
        WzDbLayout* pLayout = layout(p);
        WzDbDatabase* pDb = pLayout->database();
        // The same test as in isModelLayout; a layout without a database falls through to its
        // stored extents.
        if (pDb && pLayout->blockTableRecordId() == pDb->modelSpaceBlockId())
        {
            min = pDb->getEXTMIN();
            max = pDb->getEXTMAX();
        }
        else
        {
            min = pLayout->extentsMin();
            max = pLayout->extentsMax();
        }
        // Both corners are written even when the answer is false. A minimum of (0,0,0) with a
        // maximum of (10,5,0) passes, as equal coordinates are allowed; a minimum x of 1 against a
        // maximum x of -1 fails.
        return min.x <= max.x && min.y <= max.y && min.z <= max.z;
    }

private:
    struct Margins
    {
        double left = 0, bottom = 0, right = 0, top = 0;
    };
    static WzDbLayout* layout(const WzRxObject* p) { return extensionTarget<WzDbLayout>(p); }
    static Margins margins(const WzRxObject* p)
    {
        Margins m;
        // The order is left, bottom, right, top. All four are doubles, so a swapped pair would
        // compile and silently exchange margins.
        layout(p)->paperMargins(m.left, m.bottom, m.right, m.top);
        return m;
    }
};

WzStaticRxObject<WzDbBaseLayoutPEImpl> g_layoutBasePE;
} // namespace

WzRxObject* wzLayoutBasePE()
{
    return &g_layoutBasePE;
}
