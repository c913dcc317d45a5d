#include "graphics/gs/cache/WzGsSelection.h"

#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxDictionary.h"

WzGsSelectionConveyor::~WzGsSelectionConveyor() = default;

void wzGsSelectThroughVectorizer(WzGsCacheVectorizer&, const WzGePoint2d* pPoints, std::int32_t count, WzRxObject*,
                                 std::int32_t)
{
    if (count < 0 || (count > 0 && !pPoints)) throw WzError(eInvalidInput);
    // The select procedure that ends the pass, made through its class.
    WzRxDictionary* pClasses = rxClassDictionaryPointer();
    const WzRxObjectPtr pEntry = pClasses ? pClasses->getAt(WzString(u"WzGiSelectProc")) : WzRxObjectPtr();
    auto* pClass = dynamic_cast<WzRxClass*>(pEntry.get());
    const WzRxObjectPtr pSelectProc = pClass ? pClass->createObject() : WzRxObjectPtr();
    if (!pSelectProc) throw WzError(eNotInitializedYet);
    throw WzError(eNotImplementedYet);
}
