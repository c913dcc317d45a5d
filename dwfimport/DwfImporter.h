#pragma once
// The DWF importer: its properties and the working state that the import run,
// the sheet resources and the W2D actions share while one input is read.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database/registry/WzDbDatabase.h"
#include "dwfimport/DwfProperties.h"
#include "dwfimport/WzDwfImport.h"
#include "dwfimport/w2d/W2dEntityContext.h"
#include "dwfimport/w2d/W2dFontTable.h"
#include "dwfimport/w2d/W2dImageTable.h"
#include "dwfimport/w2d/W2dLinetypeTable.h"
#include "dwfimport/w2d/W2dPaperMapping.h"
#include "dwfimport/w3d/W3dSegment.h"

class WzTrueTypeMemoryFace;

namespace DwfKit {
class DwfKitInputStream;
struct DwfKitPackage;
class DwfKitSection;
struct DwfKitResource;
} // namespace DwfKit

namespace HV_DWF_IMPORT {

struct DwfProgress;

inline constexpr std::uint64_t kDwfRecordLimit = 5000000;

class DwfImporter : public WzDwfImport
{
public:
    DwfImporter();
    ~DwfImporter() override;
    DwfImporter(const DwfImporter&) = delete;
    DwfImporter& operator=(const DwfImporter&) = delete;

    // A new importer, its first reference owned by the pointer.
    static WzSmartPtr<DwfImporter> createObject();

    std::int32_t import() override;
    WzRxDictionaryPtr properties() override { return WzRxDictionaryPtr(m_pProperties.get()); }
    WzString resultMessage() const override { return m_resultMessage; }

    // The end of every sheet: measuring starts again, the sheet's block and
    // the fonts' current one are let go. The paper size, the
    // matrices, the layout names, the palette, the linetypes and the images
    // are kept.
    void resetW2dState();
    // Tells the database's host services (one line per problem); counted.
    void warn(const WzString& text);
    // Counts one entity or record about to be made: false once the import
    // has made recordLimit of them (the first refusal warns).
    bool takeRecord() { return takeRecords(1); }
    // Counts an entity of that many entities and records together (a mesh
    // with its vertices and faces): false when they do not all fit.
    bool takeRecords(std::uint64_t count);

    // --- the working state ------------------------------------------------------------------
    WzDbDatabasePtr database;
    std::vector<WzString> layoutNames;
    bool dwfxInput = false;
    std::map<std::u16string, std::u16string> embeddedFontNames;
    // The faces of the fonts this import took from the package (the
    // database's reactor keeps them as long as the drawing).
    std::vector<std::shared_ptr<WzTrueTypeMemoryFace>> embeddedFaces;
    // The face of each font part DWFx pages named (null: it cannot be read).
    std::map<const DwfKit::DwfKitResource*, std::shared_ptr<WzTrueTypeMemoryFace>> pageFontFaces;
    W2dPaperMapping paperMapping;
    bool extentsPass = true;
    W2dEntityContext entityContext;
    W2dFontTable fontTable;
    W2dImageTable imageTable;
    W2dLinetypeTable linetypeTable;
    bool suppressMetadata = true;
    // The W3D segments by their names in the stream (ordinal), each at a
    // fixed address; the open path from the root, the current one last.
    std::map<std::u16string, std::unique_ptr<W3dSegment>> segments;
    std::vector<W3dSegment*> openSegments;
    W3dSegment* currentSegment() const noexcept { return openSegments.empty() ? nullptr : openSegments.back(); }
    std::uint32_t warningCount = 0;
    // Entities and records one import may make; the host may lower or raise it.
    std::uint64_t recordLimit = kDwfRecordLimit;
    std::uint64_t recordsMade = 0;
    bool recordLimitWarned = false;
    // The number the next generated "Viewport" block name tries.
    std::int32_t nextViewportNumber() noexcept { return m_viewportCounter++; }

    DwfProperties& props() noexcept { return *m_pProperties; }

private:
    std::int32_t runImport();
    std::int32_t importBareStream(DwfKit::DwfKitInputStream& input);
    std::int32_t importPackage(DwfKit::DwfKitInputStream& input);
    std::int32_t importSheet(const DwfKit::DwfKitSection& section, DwfProgress& progress, std::int32_t sheets);
    // First pass over "2d streaming graphics": measures and takes the
    // resource's transform.
    std::int32_t firstPass(const DwfKit::DwfKitSection& section);
    // Every resource of the role, measured or made.
    std::int32_t resourcePass(const DwfKit::DwfKitSection& section, const char16_t* role, bool measuring,
                              const DwfProgress& progress, std::int32_t sheets);
    // The sheet's name and its layout made current.
    void selectSheetLayout(const DwfKit::DwfKitSection& section);
    // A name the drawing refuses for a layout is replaced (with a warning).
    WzString sheetName(const DwfKit::DwfKitSection& section);
    bool isUsedLayoutName(const WzString& name) const;
    // Records the reason of a failed result and gives the code back.
    std::int32_t fail(std::int32_t code, const std::u16string& reason);

    DwfPropertiesPtr m_pProperties;
    // The number the next generated "Layout" name tries.
    std::int32_t m_layoutCounter = 1;
    std::int32_t m_viewportCounter = 1;
    WzString m_resultMessage;
};

} // namespace HV_DWF_IMPORT
