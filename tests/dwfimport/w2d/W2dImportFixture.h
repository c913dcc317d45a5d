#pragma once
// Bare W2D streams imported into a new drawing, and the entities they made.

#include <string>
#include <vector>

#include "database/entities/WzDbEntity.h"
#include "tests/dwfimport/DwfImportFixture.h"

class W2dImportTest : public DwfImportTest
{
protected:
    void SetUp() override;

    // Imports the stream into m_db (a new drawing, model space) on the
    // paper (millimetres) and answers the import's result.
    std::int32_t importStream(const dwftest::W2dEventsBuilder& events, double paperWidth = 200.0,
                              double paperHeight = 100.0);
    // The entities of the model space in order, open for read.
    std::vector<WzSmartPtr<WzDbEntity>> modelEntities() const;
    // The entities of one block, open for read.
    static std::vector<WzSmartPtr<WzDbEntity>> blockEntities(const WzDbObjectId& blockId);

    WzDbDatabasePtr m_db;
    WzSmartPtr<HV_DWF_IMPORT::DwfImporter> m_importer;
    dwftest::DwfTestReader m_reader;
};

// Builders of single opcode events.
namespace w2dtest {
using DwfKit::DwfKitPoint;
using DwfKit::DwfKitValue;
using DwfKit::DwfOpcode;

DwfKitValue integer(std::int64_t v);
DwfKitValue real(double v);
DwfKitValue text(const std::u16string& v);
DwfKitValue points(std::vector<DwfKitPoint> v, bool relative = false);
// A counted point set (polyline, polygon, strip, markers).
std::vector<DwfKitValue> pointSet(std::vector<DwfKitPoint> v, bool relative = false);
} // namespace w2dtest
