#include "runtime/objects/WzRxArrayIterator.h"

WzRxArrayIteratorPtr newArrayIterator(const std::vector<WzRxObjectPtr>& items)
{
    return WzRxObjectImpl<WzRxArrayIterator>::createObject(items);
}
