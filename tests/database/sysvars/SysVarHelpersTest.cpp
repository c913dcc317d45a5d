// The value helpers of the variables (checks, transparency text, dictionary
// entries, dates, dictionary ids) and the undo entries the database writes
// for itself.

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>

#include "database/SysVarsFixture.h"
#include "database/header/WzSysVarErrors.h"
#include "database/objects/WzDbDictionary.h"
#include "database/summaryinfo/WzDbSummaryInfoImpl.h"
#include "database/sysvars/WzDbUndoEntries.h"
#include "database/sysvars/WzSysVarHelpers.h"
#include "database/sysvars/WzSysVarValidator.h"
#include "database/undo/WzDbUndoFiler.h"
#include "runtime/values/WzDateTime.h"

namespace sysvar_helpers_test
{
using wztest::narrow;
using wztest::thrownCode;

// sysVarRefusal() gives the text of a refusal, empty when the value is accepted. The bounds
// themselves pass both checks. An excess of 0.00000000005 passes just the tolerant one and
// 0.0000001 passes neither, so the tolerance lies between the two. Not-a-number and infinity are
// refused by both.
TEST(SysVarValidator, RangesAtBoundsAndTolerance)
{
    const struct
    {
        double value;
        bool plain, tolerant;
    } cases[] = {{0.0, true, true},          {10.0, true, true},         {10.000001, false, false},
                 {10.00000000005, false, true}, {-0.00000000005, false, true}, {10.0000001, false, false},
                 {std::nan(""), false, false}, {HUGE_VAL, false, false}};
    for (const auto& c : cases)
    {
        const WzSysVarValidator v(u"DIMJOGANG", nullptr, c.value);
        EXPECT_EQ(sysVarRefusal([&] { v.validateRange(0.0, 10.0); }).empty(), c.plain) << c.value;
        const std::string tolerant = sysVarRefusal([&] { v.validateRangeWithTolerance(0.0, 10.0); });
        // Refusals name the bounds as given, not widened.
        EXPECT_EQ(tolerant, c.tolerant ? "" : "Requires a real between 0 and 10.") << c.value;
    }
}

// The argument true restricts the check to real weights and refuses -1, -2 and -3, which false
// lets through. Lying within 0 to 211 is not enough, as 1 and 24 show: the value must be one of a
// fixed set.
TEST(SysVarValidator, LineWeightsWithAndWithoutSpecials)
{
    const struct
    {
        std::int32_t value;
        bool withSpecials, realOnly;
    } cases[] = {{211, true, true}, {0, true, true},    {212, false, false}, {1, false, false},
                 {-4, false, false}, {-1, true, false}, {-2, true, false},   {-3, true, false}, {24, false, false}};
    for (const auto& c : cases)
    {
        const WzSysVarValidator v(u"CELWEIGHT", nullptr, c.value);
        EXPECT_EQ(sysVarRefusal([&] { v.validateLineWeight(false); }).empty(), c.withSpecials) << c.value;
        const std::string refused = sysVarRefusal([&] { v.validateLineWeight(true); });
        EXPECT_EQ(refused, c.realOnly ? "" : "Cannot set CELWEIGHT to that value.") << c.value;
    }
}

// Adds to the variables fixture what the helper tests need: dictionaries with chosen entries,
// entries in the named objects dictionary, and the undo filer under its concrete type.
class SysVarHelpers : public SysVarsFixture
{
protected:
    // A dictionary made resident with entries of new objects; its id.
    WzDbObjectId addDictionary(std::vector<std::pair<const char16_t*, WzDbObjectId>> entries)
    {
        WzDbDictionaryPtr p = WzDbDictionary::createObject();
        auto* pImpl = static_cast<WzDbDictionaryImpl*>(WzDbObjectImpl::getImpl(p.get()));
        // The entries go in before the dictionary joins the database, so the id returned names a
        // dictionary that is already filled.
        for (auto& e : entries) pImpl->appendUnchecked(WzString(e.first), e.second);
        return m_pDb->addObject(p.get());
    }
    WzDbObjectId addEntryObject()
    {
        WzDbDictionaryPtr p = WzDbDictionary::createObject();
        return m_pDb->addObject(p.get());
    }
    void putNamed(const char16_t* key, const WzDbObjectId& id)
    {
        const WzDbObjectPtr pNamed = m_pImpl->m_namedObjectsDictId.openOrThrow(WzDb::kForRead);
        // Goes through the implementation object, so opening for read is enough to add the entry.
        static_cast<WzDbDictionaryImpl*>(WzDbObjectImpl::getImpl(pNamed.get()))->appendUnchecked(WzString(key), id);
    }
    // Null while recording is suspended, so a test must not read through it then.
    WzDbUndoFiler* undo() { return static_cast<WzDbUndoFiler*>(m_pDb->undoFiler()); }
};

TEST_F(SysVarHelpers, TransparencyTexts)
{
    // The top byte picks the form: 0 ByLayer, 1 ByBlock, 2 a percentage, 3 a dot, while 5 gives
    // empty text. In form 2 the low byte is opacity from 0 to 255: 0x7F is 127, about 50 percent
    // opaque, so the text is 50; 0xBF is 191, about 75 percent, so it is 25.
    const struct
    {
        std::uint32_t value;
        const char* text;
    } cases[] = {{0x020000FF, "0"},   {0x02000000, "100"}, {0x0200007F, "50"}, {0x020000BF, "25"},
                 {0x00000000, "ByLayer"}, {0x010000AA, "ByBlock"}, {0x03000000, "."}, {0x05000010, ""}};
    for (const auto& c : cases)
    {
        // The buffer starts as a 16-bit integer, so the checks also show that both its type and
        // its value are replaced.
        WzResBufPtr p = WzResBuf::newInt16Buffer(5003, 9);
        transparencyToResBuf(c.value, p.get());
        EXPECT_EQ(p->typeCode(), 5005);
        EXPECT_EQ(narrow(p->stringValue()), c.text) << std::hex << c.value;
    }
    WzSmartPtr<WzDbUndoFiler> pFiler = WzDbUndoFiler::createObject(m_pDb.get());
    pFiler->writeInt32(static_cast<std::int32_t>(0x0200007Fu));
    pFiler->seek(0, 0);
    EXPECT_EQ(readTransparency(pFiler.get()), 0x0200007Fu);
}

// Direction 1 turns a name into an object id and direction 0 an id into a name, both in the same
// buffer. The default is a name that stands for a null id and need not be in the dictionary.
TEST_F(SysVarHelpers, DictionaryEntryBothWays)
{
    const WzDbObjectId entry = addEntryObject();
    const WzDbObjectId stranger = addEntryObject();
    const WzDbObjectId dict = addDictionary({{u"Standard", entry}});
    const auto toId = [&](const char16_t* name, const char16_t* pDefault) {
        WzResBufPtr p = WzResBuf::newStringBuffer(5005, WzString(name));
        resolveDictionaryEntry(dict, p.get(), 1, pDefault);
        EXPECT_EQ(p->typeCode(), 330);
        return p->handleValue();
    };
    EXPECT_EQ(toId(u"Standard", nullptr), entry.handleRef().value());
    EXPECT_EQ(toId(u"STANDARD", nullptr), entry.handleRef().value());  // keys ignore case
    EXPECT_EQ(toId(u"", nullptr), 0u);
    // Metric50 is no key here, but it equals the default, so it is accepted and becomes a null id.
    EXPECT_EQ(toId(u"Metric50", u"Metric50"), 0u);
    // Dictionary keys ignore case, the comparison with the default does not: metric50 is neither a
    // key nor the default, so it is refused.
    WzResBufPtr bad = WzResBuf::newStringBuffer(5005, WzString(u"metric50"));
    EXPECT_EQ(thrownCode([&] { resolveDictionaryEntry(dict, bad.get(), 1, u"Metric50"); }), eInvalidInput);
    EXPECT_EQ(bad->typeCode(), 5005);  // left as it was
    EXPECT_EQ(thrownCode([&] { resolveDictionaryEntry(dict, bad.get(), 1, nullptr); }), eInvalidInput);
    WzResBufPtr number = WzResBuf::newInt16Buffer(5003, 1);
    EXPECT_EQ(thrownCode([&] { resolveDictionaryEntry(dict, number.get(), 1, nullptr); }), eInvalidResBuf);

    const auto toName = [&](const WzDbObjectId& id, const char16_t* pDefault) {
        WzResBufPtr p = WzResBuf::newBuffer(330);
        p->setObjectId(id);
        resolveDictionaryEntry(dict, p.get(), 0, pDefault);
        EXPECT_EQ(p->typeCode(), 5005);
        return narrow(p->stringValue());
    };
    EXPECT_EQ(toName(entry, nullptr), "Standard");
    EXPECT_EQ(toName(WzDbObjectId(), u"Imperial24"), "Imperial24");
    EXPECT_EQ(toName(WzDbObjectId(), nullptr), "");
    // An id that is not in the dictionary reads like a null one: empty text, or the default when
    // there is one.
    EXPECT_EQ(toName(stranger, nullptr), "");
    EXPECT_EQ(toName(stranger, u"Standard"), "Standard");
    // Something that is no dictionary.
    WzResBufPtr p = WzResBuf::newStringBuffer(5005, WzString(u"x"));
    EXPECT_EQ(thrownCode([&] { resolveDictionaryEntry(m_pImpl->m_id, p.get(), 1, nullptr); }), eNotThatKindOfClass);
}

TEST_F(SysVarHelpers, LocalDatesInAFixedTimeZone)
{
    const char* saved = std::getenv("TZ");
    // The text is copied at once, since setenv may invalidate the pointer from getenv. The pointer
    // itself is later used just to tell whether the variable was set.
    const std::string savedTz = saved ? saved : "";
    // In this POSIX form the sign is reversed: UTC-3 lies three hours ahead of UTC, so 12:30 reads
    // as 15:30 on the same day. It names no daylight saving rule, so the result does not depend on
    // the season.
    setenv("TZ", "UTC-3", 1);
    tzset();
    WzDateTime created;
    created.setCalendarDate(6, 1, 2024);
    created.setTimeOfDay(12, 30, 0, 250);
    m_pImpl->m_TDUCREATE = created;
    const WzDateTime local = m_pImpl->localCreationDate();
    EXPECT_EQ(local.hour(), 15);
    EXPECT_EQ(local.minute(), 30);
    EXPECT_EQ(local.millisecond(), 250);
    EXPECT_EQ(local.dayNumber(), created.dayNumber());
    EXPECT_TRUE(m_pImpl->m_TDUCREATE == created);  // the stored date stays
    // A date the conversion refuses comes back as stored.
    WzDateTime broken;
    // A day has 86400000 milliseconds, numbered 0 to 86399999, so this time is one past the last.
    broken.setDayAndMillisecond(2460000, 86400000);
    m_pImpl->m_TDUUPDATE = broken;
    EXPECT_TRUE(m_pImpl->localUpdateDate() == broken);
    // The zone belongs to the whole process, so it is put back for later tests; a variable that
    // was not set is removed rather than left empty.
    if (saved) setenv("TZ", savedTz.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST_F(SysVarHelpers, InitialDatesOfANewDrawing)
{
    const WzDateTime created = m_pDb->getTDUCREATE();
    EXPECT_GT(created.dayNumber(), 2451545u);  // after 2000
    const WzDateTime updated = m_pDb->getTDUUPDATE();
    EXPECT_EQ(updated.dayNumber(), created.dayNumber());
    // A new drawing counts as updated one millisecond after its creation.
    EXPECT_EQ(updated.millisecondOfDay(), created.millisecondOfDay() + 1);
    for (const WzDateTime& d : {m_pDb->getTDINDWG(), m_pDb->getTDUSRTIMER()})
    {
        EXPECT_EQ(d.dayNumber(), 0u);
        EXPECT_EQ(d.millisecondOfDay(), 1u);
    }
}

namespace
{
// The hook is a plain function and cannot carry state, so what it saw and whether it should fail
// pass through these variables. -1 marks that no suppression count has been seen yet.
int g_hookCalls = 0;
std::int32_t g_suppressionSeen = -1;
bool g_hookThrows = false;
void makeMaterialsForTest(WzDbDatabase* pDb)
{
    ++g_hookCalls;
    g_suppressionSeen = pDb->impl()->m_nUndoSuppression.load();
    if (g_hookThrows) throw WzError(eOutOfMemory);
    WzDbDictionaryPtr p = WzDbDictionary::createObject();
    const WzDbObjectId id = pDb->addObject(p.get());
    const WzDbObjectPtr pNamed = pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForRead);
    // Filed under this key, the dictionary can be found by materialDictionaryId() once the hook
    // returns.
    static_cast<WzDbDictionaryImpl*>(WzDbObjectImpl::getImpl(pNamed.get()))->appendUnchecked(
        WzString(u"ACAD_MATERIAL"), id);
}
} // namespace

TEST_F(SysVarHelpers, MaterialDictionaryMadeOnceWithoutUndo)
{
    // An empty named objects dictionary takes the place of the drawing's own, so there is no
    // material dictionary to find at first.
    m_pImpl->m_namedObjectsDictId = addDictionary({});
    const WzDbObjectId section = addEntryObject();
    putNamed(u"ACAD_SECTION_MANAGER", section);
    // The hook is set for the class, not for one drawing, so it has to be taken out again before
    // the test ends.
    WzDbDatabase::setDefaultMaterialsHook(&makeMaterialsForTest);
    g_hookCalls = 0;
    g_hookThrows = false;
    m_pDb->startUndoRecord();
    const std::size_t undoBefore = undo()->size();
    const std::int32_t suppression = m_pImpl->m_nUndoSuppression.load();

    // Without creation the call is a plain lookup: null result, hook not called. With creation the
    // hook runs once, with the suppression counter one higher than outside, and the next call
    // finds what it made.
    EXPECT_TRUE(m_pDb->materialDictionaryId(false).isNull());
    EXPECT_EQ(g_hookCalls, 0);
    const WzDbObjectId made = m_pDb->materialDictionaryId(true);
    EXPECT_FALSE(made.isNull());
    EXPECT_EQ(g_hookCalls, 1);
    EXPECT_EQ(g_suppressionSeen, suppression + 1);
    EXPECT_EQ(m_pImpl->m_nUndoSuppression.load(), suppression);
    EXPECT_EQ(m_pDb->materialDictionaryId(true), made);
    EXPECT_EQ(g_hookCalls, 1);
    EXPECT_EQ(undo()->size(), undoBefore);
    // The section manager is only looked up.
    EXPECT_EQ(m_pDb->sectionManagerId(), section);

    // A failing creation gives the counter back before the error passes on.
    m_pImpl->m_materialDictId = WzDbObjectId();
    // Both the remembered id and the named entry are cleared, so that the call has to create again
    // and meets the throwing hook. This also removes the section manager entry, which the last
    // check relies on.
    static_cast<WzDbDictionaryImpl*>(
        WzDbObjectImpl::getImpl(m_pImpl->m_namedObjectsDictId.openOrThrow(WzDb::kForRead).get()))
        ->clearItems();
    g_hookThrows = true;
    EXPECT_EQ(thrownCode([&] { m_pDb->materialDictionaryId(true); }), eOutOfMemory);
    EXPECT_EQ(m_pImpl->m_nUndoSuppression.load(), suppression);
    WzDbDatabase::setDefaultMaterialsHook(nullptr);

    // Asked for with creation, the visual style dictionary is made with its
    // presets, as set-up rather than an undoable change.
    EXPECT_TRUE(m_pDb->visualStyleDictionaryId(false).isNull());
    const std::size_t undoBeforeStyles = undo()->size();
    const WzDbObjectId styles = m_pDb->visualStyleDictionaryId(true);
    EXPECT_FALSE(styles.isNull());
    EXPECT_EQ(undo()->size(), undoBeforeStyles);
    EXPECT_EQ(m_pImpl->m_nUndoSuppression.load(), suppression);
    EXPECT_EQ(checkedCast<WzDbDictionary>(styles.openOrThrow().get())->numEntries(), 24u);
    // The entry went with the clearing above, and asking does not create a new one.
    EXPECT_TRUE(m_pDb->sectionManagerId().isNull());
}

// --- undo entries -------------------------------------------------------------------

// Summary information with the texts T, S, A, K, C, L, R, H in field order.
WzSmartPtr<WzDbSummaryInfoImpl> testSummaryInfo()
{
    WzSmartPtr<WzDbSummaryInfoImpl> p = WzRxObjectImpl<WzDbSummaryInfoImpl>::createObject();
    // Eight different texts, so two fields written in the wrong order would change the bytes
    // compared.
    p->setTitle(WzString(u"T"));
    p->setSubject(WzString(u"S"));
    p->setAuthor(WzString(u"A"));
    p->setKeywords(WzString(u"K"));
    p->setComments(WzString(u"C"));
    p->setLastSavedBy(WzString(u"L"));
    p->setRevisionNumber(WzString(u"R"));
    p->setHyperlinkBase(WzString(u"H"));
    return p;
}

// Compares undo entries byte for byte. SetUp starts an undo record, so the database has a filer to
// write to; expectedEntry() builds the entry separately, and tail() runs the writer under test and
// takes the same number of bytes from the end of that filer.
class DatabaseUndoEntries : public SysVarHelpers
{
protected:
    void SetUp() override
    {
        SysVarHelpers::SetUp();
        m_pDb->startUndoRecord();
    }
    // The bytes an entry should end with: class, opcode, the length of the
    // data, then what `data` writes, made through a filer of the same kind.
    std::vector<std::uint8_t> expectedEntry(std::int16_t opcode, const std::function<void(WzDbDwgFiler*)>& data)
    {
        // The length stands before the data in the entry, so the data is first written to a filer
        // of its own to learn its size.
        WzSmartPtr<WzDbUndoFiler> pData = WzDbUndoFiler::createObject(m_pDb.get());
        if (data) data(pData.get());
        const std::vector<std::uint8_t> bytes = bytesOf(pData.get(), 0, pData->size());
        WzSmartPtr<WzDbUndoFiler> p = WzDbUndoFiler::createObject(m_pDb.get());
        p->writeClass(WzDbDatabase::desc());
        p->writeInt16(opcode);
        p->writeInt32(static_cast<std::int32_t>(bytes.size()));
        if (!bytes.empty()) p->writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        return bytesOf(p.get(), 0, p->size());
    }
    static std::vector<std::uint8_t> bytesOf(WzDbUndoFiler* p, std::size_t from, std::size_t count)
    {
        std::vector<std::uint8_t> bytes(count);
        p->seek(static_cast<std::int64_t>(from), 0);
        if (count) p->readBytes(bytes.data(), static_cast<std::uint32_t>(count));
        // Back to the end, because the filer may be the database's own and the next entry must be
        // appended, not written over older ones.
        p->seek(0, 2);
        return bytes;
    }
    // Runs the writer and gives the bytes it added at the end of the filer.
    std::vector<std::uint8_t> tail(const std::function<void()>& writer, std::size_t count)
    {
        writer();
        const std::size_t size = undo()->size();
        // Too little written gives an empty result, which fails the comparison; without this test
        // size - count would wrap around to a huge offset.
        if (size < count) return {};
        return bytesOf(undo(), size - count, count);
    }
};

TEST_F(DatabaseUndoEntries, EachWriterWritesItsEntry)
{
    const WzDbObjectId a = addEntryObject(), b = addEntryObject();
    const struct
    {
        const char* what;
        std::function<void()> writer;
        std::int16_t opcode;
        std::function<void(WzDbDwgFiler*)> data;
    } cases[] = {
        {"loaded version", [&] { m_pDb->setLoadedFileVersion(27, 0); }, 1,
         [](WzDbDwgFiler* f) {
             // The entry holds the pair being replaced, 33 and 4 in a new drawing, not the 27 and
             // 0 being set, because undo has to bring the old one back.
             f->writeInt16(33);
             f->writeInt16(4);
         }},
        {"layout switch", [&] { m_pDb->recordLayoutSwitchUndo(a, WzDbObjectId()); }, 2,
         [&](WzDbDwgFiler* f) {
             f->writeHardPointerId(a);
             f->writeHardPointerId(WzDbObjectId());
         }},
        {"current layout before", [&] { m_pDb->recordCurrentLayoutUndo(true, a, b); }, 3,
         [&](WzDbDwgFiler* f) {
             f->writeHardPointerId(a);
             f->writeHardPointerId(b);
         }},
        {"current layout after", [&] { m_pDb->recordCurrentLayoutUndo(false, a, b); }, 4,
         [&](WzDbDwgFiler* f) {
             f->writeHardPointerId(a);
             f->writeHardPointerId(b);
         }},
        {"xref", [&] { m_pDb->recordXrefOperationUndo(); }, 13, nullptr},
        {"will change", [&] { m_pDb->recordSysVarNotificationUndo(WzString(u"CTAB"), true); }, 412,
         [](WzDbDwgFiler* f) { f->writeString(WzString(u"CTAB")); }},
        {"changed", [&] { m_pDb->recordSysVarNotificationUndo(WzString(u"CTAB"), false); }, 411,
         [](WzDbDwgFiler* f) { f->writeString(WzString(u"CTAB")); }},
        {"group closed", [&] { m_pDb->closeReplayedUndoGroup(); }, -5, nullptr},
    };
    for (const auto& c : cases)
    {
        const std::vector<std::uint8_t> expected = expectedEntry(c.opcode, c.data);
        EXPECT_EQ(tail(c.writer, expected.size()), expected) << c.what;
    }
    int maintenance = 0;
    EXPECT_EQ(m_pDb->version(&maintenance), 27);
    EXPECT_EQ(maintenance, 0);
}

TEST_F(DatabaseUndoEntries, SummaryInformationBeingReplaced)
{
    WzSmartPtr<WzDbSummaryInfoImpl> pInfo = testSummaryInfo();
    // The texts come in this fixed order, then the number of custom properties, then their keys
    // and values in pairs.
    const auto eight = [](WzDbDwgFiler* f) {
        for (const char16_t* s : {u"T", u"S", u"A", u"K", u"C", u"L", u"R", u"H"}) f->writeString(WzString(s));
    };
    std::vector<std::uint8_t> expected = expectedEntry(14, [&](WzDbDwgFiler* f) {
        eight(f);
        f->writeInt32(0);
    });
    EXPECT_EQ(tail([&] { m_pDb->recordSummaryInfoUndo(pInfo.get()); }, expected.size()), expected);
    pInfo->addCustom(WzString(u"k1"), WzString(u"v1"));
    // An empty value is written too, so that the pairs stay in step with the count of 2.
    pInfo->addCustom(WzString(u"k2"), WzString(u""));
    expected = expectedEntry(14, [&](WzDbDwgFiler* f) {
        eight(f);
        f->writeInt32(2);
        for (const char16_t* s : {u"k1", u"v1", u"k2", u""}) f->writeString(WzString(s));
    });
    EXPECT_EQ(tail([&] { m_pDb->recordSummaryInfoUndo(pInfo.get()); }, expected.size()), expected);
    EXPECT_EQ(thrownCode([&] { m_pDb->recordSummaryInfoUndo(nullptr); }), eNullObjectPointer);
}

TEST_F(DatabaseUndoEntries, NothingWrittenWhenNotRecording)
{
    const std::function<void()> writers[] = {
        [&] { m_pDb->setLoadedFileVersion(27, 0); },
        [&] { m_pDb->recordXrefOperationUndo(); },
        [&] { m_pDb->recordSysVarNotificationUndo(WzString(u"CTAB"), true); },
    };
    const std::size_t before = undo()->size();
    // Suspended.
    m_pDb->suspendUndoRecording(true);
    for (const auto& w : writers) w();
    EXPECT_EQ(m_pDb->undoFiler(), nullptr);
    m_pDb->suspendUndoRecording(false);
    EXPECT_EQ(undo()->size(), before);
    EXPECT_EQ(m_pDb->version(), 27);  // the pair is stored all the same
    // Recording off: the database-level test reads the state bit directly.
    m_pImpl->m_stateFlags &= ~std::uint32_t(WzDbDatabaseImpl::kPartialUndoRecord);
    EXPECT_EQ(m_pImpl->recordingUndoFiler(), nullptr);
    // No filer at all.
    WzDbDatabasePtr pFresh = newDrawing();
    // Without startUndoRecord() the new drawing has no filer; the version is stored and nothing is
    // recorded.
    pFresh->setLoadedFileVersion(30, 1);
    EXPECT_EQ(pFresh->undoFiler(), nullptr);
    EXPECT_EQ(pFresh->version(), 30);
}

TEST_F(DatabaseUndoEntries, VersionPairComesBackByUndo)
{
    m_pImpl->m_loadedFileVersion = 0x12345;  // only the low 16 bits are recorded
    m_pImpl->m_loadedMaintenance = 7;
    const std::vector<std::uint8_t> expected = expectedEntry(1, [](WzDbDwgFiler* f) {
        f->writeInt16(0x2345);
        f->writeInt16(7);
    });
    EXPECT_EQ(tail([&] { m_pDb->setLoadedFileVersion(27, 0); }, expected.size()), expected);
    m_pDb->undo();
    int maintenance = 0;
    // Undo brings back the recorded 16 bits, 0x2345, and not the 0x12345 that was stored.
    EXPECT_EQ(m_pDb->version(&maintenance), 0x2345);
    EXPECT_EQ(maintenance, 7);
    m_pDb->redo();
    EXPECT_EQ(m_pDb->version(&maintenance), 27);
    EXPECT_EQ(maintenance, 0);
}

TEST_F(DatabaseUndoEntries, NotificationPairAnnouncedAgainInReverse)
{
    m_pDb->recordSysVarNotificationUndo(WzString(u"CTAB"), true);
    m_pDb->recordSysVarNotificationUndo(WzString(u"CTAB"), false);
    events().clear();
    m_pDb->undo();
    // Undo takes the entries backwards: the changed entry comes first and is announced as will,
    // then the will entry as changed. Listeners therefore hear the usual order, will before
    // changed.
    const std::vector<std::string> expected = {"will CTAB", "changed CTAB"};
    EXPECT_EQ(events(), expected);
}

TEST_F(DatabaseUndoEntries, ClosingAReplayedGroup)
{
    using Impl = WzDbDatabaseImpl;
    std::uint32_t& state = m_pImpl->m_stateFlags;
    state |= Impl::kReplayedGroupClosed | Impl::kUndoGroupOpen | Impl::kUndoGroupState;
    const std::size_t before = undo()->size();
    // With kReplayedGroupClosed set, the call uses up that flag: the two group flags stay and
    // nothing is written. The second call, without it, clears both group flags and writes the
    // entry with opcode -5.
    m_pDb->closeReplayedUndoGroup();
    EXPECT_EQ(state & Impl::kReplayedGroupClosed, 0u);
    EXPECT_EQ(state & (Impl::kUndoGroupOpen | Impl::kUndoGroupState), Impl::kUndoGroupOpen | Impl::kUndoGroupState);
    EXPECT_EQ(undo()->size(), before);
    m_pDb->closeReplayedUndoGroup();
    EXPECT_EQ(state & (Impl::kUndoGroupOpen | Impl::kUndoGroupState), 0u);
    const std::vector<std::uint8_t> expected = expectedEntry(-5, nullptr);
    EXPECT_EQ(bytesOf(undo(), undo()->size() - expected.size(), expected.size()), expected);
    // Not open for write: nothing written, nothing cleared.
    state |= Impl::kUndoGroupOpen;
    WzDbObjectImpl::getImpl(m_pDb.get())->clearFlags(WzDbObjectImpl::kOpenForWrite);
    EXPECT_EQ(thrownCode([&] { m_pDb->closeReplayedUndoGroup(); }), eNotOpenedForWrite);
    EXPECT_EQ(thrownCode([&] { m_pDb->setLoadedFileVersion(1, 1); }), eNotOpenedForWrite);
    WzDbObjectImpl::getImpl(m_pDb.get())->setFlags(WzDbObjectImpl::kOpenForWrite);
    EXPECT_NE(state & Impl::kUndoGroupOpen, 0u);
    EXPECT_NE(m_pDb->version(), 1);
}
} // namespace sysvar_helpers_test
