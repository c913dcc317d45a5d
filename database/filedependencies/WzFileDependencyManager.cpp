#include "database/filedependencies/WzFileDependencyManager.h"

WZ_RX_DEFINE_MEMBERS(WzFileDependencyManager, WzRxObject)
