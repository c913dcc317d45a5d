// The derived fields of a page setup: the paper image origin, the scale when
// it plots scaled to fit and the offset when it plots centred, from the area
// to plot measured in the eye coordinates of the view it plots from.

#include <cmath>
#include <new>

#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbPlotSettings.h"
#include "database/layouts/WzDbPlotSettingsValidatorImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeSettings.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr double kMillimetres = 25.4;
constexpr double kTiny = 1e-10;

// The limits themselves count as tiny, and so does NaN, because both comparisons are false for it.
// The fit step then keeps its denominator of 1 instead of dividing.
bool isTiny(double v) { return !(v > kTiny) && !(v < -kTiny); }

// The edges are in eye coordinates; base is a world point that recompute carries into eye
// coordinates to find the image origin. The edges start at zero, so a case that sets none leaves
// an empty area.
struct PlotArea
{
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    WzGePoint3d base;
};

// The view the settings plot from; 21 when a link of the chain is missing.
WzResult sourceView(const WzDbPlotSettingsImpl* s, WzDbDatabase* pDb, WzDbObjectPtr& source)
{
    const bool model = (s->m_plotFlags & WzDbPlotSettingsImpl::kModelType) != 0;
    if (model)
    {
        const auto pTable = tryCast<WzDbViewportTable>(pDb->viewportTableId().open(WzDb::kForRead).get());
        if (!pTable) return eNullObjectId;
        source = pTable->activeRecordId().open(WzDb::kForRead);
    }
    else
    {
        // The current paper layout's view serves whatever layout the settings belong to.
        const auto pBlock = tryCast<WzDbBlockTableRecord>(pDb->paperSpaceBlockId().open(WzDb::kForRead).get());
        const auto pLayout = pBlock ? tryCast<WzDbLayout>(pBlock->getLayoutId().open(WzDb::kForRead).get())
                                    : WzSmartPtr<WzDbLayout>();
        if (!pLayout) return eNullObjectId;
        source = pLayout->overallViewportId().open(WzDb::kForRead);
    }
    if (!source) return eNullObjectId;
    // The named view replaces the source only after the chain above has succeeded, so a missing
    // link gives 21 for type 3 as well. A view that can't be opened passes on its own code.
    if (s->m_plotAreaType == 3)
    {
        WzDbObjectPtr pView;
        const WzResult result = s->m_plotViewId.openObject(pView, WzDb::kForRead);
        if (result != eOk) return result;
        source = pView;
    }
    return eOk;
}

WzGePoint3d transformed(WzGePoint3d p, const WzGeMatrix3d& m)
{
    p.transformBy(m);
    return p;
}

void ordered(double a, double b, double& lo, double& hi)
{
    lo = std::min(a, b);
    hi = std::max(a, b);
}
} // namespace

