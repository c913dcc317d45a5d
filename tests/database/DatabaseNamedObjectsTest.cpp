// The database's named dictionaries made on demand and cached, standard
// records, application names, UCS origins of orthographic views, dictionary
// variables, tiled mode, current styles and the security settings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SysVarsFixture.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgFileStream.h"
#include "database/filing/WzDwgSecuritySettings.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryVar.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "geometry/base/WzGePoint3d.h"

namespace database_named_objects_test
{
// Tests how a database finds or makes its named dictionaries, records and variables, and when it
// trusts an id kept in its impl object over a lookup by name. The fixture puts an empty
// named-objects dictionary and the layer, linetype and application tables into the database, and
// the tests then call accessors and compare the ids returned with the dictionary entries and the
// cached m_...Id fields. Several tests clear or outdate such a field on purpose, so the order of
// their steps matters. The last part writes header variables to a byte array, reads them into a
// second database, and checks the security settings as a plain value type.
class DatabaseNamedObjects : public SysVarsFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the lines below already use m_pDb and
        // m_pImpl.
        SysVarsFixture::SetUp();
        // Undo recording is off while the containers are added, so an undo() in a test reverts
        // only what that test did and leaves the tables in place.
        m_pDb->suspendUndoRecording(true);
        WzDbDictionaryPtr pNamed = WzDbDictionary::createObject();
        m_pImpl->m_namedObjectsDictId = m_pDb->addObject(pNamed.get());
        m_pImpl->m_layerTableId = m_pDb->addObject(WzDbLayerTable::createObject().get());
        m_pImpl->m_linetypeTableId = m_pDb->addObject(WzDbLinetypeTable::createObject().get());
        m_pImpl->m_regAppTableId =
            m_pDb->addObject(checkedCast<WzDbObject>(wzDbCreate_AcDbRegAppTable().get()).get());
        m_pDb->suspendUndoRecording(false);
    }
    // Opens the dictionary afresh on each call. Callers that change it must pass kForWrite, as the
    // default is read only.
    WzDbDictionaryPtr named(int mode = WzDb::kForRead)
    {
        return checkedCast<WzDbDictionary>(m_pDb->namedObjectsDictionaryId().openOrThrow(mode).get());
    }
    static WzDbDictionaryPtr dict(const WzDbObjectId& id)
    {
        return checkedCast<WzDbDictionary>(id.openOrThrow(WzDb::kForRead).get());
    }
};

using Accessor = WzDbObjectId (WzDbDatabase::*)(bool);
// One case of the table-driven test: the key in the named-objects dictionary and the member
// function that returns its id. The accessor's bool says whether a missing dictionary may be made.
struct Row
{
    const char16_t* key;
    Accessor accessor;
    bool remakeErased;  // a new dictionary replaces an erased entry
};
// The rows differ in what happens to an erased dictionary whose entry is still there. The table,
// mleader, detail view and section view styles hand the erased id back, and the other rows make a
// new dictionary. A new named dictionary needs a row here to be covered.
const Row kRows[] = {
    {u"ACAD_GROUP", &WzDbDatabase::groupDictionaryId, true},
    {u"ACAD_MLINESTYLE", &WzDbDatabase::mlineStyleDictionaryId, true},
    {u"ACAD_LAYOUT", &WzDbDatabase::layoutDictionaryId, true},
    {u"ACAD_PLOTSETTINGS", &WzDbDatabase::plotSettingsDictionaryId, true},
    {u"ACAD_COLOR", &WzDbDatabase::colorDictionaryId, true},
    {u"ACAD_TABLESTYLE", &WzDbDatabase::tableStyleDictionaryId, false},
    {u"ACAD_MLEADERSTYLE", &WzDbDatabase::mleaderStyleDictionaryId, false},
    {u"ACAD_PLOTSTYLENAME", &WzDbDatabase::plotStyleNameDictionaryId, true},
    {u"ACAD_SCALELIST", &WzDbDatabase::scaleListDictionaryId, true},
    {u"ACAD_DETAILVIEWSTYLE", &WzDbDatabase::detailViewStyleDictionaryId, false},
    {u"ACAD_SECTIONVIEWSTYLE", &WzDbDatabase::sectionViewStyleDictionaryId, false},
};

