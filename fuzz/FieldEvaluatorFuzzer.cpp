// Feeds arbitrary field codes to the evaluators of the field evaluator module
// against a small table: formulas most often (as a cell's field, so that cell
// references, ranges and aggregates reach the table), and variable, DIESEL,
// sheet-set and text codes. Every evaluation must end with one of the
// statuses an evaluator reports (1, 2, 4, 8 or 64), and a successful formula
// must leave a value. Layout: one byte choosing the evaluator prefix (low
// three bits) and the evaluation context (next bits), then one character per
// byte.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "database/fields/WzDbField.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/fieldevaluator/HvFieldEvaluatorModule.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "runtime/host/WzClockHook.h"
#include "runtime/values/WzDateTime.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxDynamicLinker.h"

namespace
{
WzStaticRxObject<RxSystemServicesImpl>* g_pFieldSystem = nullptr;
WzDbDatabase* g_pFieldDb = nullptr;
WzDbObjectId g_tableId;
// Two fields serve every input (new ones per input would grow the drawing):
// one inside the table, one on its own.
WzDbObjectId g_cellFieldId;
WzDbObjectId g_freeFieldId;

void stillClock(WzDateTime& now)
{
    now.setCalendarDate(6, 15, 2021);
    now.setTimeOfDay(9, 5, 30, 0);
}

const char16_t* const kPrefixes[] = {u"\\AcExpr ",   u"\\AcExpr (",   u"\\AcExpr.16.2 ", u"\\AcVar ",
                                     u"\\AcDiesel ", u"\\AcSm ",      u"\\AcVar \\href ", u"\\AcExpr "};

bool knownStatus(std::int32_t status)
{
    return status == 1 || status == 2 || status == 4 || status == 8 || status == 64;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzHostAppHooks hooks = hostAppHooks();
    wzDbSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    setClockFunction(&stillClock);
    g_pFieldSystem = new WzStaticRxObject<RxSystemServicesImpl>();
    engineInitialize(g_pFieldSystem);
    getOrCreateModule(WzString(HvFieldEvaluatorModule::kModuleName), &wzFieldEvaluatorModuleEntry);
    WzDbDatabasePtr pDb = WzDbDatabase::createObject();
    pDb->createDefaultObjects(0);
    g_pFieldDb = pDb.detach();
    // Three rows and four columns: numbers, a length, a word and empty cells.
    WzSmartPtr<WzDbTable> pTable = WzDbTable::createObject();
    auto* p = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()));
    p->content = WzDbTableContent::createObject();
    p->content->setSize(3, 4);
    p->content->setValue(0, 0, 0, WzValue(std::int32_t(2)));
    p->content->setValue(1, 0, 0, WzValue(3.5));
    p->content->setValue(0, 1, 0, WzValue(WzString(u"1'6\"")));
    p->content->setValue(1, 1, 0, WzValue(WzString(u"words")));
    p->content->setValue(2, 2, 0, WzValue(1.0, 2.0, 3.0));
    g_tableId = g_pFieldDb->addObject(pTable.get(), g_pFieldDb->modelSpaceBlockId());
    WzDbFieldPtr pCellField = WzDbField::createObject();
    g_cellFieldId = g_pFieldDb->addObject(pCellField.get(), g_tableId);
    WzDbFieldPtr pFreeField = WzDbField::createObject();
    g_freeFieldId = g_pFieldDb->addObject(pFreeField.get());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 8192) return 0;
    const std::uint8_t choice = data[0];
    std::u16string code(kPrefixes[choice & 7]);
    for (std::size_t i = 1; i < size; ++i) code += data[i] ? char16_t(data[i]) : u' ';
    const std::int32_t context = (choice >> 3) & 0x1F;
    const WzDbObjectId id = (choice & 7) < 3 ? g_cellFieldId : g_freeFieldId;
    try
    {
        WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForWrite);
        auto* pField = static_cast<WzDbField*>(pObject.get());
        pField->setFieldCode(WzString(code.c_str(), static_cast<int>(code.size())));
        if (!knownStatus(pField->evaluationStatus())) std::abort();
        // Every context reaches the field, so that each input is evaluated.
        pField->setEvaluationOption(63);
        pField->evaluate(context);
        if (!knownStatus(pField->evaluationStatus())) std::abort();
        WzFieldValue value;
        if (pField->evaluationStatus() == 2 && (choice & 7) < 3 && pField->getValue(value) != eOk) std::abort();
        pField->getFieldCode(WzDbField::kEvaluatedText);
    }
    catch (const WzError&)
    {
        // Refusals of the database (an open, a code setter) are reported
        // results; the evaluators themselves never throw for a code.
    }
    return 0;
}
