#pragma once
// The legacy render module "HV_Ave", linked into the program: it registers
// the legacy render classes and collects a drawing's legacy lights and
// scenes.

#include "database/objects/WzAveModule.h"
#include "runtime/objects/WzRxArrayIterator.h"

class WzAveModuleImpl : public WzAveModule
{
public:
    // WzError 313 when a class is registered already.
    void initApp() override;
    // WzError 255 "Not initialized yet" for a class that is not registered.
    void uninitApp() override;

    // The lights of the database: point, distant, then spot lights.
    void legacyLights(WzDbDatabase* pDb, std::vector<WzRxObjectPtr>& lights) override;
    // Replaces the array's contents by the materials of the database.
    void collectAveMaterials(WzDbDatabase* pDb, std::vector<WzRxObjectPtr>& materials);
    // Replaces the array's contents by the scenes of the database.
    void collectAveScenes(WzDbDatabase* pDb, std::vector<WzRxObjectPtr>& scenes);
    // An iterator at the first of the database's lights, and one at the
    // first of its materials; the conversion commands walk them.
    static WzRxArrayIteratorPtr newAveLightIterator(WzDbDatabase* pDb);
    static WzRxArrayIteratorPtr newAveMaterialIterator(WzDbDatabase* pDb);
};
