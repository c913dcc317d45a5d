#pragma once
// What an underlay module attaches to the class of the definitions it serves
// (DWF, DGN or PDF): it opens underlay files. No such module is part of this
// system, so the definitions find none and report their load as failed; the
// calls stay as a module would get them.

#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;
class WzDbUnderlayFile;

class WzDbUnderlayHostPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbUnderlayHostPE)

    // 0 and the file; 307 "The password is incorrect" when the file wants
    // another password; any other code is a failure.
    virtual WzResult loadUnderlayFile(WzDbDatabase* pDb, const WzString& resolvedPath, const WzString& password,
                                      WzSmartPtr<WzDbUnderlayFile>& file) const = 0;
};