TEST_F(DatabaseNamedObjects, EveryNamedDictionaryIsMadeCachedAndMadeAgain)
{
    // All rows run on the same database, so each one must leave its dictionary usable for the
    // rest.
    for (const Row& row : kRows)
    {
        const std::string where = wztest::narrow(WzString(row.key));
        // Asked without create, a missing dictionary gives a null id and nothing is made. The
        // handle check below would not prove much if the dictionary already existed.
        EXPECT_TRUE((m_pDb.get()->*row.accessor)(false).isNull()) << where;
        // Read just before the create call, so the dictionary itself must take the next free
        // handle. If nextHandle() gives 0x20, the dictionary gets 0x20, and anything made to fill
        // it has to come later.
        const WzDbHandle expected = m_pDb->nextHandle();
        const WzDbObjectId made = (m_pDb.get()->*row.accessor)(true);
        ASSERT_FALSE(made.isNull()) << where;
        EXPECT_EQ(made.handleRef().value(), expected.value()) << where;
        EXPECT_EQ(dict(made)->ownerId(), m_pDb->namedObjectsDictionaryId()) << where;
        EXPECT_EQ(named()->getAt(WzString(row.key)), made) << where;
        // Cached: a second call finds the same id without another lookup,
        // even once the entry is gone from the named-objects dictionary.
        named(WzDb::kForWrite)->removeByKey(WzString(row.key));
        EXPECT_EQ((m_pDb.get()->*row.accessor)(true), made) << where;
        // Puts the entry back under its key, since the erased case below needs an entry that
        // points to an erased object.
        named(WzDb::kForWrite)->setAt(WzString(row.key), made.openOrThrow(WzDb::kForWrite).get());

        // Erased while the entry stays (as read from a file): made again or
        // handed back erased, by row.
        made.stub()->setFlags(WzDbStub::kErased);
        // The flag was set directly on the stub, so the named-objects dictionary was not told and
        // still holds the entry. Both the cached id and the entry now lead to an erased object.
        const WzDbObjectId again = (m_pDb.get()->*row.accessor)(true);
        if (row.remakeErased)
        {
            EXPECT_NE(again, made) << where;
            EXPECT_FALSE(again.isErased()) << where;
            // The new dictionary must also replace the old one under the key, not just in the
            // cache.
            EXPECT_EQ(named()->getAt(WzString(row.key)), again) << where;
        }
        else
        {
            EXPECT_EQ(again, made) << where;
            EXPECT_EQ(named()->getAt(WzString(row.key)), made) << where;
        }
        // Takes the mark off again, because in the rows that are not remade this object is still
        // the one the entry and the accessor give.
        made.stub()->clearFlags(WzDbStub::kErased);
    }
}

TEST_F(DatabaseNamedObjects, ContentOfTheMadeDictionaries)
{
    // The mline style dictionary arrives already filled: asking for it with create also adds the
    // Standard style.
    const WzDbDictionaryPtr pStyles = dict(m_pDb->mlineStyleDictionaryId(true));
    EXPECT_TRUE(pStyles->has(WzString(u"Standard")));
    EXPECT_EQ(m_pDb->standardMLineStyleId(), pStyles->getAt(WzString(u"Standard")));

    const WzDbObjectId plotId = m_pDb->plotStyleNameDictionaryId(true);
    // This dictionary must be of the kind with a default, otherwise defaultId() could not be
    // asked. Its default is the Normal entry, which is only a placeholder object.
    const WzDbDictionaryWithDefaultPtr pPlot =
        checkedCast<WzDbDictionaryWithDefault>(plotId.openOrThrow(WzDb::kForRead).get());
    const WzDbObjectId normal = pPlot->getAt(WzString(u"Normal"));
    ASSERT_FALSE(normal.isNull());
    EXPECT_EQ(pPlot->defaultId(), normal);
    EXPECT_TRUE(hasProtocol<WzDbPlaceHolder>(normal.openOrThrow().get()));

    // A scale list that is present and not empty is kept, even with create.
    const WzDbObjectId scales = m_pDb->scaleListDictionaryId(true);
    {
        const WzDbDictionaryPtr p = checkedCast<WzDbDictionary>(scales.openOrThrow(WzDb::kForWrite).get());
        WzDbDictionaryPtr pEntry = WzDbDictionary::createObject();
        // One entry is enough to make the dictionary not empty. The block ends the write access
        // before the accessor is called again.
        p->setAt(WzString(u"A0"), pEntry.get());
    }
    // With the cached id gone, the accessor has to find the dictionary by its key, and so comes to
    // the decision whether to keep it.
    m_pImpl->m_scaleListDictId = WzDbObjectId();
    EXPECT_EQ(m_pDb->scaleListDictionaryId(true), scales);
}

