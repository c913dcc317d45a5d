// Feeds arbitrary bytes as the records of table data: the table content,
// the table template and the data link, as DWG record data of any version
// code and filer kind or as DXF group streams built from the blocks' own
// markers and tags. What was read is queried, written back in DWG through a
// copy filer and read again (it must read back whole), and written in DXF.
// Layout of an input: one byte choosing the record (low two bits), the filer
// kind (next three bits) and DXF groups (bit 7), one byte the version code
// (16 to 33), then the bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzDwgStream.h"
#include "fuzz/FuzzGroupValues.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/tablevalues/tabledata/WzDbDataLink.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "database/tablevalues/tabledata/WzDbTableTemplate.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// Turns each input into one record object, reads it through a DWG or DXF filer and, when the read
// succeeds, puts it through queries, a DWG round trip and a DXF write. Every object joins this one
// database, which is set up once before the first input and shared by all later ones, so objects
// are erased after use to keep inputs from piling up in it. A WzError counts as an ordinary
// refusal, except while rereading what was just written, where it aborts the run.
WzDbDatabase* g_pTableDataDb = nullptr;

// Indexed by a three-bit value without a range check, so the list must keep exactly eight entries.
const WzDbFiler::Kind kTdfKinds[] = {WzDbFiler::FileFiler,  WzDbFiler::CopyFiler,      WzDbFiler::UndoFiler,
                                     WzDbFiler::PageFiler,  WzDbFiler::DeepCloneFiler, WzDbFiler::PurgeFiler,
                                     WzDbFiler::IdTranslationFiler, WzDbFiler::WblockCloneFiler};

// The round trip calls this again with the same number, so the bytes are read back by the class
// that wrote them.
WzDbObjectPtr makeTableDataRecord(int record)
{
    switch (record)
    {
    case 0: return WzDbObjectPtr(WzDbTableContent::createObject().get());
    case 1: return WzDbObjectPtr(WzDbTableTemplate::createObject().get());
    default: return WzDbObjectPtr(WzDbDataLink::createObject().get());
    }
}

// The markers and tags of the blocks, so that inputs reach the inner readers.
const char16_t* const kTdfTexts[] = {
    u"COLUMN", u"ROW", u"CELL", u"CONTENT", u"VALUE", u"CUSTOMDATA", u"DATAMAP_VALUE", u"CONTENTFORMAT",
    u"TABLEFORMAT", u"CELLTABLEFORMAT", u"ROWTABLEFORMAT", u"COLUMNTABLEFORMAT", u"LINKEDTABLEDATACOLUMN_BEGIN",
    u"LINKEDTABLEDATACOLUMN_END", u"FORMATTEDTABLEDATACOLUMN_BEGIN", u"TABLECOLUMN_BEGIN", u"TABLECOLUMN_END",
    u"LINKEDTABLEDATAROW_BEGIN", u"FORMATTEDTABLEDATAROW_BEGIN", u"TABLEROW_BEGIN", u"TABLEROW_END",
    u"LINKEDTABLEDATACELL_BEGIN", u"LINKEDTABLEDATACELL_END", u"FORMATTEDTABLEDATACELL_BEGIN", u"TABLECELL_BEGIN",
    u"TABLECELL_END", u"CELLCONTENT_BEGIN", u"CELLCONTENT_END", u"FORMATTEDCELLCONTENT_BEGIN",
    u"FORMATTEDCELLCONTENT_END", u"CONTENTFORMAT_BEGIN", u"CONTENTFORMAT_END", u"TABLEFORMAT_BEGIN",
    u"TABLEFORMAT_END", u"DATAMAP_BEGIN", u"DATAMAP_END", u"GRIDFORMAT", u"GRIDFORMAT_BEGIN", u"MARGIN",
    u"CELLMARGIN_BEGIN", u"ACVALUE_END", u"", u"text"};

const char16_t* const kTdfMarkers[] = {u"AcDbLinkedData", u"AcDbLinkedTableData", u"AcDbFormattedTableData",
                                       u"AcDbTableContent", u"AcDbDataLink"};

