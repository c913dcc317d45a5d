// Descriptors of the dictionary and iterator interfaces, and the dictionary
// factories.

#include "runtime/objects/WzRxDictionaryTemplate.h"

namespace
{
// Creation function of the WzRxDictionary class: a case-sensitive dictionary
// with a lazy mutex.
WzRxObjectPtr createCaseSensitiveDictionary()
{
    return rxCreateCounted<WzRxCaseSensitiveDictionaryImpl>();
}
} // namespace

WZ_RX_DEFINE_MEMBERS(WzRxIterator, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzRxDictionaryIterator, WzRxIterator)
WZ_RX_DEFINE_MEMBERS_CONS(WzRxDictionary, WzRxObject, &createCaseSensitiveDictionary)

WzRxDictionaryPtr newRxDictionary()
{
    return createInstance<WzRxDictionary>();
}

WzRxDictionaryPtr newCaseInsensitiveDictionary()
{
    return WzRxDictionaryPtr(new WzRxObjectImpl<WzRxLockedNoCaseDictionaryImpl>(), kWzAttach);
}

WzRxDictionaryPtr createRuntimeDictionary()
{
    return newCaseInsensitiveDictionary();
}
