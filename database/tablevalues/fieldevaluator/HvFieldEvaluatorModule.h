#pragma once
// The field evaluator module "HvFieldEvaluator": starting it registers the
// evaluator classes and hands a loader to the field engine; stopping it
// withdraws both. Nothing in the system requests it: fields keep the texts
// stored in their drawings unless a host loads the module by name.

#include "runtime/objects/WzRxModule.h"

class WzHvEvaluatorLoader;

class HvFieldEvaluatorModule : public WzRxModule
{
public:
    static constexpr const char16_t* kModuleName = u"HvFieldEvaluator";

    HvFieldEvaluatorModule();
    ~HvFieldEvaluatorModule() override;

    // WzError 313 when the classes are registered already (nothing changes).
    void initApp() override;
    // WzError 255 "Not initialized yet" for a class that is not registered.
    void uninitApp() override;

    WzHvEvaluatorLoader* loader() const noexcept { return m_pLoader.get(); }

private:
    WzSmartPtr<WzHvEvaluatorLoader> m_pLoader;
};

// The module-table entry of "HvFieldEvaluator".
WzRxModule* wzFieldEvaluatorModuleEntry(const WzString& moduleName);