// Uses three bytes per group: the code, a high byte that matters just for computed codes, and the
// value. One or two bytes left at the end are ignored.
void appendTableDataGroups(WzDxfGroupFiler& f, const std::uint8_t* data, std::size_t size)
{
    static const int kCodes[] = {1,  2,  11, 40,  41,  62,  90,  91,  92,  93,  94,  95,  96,  100, 140,
                                 144, 170, 171, 300, 301, 302, 304, 305, 309, 310, 330, 340, 360};
    for (std::size_t i = 0; i + 2 < size; i += 3)
    {
        // The list has 28 codes and 224 is 8 times 28, so each listed code is equally likely. From
        // 224 up the code is computed from two bytes: 230 and 5 give 230 + 1280 = 1510, and modulo
        // 1100 that is 410.
        const int pick = data[i];
        const int code = pick < 224 ? kCodes[pick % (sizeof(kCodes) / sizeof(kCodes[0]))]
                                    : (data[i] | data[i + 1] << 8) % 1100;
        // The computed branch can produce these codes. In DXF, 0 starts the next object and 1001
        // starts extended data, so neither belongs among a record's own groups.
        if (code == 0 || code == 101 || code == 1001) continue;
        WzResBufPtr p = WzResBuf::newBuffer(code);
        const std::uint8_t v = data[i + 2];
        // Code 100 must be tested before the text kinds, as it carries a string too and would
        // otherwise get a tag instead of a subclass marker. The 5 is the length of kTdfMarkers and
        // must change with it. For codes 90 to 96, values 250 to 253 give 1000000, 254 gives -1
        // and 255 the largest 32-bit integer.
        if (code == 100)
            p->setStringValue(WzString(kTdfMarkers[v % 5]));
        else if (isFuzzTextKind(dxfValueTypeOfGroupCode(code)))
            p->setStringValue(WzString(kTdfTexts[v % (sizeof(kTdfTexts) / sizeof(kTdfTexts[0]))]));
        else if ((code >= 90 && code <= 96) && v >= 250)
            // Counts at the bounds.
            p->setInt32Value(v == 255 ? 2147483647 : v == 254 ? -1 : 1000000);
        else
            setFuzzGroupValue(p.get(), v);
        f.append(p);
    }
}

// Does nothing for a template or a data link; just table content is queried.
void queryTableDataRecord(WzDbObject* pObject)
{
    try
    {
        if (auto* pContent = dynamic_cast<WzDbTableContent*>(pObject))
        {
            const std::int32_t rows = pContent->numRows();
            const std::int32_t columns = pContent->numColumns();
            // Starts at -1 to try an address outside the cells, and stops at 8 because a record
            // may claim a huge number of rows. Three rows give -1 to 2, a million give -1 to 7,
            // and an empty table is still asked at -1.
            for (std::int32_t r = -1; r < rows && r < 8; ++r)
                for (std::int32_t c = -1; c < columns && c < 8; ++c)
                {
                    pContent->isMerged(r, c);
                    pContent->mergeRange(r, c);
                    pContent->rowHeight(r);
                    pContent->columnWidth(c);
                    pContent->contentType(r, c, 0);
                    pContent->value(r, c, 0);
                    pContent->dataLinkRange(r, c);
                    // The inner try lets the loop go on to the next cell after a refusal. A
                    // WzError from the calls above it ends the whole query, edits included.
                    try
                    {
                        pContent->textHeight(r, c, 0);
                        pContent->alignment(r, c);
                    }
                    catch (const WzError&)
                    {
                        // Addresses without a record are refused: nothing to check.
                    }
                }
            // These edits change the record itself, so the write that follows covers the edited
            // content. Both tests use the sizes taken before the loop.
            if (rows > 1) pContent->insertRows(1, 2);
            if (columns > 1) pContent->deleteColumns(1, 1);
        }
    }
    catch (const WzError&)
    {
    }
}