// Finds the source view, computes everything in local variables and writes the fields together at
// the end, so an early return or an error leaves the settings as they were. The write-open check
// stands outside the try block: its error is thrown to the caller, not turned into a result code.
WzResult WzDbPlotSettingsValidatorImpl::recompute(WzDbPlotSettings* pSettings)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!pSettings) return eInvalidInput;
    pSettings->requireWriteOpen();
    WzDbPlotSettingsImpl* s = static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(pSettings));
    WzDbDatabase* pDb = pSettings->database();
    if (!pDb) return eNoDatabase;
    try
    {
        const int type = s->m_plotAreaType;
        const bool model = (s->m_plotFlags & WzDbPlotSettingsImpl::kModelType) != 0;
        const bool standard = (s->m_plotFlags & WzDbPlotSettingsImpl::kUseStandardScale) != 0;
        const bool fit = standard && s->m_standardScaleType == 0;
        const bool centred = (s->m_plotFlags & WzDbPlotSettingsImpl::kPlotCentered) != 0;
        const bool across = s->m_rotation == 1 || s->m_rotation == 3;
        const double perInch = s->m_paperUnits == 0 ? kMillimetres : 1.0;

        WzDbObjectPtr pSource;
        const WzResult found = sourceView(s, pDb, pSource);
        if (found != eOk) return found;
        const WzSmartPtr<WzAbstractViewPE> pView = checkedAbstractViewOf(pSource.get());

        const double printableW = s->m_paperWidth - s->m_leftMargin - s->m_rightMargin;
        const double printableH = s->m_paperHeight - s->m_topMargin - s->m_bottomMargin;
        // Rotations 1 and 3 are quarter turns, so width and height change places: a sheet of 210
        // by 297 without margins gives pw 297 and ph 210.
        const double pw = across ? s->m_paperHeight - s->m_topMargin - s->m_bottomMargin : printableW;
        const double ph = across ? s->m_paperWidth - s->m_leftMargin - s->m_rightMargin : printableH;

        // A zero denominator or a scale that is no number would put
        // infinities into the origin and offset: nothing is written.
        if (!standard && s->m_customDenominator == 0.0) return eInvalidInput;
        double scale = standard ? s->m_standardScaleFactor : s->m_customNumerator / s->m_customDenominator;
        // A fitted scale is worked out anew below, so a stored factor that is not finite is
        // refused only where it would be used.
        if (!fit && !std::isfinite(scale)) return eInvalidInput;

        PlotArea area;
        const WzGePoint3d target = pView->target(pSource.get());
        auto fromExtents = [&]() -> bool {
            WzGeBoundBlock3d box;
            if (!pView->viewExtents(pSource.get(), box)) return false;
            const WzGePoint3d lo = box.minPoint(), hi = box.maxPoint();
            area.x0 = lo.x;
            area.x1 = hi.x;
            area.y0 = lo.y;
            area.y1 = hi.y;
            area.base = target;
            return true;
        };
        switch (type)
        {
        case 0:
        case 3:
        {
            // The area lies evenly around the eye origin: a field of 200 by 100 gives x from -100
            // to 100 and y from -50 to 50.
            const double fw = pView->fieldWidth(pSource.get()), fh = pView->fieldHeight(pSource.get());
            area.x0 = -fw / 2.0;
            area.x1 = fw / 2.0;
            area.y0 = -fh / 2.0;
            area.y1 = fh / 2.0;
            area.base = target;
            break;
        }
        case 1:
            // Without extents a paper setup ends here with result 0 and unchanged fields, while a
            // model setup goes on with an empty area.
            if (!fromExtents() && !model) return eOk;
            break;
        case 2:
            if (!model) break;
            // The drawing limits are used only when looking straight down the Z axis; another
            // direction takes the extents instead.
            if (pView->direction(pSource.get()).normal().isEqualTo(WzGeVector3d::kZAxis))
            {
                const WzGePoint2d lo = pDb->getLIMMIN(), hi = pDb->getLIMMAX();
                ordered(lo.x, hi.x, area.x0, area.x1);
                ordered(lo.y, hi.y, area.y0, area.y1);
                area.base = target;
            }
            else
                fromExtents();
            break;
        case 4:
            ordered(s->m_windowMin.x, s->m_windowMax.x, area.x0, area.x1);
            ordered(s->m_windowMin.y, s->m_windowMax.y, area.y0, area.y1);
            // For paper, the eye origin is taken to world here and back to eye coordinates below,
            // so the image origin becomes minus the window's lower left corner.
            area.base = model ? target : transformed(WzGePoint3d::kOrigin, pView->eyeToWorld(pSource.get()));
            break;
        case 5:
            if (!model) return eOk;
            break;
        default: return eInvalidInput;
        }
        const WzGePoint3d eye = transformed(area.base, pView->worldToEye(pSource.get()));

        double denominator = s->m_customDenominator;
        if (fit)
        {
            denominator = 1.0;
            if (!isTiny(pw) && !isTiny(ph))
            {
                const double across1 = std::fabs(area.x1 - area.x0) / pw, up = std::fabs(area.y1 - area.y0) / ph;
                // The larger ratio wins so that both directions fit. For 508 by 100 units on 254
                // by 200 mm the ratios are 2 and 0.5; the denominator is 2 * 25.4 = 50.8 in inches
                // and 2 otherwise.
                const double d = across1 > up ? across1 : up;
                if (!isTiny(d)) denominator = s->m_paperUnits == 0 ? d * kMillimetres : d;
            }
            scale = 1.0 / denominator;
        }
        const WzGePoint2d origin((eye.x - area.x0) * perInch, (eye.y - area.y0) * perInch);
        WzGePoint2d offset = s->m_plotOffset;
        if (centred)
        {
            // Millimetres of paper per drawing unit when the setup is in inches. With the
            // denominator 50.8 this is 0.5, so 508 units fill 254 mm and ox is 0, while 100 units
            // leave oy = (200 - 50) / 2 = 75.
            const double f = scale * perInch;
            const double ox = (pw - (area.x1 - area.x0) * f) / 2.0;
            const double oy = (ph - (area.y1 - area.y0) * f) / 2.0;
            offset = across ? WzGePoint2d(oy, ox) : WzGePoint2d(ox, oy);
        }
        // When the setup is not centred, this also tests the stored offset, since offset starts
        // from it.
        if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(offset.x) ||
            !std::isfinite(offset.y) || !std::isfinite(scale) || !std::isfinite(denominator))
            return eInvalidInput;
        if (fit)
        {
            // The fitted scale is stored both as 1 to denominator and as a factor, so the two
            // forms agree.
            s->m_customNumerator = 1.0;
            s->m_customDenominator = denominator;
            s->m_standardScaleFactor = scale;
        }
        s->m_imageOrigin = origin;
        s->m_plotOffset = offset;
        return eOk;
    }
    catch (const WzError& e)
    {
        return e.code();
    }
    catch (const std::bad_alloc&)
    {
        return eOutOfMemory;
    }
    catch (...)
    {
        return eInvalidInput;
    }
}
