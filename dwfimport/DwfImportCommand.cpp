/*
 * Asks the user for a file and the import options, passes the answers as named properties to an
 * importer made by the import module, runs it and prints the outcome. The importer is made only
 * after the file prompt has given a path, so an abandoned command loads no module. Properties must
 * be set before import() is called, and "Background" is read after it, because the import writes
 * it.
 */
#include "dwfimport/DwfImportCommand.h"

#include "database/registry/WzDbCommandContext.h"
#include "database/registry/WzDbDatabase.h"
#include "dwfimport/WzDwfImport.h"
#include "dwfimport/WzDwfImportModule.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/host/WzEdUserIO.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/values/WzVariant.h"

namespace HV_DWF_IMPORT {
namespace {

void putCommandValue(WzDwfImport& importer, const char16_t* name, const WzVariant& value)
{
    WzRxVariantPtr pValue = WzRxVariant::createObject();
    static_cast<WzVariant&>(*pValue) = value;
    importer.properties()->putAt(WzString(name), pValue.get());
}

WzVariant commandString(const WzString& text)
{
    WzVariant v;
    v.setString(text);
    return v;
}

WzVariant commandDouble(double value)
{
    WzVariant v;
    v.setDouble(value);
    return v;
}

WzVariant commandBool(bool value)
{
    WzVariant v;
    v.setBool(value);
    return v;
}

WzVariant commandInt(std::int32_t value)
{
    WzVariant v;
    v.setInt32(value);
    return v;
}

// Goes through the module loader rather than to the importer class directly. A missing linker or
// an object that is no WzDwfImport throws eNotInitializedYet; a module of another class throws as
// the wrong kind.
WzDwfImportPtr newCommandImporter()
{
    WzRxDynamicLinker* pLinker = rxDynamicLinker();
    if (!pLinker) throw WzError(eNotInitializedYet);
    const WzRxModulePtr pModule = pLinker->loadModule(WzString(kDwfImportModuleName), false);
    auto* pDwfModule = dynamic_cast<WzDwfImportModule*>(pModule.get());
    if (!pDwfModule) rxThrowNotThatKindOfClass(pModule.get(), WzRxModule::desc());
    const WzRxObjectPtr pObject = pDwfModule->createImporter();
    WzDwfImportPtr pImporter(dynamic_cast<WzDwfImport*>(pObject.get()));
    if (!pImporter) throw WzError(eNotInitializedYet);
    return pImporter;
}

} // namespace

void DwfImportCommand::execute(WzEdCommandContext* pContext)
{
    // Only a drawing's context has a user to ask and a database to fill.
    auto* pDbContext = dynamic_cast<WzDbCommandContext*>(pContext);
    if (!pDbContext || !pDbContext->userIO()) rxThrowNotThatKindOfClass(pContext, WzEdCommandContext::desc());
    WzEdUserIO& io = *pDbContext->userIO();

    WzString path;
    try
    {
        path = io.getFilePath(WzString(u"Enter file name:"), 0, WzString(u"Dwf file to load"), WzString(u"dwf"),
                              WzString(), WzString(kFileFilter), WzString());
    }
    catch (const WzEdCancel&)
    {
        return;
    }
    // An empty path counts as a cancel: nothing has been created yet.
    if (path.isEmpty()) return;
    const WzString password = io.getString(WzString(u"password <>:"), 0, WzString(), WzString());

    const WzDwfImportPtr pImporter = newCommandImporter();
    pImporter->properties()->putAt(WzString(u"Database"), pDbContext->database());
    putCommandValue(*pImporter, u"DwfPath", commandString(path));
    putCommandValue(*pImporter, u"Password", commandString(password));
    putCommandValue(*pImporter, u"PaperWidth", commandDouble(io.getReal(WzString(u"Paper width <297>:"), 0, 297.0)));
    putCommandValue(*pImporter, u"PaperHeight",
                    commandDouble(io.getReal(WzString(u"Paper height <210>:"), 0, 210.0)));
    // The answer is the keyword's index in "Yes No": 0 is Yes, and the last argument makes it the
    // default.
    const std::int32_t preserve =
        io.getKeyword(WzString(u"Preserve color indices [Yes/No] <Yes>:"), WzString(u"Yes No"), 0);
    putCommandValue(*pImporter, u"PreserveColorIndices", commandBool(preserve == 0));
    // The word "All" arrives as an exception, so LayoutNumber is then not written at all.
    try
    {
        const std::int32_t sheet = io.getInt(WzString(u"Select layout to import <All>:"), 0, 0, WzString(u"All"));
        putCommandValue(*pImporter, u"LayoutNumber", commandInt(sheet));
    }
    catch (const WzEdKeyword&)
    {
        // "All": every sheet, the property's own value.
    }
    // Same keywords, but the default index is 1: just pressing Enter leaves the 3D model out.
    const std::int32_t model =
        io.getKeyword(WzString(u"Import 3d DWF (HSF) model? [Yes/No] <No>:"), WzString(u"Yes No"), 1);
    putCommandValue(*pImporter, u"ImportW3d", commandBool(model == 0));

    // The user hears why an import failed instead of nothing.
    if (pImporter->import() != 0) io.putString(WzString(u"DWF import failed: ") + pImporter->resultMessage());
    const WzRxObjectPtr pBackground = pImporter->properties()->getAt(WzString(u"Background"));
    const auto* pValue = dynamic_cast<const WzRxVariant*>(pBackground.get());
    // A property that holds no variant prints as ffffffff, the unsigned form of -1.
    const std::int32_t background = pValue ? pValue->asInt32() : -1;
    io.putString(WzString().format(u"Background = %x", static_cast<unsigned>(background)));
}

} // namespace HV_DWF_IMPORT
