#pragma once
// The module "ModelerGeometry": loading it publishes the modeler's creator
// service and takes over the database's modeler thread notifications;
// unloading it takes both back.

#include "runtime/objects/WzRxModule.h"

class WzGeInterval;
struct wrRenderSettings;

class ModelerModule : public WzRxModule
{
public:
    static constexpr const char16_t* kModuleName = u"ModelerGeometry";

    // WzError 313 when the creator class is registered already.
    void initApp() override;
    // WzError 255 "Not initialized yet" when it is not registered.
    void uninitApp() override;

    // The render settings every body's renderer reads: one record for the
    // process, kept across loads; a null record changes nothing.
    static void setRenderSettings(const wrRenderSettings* pSettings);
    static void getRenderSettings(wrRenderSettings& settings);
    // A new unbounded interval (tolerance 1e-12) the caller owns; null when
    // it cannot be made.
    static WzGeInterval* newInterval();
};

// The module's render settings record (the one the renderers hold).
wrRenderSettings& modelerRenderSettings();

// The module table's entry function.
WzRxModule* wzModelerModuleEntry(const WzString& moduleName);