void useTableDataRecord(WzDbObject* pObject, int record)
{
    queryTableDataRecord(pObject);
    WzUInt8Array bytes;
    try
    {
        // Kind and version are fixed here, whatever the input chose, and the reader below must use
        // the same pair for the bytes to match.
        FuzzDwgStream w;
        w.m_kind = WzDbFiler::CopyFiler;
        w.m_version = 33;
        w.m_pDb = g_pTableDataDb;
        w.openWrite(bytes);
        pObject->writeDwgFields(&w);
        w.closeWrite();
    }
    catch (const WzError&)
    {
        // A record that refuses to be written ends the check without counting as a failure.
        return;
    }
    WzDbObjectPtr pBack = makeTableDataRecord(record);
    g_pTableDataDb->addObject(pBack.get());
    try
    {
        FuzzDwgStream r;
        r.m_kind = WzDbFiler::CopyFiler;
        r.m_version = 33;
        r.m_pDb = g_pTableDataDb;
        r.openRead(bytes);
        if (pBack->readDwgFields(&r) != eOk) std::abort();
    }
    catch (const WzError&)
    {
        // What was written reads back in full.
        std::abort();
    }
    try
    {
        // Writes the reread copy, not the original, so the DXF output also depends on what
        // survived the round trip.
        WzDxfGroupFiler f;
        f.setDatabase(g_pTableDataDb);
        pBack->writeDxfFields(&f);
        pBack->erase();
    }
    catch (const WzError&)
    {
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Class setup and registration come before the database and any record are created.
    WzDbObject::rxInit();
    WzDbDatabase::rxInit();
    WzResBuf::rxInit();
    for (WzDbClass::Id id : {WzDbClass::AcDbLinkedData, WzDbClass::AcDbLinkedTableData,
                             WzDbClass::AcDbFormattedTableData, WzDbClass::AcDbTableContent,
                             WzDbClass::AcDbTableTemplate, WzDbClass::AcDbDataLink})
        wzDbRegisterClass(id);
    WzDbDatabasePtr pDb = WzDbDatabase::createObject();
    for (std::uint64_t h = 1; h <= 16; ++h) pDb->getObjectId(true, WzDbHandle(h));
    // Detaching keeps the database alive after the smart pointer goes out of scope; nothing here
    // releases it later.
    g_pTableDataDb = pDb.detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    // The remainder is taken over the whole byte, so the kind and DXF bits influence the record
    // too. For 0x84 (132), 132 % 3 = 0 picks the table content, (132 >> 2) & 7 = 1 the copy filer,
    // and bit 7 selects DXF, where the kind goes unused.
    const int record = data[0] % 3;
    const WzDbFiler::Kind kind = kTdfKinds[(data[0] >> 2) & 7];
    const bool dxf = (data[0] & 0x80) != 0;
    const int version = 16 + data[1] % 18;
    WzDbObjectPtr pObject = makeTableDataRecord(record);
    g_pTableDataDb->addObject(pObject.get());
    WzResult result = eOk;
    try
    {
        if (dxf)
        {
            WzDxfGroupFiler f;
            f.setDatabase(g_pTableDataDb);
            f.setFileVersion(version);
            appendTableDataGroups(f, data + 2, size - 2);
            result = pObject->readDxfFields(&f);
        }
        else
        {
            WzUInt8Array bytes;
            bytes.setLogicalLength(WzUInt8Array::size_type(size - 2));
            // With an input of exactly two bytes the array stays empty and the reader starts at
            // the end of its data.
            for (std::size_t i = 2; i < size; ++i) bytes[WzUInt8Array::size_type(i - 2)] = data[i];
            FuzzDwgStream r;
            r.m_kind = kind;
            r.m_version = version;
            r.m_pDb = g_pTableDataDb;
            r.openRead(bytes);
            result = pObject->readDwgFields(&r);
        }
    }
    catch (const WzError&)
    {
        // Makes a throwing read look like a failed one, so a half-read record never reaches the
        // round trip, whose aborts assume a complete record.
        result = eObjectImproperlyRead;
    }
    if (result == eOk) useTableDataRecord(pObject.get(), record);
    try
    {
        // Runs after failed reads as well, since the object was added to the shared database
        // before reading.
        pObject->erase();
    }
    catch (const WzError&)
    {
    }
    return 0;
}
