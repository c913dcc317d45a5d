// Descriptors of the dictionary and iterator interfaces.

#include "runtime/WzRxDictionary.h"

WZ_RX_DEFINE_MEMBERS(WzRxIterator, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzRxDictionaryIterator, WzRxIterator)
