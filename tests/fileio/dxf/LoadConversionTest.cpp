// The load-time conversions after a read: the named-objects dictionary and
// everything below it convert once (the id's converted mark); objects made in
// memory never convert.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "DxfLoadFixture.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "runtime/values/WzResBuf.h"

namespace load_conversion_test
{
using namespace wzdxf;


// A drawing of the version whose named-objects dictionary keeps the short key
// "LONG~1" and, in its extension dictionary, the round-trip record that names
// the full key, as a save to an older version leaves them.
std::string shortenedKeyDrawing(const char* version)
{
    const std::string header = g(0, "SECTION") + g(2, "HEADER") + g(9, "$ACADVER") + g(1, version) +
                               g(9, "$HANDSEED") + g(5, "FFF") + g(0, "ENDSEC");
    const std::string named = g(0, "DICTIONARY") + g(5, "C") + g(102, "{ACAD_XDICTIONARY") + g(360, "61") +
                              g(102, "}") + g(100, "AcDbDictionary") + g(3, "LONG~1") + g(350, "63") +
                              g(3, "OTHER") + g(350, "64");
    const std::string extension = g(0, "DICTIONARY") + g(5, "61") + g(330, "C") + g(100, "AcDbDictionary") +
                                  g(3, "ACAD_XREC_ROUNDTRIP") + g(350, "62");
    const std::string roundTrip = g(0, "XRECORD") + g(5, "62") + g(330, "61") + g(100, "AcDbXrecord") +
                                  g(102, "EXTNAMES") + g(1, "LONG~1") + g(2, "A key longer than old names allow");
    const std::string entries = g(0, "XRECORD") + g(5, "63") + g(330, "C") + g(100, "AcDbXrecord") + g(1, "long") +
                                g(0, "XRECORD") + g(5, "64") + g(330, "C") + g(100, "AcDbXrecord") + g(1, "other");
    return header + g(0, "SECTION") + g(2, "OBJECTS") + named + extension + roundTrip + entries + g(0, "ENDSEC") +
           g(0, "EOF");
}

std::string namedKeys(WzDbDatabase* pDb)
{
    std::string keys;
    const WzDbObjectPtr pObject = pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForRead);
    const auto* pNamed = dynamic_cast<const WzDbDictionary*>(pObject.get());
    if (!pNamed) return "no dictionary";
    for (WzDbDictionaryIteratorPtr it = pNamed->newIterator(); !it->done(); it->next())
        keys += (keys.empty() ? "" : "|") + utf8(it->name());
    return keys;
}

// Whether the object of a handle carries the converted mark.
bool converted(WzDbDatabase* pDb, std::uint64_t handle)
{
    const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(handle));
    return !id.isNull() && id.stub()->isSet(WzDbStub::kConverted);
}

class LoadConversionTest : public DxfLoadFixture
{
};

// The full key comes back after the read, in the versions that shorten keys
// and in later ones.
TEST_F(LoadConversionTest, ShortenedDictionaryKeysComeBackAfterTheRead)
{
    for (const char* version : {"AC1012", "AC1014", "AC1015", "AC1018"})
    {
        SCOPED_TRACE(version);
        const ReadResult r = readBytes(shortenedKeyDrawing(version));
        ASSERT_TRUE(r.db) << r.text;
        // The read adds the dictionaries a drawing must have.
        const std::string keys = namedKeys(r.db.get());
        EXPECT_EQ(keys.find("LONG~1"), std::string::npos) << keys;
        EXPECT_EQ(keys.rfind("A key longer than old names allow|", 0), 0u) << keys;
        EXPECT_NE(keys.find("|OTHER"), std::string::npos) << keys;
        // The dictionary and its entries are marked; its extension
        // dictionary is no entry and goes its own way.
        for (const std::uint64_t handle : {0xC, 0x63, 0x64}) EXPECT_TRUE(converted(r.db.get(), handle)) << handle;
        // The pair taken back leaves the round-trip record.
        const WzDbObjectPtr pRecord =
            r.db->objectIdForHandle(WzDbHandle(0x62)).open(WzDb::kForRead);
        if (pRecord)
        {
            WzResult status = eOk;
            for (WzResBufPtr p = checkedCast<WzDbXrecord>(pRecord.get())->dataChain(&status); p; p = p->next())
                EXPECT_NE(p->typeCode(), 2) << utf8(p->stringValue());
        }
    }
}

// Converted once: composing a read object again, or an object made in
// memory, changes nothing even when conversion data is there.
TEST_F(LoadConversionTest, ObjectsConvertOnceAndObjectsMadeInMemoryNever)
{
    const ReadResult r = readBytes(shortenedKeyDrawing("AC1015"));
    ASSERT_TRUE(r.db) << r.text;
    WzDbDatabase* pDb = r.db.get();
    // A further round-trip pair after the read, naming a key the dictionary has.
    WzResBufPtr pChain = WzResBuf::newStringBuffer(102, WzString(u"EXTNAMES"));
    pChain->setNextBuffer(WzResBuf::newStringBuffer(1, WzString(u"OTHER")).get());
    pChain->next()->setNextBuffer(WzResBuf::newStringBuffer(2, WzString(u"Renamed")).get());
    // (The read took the file's pair and dropped the emptied record and
    // extension dictionary.)
    EXPECT_TRUE(pDb->objectIdForHandle(WzDbHandle(0x61)).isErased());
    WzDbObjectId extId;
    {
        const WzDbObjectPtr pNamed = pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite);
        pNamed->ensureExtensionDictionary();
        extId = pNamed->extensionDictionaryId();
    }
    {
        const WzDbObjectPtr pExt = extId.openOrThrow(WzDb::kForWrite);
        WzSmartPtr<WzDbXrecord> pPairs = WzDbXrecord::createObject();
        pPairs->setDataChain(pChain.get());
        checkedCast<WzDbDictionary>(pExt.get())->setAt(WzString(u"ACAD_XREC_ROUNDTRIP"), pPairs.get());
    }
    const std::string before = namedKeys(pDb);
    EXPECT_NE(before.find("|OTHER"), std::string::npos);
    pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite)->composeForLoad(1, 23);
    EXPECT_EQ(namedKeys(pDb), before);

    // A dictionary made now, holding the same record, keeps its keys too.
    WzSmartPtr<WzDbDictionary> pFresh = WzDbDictionary::createObject();
    checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get())
        ->setAt(WzString(u"FRESH"), pFresh.get());
    pFresh->setAt(WzString(u"OTHER"), WzDbXrecord::createObject().get());
    pFresh->ensureExtensionDictionary();
    {
        const WzDbObjectPtr pExt = pFresh->extensionDictionaryId().openOrThrow(WzDb::kForWrite);
        WzSmartPtr<WzDbXrecord> pCopy = WzDbXrecord::createObject();
        pCopy->setDataChain(pChain.get());
        checkedCast<WzDbDictionary>(pExt.get())->setAt(WzString(u"ACAD_XREC_ROUNDTRIP"), pCopy.get());
    }
    pFresh->composeForLoad(1, 23);
    EXPECT_TRUE(pFresh->has(WzString(u"OTHER")));
    EXPECT_FALSE(pFresh->has(WzString(u"Renamed")));
}
} // namespace load_conversion_test
