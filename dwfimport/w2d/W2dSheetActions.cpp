// The opcodes that describe the sheet rather than draw on it: plot
// information, units, background and the document information.

#include <cmath>

#include "database/summaryinfo/WzDbDatabaseSummaryInfo.h"
#include "dwfimport/DwfImporter.h"
#include "dwfimport/toolkit/DwfKitEvent.h"
#include "dwfimport/w2d/W2dOpcodeActions.h"
#include "dwfimport/w2d/W2dStreamReading.h"
#include "runtime/values/WzVariant.h"

namespace HV_DWF_IMPORT {
namespace {

// INSUNITS by its position in the list; the names compare exactly.
std::int32_t w2dInsUnits(const std::u16string& name)
{
    // The index is the INSUNITS value itself, so the order is fixed: "Millimeters" gives 4,
    // "Parsecs" 20.
    static const char16_t* const kNames[] = {
        u"",           u"Inches",      u"Feet",       u"Miles",         u"Millimeters",        u"Centimeters",
        u"Meters",     u"Kilometers",  u"Microinches", u"Mils",         u"Yards",              u"Angstroms",
        u"Nanometers", u"Microns",     u"Decimeters", u"Decameters",    u"Hectometers",        u"Gigameters",
        u"Astronomical Units", u"Light Years", u"Parsecs",
    };
    for (std::int32_t i = 0; i < std::int32_t(sizeof(kNames) / sizeof(kNames[0])); ++i)
        if (name == kNames[i]) return i;
    // An unknown name, or one in another case such as "inches", counts as unitless.
    return 0;
}

bool w2dFiniteMatrix(const WzGeMatrix3d& m)
{
    for (const auto& row : m.entry)
        for (double v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

WzString w2dSheetText(const std::u16string& text) { return WzString(text.c_str(), static_cast<int>(text.size())); }

} // namespace

bool w2dPlotInfoAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading&)
{
    // A missing width or height reads as 0.0, which setPlotInfo refuses, so the paper stays as it
    // was. A third argument of 1 means inches, and any other value millimeters.
    if (importer.extentsPass)
        importer.paperMapping.setPlotInfo(event.realAt(0, 0.0), event.realAt(1, 0.0), event.integerAt(2, 0) == 1);
    return true;
}

bool w2dUnitsAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading&)
{
    W2dPaperMapping& mapping = importer.paperMapping;
    // The first usable matrix stays in force until useMatrix is cleared; later units events then
    // change only INSUNITS.
    if (!mapping.useMatrix)
    {
        WzGeMatrix3d m;
        // Argument 0 is the unit name, and 1 to 16 are the matrix row by row. Missing numbers come
        // from the identity, so an event without a matrix yields the identity, which is refused
        // below and leaves scale and offsets in charge.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                m.entry[row][column] = event.realAt(std::size_t(1 + row * 4 + column), row == column ? 1.0 : 0.0);
        // Rows become columns: argument 13, read into row 3, column 0, ends up in row 0, column 3.
        m.transposeIt();
        // Only a real transform that can be undone is taken; none that
        // would put a non-finite number into the mapping.
        const double det = m.det();
        if (w2dFiniteMatrix(m) && std::isfinite(det) && std::fabs(det) >= 1e-300 && !m.isEqualTo(WzGeMatrix3d()) &&
            !m.isSingular())
        {
            // The stream's matrix leads to logical coordinates, and the mapping needs the way
            // back. A matrix that scales by 100 is stored as 0.01, so logical 500 lands at 5.
            const WzGeMatrix3d inverse = m.inverse();
            // Inverting very small finite entries can still overflow, hence the second test.
            if (w2dFiniteMatrix(inverse))
            {
                mapping.logicalToPaper = inverse;
                mapping.useMatrix = true;
            }
        }
    }
    // Outside the matrix test, so the drawing gets its units even when the matrix was taken
    // earlier or refused.
    if (!importer.extentsPass && importer.database)
        importer.database->setINSUNITS(w2dInsUnits(event.textAt(0)));
    return true;
}

bool w2dBackgroundAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading&)
{
    if (importer.extentsPass) return true;
    const auto color = static_cast<std::uint32_t>(event.integerAt(0, 0xFFFFFF));
    WzRxVariantPtr pBackground = WzRxVariant::createObject();
    // Swaps the lowest and third bytes and drops the bits above 24: 0x112233 becomes 0x332211. An
    // event without a color stays 0xFFFFFF either way.
    pBackground->setInt32(static_cast<std::int32_t>(((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF)));
    importer.properties()->putAt(WzString(u"Background"), pBackground.get());
    return true;
}

bool w2dMetadataAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading&)
{
    if (importer.suppressMetadata || !importer.database) return true;
    const WzDbDatabaseSummaryInfoPtr pInfo = databaseSummaryInfo(importer.database.get());
    const WzString text = w2dSheetText(event.textAt(0));
    using DwfKit::DwfOpcode;
    // Stays null for texts that have a summary field of their own; the others are added as custom
    // properties under this key.
    const char16_t* pKey = nullptr;
    switch (event.opcode)
    {
    case DwfOpcode::kTitle: pInfo->setTitle(text); break;
    case DwfOpcode::kSubject: pInfo->setSubject(text); break;
    case DwfOpcode::kAuthor: pInfo->setAuthor(text); break;
    case DwfOpcode::kKeywords: pInfo->setKeywords(text); break;
    case DwfOpcode::kComments: pInfo->setComments(text); break;
    case DwfOpcode::kCreator: pInfo->setLastSavedBy(text); break;
    case DwfOpcode::kModificationTime: pKey = u"Modification time"; break;
    case DwfOpcode::kDescription: pKey = u"Description"; break;
    case DwfOpcode::kSourceFilename: pKey = u"Source file name"; break;
    case DwfOpcode::kSourceCreationTime: pKey = u"Source creation time"; break;
    case DwfOpcode::kSourceModificationTime: pKey = u"Source modification time"; break;
    case DwfOpcode::kCopyright: pKey = u"Copyright"; break;
    case DwfOpcode::kCreationTime: pKey = u"Creation time"; break;
    // Leaves before putSummaryInfo, so an opcode not listed here writes nothing back.
    default: return true;
    }
    if (pKey) pInfo->addCustom(WzString(pKey), text);
    putSummaryInfo(pInfo.get());
    return true;
}

} // namespace HV_DWF_IMPORT
