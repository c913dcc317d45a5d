/*
 * Finds the per-scale data a text draws with and copies text state between records. The lookups
 * build on each other: scaleRatios asks nonDefaultScaleData, which filters what scaleData returns,
 * and only then looks for the default data that gives the reference ratio. The copies are two
 * separate halves: copyTextFields takes the record's own fields, copyScaleData the
 * annotation-scale list, so a full copy needs both.
 */
#include "database/text/WzDbTextScale.h"

#include <cmath>
#include <memory>

#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbObjectContextPE.h"
#include "database/text/WzDbText.h"
#include "database/text/WzDbTextImpl.h"

namespace wztext
{
namespace
{
const WzString& scalesName()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const WzString kName(kWzAnnotationScalesCollection);
    return kName;
}

// The default data of the annotation scales: the object's context extension
// when it has one, else the list's default entry or its first.
WzDbObjectContextDataPtr defaultScaleData(const WzDbObject* pText, const WzDbTextImpl* p)
{
    // Once the extension is found its answer is final, null included: the list below is not tried
    // after it.
    if (const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(pText))
        if (const auto pPE = tryCast<WzDbObjectContextPE>(pInterface.get()))
            return pPE->getDefaultContextData(pText, scalesName());
    const WzDbContextDataList* pList = p->contextDataSet() ? p->contextDataSet()->findCollection(scalesName()) : nullptr;
    if (!pList || pList->isEmpty()) return nullptr;
    if (WzDbObjectContextDataPtr pDefault = pList->defaultData()) return pDefault;
    return pList->entry(0).m_pData;
}
} // namespace

WzDbTextObjectContextDataPtr scaleData(const WzDbObject* pText, const WzDbTextImpl* p)
{
    const WzDbObjectContextDataPtr pData = p->currentScaleContextData(pText);
    if (!pData) return nullptr;
    return checkedCast<WzDbTextObjectContextData>(pData.get());
}

WzDbTextObjectContextDataPtr nonDefaultScaleData(const WzDbObject* pText, const WzDbTextImpl* p)
{
    WzDbTextObjectContextDataPtr pData = scaleData(pText, p);
    return pData && !pData->isDefault() ? pData : nullptr;
}

bool scaleRatios(const WzDbObject* pText, const WzDbTextImpl* p, double& current, double& reference)
{
    if (!p->drawsPerViewport(pText)) return false;
    const WzDbTextObjectContextDataPtr pData = nonDefaultScaleData(pText, p);
    // The negated comparison also turns away a NaN scale. current may already be written when this
    // returns false, so it means something only after true.
    if (!pData || pData->getScale(current) != eOk || !(std::fabs(current) > 1e-10)) return false;
    reference = 1.0;
    const WzDbObjectContextDataPtr pDefault = defaultScaleData(pText, p);
    double d = 0.0;
    // Read into d first, so that a failed read leaves reference at 1.0.
    if (pDefault && pDefault->getScale(d) == eOk) reference = d;
    return true;
}

double fileRotation(double angle) noexcept
{
    return std::isfinite(angle) && angle <= 1e16 ? angle : 0.0;
}

// A plain member-by-member copy: a field added to the text record stays behind until it gets a
// line here.
void copyTextFields(WzDbTextImpl* t, const WzDbTextImpl* s)
{
    t->m_horizontalMode = s->m_horizontalMode;
    t->m_verticalMode = s->m_verticalMode;
    t->m_height = s->m_height;
    t->m_rotation = s->m_rotation;
    t->m_widthFactor = s->m_widthFactor;
    t->m_oblique = s->m_oblique;
    t->m_textString = s->m_textString;
    t->m_generationFlags = s->m_generationFlags;
    t->m_elevation = s->m_elevation;
    t->m_position = s->m_position;
    t->m_alignmentPoint = s->m_alignmentPoint;
    t->m_normal = s->m_normal;
    t->m_thickness = s->m_thickness;
    t->m_textStyleId = s->m_textStyleId;
}

void copyScaleData(WzDbObject*, WzDbTextImpl* pTargetImpl, const WzDbObject*, const WzDbTextImpl* pSourceImpl)
{
    const WzDbContextDataList* pFrom =
        pSourceImpl->contextDataSet() ? pSourceImpl->contextDataSet()->findCollection(scalesName()) : nullptr;
    WzDbContextDataSet* pSet = pTargetImpl->contextDataSet();
    if (!pFrom || !pSet) return;
    WzDbContextDataList* pTo = pSet->findCollection(scalesName());
    if (!pTo)
    {
        pSet->addCollection(std::make_unique<WzDbContextDataList>(scalesName()));
        // Looked up again because the new list was moved into the set, which owns it now.
        pTo = pSet->findCollection(scalesName());
    }
    for (std::size_t i = 0; i < pFrom->size(); ++i)
    {
        const WzDbObjectContextDataPtr& pEntry = pFrom->entry(i).m_pData;
        // Entries without data are passed over, so the target can gain fewer entries than the
        // source holds. Nothing here clears what the target's list already had.
        if (!pEntry) continue;
        const WzDbTextObjectContextDataPtr pData = WzDbTextObjectContextData::createInstance();
        pData->copyContentsFrom(pEntry.get());
        pTo->add(pData.get());
    }
}
} // namespace wztext
