/*
 * Feeds a built W2D event stream to an importer and opens the entities that land in the drawing.
 * SetUp gives each test a new drawing in m_db; importStream hands the stream to m_reader, makes
 * m_importer on that drawing and runs it, and the entity readers then walk a block. The w2dtest
 * functions wrap plain values as opcode operands.
 */
#include "tests/dwfimport/w2d/W2dImportFixture.h"

#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/symboltables/WzDbBlockTableRecord.h"

void W2dImportTest::SetUp()
{
    DwfImportTest::SetUp();
    m_db = newDatabase();
}

std::int32_t W2dImportTest::importStream(const dwftest::W2dEventsBuilder& events, double paperWidth,
                                         double paperHeight)
{
    m_reader.setW2dStream(events.build());
    // The drawing is used as it stands, so a second call adds to it. The paper size must be set
    // before import() runs.
    m_importer = newImporter(m_db.get(), "(W2D V06.00)");
    putVariant(*m_importer, u"PaperWidth", doubleVariant(paperWidth));
    putVariant(*m_importer, u"PaperHeight", doubleVariant(paperHeight));
    return m_importer->import();
}

std::vector<WzSmartPtr<WzDbEntity>> W2dImportTest::blockEntities(const WzDbObjectId& blockId)
{
    std::vector<WzSmartPtr<WzDbEntity>> out;
    const WzDbBlockTableRecordPtr block = checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForRead).get());
    for (WzDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
        out.push_back(checkedCast<WzDbEntity>(it->objectId().openOrThrow(WzDb::kForRead).get()));
    return out;
}

std::vector<WzSmartPtr<WzDbEntity>> W2dImportTest::modelEntities() const
{
    return blockEntities(m_db->modelSpaceBlockId());
}

namespace w2dtest {

DwfKitValue integer(std::int64_t v) { return DwfKitValue::integer(v); }
DwfKitValue real(double v) { return DwfKitValue::real(v); }
DwfKitValue text(const std::u16string& v) { return DwfKitValue::text(v); }
DwfKitValue points(std::vector<DwfKitPoint> v, bool relative) { return DwfKitValue::points(std::move(v), relative); }
std::vector<DwfKitValue> pointSet(std::vector<DwfKitPoint> v, bool relative)
{
    // Counted first, since the next line moves the points away.
    const auto n = std::int64_t(v.size());
    return {integer(n), points(std::move(v), relative)};
}

} // namespace w2dtest
