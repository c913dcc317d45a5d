/*
 * The base snapshot call throws eNotImplementedYet and leaves its arguments untouched.
 */
#include "runtime/WzGsDevice.h"

#include "runtime/WzError.h"

WZ_RX_DEFINE_MEMBERS(WzGsDevice, WzRxObject)

void WzGsDevice::getSnapshot(WzRxObjectPtr&, const WzGsDCRect&)
{
    throw WzError(eNotImplementedYet);
}
