#include "database/tablevalues/fieldevaluator/HvFieldEvaluatorModule.h"

#include "database/fields/WzFdFieldEngine.h"
#include "database/tablevalues/fieldevaluator/WzDieselEvaluator.h"
#include "database/tablevalues/fieldevaluator/WzExprEvaluator.h"
#include "database/tablevalues/fieldevaluator/WzHvEvaluatorLoader.h"
#include "database/tablevalues/fieldevaluator/WzSheetSetEvaluator.h"
#include "database/tablevalues/fieldevaluator/WzTextEvaluator.h"
#include "database/tablevalues/fieldevaluator/WzVarEvaluator.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDynamicLinker.h"

HvFieldEvaluatorModule::HvFieldEvaluatorModule() = default;

HvFieldEvaluatorModule::~HvFieldEvaluatorModule() = default;

void HvFieldEvaluatorModule::initApp()
{
    // The loader goes to the engine of the running database module; without
    // one nothing is registered.
    WzFdFieldEngine* pEngine = fieldEngine();
    if (!pEngine) throw WzError(eNotInitializedYet);
    WzEvaluatorBase::rxInit();
    WzVarEvaluator::rxInit();
    WzTextEvaluator::rxInit();
    WzDieselEvaluator::rxInit();
    WzHvEvaluatorLoader::rxInit();
    WzSheetSetEvaluator::rxInit();
    WzExprEvaluator::rxInit();
    WzRxObjectPtr p = WzHvEvaluatorLoader::desc()->createObject();
    m_pLoader = WzSmartPtr<WzHvEvaluatorLoader>(dynamic_cast<WzHvEvaluatorLoader*>(p.get()));
    pEngine->registerEvaluatorLoader(m_pLoader.get());
}

void HvFieldEvaluatorModule::uninitApp()
{
    if (m_pLoader)
        if (WzFdFieldEngine* pEngine = fieldEngine()) pEngine->unregisterEvaluatorLoader(m_pLoader.get());
    m_pLoader = nullptr;
    WzHvEvaluatorLoader::rxUninit();
    WzDieselEvaluator::rxUninit();
    WzVarEvaluator::rxUninit();
    WzTextEvaluator::rxUninit();
    WzEvaluatorBase::rxUninit();
    WzSheetSetEvaluator::rxUninit();
    WzExprEvaluator::rxUninit();
}

WzRxModule* wzFieldEvaluatorModuleEntry(const WzString& moduleName)
{
    return wzCreateStaticModule<HvFieldEvaluatorModule>(moduleName);
}