TEST_F(DatabaseNamedObjects, CreationOfSomeIsNotUndoneAndOfOthersIs)
{
    // Both dictionaries are made inside the same undo record, so the different outcome comes from
    // the accessors and not from when they were called.
    m_pDb->startUndoRecord();
    const WzDbObjectId layouts = m_pDb->layoutDictionaryId(true);
    const WzDbObjectId groups = m_pDb->groupDictionaryId(true);
    m_pDb->undo();
    // The layout dictionary and its entry outlive the undo, while the group dictionary is erased
    // and its entry removed. Code that holds a group dictionary id across an undo must expect it
    // to be erased.
    EXPECT_FALSE(layouts.isErased());
    EXPECT_TRUE(named()->has(WzString(u"ACAD_LAYOUT")));
    EXPECT_FALSE(named()->has(WzString(u"ACAD_GROUP")));
    EXPECT_TRUE(groups.isErased());
}

TEST_F(DatabaseNamedObjects, RegisterAppNameAndStandardRecords)
{
    EXPECT_TRUE(m_pDb->registerAppName(WzString(u"MYAPP")));
    // Names are compared without regard to case, so "myapp" counts as already registered and the
    // result is false.
    EXPECT_FALSE(m_pDb->registerAppName(WzString(u"myapp")));
    EXPECT_FALSE(findSymbolRecord(m_pDb->regAppTableId(), WzString(u"MYAPP")).isNull());
    // A null result must not stick: the same call finds the record once ACAD has been registered.
    EXPECT_TRUE(m_pDb->acadRegAppId().isNull());
    EXPECT_TRUE(m_pDb->registerAppName(WzString(u"ACAD")));
    EXPECT_EQ(m_pDb->acadRegAppId(), findSymbolRecord(m_pDb->regAppTableId(), WzString(u"ACAD")));

    const WzDbObjectId zero =
        addSymbolRecord(m_pDb->layerTableId(), WzDbLayerTableRecord::createObject().get(), WzString(u"0"));
    // Clearing the cached id forces a search of the layer table by name.
    m_pImpl->m_layerZeroId = WzDbObjectId();
    EXPECT_EQ(m_pDb->layerZeroId(), zero);
    EXPECT_TRUE(m_pDb->defpointsLayerId(false).isNull());
    // Unlike layer 0, this layer can be made on request. The later call with false must return the
    // same record.
    const WzDbObjectId defpoints = m_pDb->defpointsLayerId(true);
    ASSERT_FALSE(defpoints.isNull());
    EXPECT_EQ(m_pDb->defpointsLayerId(false), defpoints);

    const WzDbObjectId continuous = addSymbolRecord(
        m_pDb->linetypeTableId(), WzDbLinetypeTableRecord::createObject().get(), WzString(u"Continuous"));
    m_pImpl->m_linetypeContinuousId = WzDbObjectId();
    // This call also stores the id again, and the refusal to erase just below depends on that.
    EXPECT_EQ(m_pDb->continuousLinetypeId(), continuous);
    // The drawing's own Continuous cannot be erased; once it is no longer the
    // cached one it can, and the lookup then finds none.
    EXPECT_EQ(continuous.openOrThrow(WzDb::kForWrite)->erase(), eObjectCantBeErased);
    m_pImpl->m_linetypeContinuousId = WzDbObjectId();
    ASSERT_EQ(continuous.openOrThrow(WzDb::kForWrite)->erase(), eOk);
    // An erased record is passed over, so the result is null and not the id of the erased
    // linetype.
    EXPECT_TRUE(m_pDb->continuousLinetypeId().isNull());
}

