/*
 * Copies and clones a fill, whose deviation is the one value carried over.
 */
#include "graphics/gi/WzGiFill.h"

WZ_RX_DEFINE_MEMBERS(WzGiFill, WzRxObject)

void WzGiFill::copyContentsFrom(const WzRxObject* pSource)
{
    const auto* pFill = dynamic_cast<const WzGiFill*>(pSource);
    // A null source fails the cast as well, so both cases throw here before the deviation is
    // touched.
    if (!pFill) rxThrowNotThatKindOfClass(pSource, WzGiFill::desc());
    m_deviation = pFill->m_deviation;
}

WzRxObjectPtr WzGiFill::cloneObject() const
{
    // A class of its own (a derived fill) clones through its descriptor.
    if (WzRxClass* pClass = dynamicClass(); pClass && pClass != WzGiFill::desc()) return WzRxObject::cloneObject();
    WzSmartPtr<WzGiFill> pClone = WzRxObjectImpl<WzGiFill>::createObject();
    pClone->copyContentsFrom(this);
    return pClone;
}
