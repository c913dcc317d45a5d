/*
 * Works out where the current layout's plot lands on paper and on the device. The paper settings
 * are first turned to the plot rotation, then the plot type yields a centre and field size that
 * aim the helper's main view. Scale, fit, centring and offset place that field on the sheet in
 * millimetres, and only the last steps convert to pixels. The database is only read, while the
 * view and the device size are changed, with the view set first.
 */
#include "render/layout/WzDbPlotArea.h"

#include <cmath>
#include <limits>

#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbAbstractViewTableRecord.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "render/layout/WzGsLayoutHelper.h"
#include "runtime/errors/WzError.h"

namespace
{
// Conversions to device integers saturate; what is not a number becomes 0.
std::int32_t plotTrunc(double v)
{
    // Only NaN differs from itself, and casting it or an out-of-range double to an integer is
    // undefined, hence the tests before the cast.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. NaN takes the second branch and still
// ends as 0.
std::int32_t plotRound(double v) { return plotTrunc(v < 0.0 ? v - 0.5 : v + 0.5); }

WzGePoint3d plotMapped(const WzGeMatrix3d& m, WzGePoint3d p) { return p.transformBy(m); }

// The layout of the space TILEMODE makes current.
WzSmartPtr<WzDbLayout> openCurrentLayout(WzDbDatabase* pDb)
{
    const WzDbObjectId blockId = pDb->getTILEMODE() ? pDb->modelSpaceBlockId() : pDb->paperSpaceBlockId();
    const WzDbObjectPtr pBlock = blockId.openOrThrow(WzDb::kForRead);
    const WzDbObjectPtr pLayout = checkedCast<WzDbBlockTableRecord>(pBlock.get())->getLayoutId().openOrThrow(WzDb::kForRead);
    return checkedCast<WzDbLayout>(pLayout.get());
}

// The stored target of the source (the view's centre without its offset).
WzGePoint3d storedTarget(const WzDbObject* pSource)
{
    if (const auto* p = dynamic_cast<const WzDbAbstractViewTableRecord*>(pSource)) return p->target();
    if (const auto* p = dynamic_cast<const WzDbViewport*>(pSource)) return p->viewTarget();
    // A source of neither class counts as stored at the origin.
    return WzGePoint3d();
}
} // namespace

// Opens and casts all come before setView, so a failed one throws with view and device untouched.
WzGsDCRect setupPlotArea(WzGsDevice* pDevice, WzDbDatabase* pDb, std::uint32_t flags, std::uint32_t dpi)
{
    if (!pDevice || !pDb) throw WzError(eNullObjectPointer);
    // Pixels per millimetre: 254 dpi gives 10.
    const double G = double(dpi) / 25.4;
    const WzSmartPtr<WzDbLayout> pLayout = openCurrentLayout(pDb);
    bool scaleToFit = pLayout->usesStandardScale() && pLayout->standardScaleType() == 0;
    bool centred = pLayout->isCentered();
    const bool metric = pLayout->paperUnits() != 0;
    double W = 0, H = 0, ox = 0, oy = 0, ix = 0, iy = 0, left = 0, right = 0, top = 0, bottom = 0;
    pLayout->paperSize(W, H);
    pLayout->plotOffset(ox, oy);
    pLayout->imageOrigin(ix, iy);
    pLayout->paperMargins(left, bottom, right, top);
    const int rotation = pLayout->paperRotation();
    if (rotation == 1 || rotation == 3)
    {
        std::swap(W, H);
        std::swap(ox, oy);
        const double oldLeft = left, oldRight = right, oldTop = top, oldBottom = bottom;
        // The margins turn with the sheet, so each side takes its neighbour's old value. The old
        // four are copied first because the assignments overwrite one another.
        left = oldTop, right = oldBottom, bottom = oldLeft, top = oldRight;
    }
    double s = 1.0;
    if (pLayout->usesStandardScale())
        s = pLayout->standardScaleFactor();
    else
    {
        double numerator = 1.0, denominator = 1.0;
        pLayout->customScale(numerator, denominator);
        s = numerator / denominator;
    }
    // A degenerate scale (or one that is not a number) plots at 1.
    if (!(std::fabs(s) > 1e-10) || !std::isfinite(s)) s = 1.0;
    // Right and top printable edges in millimetres from the sheet's lower left corner: width 210
    // with a right margin of 10 gives 200.
    double Q = W - right, Rm = H - top;

    // The main view and the object whose camera it takes.
    WzSmartPtr<WzGsView> pView;
    const bool modelHelper = dynamic_cast<WzGsModelLayoutHelper*>(pDevice) != nullptr;
    if (modelHelper)
        pView = static_cast<WzGsModelLayoutHelper*>(pDevice)->activeView();
    else
    {
        auto* pPaper = dynamic_cast<WzGsPaperLayoutHelper*>(pDevice);
        if (!pPaper) rxThrowNotThatKindOfClass(pDevice, WzGsPaperLayoutHelper::desc());
        pView = pPaper->overallView();
    }
    auto* pGsView = dynamic_cast<WzGsViewImpl*>(pView.get());
    if (!pGsView) throw WzError(eNullObjectPointer);
    const int type = pLayout->plotAreaType();
    WzDbObjectPtr pSource;
    if (type == 3)
    {
        const WzDbObjectPtr pTable = pDb->viewTableId().openOrThrow(WzDb::kForRead);
        const WzDbObjectId viewId = checkedCast<WzDbSymbolTable>(pTable.get())->getAt(pLayout->plotViewName());
        pSource = viewId.openOrThrow(WzDb::kForRead);
        // The cast result is dropped; the call is there for its class check.
        checkedCast<WzDbAbstractViewTableRecord>(pSource.get());
    }
    else if (modelHelper)
    {
        const WzDbObjectPtr pTable = pDb->viewportTableId().openOrThrow(WzDb::kForRead);
        pSource = checkedCast<WzDbViewportTable>(pTable.get())->activeRecordId().openOrThrow(WzDb::kForRead);
    }
    else
        pSource = pLayout->overallViewportId().openOrThrow(WzDb::kForRead);
    const WzGePoint3d P0 = storedTarget(pSource.get());
    const WzSmartPtr<WzAbstractViewPE> pe = checkedAbstractViewOf(pSource.get());
    const WzGePoint3d T = pe->target(pSource.get());
    const bool perspective = pe->isPerspective(pSource.get());
    double fh = pe->fieldHeight(pSource.get()), fw = pe->fieldWidth(pSource.get());
    const WzGeVector3d dir = pe->direction(pSource.get());
    const WzGeVector3d up = pe->upVector(pSource.get());
    const WzGeMatrix3d toWorld = pe->eyeToWorld(pSource.get());
    // A zero direction falls back to the Z axis, avoiding a division by zero. setView still gets
    // the unnormalised direction.
    const WzGeVector3d unitDir = dir.length() > 0.0 ? dir / dir.length() : WzGeVector3d(0, 0, 1);
    const bool plan = unitDir.isEqualTo(WzGeVector3d(0, 0, 1));

    WzGePoint3d p = T;
    bool window = false;
    double wx0 = 0, wy0 = 0, wx1 = 0, wy1 = 0;
    bool clipToPlotted = true;
    switch (type)
    {
    case 1:
    case 2:
        // Limits apply only when looking straight down Z; from any other direction this type is
        // measured as extents below.
        if (type == 2 && plan)
        {
            const WzGePoint2d lo = pDb->getLIMMIN(), hi = pDb->getLIMMAX();
            wx0 = lo.x, wy0 = lo.y, wx1 = hi.x, wy1 = hi.y;
            window = true;
            break;
        }
        {
            WzGeBoundBlock3d box;
            const bool measured = (flags & kPlotAreaViewExtents)
                                      ? pe->viewExtents(pSource.get(), box)
                                      : pe->extentsWithViewports(pSource.get(), box, false, true, nullptr);
            if (measured)
            {
                WzGePoint3d lo, hi;
                box.getMinMaxPoints(lo, hi);
                // The box is in eye coordinates, so its corners are mapped to world for the
                // centre, while width and height come from the unmapped box. If nothing was
                // measured, the view keeps its own field size around the stored target.
                const WzGePoint3d a = plotMapped(toWorld, lo), b = plotMapped(toWorld, hi);
                p = WzGePoint3d((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
                fw = std::fabs(hi.x - lo.x);
                fh = std::fabs(hi.y - lo.y);
            }
            else
                p = P0;
        }
        break;
    case 4:
        pLayout->plotWindow(wx0, wy0, wx1, wy1);
        window = true;
        break;
    case 5:
        // The field is the whole printable area in drawing units: 200 mm at scale 2 gives 100.
        fw = (Q - left) / s;
        fh = (Rm - bottom) / s;
        p = WzGePoint3d(fw / 2 - ix - ox / s, fh / 2 - iy - oy / s, 0.0);
        if (!metric)
        {
            p = WzGePoint3d(p.x / 25.4, p.y / 25.4, 0.0);
            fw /= 25.4;
            fh /= 25.4;
        }
        // Origin and offset are already in the centre, so they are cleared, and fit and centring
        // switched off, to keep the later steps from applying them twice.
        ix = iy = ox = oy = 0.0;
        scaleToFit = false;
        centred = false;
        clipToPlotted = false;
        break;
    default:  // 0 display, 3 view
        p = T;
        break;
    }
    if (window)
    {
        // The window's middle is mapped to world, then the difference between the view's target
        // and its stored one is taken off.
        p = plotMapped(toWorld, WzGePoint3d((wx0 + wx1) / 2, (wy0 + wy1) / 2, 0.0)) - (T - P0);
        fw = wx1 - wx0;
        fh = wy1 - wy0;
    }
    // Slides the centre along the viewing direction into the plane through the stored target. In
    // plan with that target at z 0, a centre at z 7 drops to 0. A named view keeps its target as
    // it is.
    if (type != 3) p = p - unitDir * (p - P0).dotProduct(unitDir);
    pGsView->setView(p + dir, p, up, fw, fh, perspective ? 1 : 0);

    // Inches become millimetres only after setView, which needs drawing units; the paper sizes
    // below are millimetres.
    if (!metric)
    {
        fw *= 25.4;
        fh *= 25.4;
    }
    if (scaleToFit)
        s = std::fabs(fw) > 1e-10 && std::fabs(fh) > 1e-10 ? std::min((Rm - bottom) / fh, (Q - left) / fw) : 0.0;
    // Must follow the fit, since the slack depends on the final scale: 200 printable less 100
    // plotted gives an offset of 50.
    if (centred)
    {
        ox = (Q - left - fw * s) / 2;
        oy = (Rm - bottom - fh * s) / 2;
    }
    double a = 0, b = 0;
    const bool turned = rotation == 2 || rotation == 3;
    if (turned)
    {
        // Rotations 2 and 3 anchor the area at the upper right printable corner, so offsets run
        // backwards. With the edge at 200, 100 plotted and offset 50, it starts at 100 and shifts
        // to 50.
        a = Q - fw * s;
        b = Rm - fh * s;
        ox = -ox;
        oy = -oy;
    }
    else
    {
        a = left;
        b = bottom;
        // From here these two hold the plotted area's far edges instead of the printable ones.
        Q = fw * s + left;
        Rm = fh * s + bottom;
    }
    WzGsDCRect R{{plotTrunc(left * G), plotTrunc(bottom * G)}, {plotRound(W * G - right * G), plotRound(H * G - top * G)}};
    if (clipToPlotted)
    {
        const double aw = (Q - a) * G, ah = (Rm - b) * G;
        // 64 bits, because the sum of two saturated 32-bit values can overflow before clampInt
        // brings it back.
        std::int64_t px0, py0, px1, py1;
        if (turned)
            px0 = plotTrunc(R.m_max.x - aw), py0 = plotTrunc(R.m_max.y - ah), px1 = R.m_max.x, py1 = R.m_max.y;
        else
            px0 = R.m_min.x, py0 = R.m_min.y, px1 = plotTrunc(aw + R.m_min.x), py1 = plotTrunc(ah + R.m_min.y);
        const std::int64_t sx = plotTrunc(ox * G), sy = plotTrunc(oy * G);
        const auto clampInt = [](std::int64_t v) {
            return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                                      std::numeric_limits<std::int32_t>::max()));
        };
        // The printable rectangle is cut down to its overlap with the shifted plotted area.
        R.m_min.x = std::max(R.m_min.x, clampInt(px0 + sx));
        R.m_max.x = std::min(R.m_max.x, clampInt(px1 + sx));
        R.m_min.y = std::max(R.m_min.y, clampInt(py0 + sy));
        R.m_max.y = std::min(R.m_max.y, clampInt(py1 + sy));
    }
    pGsView->setViewport(WzGePoint2d(0.0, 0.0), WzGePoint2d(1.0, 1.0));
    // This rectangle is not cut to the printable one: the view fills the device, so a smaller size
    // would change the plot scale.
    const std::int32_t x0 = plotTrunc((a + ox) * G), y0 = plotTrunc((b + oy) * G);
    const std::int32_t x1 = plotTrunc((Q + ox) * G), y1 = plotTrunc((Rm + oy) * G);
    if (turned)
        pDevice->onSize(WzGsDCRect{{x1, y1}, {x0, y0}});
    else
        pDevice->onSize(WzGsDCRect{{x0, y0}, {x1, y1}});
    return R;
}
