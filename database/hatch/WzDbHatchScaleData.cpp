// The hatch and its per-scale data kept in line: the pattern lines each
// annotation scale draws with, the direction they were laid out in, and the
// pattern a hatch takes over from the data of a scale.

#include <cmath>

#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbHatchContextData.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
// Every per-scale data object of the hatch's two collections, in order;
// an object of another class throws WzError_NotThatKindOfClass.
template <typename Visit>
void forEachHatchScaleData(const WzDbHatchImpl& record, Visit visit)
{
    WzDbContextDataSet* pSet = record.contextDataSet();
    if (!pSet) return;
    for (const char16_t* name : {kWzAnnotationScalesCollection, kWzAnnotationScaleViewCollection})
    {
        WzDbContextDataList* pList = pSet->findCollection(WzString(name));
        if (!pList) continue;
        for (std::size_t i = 0; i < pList->size(); ++i)
        {
            WzDbObjectContextData* pData = pList->entry(i).m_pData.get();
            if (!pData) continue;
            auto* pHatchData = dynamic_cast<WzDbHatchScaleContextData*>(pData);
            if (!pHatchData) throw WzError_NotThatKindOfClass(pData->dynamicClass(), WzDbHatchScaleContextData::desc());
            visit(*pHatchData);
        }
    }
}
} // namespace

void WzDbHatchImpl::applyContextData(WzDbObject*, const WzDbObjectContextData* pData, const WzDbObjectContextData*)
{
    const auto* pHatchData = dynamic_cast<const WzDbHatchScaleContextData*>(pData);
    if (!pHatchData) return;
    m_patternLines = pHatchData->patternLines();
}

void WzDbHatchImpl::turnContextDataDirections(double angle)
{
    if (!std::isfinite(angle)) return;
    const WzGeVector3d axis = m_normal.isZeroLength() ? WzGeVector3d(0.0, 0.0, 1.0) : m_normal.normal();
    forEachHatchScaleData(*this, [&](WzDbHatchScaleContextData& data) {
        WzGeVector3d direction = data.patternDirection();
        direction.rotateBy(angle, axis);
        data.setPatternDirection(direction);
    });
}

void WzDbHatchImpl::pushPatternLinesToContextData()
{
    forEachHatchScaleData(*this, [&](WzDbHatchScaleContextData& data) {
        std::vector<WzHatchPatternLine> lines = m_patternLines;
        double scale = 0.0;
        // A scale that is no usable ratio leaves the lines as the hatch has
        // them rather than dividing by it.
        if (data.getScale(scale) == eOk && std::isfinite(scale) && std::fabs(scale) > 1e-10)
            for (WzHatchPatternLine& line : lines) line.scaleBy(1.0 / scale);
        data.setPatternLines(lines);
        data.setStrokesOutdated(true);
    });
}
