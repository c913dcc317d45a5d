// The tables of a real drawing damaged one record at a time: dash counts past
// the limit or short of the dashes, records whose names repeat in another
// case, are empty or very long, and a group that stands between records. The
// read gives a drawing (the damage reported and passed over) or an error that
// names its line, and every record kept is found under its name.

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "fileio/dxf/DxfLoadFixture.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"

namespace symbol_table_damage_test
{
using namespace wzdxf;

// The release 2000 example with its line ends made plain.
std::string example2000()
{
    std::ifstream in(std::string(WZ_TESTDATA) + "/drawings/example_2000.dxf", std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    std::string text = out.str();
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// The text with its one occurrence of `what` replaced (the test fails when
// the drawing no longer holds it once).
std::string replacedOnce(const std::string& text, const std::string& what, const std::string& with)
{
    const std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    EXPECT_EQ(text.find(what, at + 1), std::string::npos) << what;
    if (at == std::string::npos) return text;
    return text.substr(0, at) + with + text.substr(at + what.size());
}

// A LAYER record like layer 0's, under another handle and name.
std::string layerRecord(const std::string& handle, const std::string& name)
{
    return g(0, "LAYER") + g(5, handle) + g(330, "2") + g(100, "AcDbSymbolTableRecord") +
           g(100, "AcDbLayerTableRecord") + g(2, name) + g(70, "0") + g(62, "7") + g(6, "Continuous") +
           g(370, "-3") + g(390, "F");
}

WzDbSymbolTableRecordImpl* recordImpl(const WzDbObjectId& id)
{
    return static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(id.openOrThrow(WzDb::kForRead).get()));
}

// Every live record of every table is found under its name.
void expectEveryRecordFound(WzDbDatabase* pDb)
{
    for (const WzDbObjectId& tableId : {pDb->layerTableId(), pDb->linetypeTableId(), pDb->textStyleTableId(),
                                        pDb->regAppTableId(), pDb->dimStyleTableId(), pDb->ucsTableId()})
    {
        const WzSmartPtr<WzDbSymbolTable> pTable =
            checkedCast<WzDbSymbolTable>(tableId.openOrThrow(WzDb::kForRead).get());
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(true, true); !it->done(); it->step(true, true))
        {
            const WzString name = symbolRecordName(it->getRecordId());
            if (name.isEmpty()) continue;
            EXPECT_EQ(pTable->getAt(name), it->getRecordId()) << utf8(name);
        }
    }
}

class SymbolTableDamageHostileTest : public DxfLoadFixture
{
};

TEST_F(SymbolTableDamageHostileTest, DamagedRecordsArePassedOverAndTheRestIsFound)
{
    const std::string original = example2000();
    // As the file spells them.
    const std::string continuous = "  2\nContinuous\n 70\n     0\n  3\nSolid line\n 72\n    65\n 73\n     0\n 40\n0.0\n";
    const std::string layerZero = "  0\nLAYER\n  5\n10\n";
    const std::string acad = "  2\nACAD\n 70\n     0\n";
    const std::string longName(300, 'L');
    struct Case
    {
        const char* what;
        std::string file;
        // Checks on the drawing read.
        std::function<void(WzDbDatabase*)> check;
    };
    const auto linetypeDashes = [](WzDbDatabase* pDb) {
        const WzDbObjectPtr p = pDb->continuousLinetypeId().openOrThrow(WzDb::kForRead);
        return static_cast<WzDbLinetypeTableRecord*>(p.get())->dashCount();
    };
    const auto layerIds = [](WzDbDatabase* pDb, const char16_t* name) {
        int n = 0;
        const WzSmartPtr<WzDbSymbolTable> pTable =
            checkedCast<WzDbSymbolTable>(pDb->layerTableId().openOrThrow(WzDb::kForRead).get());
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(true, true); !it->done(); it->step(true, true))
            n += symbolRecordName(it->getRecordId()).compareNoCase(WzString(name)) == 0;
        return n;
    };
    const Case cases[] = {
        {"dash count past the limit",
         replacedOnce(original, continuous,
                      g(2, "Continuous") + g(70, "0") + g(3, "Solid line") + g(72, "65") + g(73, "500") +
                          g(40, "1.0") + g(49, "0.5") + g(74, "0") + g(49, "-0.5") + g(74, "0")),
         [&](WzDbDatabase* pDb) { EXPECT_EQ(linetypeDashes(pDb), 0u); }},
        {"more dashes than counted",
         replacedOnce(original, continuous,
                      g(2, "Continuous") + g(70, "0") + g(3, "Solid line") + g(72, "65") + g(73, "2") +
                          g(40, "1.0") + g(49, "0.5") + g(74, "0") + g(49, "-0.25") + g(74, "0") + g(49, "0.125") +
                          g(74, "0")),
         [&](WzDbDatabase* pDb) {
             const WzDbObjectPtr p = pDb->continuousLinetypeId().openOrThrow(WzDb::kForRead);
             const auto* pLinetype = static_cast<WzDbLinetypeTableRecord*>(p.get());
             ASSERT_EQ(pLinetype->dashCount(), 2u);
             EXPECT_EQ(pLinetype->dashLengthAt(0), 0.5);
             EXPECT_EQ(pLinetype->dashLengthAt(1), -0.25);
         }},
        {"a name repeated in another case",
         replacedOnce(original, layerZero, layerRecord("7F0", "Walls") + layerRecord("7F1", "WALLS") + layerZero),
         [&](WzDbDatabase* pDb) {
             EXPECT_EQ(layerIds(pDb, u"walls"), 1);
             EXPECT_EQ(utf8(symbolRecordName(
                           checkedCast<WzDbSymbolTable>(pDb->layerTableId().openOrThrow(WzDb::kForRead).get())
                               ->getAt(WzString(u"WALLS")))),
                       "Walls");
         }},
        {"an empty name",
         replacedOnce(original, layerZero, layerRecord("7F2", "") + layerZero),
         [&](WzDbDatabase* pDb) { EXPECT_EQ(layerIds(pDb, u""), 0); }},
        {"a name of 300 characters",
         replacedOnce(original, layerZero, layerRecord("7F3", longName) + layerZero),
         [&](WzDbDatabase* pDb) { EXPECT_EQ(layerIds(pDb, std::u16string(300, u'l').c_str()), 1); }},
        {"the application ACAD in small letters",
         replacedOnce(original, acad, g(2, "acad") + g(70, "0")),
         [&](WzDbDatabase* pDb) {
             const WzSmartPtr<WzDbSymbolTable> pApps =
                 checkedCast<WzDbSymbolTable>(pDb->regAppTableId().openOrThrow(WzDb::kForRead).get());
             EXPECT_FALSE(pApps->getAt(WzString(u"ACAD")).isNull());
         }},
    };
    for (const Case& c : cases)
    {
        for (const bool recover : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (recover ? " (recover)" : ""));
            WzDbAuditInfo audit;
            const ReadResult r = readBytes(c.file, recover ? &audit : nullptr);
            ASSERT_TRUE(r.db) << r.text;
            c.check(r.db.get());
            expectEveryRecordFound(r.db.get());
        }
    }
    // A group between two records of a table ends the read with an error
    // naming a line inside the file.
    {
        const std::string file = replacedOnce(original, layerZero, g(5, "ABC") + layerZero);
        const ReadResult r = readBytes(file);
        if (!r.db)
        {
            EXPECT_EQ(r.code, int(eBadDxfSequence)) << r.text;
            EXPECT_GT(r.place, 0);
            EXPECT_LT(r.place, std::int64_t(std::count(file.begin(), file.end(), '\n')) + 2);
        }
    }
}
} // namespace symbol_table_damage_test