TEST_F(DatabaseNamedObjects, UcsOriginsOfOrthographicViews)
{
    // The six points all differ, so a getter that mixes up two views fails.
    const WzGePoint3d top(1, 2, 3), bottom(4, 5, 6), front(7, 8, 9), back(-1, -2, -3), left(0.5, 0.25, 2),
        right(9, 9, 9);
    m_pDb->setUCSORGTOP(top);
    m_pDb->setUCSORGBOTTOM(bottom);
    m_pDb->setUCSORGFRONT(front);
    m_pDb->setUCSORGBACK(back);
    m_pDb->setUCSORGLEFT(left);
    m_pDb->setUCSORGRIGHT(right);
    // Paper space gets the left point for its front view, while model space has (7, 8, 9) there.
    // Reading the wrong space would show.
    m_pDb->setPUCSORGFRONT(left);
    // Ordered by view number, which starts at 1: view 3 is compared with expected[2], the front
    // origin.
    const WzGePoint3d expected[] = {top, bottom, front, back, left, right};
    for (std::int16_t view = 1; view <= 6; ++view)
        EXPECT_TRUE(m_pDb->modelUcsOriginForView(view).isEqualTo(expected[view - 1])) << view;
    EXPECT_TRUE(m_pDb->paperUcsOriginForView(3).isEqualTo(left));
    // 0 and 7 lie just outside the valid range 1 to 6, and -1 covers negative input. Both getters
    // throw instead of returning some default origin.
    for (const std::int16_t view : {std::int16_t(0), std::int16_t(7), std::int16_t(-1)})
    {
        EXPECT_EQ(wztest::thrownCode([&] { m_pDb->modelUcsOriginForView(view); }), eInvalidInput) << view;
        EXPECT_EQ(wztest::thrownCode([&] { m_pDb->paperUcsOriginForView(view); }), eInvalidInput) << view;
    }
}

TEST_F(DatabaseNamedObjects, DictionaryVariablesReadAndWrite)
{
    const std::uint32_t before = named()->numEntries();
    // Opening for read never creates: the pointer is empty and the named-objects dictionary does
    // not grow.
    EXPECT_FALSE(openDictionaryVariable(m_pDb.get(), WzString(u"OLEFRAME"), WzDb::kForRead));
    EXPECT_EQ(named()->numEntries(), before);
    WzDbObjectId id;
    {
        // Opening for write makes the variable when it is absent, along with the dictionary that
        // holds it.
        const WzDbDictionaryVarPtr pVar = openDictionaryVariable(m_pDb.get(), WzString(u"OLEFRAME"), WzDb::kForWrite);
        ASSERT_TRUE(pVar);
        pVar->setValue(WzString(u"2"));
        id = pVar->objectId();
    }
    EXPECT_TRUE(named()->has(WzString(u"AcDbVariableDictionary")));
    {
        // The same name in lower case leads to the existing variable, not to a second one.
        const WzDbDictionaryVarPtr pAgain = openDictionaryVariable(m_pDb.get(), WzString(u"oleframe"), WzDb::kForWrite);
        EXPECT_EQ(pAgain->objectId(), id);
    }
    const WzDbDictionaryVarPtr pRead = openDictionaryVariable(m_pDb.get(), WzString(u"OLEFRAME"), WzDb::kForRead);
    ASSERT_TRUE(pRead);
    EXPECT_EQ(pRead->value(), WzString(u"2"));
    // The variable dictionary exists by now, yet a name it lacks still gives an empty pointer on
    // read.
    EXPECT_FALSE(openDictionaryVariable(m_pDb.get(), WzString(u"POLYDISPLAY"), WzDb::kForRead));
}

TEST_F(DatabaseNamedObjects, TileModeActiveViewportNameAndBlockLookup)
{
    const bool tile = m_pDb->getTILEMODE();
    // Setting the value it already has must succeed and change nothing.
    EXPECT_EQ(m_pDb->setTILEMODE(tile), eOk);
    EXPECT_EQ(bool(m_pDb->getTILEMODE()), tile);
    EXPECT_TRUE(isActiveViewportName(WzString(u"*ACTIVE")));
    EXPECT_TRUE(isActiveViewportName(WzString(u"*active")));
    // The leading asterisk is part of the name; only the case of the letters is ignored.
    EXPECT_FALSE(isActiveViewportName(WzString(u"Active")));
    // Without a database the lookup gives a null id and does not throw.
    EXPECT_TRUE(blockIdByName(WzString(u"*Model_Space"), nullptr).isNull());
}

TEST_F(DatabaseNamedObjects, CurrentTableStyleIsMadeOnce)
{
    const WzDbObjectId first = m_pDb->currentTableStyleId();
    ASSERT_FALSE(first.isNull());
    // Asked without create, so this also shows that fetching the current style has made the
    // dictionary.
    const WzDbDictionaryPtr pStyles = dict(m_pDb->tableStyleDictionaryId(false));
    EXPECT_EQ(pStyles->getAt(WzString(u"Standard")), first);
    EXPECT_EQ(m_pDb->currentTableStyleId(), first);
    // Counted after the second call, to show that it reused Standard and added no further style.
    EXPECT_EQ(pStyles->numEntries(), 1u);
    const WzDbObjectId leader = m_pDb->currentMLeaderStyleId();
    ASSERT_FALSE(leader.isNull());
    EXPECT_EQ(m_pDb->currentMLeaderStyleId(), leader);
}

