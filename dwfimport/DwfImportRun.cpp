// The import run: the kind of input from its header, then a bare W2D stream
// read twice onto the given paper, or a package's sheets each into a layout
// of its own.

#include <cmath>
#include <memory>

#include "database/layouts/WzDbLayout.h"
#include "database/objects/WzDbDictionary.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "dwfimport/DwfImportResult.h"
#include "dwfimport/DwfImporter.h"
#include "dwfimport/DwfProgress.h"
#include "dwfimport/DwfProgressMonitor.h"
#include "dwfimport/DwfStreamWrapper.h"
#include "dwfimport/resources/DwfSheetResources.h"
#include "dwfimport/toolkit/DwfKitError.h"
#include "dwfimport/toolkit/DwfKitPackageType.h"
#include "dwfimport/toolkit/DwfKitReader.h"
#include "dwfimport/w2d/W2dStreamImport.h"
#include "dwfimport/w3d/W3dStreamImport.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/values/WzVariant.h"

namespace HV_DWF_IMPORT {
namespace {

// The host's meter for one package or bare stream, released when done.
class DwfRunMeter
{
public:
    // The members are initialised in the order they are declared, so m_pServices must stay above
    // m_pMeter, which is made from it. Without a database or services the meter is null and the
    // run goes on without one.
    explicit DwfRunMeter(WzDbDatabase* pDb)
        : m_pServices(pDb ? pDb->appServices() : nullptr),
          m_pMeter(m_pServices ? m_pServices->newProgressMeter() : nullptr)
    {
        if (!m_pMeter) return;
        m_pMeter->setLimit(100);
        m_pMeter->start(WzString());
    }
    ~DwfRunMeter()
    {
        // A meter exists only if the services do, so this one test covers both pointers.
        if (m_pMeter) m_pServices->releaseProgressMeter(m_pMeter);
    }
    DwfRunMeter(const DwfRunMeter&) = delete;
    DwfRunMeter& operator=(const DwfRunMeter&) = delete;

