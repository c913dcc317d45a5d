#pragma once
// The read of a whole drawing that a client makes straight through the
// readers, without the host services' hooks.

#include "database/registry/WzDbDatabase.h"

class WzDbHostAppServices;

// Reads `path` into a new database of the services: when the read fails, the
// file is read once more in recover mode, and only that read's error is
// thrown. pReadError, when given, gets the first read's code (eOk when it read).
WzDbDatabasePtr wzDbReadOrRecover(WzDbHostAppServices& services, const WzString& path,
                                  const WzString& password = WzString(), WzResult* pReadError = nullptr);
