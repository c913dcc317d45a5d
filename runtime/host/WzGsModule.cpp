/*
 * Supplies the macro-defined members of WzGsModule, based on WzRxModule.
 */
#include "runtime/host/WzGsModule.h"

WZ_RX_DEFINE_MEMBERS(WzGsModule, WzRxModule)
