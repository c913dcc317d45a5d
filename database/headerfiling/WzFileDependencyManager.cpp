/*
 * Supplies the WZ_RX_DEFINE_MEMBERS definitions of WzFileDependencyManager, with WzRxObject as the
 * base class.
 */
#include "database/headerfiling/WzFileDependencyManager.h"

WZ_RX_DEFINE_MEMBERS(WzFileDependencyManager, WzRxObject)
