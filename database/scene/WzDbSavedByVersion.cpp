/*
 * Adds and removes a two-item version marker in an object's "ACAD" extended data. Both functions
 * fetch the chain, edit its links and set it back on the object.
 */
#include "database/scene/WzDbSavedByVersion.h"

#include "database/objectmodel/WzDbObject.h"
#include "runtime/values/WzResBuf.h"

namespace
{
const char16_t kSavedByObjectVersion[] = u"AcDbSavedByObjectVersion";
} // namespace

void appendSavedByObjectVersion(WzDbObject* pObject)
{
    WzResBufPtr pChain = pObject->xData(WzString(u"ACAD"));
    if (!pChain) pChain = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
    // The chain has at least its 1001 item here, so the walk to the tail starts from a valid
    // pointer.
    WzResBuf* pLast = pChain.get();
    while (pLast->next()) pLast = pLast->next().get();
    pLast = pLast->setNextBuffer(WzResBuf::newStringBuffer(1000, WzString(kSavedByObjectVersion)).get()).get();
    pLast->setNextBuffer(WzResBuf::newInt16Buffer(1070, 0).get());
    pObject->setXData(pChain.get());
}

void dropSavedByObjectVersion(WzDbObject* pObject)
{
    const WzResBufPtr pChain = pObject->xData(WzString(u"ACAD"));
    if (!pChain) return;
    WzResBuf* pBefore = pChain.get();
    // The search starts at the second item, as the first is the application name; pBefore is
    // therefore set whenever a marker is found. From 1001, 1000 marker, 1070 0, only the 1001 item
    // remains.
    for (WzResBuf* p = pChain->next().get(); p; pBefore = p, p = p->next().get())
    {
        if (p->typeCode() != 1000 || p->stringValue() != WzString(kSavedByObjectVersion)) continue;
        const WzResBufPtr pValue = p->next();
        pBefore->setNextBuffer(pValue ? pValue->next().get() : nullptr);
        pObject->setXData(pChain.get());
        return;
    }
}
