#include "database/objectmodel/WzDbAcadXData.h"

#include "database/objectmodel/WzDbObject.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

void appendAcadXData(WzDbObject* pObject, WzResBuf* pChain)
{
    if (!pObject) throw WzError(eNullObjectPointer);
    if (!pChain) return;
    const WzString acad(u"ACAD");
    WzResBufPtr pHead = pObject->xData(acad);
    if (!pHead) pHead = WzResBuf::newStringBuffer(1001, acad);
    WzResBuf::lastInChain(pHead.get())->setNextBuffer(pChain);
    pObject->setXData(pHead.get());
}
