#include "database/dbcontext/WzDbBaseDatabasePE.h"

// Registered by the database root module.
WZ_RX_DEFINE_MEMBERS(WzDbBaseDatabasePE, WzRxObject)