// A filer's controller that only gives the version.
class HeaderWriteController : public WzDbFilerController
{
};

TEST_F(DatabaseNamedObjects, HeaderWritesTheNamedDictionariesAsTheDictionaryHoldsThem)
{
    // A cache left behind by a replaced entry, one by a removed entry, and an
    // entry no accessor was asked for.
    m_pDb->groupDictionaryId(true);
    const WzDbDictionaryPtr pNewGroup = WzDbDictionary::createObject();
    // Setting an existing key points the entry at the new dictionary, but the cached group id
    // stays with the old one.
    const WzDbObjectId newGroup = named(WzDb::kForWrite)->setAt(WzString(u"ACAD_GROUP"), pNewGroup.get());
    const WzDbObjectId layout = m_pDb->layoutDictionaryId(true);
    named(WzDb::kForWrite)->removeByKey(WzString(u"ACAD_LAYOUT"));
    const WzDbDictionaryPtr pColors = WzDbDictionary::createObject();
    // The key is in lower case on purpose: the header must still find it as the colour dictionary.
    const WzDbObjectId colors = named(WzDb::kForWrite)->setAt(WzString(u"acad_color"), pColors.get());
    // These three checks make sure the set-up holds: an outdated group id, a layout id without an
    // entry and no colour id at all. A writer that used the cached ids would get all three wrong.
    ASSERT_FALSE(m_pImpl->m_groupDictId == newGroup);
    ASSERT_EQ(m_pImpl->m_layoutDictId, layout);
    ASSERT_TRUE(m_pImpl->m_colorDictId.isNull());

    WzSmartPtr<HeaderWriteController> pController = WzRxObjectImpl<HeaderWriteController>::createObject();
    pController->setVersion(27, 0);
    WzUInt8Array bytes;
    {
        WzDwgFileStream w;
        w.openWrite(bytes, pController.get());
        m_pDb->writeDwgHeaderVariables(&w);
        w.closeWrite();
    }
    WzDbDatabasePtr pRead = WzDbDatabase::createObject();
    // Makes the handles known to the second database before reading. The layout handle is included
    // so that, if it were written by mistake, it would turn up as an id that is not null.
    for (const WzDbObjectId& id : {newGroup, layout, colors, m_pDb->namedObjectsDictionaryId()})
        pRead->getObjectId(true, id.handleRef());
    // The controller that served for writing is used again, now tied to the database being filled,
    // and this is done before the stream is opened.
    pController->setDatabase(pRead.get());
    WzDwgFileStream r;
    r.openRead(bytes, pController.get());
    WzString arrows[3];
    pRead->readDwgHeaderVariables(&r, arrows);
    const WzDbDatabaseImpl& d = *pRead->impl();
    // A null id counts as 0, which lets a missing dictionary be compared in the same way as a
    // present one.
    const auto handleOf = [](const WzDbObjectId& id) { return id.isNull() ? 0u : id.handleRef().value(); };
    EXPECT_EQ(handleOf(d.m_groupDictId), newGroup.handleRef().value());
    // The entry was removed, so the header must carry no layout dictionary even though the writing
    // database still had its id cached.
    EXPECT_EQ(handleOf(d.m_layoutDictId), 0u);
    EXPECT_EQ(handleOf(d.m_colorDictId), colors.handleRef().value());
    EXPECT_EQ(handleOf(d.m_namedObjectsDictId), m_pDb->namedObjectsDictionaryId().handleRef().value());
}

TEST(DwgSecuritySettings, DefaultsCopiesAndPassword)
{
    WzDwgSecuritySettings s;
    EXPECT_EQ(s.m_algorithm, 0x6801u);
    EXPECT_EQ(s.m_keyLength, 40u);
    EXPECT_FALSE(s.hasPassword());
    s.setPassword(WzString(u"secret"));
    s.m_strings[4] = WzString(u"five");
    // The copy is taken before the password changes, so it must keep "secret" and the fifth
    // string, independent of the source.
    WzDwgSecuritySettings copy(s);
    s.setPassword(WzString(u"other"));
    EXPECT_EQ(copy.password(), WzString(u"secret"));
    EXPECT_EQ(copy.m_strings[4], WzString(u"five"));
    // Assignment replaces the password the copy already held.
    copy = s;
    EXPECT_EQ(copy.password(), WzString(u"other"));
}
} // namespace database_named_objects_test