    WzDbHostAppProgressMeter* meter() const noexcept { return m_pMeter; }

private:
    WzDbHostAppServices* m_pServices;
    WzDbHostAppProgressMeter* m_pMeter;
};

// A resource's 16 numbers taken as columns: (t12, t13, t14) is the translation.
WzGeMatrix3d dwfResourceMatrix(const DwfKit::DwfKitResource& resource)
{
    // Entry [row][column] reads number column * 4 + row: row 0, column 3 takes number 3 * 4 + 0 =
    // 12, the x translation.
    WzGeMatrix3d m;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) m.entry[row][column] = resource.transform[column * 4 + row];
    return m;
}

// One infinity or NaN would spread through each product the matrix enters, so callers test both
// the matrix and the product before they keep it.
bool dwfFiniteMatrix(const WzGeMatrix3d& m)
{
    for (const auto& row : m.entry)
        for (double v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

// A result code for what the reading library threw.
std::int32_t dwfErrorResult(const DwfKit::DwfKitError& e)
{
    // There is no default label: kinds without a code of their own leave the switch and count as
    // importFailed.
    switch (e.kind())
    {
    case DwfKit::DwfKitError::kReadError: return importBadFile;
    case DwfKit::DwfKitError::kBadPassword: return importBadPassword;
    case DwfKit::DwfKitError::kOther:
    case DwfKit::DwfKitError::kNoReader: break;
    }
    return importFailed;
}

WzString dwfText(const std::u16string& text) { return WzString(text.c_str(), static_cast<int>(text.size())); }

// Whether a layout may be made under the name (over 65534 characters it may not).
bool dwfLayoutNameAllowed(const WzString& name)
{
    return name.getLength() <= 65534 && isValidLayoutName(name);
}

std::u16string dwfFromWz(const WzString& text)
{
    return std::u16string(text.chars(), static_cast<std::size_t>(text.getLength()));
}

// 0x00RRGGBB as 0x00BBGGRR.
std::int32_t dwfSwapRedBlue(std::uint32_t color)
{
    // 0x112233 becomes 0x332211: 0x33 moves up 16 bits, 0x2200 stays and 0x11 comes down. The top
    // byte is dropped.
    return static_cast<std::int32_t>(((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF));
}

} // namespace

// Runs the import and tidies up around it: the entity context is reset whether runImport returns
// or throws, and an exception passes on to the caller. A message set on the way is kept; the
// general text for the code is filled in only where there is none.
std::int32_t DwfImporter::import()
{
    m_resultMessage = WzString();
    std::int32_t code = importOk;
    try
    {
        code = runImport();
    }
    catch (...)
    {
        entityContext.reset();
        throw;
    }
    // A sheet that ended early keeps no block of the drawing open for write.
    entityContext.reset();
    if (code != importOk && m_resultMessage.isEmpty()) m_resultMessage = WzString(dwfImportResultText(code));
    return code;
}

std::int32_t DwfImporter::runImport()
{
    DwfProperties& p = props();
    database = p.database;
    if (!database) return fail(importNoDatabase, dwfImportResultText(importNoDatabase));
    database->closeInput();
    // Raster image frames are not shown.
    setSysVarByName(database.get(), WzString(u"IMAGEFRAME"), WzResBuf::newInt16Buffer(5003, 0).get());
    suppressMetadata = true;
    recordsMade = 0;
    recordLimitWarned = false;
    // What an earlier import made belongs to its own drawing.
    linetypeTable.reset();
    imageTable.reset();
    embeddedFaces.clear();
    pageFontFaces.clear();
    embeddedFontNames.clear();
    // Segments name blocks of the drawing they were read into.
    segments.clear();
    openSegments.clear();
    fontTable.clear();
    entityContext.layerMap.clear();
    m_viewportCounter = 1;
    entityContext.preserveColorIndices = p.preserveColorIndices;
    // Turns the palette round, from index to colour into colour to index. Index 0 is left out, and
    // when two entries hold the same colour the higher index wins because it is stored last.
    if (!p.dwgPalette.empty())
        for (std::uint16_t i = 1; i < DwfProperties::kPaletteSize; ++i) entityContext.paletteMap[p.dwgPalette[i]] = i;

    // A stream given by the caller goes before the path; the path is opened only when there is no
    // stream.
    WzSmartPtr<WzStreamBuf> pInput = p.stream;
    if (!pInput)
    {
        WzRxSystemServices* pSystem = rxSystemServices();
        if (pSystem) pInput = pSystem->createFile(p.dwfPath, kWzFileRead, kWzShareDenyNone, kWzOpenExisting);
    }
    if (!pInput) return fail(importBadFile, u"the DWF input could not be opened");

    std::uint8_t header[DwfKit::kDwfHeaderSize] = {};
    const std::uint64_t size = pInput->size();
    const std::uint64_t position = pInput->position();
    // Tested before subtracting, since the values are unsigned and a position past the end would
    // wrap to a huge count. With size 12 and position 10, 2 bytes are left and just those are
    // read.
    const std::uint64_t left = position < size ? size - position : 0;
    const auto nHeader = static_cast<std::uint32_t>(left < sizeof(header) ? left : sizeof(header));
    if (nHeader > 0)
    {
        pInput->readBytes(header, nHeader);
        // The header is only peeked at: stepping back by the bytes read lets the chosen reader
        // begin where the caller's stream stood.
        pInput->seek(-static_cast<std::int64_t>(nHeader), 1);
    }
    // Stays -1 unless the header check finds a W2D version, which counts in hundredths: 505 is
    // shown as "5.05". It is used only for the message when the kind is unknown.
    std::int32_t version = -1;
    const DwfKit::DwfInputKind kind = DwfKit::dwfInputKind(header, nHeader, &version);
    DwfStreamWrapper wrapper(pInput.get());
    switch (kind)
    {
    case DwfKit::DwfInputKind::kW2dStream:
    case DwfKit::DwfInputKind::kOldDwfStream: return importBareStream(wrapper);
    case DwfKit::DwfInputKind::kZipPackage:
    case DwfKit::DwfInputKind::kZipPackageOther:
    case DwfKit::DwfInputKind::kZipPackageOther2: dwfxInput = true; return importPackage(wrapper);
    case DwfKit::DwfInputKind::kPackage:
    case DwfKit::DwfInputKind::kPackageOther: return importPackage(wrapper);
    case DwfKit::DwfInputKind::kUnknown: break;
    }
    if (version >= 0)
        return fail(importBadFile, u"the file is a W2D stream of version " +
                                       dwfFromWz(WzString().format(u"%d.%02d", version / 100, version % 100)) +
                                       u", older than the 6.00 this import reads");
    return fail(importBadFile, std::u16string(u"the file is ") + DwfKit::dwfInputKindText(kind));
}

// Reads one event stream twice into the current space: first to measure it, then, once the paper
// is set up and fitted, to make the entities. Failing to open the stream resets the W2D state
// before returning, as a completed import does.
std::int32_t DwfImporter::importBareStream(DwfKit::DwfKitInputStream& input)
{
    WzDbDatabase* pDb = database.get();
    // TILEMODE decides where the drawing goes: model space when it is on, else paper space.
    const WzDbObjectId blockId = pDb->getTILEMODE() ? pDb->modelSpaceBlockId() : pDb->paperSpaceBlockId();
    const WzDbBlockTableRecordPtr pBlock = checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForWrite).get());
    entityContext.setCurrentBlock(pBlock.get());
    entityContext.setCurrentLayout(pBlock->getLayoutId());

    std::unique_ptr<DwfKit::DwfKitEventStream> pEvents;
    try
    {
        pEvents = DwfKit::dwfKitReader().openW2dStream(input);
    }
    catch (const DwfKit::DwfKitError& e)
    {
        resetW2dState();
        return fail(dwfErrorResult(e), e.message());
    }
    if (!pEvents)
    {
        resetW2dState();
        return fail(importBadFile, u"the W2D stream could not be read");
    }
    extentsPass = true;
    importW2dStream(*this, *pEvents);

    // The measuring pass has consumed the events; without the rewind the drawing pass would start
    // at their end.
    pEvents->rewind();
    DwfRunMeter meter(pDb);
    DwfProgress progress{meter.meter(), 0, pDb};
    // The drawing pass fills the whole meter: one stream, one sheet.
    DwfProgressMonitor monitor(pEvents->size(), 1, progress);
    const DwfProperties& p = props();
    // Must follow the measuring pass, whose extents the fit relies on, and come before the drawing
    // pass, which places its entities by the result.
    paperMapping.setUpLayoutPaper(p.paperWidth, p.paperHeight, true);
    paperMapping.fitToPaper();
    suppressMetadata = false;
    extentsPass = false;
    importW2dStream(*this, *pEvents, &monitor);
    resetW2dState();
    return importOk;
}

// Opens the package, checks the wanted sheet number and then takes the sections in package order:
// plot sections as sheets, model sections only if ImportW3d is set.
std::int32_t DwfImporter::importPackage(DwfKit::DwfKitInputStream& input)
{
    std::unique_ptr<DwfKit::DwfKitPackage> pPackage;
    try
    {
        pPackage = DwfKit::dwfKitReader().openPackage(input, dwfFromWz(props().password));
    }
    catch (const DwfKit::DwfKitError& e)
    {
        return fail(dwfErrorResult(e), e.message());
    }
    if (!pPackage || !pPackage->hasSections) return fail(importBadFile, u"the DWF package has no readable manifest");

    // Two counts for two uses: plotSheets bounds the wanted number, while sheets, which includes
    // models, divides the progress. With three plots and one model, 0 to 2 can be asked for, and
    // -1, meaning all, gives a sheetCount of 4.
    std::int32_t plotSheets = 0;
    std::int32_t sheets = 0;
    for (const DwfKit::DwfKitSection& s : pPackage->sections)
    {
        if (s.type == DwfKit::DwfKitSection::kEPlot) ++plotSheets;
        if (s.type != DwfKit::DwfKitSection::kOther) ++sheets;
    }
    const std::int32_t wanted = props().layoutNumber;
    // A number that selects no sheet is refused, not read as an empty import.
    if (wanted < -1 || (wanted >= 0 && wanted >= plotSheets))
        return fail(importFailed, u"the DWF package has no sheet " + dwfFromWz(WzString().format(u"%d", wanted)));
    const std::int32_t sheetCount = wanted == -1 ? sheets : 1;

    DwfRunMeter meter(database.get());
    DwfProgress progress{meter.meter(), 0, database.get()};
    m_layoutCounter = 1;
    std::int32_t code = importOk;
    std::int32_t position = 0;
    for (const DwfKit::DwfKitSection& section : pPackage->sections)
    {
        if (section.type == DwfKit::DwfKitSection::kEPlot)
        {
            // The position counts plot sections alone, from 0: with wanted 1 the first plot is
            // skipped and the second imported, wherever other sections lie between them. For -1 it
            // is not needed and stays 0.
            const bool selected = wanted == -1 || wanted == position;
            if (wanted != -1) ++position;
            if (!selected) continue;
            code = importSheet(section, progress, sheetCount);
        }
        else if (section.type == DwfKit::DwfKitSection::kEModel && props().importW3d)
        {
            code = importW3dSection(*this, &section, progress, sheetCount);
            if (code != importOk) fail(code, dwfImportResultText(code));
        }
        // The first failure ends the package, and its code becomes the result of the whole import.
        if (code != importOk) break;
    }
    return code;
}

// Imports one plot section: it settles the paper, publishes the background, selects the layout and
// then reads the graphics. Measuring comes before drawing in both branches; DWFx pages go through
// readDwfxPages, other packages through firstPass and resourcePass.
std::int32_t DwfImporter::importSheet(const DwfKit::DwfKitSection& section, DwfProgress& progress, std::int32_t sheets)
{
    if (!section.plotSectionObject) return fail(importFailed, u"a sheet of the DWF package is no plot section");
    try
    {
        section.readDescriptor();
    }
    catch (const DwfKit::DwfKitError&)
    {
        // The sheet is imported with what the section itself holds.
    }
    // These values hold when the section names no paper: a size in millimetres and a white
    // background.
    double width = 215.89999389648;
    double height = 279.39999389648;
    std::uint32_t color = 0xFFFFFF;
    bool millimeters = true;
    if (section.paper)
    {
        width = section.paper->width;
        height = section.paper->height;
        color = section.paper->color;
        millimeters = section.paper->units == DwfKit::DwfKitPaper::kMillimeters;
    }
    // Stored before any graphics are read, so the colour can be asked for even if the sheet fails
    // later. Red and blue are swapped on the way.
    WzRxVariantPtr pBackground = WzRxVariant::createObject();
    pBackground->setInt32(dwfSwapRedBlue(color));
    properties()->putAt(WzString(u"Background"), pBackground.get());
    // Has to come before the overlays and streams are read, because it sets the block and layout
    // that new entities go into.
    selectSheetLayout(section);
    readRasterOverlays(*this, section);

    if (dwfxInput)
    {
        // Both roles measured, then both made, each page fitted to the paper.
        const char16_t* const roles[] = {DwfKit::kRoleGraphics2d, DwfKit::kRoleVectorOverlay};
        std::int32_t code = importOk;
        // At most four calls: graphics and overlay measured, then the same two made. After a
        // failure the remaining calls are skipped.
        for (bool measuring : {true, false})
            for (const char16_t* role : roles)
                if (code == importOk)
                    code = readDwfxPages(*this, section, role, width, height, millimeters, progress, sheets, measuring);
        if (code == importOk) resetW2dState();
        return code;
    }
    loadEmbeddedFonts(*this, section);
    std::int32_t code = firstPass(section);
    // Vector overlays are measured along with the main graphics before the paper is set up. Markup
    // is drawn in the loop below but takes no part in the measuring.
    if (code == importOk) code = resourcePass(section, DwfKit::kRoleVectorOverlay, true, progress, sheets);
    if (code == importOk)
    {
        paperMapping.setUpLayoutPaper(width, height, millimeters);
        for (const char16_t* role : {DwfKit::kRoleGraphics2d, DwfKit::kRoleVectorOverlay, DwfKit::kRoleVectorMarkup})
        {
            code = resourcePass(section, role, false, progress, sheets);
            if (code != importOk) break;
        }
    }
    if (code == importOk) resetW2dState();
    return code;
}

// Measures the sheet by its first 2D graphics resource and derives the package matrix that
// resourcePass starts from. A section without such a resource is no error: nothing is measured and
// the import goes on.
std::int32_t DwfImporter::firstPass(const DwfKit::DwfKitSection& section)
{
    const std::vector<const DwfKit::DwfKitResource*> resources = section.resourcesByRole(DwfKit::kRoleGraphics2d);
    if (resources.empty()) return importOk;
    const DwfKit::DwfKitResource& resource = *resources.front();
    if (resource.mimeType == DwfKit::kMimeW2dUnreadable)
        return fail(importUnreadableStream, dwfImportResultText(importUnreadableStream));
    extentsPass = true;
    std::unique_ptr<DwfKit::DwfKitEventStream> pEvents = resource.openEvents();
    importW2dStream(*this, *pEvents);
    if (paperMapping.useMatrix)
    {
        const WzGeMatrix3d m = dwfResourceMatrix(resource);
        // A determinant that overflows passes the test but gives no inverse:
        // only a finite product is kept.
        if (dwfFiniteMatrix(m) && std::fabs(m.det()) >= 1e-10 && std::isfinite(m.det()))
        {
            // Takes the first resource's own matrix out, because resourcePass multiplies each
            // resource's matrix back in. If the first one scales by 2, the package matrix is
            // halved: that resource returns to its measured place, and one that scales by 4 comes
            // out twice as large.
            const WzGeMatrix3d product = paperMapping.logicalToPaper * m.inverse();
            if (dwfFiniteMatrix(product)) paperMapping.logicalToPaper = product;
        }
        // Set even if the matrix was refused above; the mapping then stands as the measuring pass
        // left it.
        paperMapping.packageMatrix = paperMapping.logicalToPaper;
    }
    return importOk;
}

// Reads the resources of one role in order, either to measure them or to draw them. A role without
// resources gives importOk, so optional overlays and markup need no test by the caller.
std::int32_t DwfImporter::resourcePass(const DwfKit::DwfKitSection& section, const char16_t* role, bool measuring,
                                       const DwfProgress& progress, std::int32_t sheets)
{
    for (const DwfKit::DwfKitResource* pResource : section.resourcesByRole(role))
    {
        if (pResource->mimeType == DwfKit::kMimeW2dUnreadable)
            return fail(importUnreadableStream, dwfImportResultText(importUnreadableStream));
        // Starts again from the package matrix for each resource; otherwise the matrices of
        // earlier resources would pile up in the later ones.
        paperMapping.logicalToPaper = paperMapping.packageMatrix;
        const WzGeMatrix3d m = dwfResourceMatrix(*pResource);
        // A matrix that is singular or not finite is passed over, and the stream is placed by the
        // package matrix alone.
        if (dwfFiniteMatrix(m) && !m.isSingular())
        {
            const WzGeMatrix3d product = paperMapping.logicalToPaper * m;
            if (dwfFiniteMatrix(product)) paperMapping.logicalToPaper = product;
        }
        std::unique_ptr<DwfKit::DwfKitEventStream> pEvents = pResource->openEvents();
        if (measuring)
        {
            extentsPass = true;
            importW2dStream(*this, *pEvents);
            continue;
        }
        // Each stream counts its progress from the record's own start.
        DwfProgress streamProgress = progress;
        DwfProgressMonitor monitor(pEvents->size(), sheets, streamProgress);
        suppressMetadata = false;
        extentsPass = false;
        // Follows the matrix product above, since that has just replaced the mapping for this
        // resource.
        paperMapping.fitToPaper();
        importW2dStream(*this, *pEvents, &monitor);
    }
    return importOk;
}

// Gives the name the sheet's layout should have, or an empty string, on which selectSheetLayout
// picks a numbered "Layout" name. The property is looked for without a category first, then under
// "AutoCAD Drawing".
WzString DwfImporter::sheetName(const DwfKit::DwfKitSection& section)
{
    const DwfKit::DwfKitProperty* pName = section.findProperty(u"Layout Name", u"");
    if (!pName) pName = section.findProperty(u"Layout Name", u"AutoCAD Drawing");
    if (!pName) return WzString();
    // A property that is present but empty falls back on the section's title.
    WzString name = dwfText(pName->value.empty() ? section.title : pName->value);
    // A name the drawing refuses for a layout would end the whole import: the
    // sheet takes a "Layout" name instead.
    if (!dwfLayoutNameAllowed(name))
    {
        warn(WzString(u"a DWF sheet's name cannot name a layout; the sheet is imported under another name"));
        return WzString();
    }
    // A second sheet of the same name tries the section's unique name. That name is checked in
    // turn, and if it is taken or not allowed the result is empty.
    if (isUsedLayoutName(name)) name = dwfText(section.uniqueName());
    if (isUsedLayoutName(name) || !dwfLayoutNameAllowed(name)) name = WzString();
    return name;
}

bool DwfImporter::isUsedLayoutName(const WzString& name) const
{
    // The layout dictionary tells names apart without case: "PLAN" after
    // "Plan" would fill the first sheet's layout.
    for (const WzString& used : layoutNames)
        if (used.compareNoCase(name) == 0) return true;
    return false;
}

// Finds or makes the layout for a sheet and makes its block current. A layout already in the
// drawing is filled if this name has not been used yet; a free name gets a new layout; an empty or
// used name is replaced by a numbered one.
void DwfImporter::selectSheetLayout(const DwfKit::DwfKitSection& section)
{
    WzDbDatabase* pDb = database.get();
    WzString name = sheetName(section);
    WzDbObjectId layoutId;
    WzDbObjectId blockId;
    {
        // The inner scope lets go of the dictionary, opened for write, before createLayout is
        // called.
        const WzSmartPtr<WzDbDictionary> pLayouts =
            checkedCast<WzDbDictionary>(pDb->layoutDictionaryId(true).openOrThrow(WzDb::kForWrite).get());
        if (!name.isEmpty() && pLayouts->has(name) && !isUsedLayoutName(name))
        {
            layoutId = pLayouts->getAt(name);
        }
        else if (name.isEmpty() || isUsedLayoutName(name))
        {
            // Each import numbers its layouts from the first free number.
            for (;;)
            {
                // The counter moves on even when a name is taken: if the drawing has Layout1, the
                // sheet becomes Layout2 and the next search begins at 3.
                name = WzString().format(u"Layout%d", m_layoutCounter++);
                if (!pLayouts->has(name)) break;
            }
        }
    }
    if (layoutId.isNull()) layoutId = pDb->createLayout(name, &blockId);
    entityContext.setCurrentLayout(layoutId);
    // createLayout is handed blockId to fill. It is still null for a layout found in the
    // dictionary, whose block is then read from the layout itself.
    if (blockId.isNull())
    {
        const WzSmartPtr<WzDbLayout> pLayout = checkedCast<WzDbLayout>(layoutId.openOrThrow(WzDb::kForRead).get());
        blockId = pLayout->blockTableRecordId();
    }
    const WzDbBlockTableRecordPtr pBlock = checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForWrite).get());
    entityContext.setCurrentBlock(pBlock.get());
    // Remembered so that a later sheet of the same name gets a layout of its own instead of being
    // drawn over this one.
    layoutNames.push_back(name);
}

} // namespace HV_DWF_IMPORT
