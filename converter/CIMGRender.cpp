#include "converter/CIMGRender.h"

#include <cmath>
#include <limits>

#include "converter/CQuarvelApp.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "dwfimport/HvDwfImportModule.h"
#include "platform/WzPlatformText.h"
#include "runtime/WzDbHostAppServices.h"
#include "runtime/WzError.h"
#include "runtime/WzRxDynamicLinker.h"

namespace
{
// Truncation toward zero that saturates, for image sides.
std::int32_t truncateSaturated(double value)
{
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// The importer of the DWF module, or null when the module is not there.
WzSmartPtr<HV_DWF_IMPORT::DwfImporter> loadDwfImportModule()
{
    WzRxDynamicLinker* pLinker = rxDynamicLinker();
    if (!pLinker) return WzSmartPtr<HV_DWF_IMPORT::DwfImporter>();
    const WzRxModulePtr pModule = pLinker->loadModule(WzString(HV_DWF_IMPORT::kDwfImportModuleName), true);
    auto* pImport = dynamic_cast<HV_DWF_IMPORT::Dwf7ImportModule*>(pModule.get());
    if (!pImport) return WzSmartPtr<HV_DWF_IMPORT::DwfImporter>();
    return pImport->create();
}
} // namespace

CIMGRender::CIMGRender() = default;
CIMGRender::~CIMGRender() = default;

void CIMGRender::applyDpiSize()
{
    CIMGRenderSettings& s = settings();
    if (s.dpiSizing != 1) return;
    const double pixelsPerMm = s.dpi / 25.416666667;
    if (s.usePlotSize)
    {
        s.width = truncateSaturated(pixelsPerMm * plotPaperWidth);
        s.height = truncateSaturated(pixelsPerMm * plotPaperHeight);
    }
    else
    {
        s.width = truncateSaturated(pixelsPerMm * s.heightMm);
        s.height = truncateSaturated(pixelsPerMm * s.widthMm);
    }
}

bool CIMGRender::isExcludedLayer(const std::u16string& name) const
{
    for (const std::string& layer : settings().excludedLayers)
    {
        const std::u16string wide = wz::platform::utf8ToUtf16(layer);
        if (wz::platform::compareNoCase(wide.c_str(), name.c_str()) == 0) return true;
    }
    return false;
}

bool CIMGRender::importDwf(const std::u16string& path, WzSmartPtr<WzDbDatabase>& rpDb)
{
    rpDb = nullptr;
    const WzRxObjectPtr pObject = CQuarvelApp::instance().services().createDatabase(true, 0);
    rpDb = WzSmartPtr<WzDbDatabase>(dynamic_cast<WzDbDatabase*>(pObject.get()));
    if (!rpDb) return false;
    WzSmartPtr<HV_DWF_IMPORT::DwfImporter> pImporter;
    try
    {
        pImporter = loadDwfImportModule();
        if (!pImporter) return false;
        WzVariant value;
        value.setObject(rpDb.get());
        pImporter->putAt(WzString(u"Database"), value);
        value.setString(WzString(path.c_str(), static_cast<int>(path.size())));
        pImporter->putAt(WzString(u"DwfPath"), value);
        value.setString(WzString());
        pImporter->putAt(WzString(u"Password"), value);
        value.setDouble(297.0);
        pImporter->putAt(WzString(u"PaperWidth"), value);
        value.setDouble(210.0);
        pImporter->putAt(WzString(u"PaperHeight"), value);
        pImporter->import();
        pImporter = nullptr;
        return true;
    }
    catch (...)
    {
        return false;
    }
}

int CIMGRender::renderAndSave(WzDbDatabase*, const std::u16string&, std::u16string&) { return 9; }

std::u16string imageOutputName(const std::u16string& name, int imageFormat)
{
    std::u16string out = name;
    const std::size_t dot = out.rfind(u'.');
    if (dot != std::u16string::npos && out.size() - dot - 1 == 3) out.erase(dot);
    static const char16_t* const kExtensions[] = {u".bmp", u".jpg", u".gif", u".png", u".tif"};
    if (imageFormat >= 0 && imageFormat <= 4) out += kExtensions[imageFormat];
    return out;
}

const char16_t* imageMimeType(int imageFormat)
{
    static const char16_t* const kTypes[] = {u"image/bmp", u"image/jpeg", u"image/gif", u"image/png", u"image/tiff"};
    return imageFormat >= 0 && imageFormat <= 4 ? kTypes[imageFormat] : nullptr;
}

int rotateFlipType(int rotateType)
{
    // Codes 0..15 map to the eight rotate-and-flip types; any other code
    // turns nothing.
    static const int kTypes[16] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 7, 4, 5, 2, 3, 0, 1};
    return rotateType >= 0 && rotateType < 16 ? kTypes[rotateType] : 0;
}
