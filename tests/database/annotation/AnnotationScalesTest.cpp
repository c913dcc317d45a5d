// Annotation scales: the free-standing and bound scale contexts, the two
// collections of a database and their order, the 33 default scales, renaming
// with undo, erasing, free names, the SCALE fields of DWG and DXF, and
// CANNOSCALE resolved and set by name.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../CommonDataFixture.h"
#include "../SysVarsFixture.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/annotation/WzDbObjectContextData.h"
#include "database/annotation/WzDbScale.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/header/WzSysVarErrors.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryVar.h"
#include "database/objects/WzDbXrecord.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDwgMakeProxy.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "gi/WzGiLinetypeTraits.h"
#include "gi/WzGiSubEntityTraits.h"
#include "runtime/errors/WzError.h"

namespace annotation_scales_test
{
using common_data_test::KindDwgFiler;

// Forwards to the shared helper of the same name, so the tests can compare drawing text with plain
// string literals and get readable failure messages.
std::string narrow(const WzString& s)
{
    return wztest::narrow(s);
}

// Each test starts from its own drawing with default objects. The accessors fetch the collections
// and the list afresh on every call, so they show the state after the last change and not a
// snapshot. Some tests also call fullDrawing for a further drawing that their earlier steps have
// not touched.
class AnnotationScalesTest : public SysVarsFixture
{
protected:
    void SetUp() override
    {
        SysVarsFixture::SetUp();
        m_pDb = fullDrawing();
        // The implementation pointer belongs to the database just made and is not updated by
        // itself. A test that gave m_pDb another drawing would have to take m_pImpl again, or its
        // header changes would go to the old one.
        m_pImpl = m_pDb->impl();
    }
    // A new drawing with its default objects, undo recording on.
    WzDbDatabasePtr fullDrawing()
    {
        WzDbDatabasePtr pDb = WzDbDatabase::createObject();
        pDb->setAppServices(&m_services);
        pDb->createDefaultObjects(0);
        return pDb;
    }
    WzDbAnnotationScaleCollection* scales() { return annotationScaleCollection(m_pDb.get()); }
    WzDbAnnotationScaleCollection* views() { return annotationScaleViewCollection(m_pDb.get()); }
    // The returned pointer holds the list open in the given mode for as long as it lives. A list
    // opened for writing is therefore released before other code opens it, either by ending the
    // statement or scope or by setting the pointer to null.
    WzDbDictionaryPtr scaleList(int mode = WzDb::kForRead)
    {
        return checkedCast<WzDbDictionary>(m_pDb->scaleListDictionaryId(true).openOrThrow(mode).get());
    }
    // Goes from the name to the context in the scale collection, and from its contextId to the
    // scale object. An unknown name gives null, while an id that cannot be opened throws. When two
    // scales share a name, this finds the one the collection holds, which need not be the only one
    // in the list.
    WzDbScalePtr scaleNamed(const char16_t* name, int mode = WzDb::kForRead)
    {
        const WzDbObjectContextPtr p = scales()->getContext(WzString(name));
        if (!p) return nullptr;
        return checkedCast<WzDbScale>(p->contextId().openOrThrow(mode).get());
    }
    // Keeps the collection's iteration order, because the order test compares the result as a
    // sequence.
    static std::vector<std::string> namesOf(const WzDbObjectContextCollection* pCollection)
    {
        std::vector<std::string> out;
        for (WzDbObjectContextCollectionIteratorPtr it = pCollection->newIterator(); !it->done(); it->next())
            out.push_back(narrow(it->context()->name()));
        return out;
    }
};

TEST_F(AnnotationScalesTest, NewDrawingHasTheThirtyThreeDefaultsWithOneToOneCurrent)
{
    const WzDbDictionaryPtr pList = scaleList();
    ASSERT_EQ(pList->numEntries(), 33u);
    int index = 0;
    // The index runs beside the iterator, so the loop checks the order of the entries against the
    // default table as well as their presence. The count asserted above keeps the index from
    // passing 32, the last default entry read in this test.
    for (WzDbDictionaryIteratorPtr it = pList->newIterator(1); !it->done(); it->next(), ++index)
    {
        const WzDbDefaultScale& want = kWzDefaultScales[index];
        SCOPED_TRACE(narrow(WzString(want.name)));
        EXPECT_EQ(narrow(it->name()), narrow(WzString(want.key)));
        const WzDbScalePtr pScale = checkedCast<WzDbScale>(it->getObject(WzDb::kForRead).get());
        EXPECT_EQ(narrow(pScale->scaleName()), narrow(WzString(want.name)));
        EXPECT_EQ(pScale->paperUnits(), want.paperUnits);
        EXPECT_EQ(pScale->drawingUnits(), want.drawingUnits);
        // Only the first default carries the unit-scale flag. The last one, whose name sets one
        // foot equal to one foot, must answer false, so the flag cannot be derived from the ratio
        // that a name expresses.
        EXPECT_EQ(pScale->isUnitScale(), index == 0);
        EXPECT_FALSE(pScale->isTemporary());
        EXPECT_TRUE(scales()->hasContext(pScale->scaleName()));
        EXPECT_TRUE(views()->hasContext(pScale->scaleName()));
    }
    // A few exact texts, inch and foot signs included.
    EXPECT_EQ(narrow(WzString(kWzDefaultScales[17].name)), "1/128\" = 1'-0\"");
    EXPECT_EQ(narrow(WzString(kWzDefaultScales[32].key)), "D2");
    EXPECT_EQ(narrow(WzString(kWzDefaultScales[32].name)), "1'-0\" = 1'-0\"");
    const WzDbAnnotationScalePtr pCurrent = m_pDb->currentAnnotationScale();
    ASSERT_TRUE(pCurrent);
    EXPECT_EQ(narrow(pCurrent->name()), "1:1");
    // Compares pointers and not names: the collection and the database must share one current
    // context object, otherwise a later change of the current scale could reach one and miss the
    // other.
    EXPECT_EQ(scales()->currentContext(nullptr).get(), pCurrent.get());
    EXPECT_EQ(narrow(getSysVarByName(m_pDb.get(), WzString(u"CANNOSCALE"))->stringValue()), "1:1");
    // The view collection answers the view context of the same name.
    const WzDbObjectContextPtr pView = views()->currentContext(scaleList().get());
    ASSERT_TRUE(pView);
    EXPECT_EQ(narrow(pView->name()), "1:1");
    EXPECT_EQ(narrow(pView->collectionName()), "ACDB_ANNOTATIONSCALE_VIEW_COLLECTION");
}

TEST_F(AnnotationScalesTest, AListWithEntriesReceivesNoDefaults)
{
    WzDbDictionaryPtr pList = scaleList(WzDb::kForWrite);
    std::vector<WzString> keys;
    // The keys are gathered before anything is removed, because removing entries while the
    // iterator walks the list would change what it is standing on.
    for (WzDbDictionaryIteratorPtr it = pList->newIterator(1); !it->done(); it->next()) keys.push_back(it->name());
    // Starts at 1, so the first key stays and the list is not empty. One remaining entry is enough
    // to keep the defaults out.
    for (std::size_t i = 1; i < keys.size(); ++i) pList->removeByKey(keys[i]);
    ASSERT_EQ(pList->numEntries(), 1u);
    // Gives up the write access before addDefaultScales and the checks below open the same list.
    pList = nullptr;
    addDefaultScales(m_pDb.get());
    EXPECT_EQ(scaleList()->numEntries(), 1u);
    // Passing true, the form that may create the list, must return the existing list and must not
    // refill it. The count on the next line is taken again for that reason.
    EXPECT_EQ(m_pDb->scaleListDictionaryId(true), m_pDb->scaleListDictionaryId(false));
    EXPECT_EQ(scaleList()->numEntries(), 1u);
}

TEST_F(AnnotationScalesTest, FreeContextUnitsAndRatios)
{
    const WzDbAnnotationScalePtr p = WzDbAnnotationScale::createObject();
    EXPECT_TRUE(p->name().isEmpty());
    EXPECT_EQ(p->paperUnits(), 1.0);
    EXPECT_EQ(p->drawingUnits(), 1.0);
    // The output starts at a value that the units 1 and 1 cannot produce, so a call that answered
    // eOk without writing the ratio would be caught.
    double ratio = -1;
    EXPECT_EQ(p->scaleRatio(ratio), eOk);
    EXPECT_EQ(ratio, 1.0);
    EXPECT_TRUE(p->isTemporary());
    EXPECT_TRUE(p->contextId().isNull());
    EXPECT_EQ(narrow(p->collectionName()), "ACDB_ANNOTATIONSCALES");

    // One attempt to set a unit: paper selects the setter, and result is the code it must answer.
    // A refused value must leave both units as they were, not just the one addressed.
    struct Case
    {
        double value;
        bool paper;
        WzResult result;
    };
    // Negative zero equals zero and is refused like it. NaN is listed because a test such as value
    // <= 0 is false for it and would let it through. The accepted values come last and leave
    // drawing units 3 and paper units 0.25, which gives the ratio 0.25 / 3, about 0.083, checked
    // after the loop.
    for (const Case& c : {Case{0.0, false, eInvalidInput}, Case{-1.0, true, eInvalidInput},
                          Case{std::nan(""), true, eInvalidInput}, Case{-0.0, false, eInvalidInput},
                          Case{3.0, false, eOk}, Case{0.25, true, eOk}})
    {
        const double paperBefore = p->paperUnits(), drawingBefore = p->drawingUnits();
        EXPECT_EQ(c.paper ? p->setPaperUnits(c.value) : p->setDrawingUnits(c.value), c.result);
        if (c.result != eOk)
        {
            EXPECT_EQ(p->paperUnits(), paperBefore);
            EXPECT_EQ(p->drawingUnits(), drawingBefore);
        }
    }
    EXPECT_EQ(p->scaleRatio(ratio), eOk);
    EXPECT_DOUBLE_EQ(ratio, 0.25 / 3.0);

    // Drawing units of 0 reach a context only through a copy: unbound it
    // overflows and leaves the ratio alone.
    const WzDbScalePtr pZero = WzDbScale::createObject();
    // The scale object accepts the zero that the context's own setter refused above, so a context
    // must be ready for it when it computes a ratio.
    pZero->setDrawingUnits(0.0);
    pZero->setScaleName(WzString(u"zero"));
    p->copyFrom(pZero.get());
    EXPECT_EQ(narrow(p->name()), "zero");
    // The context was temporary when it was created. The copy takes over the flag of the scale
    // together with its name and units.
    EXPECT_FALSE(p->isTemporary());
    ratio = 7;
    EXPECT_EQ(p->scaleRatio(ratio), eAnArithmeticOverflow);
    EXPECT_EQ(ratio, 7);
    // A bound context whose scale has drawing units 0 answers 0 with ratio 0.
    const WzDbScalePtr pOne = scaleNamed(u"1:2", WzDb::kForWrite);
    pOne->setDrawingUnits(0.0);
    // The scale is still held here while the bound context reads it. Going from write to read
    // access makes the new units available and lets the context open the same object for reading.
    pOne->downgradeOpen();
    const WzDbObjectContextPtr pBound = scales()->getContext(WzString(u"1:2"));
    // The ratio still holds 7 from the unbound case, so reading 0 afterwards shows that the bound
    // context wrote it. The bound context takes its units from the scale object, which is why the
    // change made through pOne shows up here.
    EXPECT_EQ(checkedCast<WzDbAnnotationScale>(pBound.get())->scaleRatio(ratio), eOk);
    EXPECT_EQ(ratio, 0.0);
}

TEST_F(AnnotationScalesTest, CollectionAddCurrentRemoveAndOrder)
{
    // Code-unit order, not numeric order.
    std::vector<std::string> seen;
    // Picks five names whose text order and numeric order differ. A name comes before longer names
    // that begin with it, so 1:1 leads 1:10 and 1:100. Then 1:100 precedes 1:16 because 0 is less
    // than 6 in the fourth place, and 1:16 precedes 1:2 because 1 is less than 2 in the third.
    for (const std::string& n : namesOf(scales()))
        if (n == "1:1" || n == "1:10" || n == "1:100" || n == "1:16" || n == "1:2") seen.push_back(n);
    EXPECT_EQ(seen, (std::vector<std::string>{"1:1", "1:10", "1:100", "1:16", "1:2"}));

    const std::uint32_t before = scaleList()->numEntries();
    const WzDbAnnotationScalePtr pSame = WzDbAnnotationScale::createObject();
    pSame->setName(WzString(u"1:1"));
    // Adding a name that is already registered succeeds but changes nothing: no scale is made, and
    // the registered object stays in place. The comparison with pSame further down depends on
    // this.
    EXPECT_EQ(scales()->addContext(pSame.get()), eOk);
    EXPECT_EQ(scaleList()->numEntries(), before);
    const WzDbAnnotationScalePtr pNameless = WzDbAnnotationScale::createObject();
    EXPECT_EQ(scales()->addContext(pNameless.get()), eInvalidInput);
    EXPECT_EQ(scales()->addContext(nullptr), eInvalidInput);
    // A view context is no scale collection context... but a scale context is
    // no view context either.
    EXPECT_EQ(views()->addContext(pSame.get()), eInvalidInput);

    // setCurrentContext: the registered object of the name becomes current.
    const WzDbAnnotationScalePtr pFive = WzDbAnnotationScale::createObject();
    pFive->setName(WzString(u"1:7"));
    // The lookup goes by name. A name that is not registered answers eKeyNotFound, while a context
    // without a name is refused with eInvalidInput. The context 1:7 is added only later, so at
    // this point it is unknown.
    EXPECT_EQ(scales()->setCurrentContext(pFive.get()), eKeyNotFound);
    EXPECT_EQ(scales()->setCurrentContext(pSame.get()), eOk);
    EXPECT_EQ(scales()->currentContext(nullptr).get(), scales()->getContext(WzString(u"1:1")).get());
    EXPECT_NE(scales()->currentContext(nullptr).get(), pSame.get());
    EXPECT_EQ(scales()->setCurrentContext(pNameless.get()), eInvalidInput);

    // A new name makes a scale object under an anonymous key, bound to the context.
    pFive->setPaperUnits(2);
    pFive->setDrawingUnits(7);
    // The context passed in becomes bound itself, so its contextId changes from null to the id of
    // the new scale. Name and units 2 and 7 are copied into that scale, which is not temporary
    // even though the context was before the call.
    EXPECT_EQ(scales()->addContext(pFive.get()), eOk);
    EXPECT_EQ(scaleList()->numEntries(), before + 1);
    ASSERT_FALSE(pFive->contextId().isNull());
    // Only the first two characters are compared, because the dictionary chooses the rest of an
    // anonymous key.
    EXPECT_EQ(narrow(scaleList()->nameAt(pFive->contextId())).substr(0, 2), "*A");
    WzDbScalePtr pMade = checkedCast<WzDbScale>(pFive->contextId().openOrThrow(WzDb::kForRead).get());
    EXPECT_EQ(narrow(pMade->scaleName()), "1:7");
    EXPECT_EQ(pMade->paperUnits(), 2.0);
    EXPECT_EQ(pMade->drawingUnits(), 7.0);
    EXPECT_FALSE(pMade->isTemporary());
    // Adding a context registers it only in the collection it was given to. This differs from
    // renaming or erasing a scale object, which the tests below expect to show in both
    // collections.
    EXPECT_FALSE(views()->hasContext(WzString(u"1:7")));
    pMade = nullptr;

    // Removing erases the scale, which takes the name out of both collections.
    EXPECT_EQ(scales()->removeContext(WzString(u"1:5")), eOk);
    EXPECT_FALSE(scales()->hasContext(WzString(u"1:5")));
    EXPECT_FALSE(views()->hasContext(WzString(u"1:5")));
    EXPECT_EQ(scales()->removeContext(WzString(u"1:5")), eKeyNotFound);
    EXPECT_EQ(scales()->lockContext(nullptr), eNotImplementedYet);
    EXPECT_TRUE(scales()->hasAllContexts());

    // An iterator at the end stays there.
    WzDbObjectContextCollectionIteratorPtr it = scales()->newIterator();
    while (!it->done()) ASSERT_TRUE(it->next());
    EXPECT_FALSE(it->next());
    EXPECT_FALSE(it->context());
}

TEST_F(AnnotationScalesTest, RenameMovesBothEntriesAndUndoRestores)
{
    // The record is opened before the rename, so that the undo below takes back this rename and
    // nothing done earlier.
    m_pDb->startUndoRecord();
    {
        // The scope releases the scale after writing. The collections are not called at all: they
        // have to follow the rename of the object by themselves.
        const WzDbScalePtr pScale = scaleNamed(u"1:2", WzDb::kForWrite);
        pScale->setScaleName(WzString(u"Half"));
    }
    for (WzDbAnnotationScaleCollection* p : {scales(), views()})
    {
        EXPECT_FALSE(p->hasContext(WzString(u"1:2")));
        ASSERT_TRUE(p->hasContext(WzString(u"Half")));
    }
    m_pDb->undo();
    for (WzDbAnnotationScaleCollection* p : {scales(), views()})
    {
        EXPECT_TRUE(p->hasContext(WzString(u"1:2")));
        EXPECT_FALSE(p->hasContext(WzString(u"Half")));
    }
    // The object has to return to its old name as well. Otherwise the collections would hold an
    // entry under a name that the scale no longer has.
    EXPECT_EQ(narrow(scaleNamed(u"1:2")->scaleName()), "1:2");
}

TEST_F(AnnotationScalesTest, EraseAndUnEraseKeepTheCollectionsInStep)
{
    // With undo recording an erased scale is kept and can come back.
    m_pDb->startUndoRecord();
    // The id is taken while the name can still be found. After the erase it is the only way back
    // to the scale.
    const WzDbObjectId id = scales()->getContext(WzString(u"1:4"))->contextId();
    {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        ASSERT_EQ(p->erase(true), eOk);
    }
    EXPECT_FALSE(scales()->hasContext(WzString(u"1:4")));
    EXPECT_FALSE(views()->hasContext(WzString(u"1:4")));
    {
        // The second argument allows an erased object to be opened, which is needed to bring it
        // back.
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite, true);
        ASSERT_EQ(p->erase(false), eOk);
    }
    const WzDbObjectContextPtr pBack = scales()->getContext(WzString(u"1:4"));
    ASSERT_TRUE(pBack);
    // The same id shows that the original scale has returned and that no new one was made under
    // its name.
    EXPECT_EQ(pBack->contextId(), id);
    EXPECT_TRUE(views()->hasContext(WzString(u"1:4")));
    // Erasing the current scale hands the collection the database's current one.
    const WzDbObjectId one = scales()->getContext(WzString(u"1:1"))->contextId();
    // Makes 1:4 the current scale, so the erase below hits the current one. The id of 1:1 was
    // noted beforehand and is the fallback expected afterwards.
    setSysVarByName(m_pDb.get(), WzString(u"CANNOSCALE"), WzResBuf::newStringBuffer(1, WzString(u"1:4")).get());
    EXPECT_EQ(narrow(m_pDb->currentAnnotationScale()->name()), "1:4");
    {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        ASSERT_EQ(p->erase(true), eOk);
    }
    const WzDbObjectContextPtr pNow = scales()->currentContext(nullptr);
    ASSERT_TRUE(pNow);
    EXPECT_EQ(pNow->contextId(), one);
}

TEST_F(AnnotationScalesTest, CannoscaleByNameAndFromTheVariableDictionary)
{
    // One assignment has to move two places, the database's current scale and the current context
    // of the scale collection. Both are checked, because drawing code may ask either.
    setSysVarByName(m_pDb.get(), WzString(u"CANNOSCALE"), WzResBuf::newStringBuffer(1, WzString(u"1:2")).get());
    EXPECT_EQ(narrow(m_pDb->currentAnnotationScale()->name()), "1:2");
    EXPECT_EQ(narrow(scales()->currentContext(nullptr)->name()), "1:2");
    // There is no scale of this name in the drawing. The setter throws, and the scale that was
    // current before must stay current.
    EXPECT_THROW(setSysVarByName(m_pDb.get(), WzString(u"CANNOSCALE"),
                                 WzResBuf::newStringBuffer(1, WzString(u"1:3")).get()),
                 WzError_InvalidSysvarValue);
    EXPECT_EQ(narrow(m_pDb->currentAnnotationScale()->name()), "1:2");

    // A fresh resolution reads the variable; an unknown name falls back to
    // "1:1", and without "1:1" to the first scale.
    struct Case
    {
        const char16_t* variable;
        bool dropOneToOne;
        const char* want;
    };
    // In the third case the first scale is the one that sorts first by code units. All candidates
    // start with a digit of 1 or higher, and the quotation mark in the second place comes before
    // the apostrophe, hyphen, slash and colon, so the scale of one inch to one foot wins.
    for (const Case& c : {Case{u"1:50", false, "1:50"}, Case{u"nope", false, "1:1"}, Case{u"nope", true, "1\" = 1'-0\""}})
    {
        SCOPED_TRACE(c.want);
        const WzDbDatabasePtr pDb = fullDrawing();
        // Writes the dictionary variable directly. The setter used above would refuse an unknown
        // name, and it would also change the current scale, leaving nothing to resolve.
        openDictionaryVariable(pDb.get(), WzString(u"CANNOSCALE"), WzDb::kForWrite)->setValue(WzString(c.variable));
        WzDbAnnotationScaleCollection* pScales = annotationScaleCollection(pDb.get());
        // Dropping a context takes only the entry out of this collection and leaves the scale in
        // the list, unlike removeContext, which erases the scale.
        if (c.dropOneToOne) pScales->dropContext(WzString(u"1:1"));
        // Without a current scale, the resolution has to start from the variable and cannot answer
        // with the 1:1 that was settled when the drawing was made.
        pDb->impl()->setCurrentAnnotationScale(nullptr);
        EXPECT_EQ(narrow(pDb->resolveCannoscale()->name()), c.want);
    }
}

TEST_F(AnnotationScalesTest, FreeNamesCountUpAndFindSameValuedScales)
{
    const WzDbObjectId listId = m_pDb->scaleListDictionaryId(true);
    const WzDbScalePtr pPlaced = WzDbScale::createObject();
    pPlaced->setPaperUnits(1);
    pPlaced->setDrawingUnits(50);
    WzString freeName;
    WzDbObjectId same;
    // True means the name is taken. The call then offers the next free name, and gives the id of
    // the scale holding the wanted name if its units match. Here both are 1 to 50, so the id is
    // set and the free name gets the counter 2.
    EXPECT_TRUE(findFreeScaleName(WzString(u"1:50"), listId, pPlaced.get(), freeName, same));
    EXPECT_EQ(narrow(freeName), "1:50(2)");
    EXPECT_EQ(same, scales()->getContext(WzString(u"1:50"))->contextId());
    // Both outputs still hold the answers of the call before. A null id here shows that the
    // function clears it when there is no match.
    EXPECT_FALSE(findFreeScaleName(WzString(u"Other"), listId, pPlaced.get(), freeName, same));
    EXPECT_EQ(narrow(freeName), "Other");
    EXPECT_TRUE(same.isNull());
    // "1:2" with other units: taken, no same-valued scale; the counter runs
    // past names that are taken too.
    {
        const WzDbAnnotationScalePtr p = WzDbAnnotationScale::createObject();
        // This context keeps the default units 1 and 1, so it blocks the name 1:2(2) without being
        // equal in value to the placed scale. The search from 1:2 then passes (2) and stops at
        // (3).
        p->setName(WzString(u"1:2(2)"));
        ASSERT_EQ(scales()->addContext(p.get()), eOk);
    }
    EXPECT_TRUE(findFreeScaleName(WzString(u"1:2"), listId, pPlaced.get(), freeName, same));
    EXPECT_EQ(narrow(freeName), "1:2(3)");
    EXPECT_TRUE(same.isNull());
}

TEST_F(AnnotationScalesTest, ScaleDwgFieldsReadTheTemporaryFlagAndWriteZero)
{
    // Only 1 reads as temporary. The value 2 is included to show that the field is compared with 1
    // and not taken as true for every nonzero number.
    for (int flag : {0, 1, 2})
    {
        SCOPED_TRACE(flag);
        WzUInt8Array bytes;
        {
            KindDwgFiler w(WzDbFiler::CopyFiler, 33, m_pDb.get());
            w.openWrite(bytes);
            const WzDbScalePtr pSource = WzDbScale::createObject();
            // The qualified call writes only the fields of the base class. The scale's own fields
            // follow by hand in the order the reader expects: flag, name, paper units, drawing
            // units, unit-scale flag. The scale's own writer cannot produce these inputs, since it
            // puts 0 in the flag field.
            pSource->WzDbObject::writeDwgFields(&w);
            w.writeInt16(std::int16_t(flag));
            w.writeString(WzString(u"3:7"));
            w.writeDouble(3.0);
            w.writeDouble(7.0);
            w.writeBool(true);
            w.closeWrite();
        }
        const WzDbScalePtr pRead = WzDbScale::createObject();
        KindDwgFiler r(WzDbFiler::CopyFiler, 33, m_pDb.get());
        r.openRead(bytes);
        ASSERT_EQ(pRead->readDwgFields(&r), eOk);
        EXPECT_EQ(pRead->isTemporary(), flag == 1);
        EXPECT_EQ(narrow(pRead->scaleName()), "3:7");
        EXPECT_EQ(pRead->paperUnits(), 3.0);
        EXPECT_EQ(pRead->drawingUnits(), 7.0);
        EXPECT_TRUE(pRead->isUnitScale());

        // Writes the scale that was just read and reads it back. For the input 1 the scale in
        // memory is temporary, yet the copy is not, because the flag is written as 0 whatever the
        // scale holds. The name must survive all the same.
        WzUInt8Array again;
        KindDwgFiler w(WzDbFiler::CopyFiler, 33, m_pDb.get());
        w.openWrite(again);
        pRead->writeDwgFields(&w);
        w.closeWrite();
        KindDwgFiler r2(WzDbFiler::CopyFiler, 33, m_pDb.get());
        r2.openRead(again);
        const WzDbScalePtr pBack = WzDbScale::createObject();
        ASSERT_EQ(pBack->readDwgFields(&r2), eOk);
        EXPECT_FALSE(pBack->isTemporary());
        EXPECT_EQ(narrow(pBack->scaleName()), "3:7");
    }
}

TEST_F(AnnotationScalesTest, ScaleDxfFields)
{
    const WzDbScalePtr pSource = WzDbScale::createObject();
    pSource->setScaleName(WzString(u"1:8"));
    pSource->setDrawingUnits(8);
    pSource->setIsTemporary(true);
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    pSource->writeDxfFields(&f);
    const WzArray<int> codes = f.codes();
    std::vector<int> got(codes.begin(), codes.end());
    ASSERT_GE(got.size(), 6u);
    // Groups written by the base class come first and are not the subject here, so only the last
    // six are compared. The flag group 70 is present in the output although it says nothing
    // reliable about a temporary scale.
    EXPECT_EQ(std::vector<int>(got.end() - 6, got.end()), (std::vector<int>{100, 70, 300, 140, 141, 290}));

    // 70 = 5 is read and dropped; unknown groups are passed over.
    WzDxfGroupFiler g;
    g.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbScale")));
    g.append(WzResBuf::newInt16Buffer(70, 5));
    g.append(WzResBuf::newStringBuffer(300, WzString(u"2:3")));
    g.append(WzResBuf::newInt16Buffer(71, 9));
    g.append(WzResBuf::newDoubleBuffer(140, 2.0));
    g.append(WzResBuf::newDoubleBuffer(141, 3.0));
    g.append(WzResBuf::newBoolBuffer(290, true));
    // A value of 5 in group 70 must not decide the flag either way, so the flag is preset to both
    // states and has to come out unchanged. Group 71 sits between known groups to show that
    // reading continues after it.
    for (bool temporary : {false, true})
    {
        // Both passes read the same filer, and without this the second would begin at its end.
        g.rewind();
        const WzDbScalePtr pRead = WzDbScale::createObject();
        pRead->setIsTemporary(temporary);
        ASSERT_EQ(pRead->readDxfFields(&g), eOk);
        EXPECT_EQ(pRead->isTemporary(), temporary);
        EXPECT_EQ(narrow(pRead->scaleName()), "2:3");
        EXPECT_EQ(pRead->paperUnits(), 2.0);
        EXPECT_EQ(pRead->drawingUnits(), 3.0);
        EXPECT_TRUE(pRead->isUnitScale());
    }
    // Without the marker the defaults stay.
    WzDxfGroupFiler h;
    h.append(WzResBuf::newStringBuffer(300, WzString(u"x")));
    const WzDbScalePtr pPlain = WzDbScale::createObject();
    // Missing data is not an error: the call succeeds, and the name in group 300 is not taken
    // because no marker came before it.
    ASSERT_EQ(pPlain->readDxfFields(&h), eOk);
    EXPECT_TRUE(pPlain->scaleName().isEmpty());
    EXPECT_EQ(pPlain->drawingUnits(), 1.0);
}
// A mapping of a clone into this drawing, with or without an external
// reference's block.
class TestMapping : public WzDbIdMapping
{
public:
    explicit TestMapping(WzDbDatabase* pDb) : m_pDb(pDb) {}
    WzDbDatabase* sourceDatabase() const override { return m_pDb; }
    WzDbDatabase* destinationDatabase() const override { return m_pDb; }
    int cloneContext() const override { return m_context; }
    bool lookup(WzDbIdPair&) const override { return false; }
    WzDbObjectId xrefBlockId() const override { return m_xrefBlock; }
    int duplicateRecordMode() const override { return m_duplicateMode; }
    void setDuplicateRecordMode(int mode) noexcept { m_duplicateMode = mode; }
    WzDbDatabase* m_pDb;
    int m_context = 0;
    int m_duplicateMode = kDrcNotApplicable;
    WzDbObjectId m_xrefBlock;
};

TEST_F(AnnotationScalesTest, ClonesTakeFreeNamesOrMergeIntoSameValuedScales)
{
    TestMapping plain(m_pDb.get()), xref(m_pDb.get());
    xref.m_xrefBlock = m_pDb->modelSpaceBlockId();
    // Places a new scale in the list by way of appendToOwner and returns it still open, so that
    // callers can read the name it ended up with. Paper units stay at the default 1, so only the
    // drawing units decide whether two scales have the same value. The list is released on return,
    // which lets the checks open it again.
    auto place = [&](const char16_t* name, double drawing, TestMapping& mapping, WzDbIdPair& pair) {
        const WzDbScalePtr pClone = WzDbScale::createObject();
        pClone->setScaleName(WzString(name));
        pClone->setDrawingUnits(drawing);
        const WzDbDictionaryPtr pList = scaleList(WzDb::kForWrite);
        pClone->appendToOwner(pair, pList.get(), mapping);
        return pClone;
    };
    // Same name, same units: mapped onto the existing scale, not added.
    const std::uint32_t before = scaleList()->numEntries();
    WzDbIdPair pair;
    place(u"1:50", 50, plain, pair);
    EXPECT_EQ(pair.m_value, scales()->getContext(WzString(u"1:50"))->contextId());
    EXPECT_EQ(scaleList()->numEntries(), before);
    // Other units and an external reference: "_XREF", then "_XREF(2)".
    WzDbIdPair second;
    // The units are 49 and not 50, so merging is ruled out and the clone needs a name of its own.
    // The next one uses 48: it matches neither 1:50 nor the new 1:50_XREF, and therefore gets the
    // counter.
    WzDbScalePtr pPlaced = place(u"1:50", 49, xref, second);
    EXPECT_EQ(narrow(pPlaced->scaleName()), "1:50_XREF");
    EXPECT_EQ(scaleList()->numEntries(), before + 1);
    EXPECT_EQ(narrow(scaleList()->nameAt(pPlaced->objectId())).substr(0, 2), "*A");
    WzDbIdPair third;
    pPlaced = place(u"1:50", 48, xref, third);
    EXPECT_EQ(narrow(pPlaced->scaleName()), "1:50_XREF(2)");
    // A free name gets "_XREF" too, unless a same-valued one is there.
    WzDbIdPair fourth;
    pPlaced = place(u"A", 3, plain, fourth);
    EXPECT_EQ(narrow(pPlaced->scaleName()), "A_XREF");
    WzDbIdPair fifth;
    // The second A of the same value finds A_XREF, made one step before, and is mapped onto it.
    // The comparison has to look at the name with the suffix, since no scale is called plain A.
    place(u"A", 3, plain, fifth);
    EXPECT_EQ(fifth.m_value, pPlaced->objectId());
    // Owners other than dictionaries are refused.
    WzDbIdPair sixth;
    const WzDbScalePtr pClone = WzDbScale::createObject();
    // The clone is offered as its own owner, which is a valid object but no dictionary.
    EXPECT_EQ(thrownCode([&] { pClone->appendToOwner(sixth, pClone.get(), plain); }), eInvalidOwnerObject);
}

TEST_F(AnnotationScalesTest, AMergedCloneHandsWhatItOwnsToTheSameValuedScale)
{
    TestMapping merging(m_pDb.get());
    merging.setDuplicateRecordMode(2);
    const WzDbObjectId listId = m_pDb->scaleListDictionaryId(true);
    // A clone of "1:50" owning an extension dictionary, placed by mode 2.
    const WzDbScalePtr pClone = WzDbScale::createObject();
    pClone->setScaleName(WzString(u"1:50"));
    pClone->setDrawingUnits(50);
    // The clone enters the database before it receives an extension dictionary, so the dictionary
    // has an id that can be followed after the merge.
    m_pDb->addObject(pClone.get());
    pClone->ensureExtensionDictionary();
    const WzDbObjectId ext = pClone->extensionDictionary();
    ASSERT_FALSE(ext.isNull());
    const WzDbObjectId existing = scales()->getContext(WzString(u"1:50"))->contextId();
    WzDbIdPair pair;
    pClone->appendToOwner(pair, scaleList(WzDb::kForWrite).get(), merging);
    EXPECT_EQ(pair.m_value, existing);
    // The extension dictionary is handed over and not copied: the same id now names the existing
    // scale as owner. If it kept the clone as owner, its data would hang on an object that is not
    // in the list.
    EXPECT_EQ(ext.openOrThrow(WzDb::kForRead)->ownerId(), existing);
    // The reactor on the list moves from the scale to the clone.
    auto reactsToList = [&](const WzDbObject* p) {
        for (const WzDbObjectId& id : WzDbObjectImpl::getImpl(p)->m_persistentReactors)
            if (id == listId) return true;
        return false;
    };
    EXPECT_TRUE(reactsToList(pClone.get()));
    EXPECT_FALSE(reactsToList(existing.openOrThrow(WzDb::kForRead).get()));
}

TEST_F(AnnotationScalesTest, OlderReleasesDropScalesOrKeepThemAsProxies)
{
    struct Case
    {
        int version;
        bool roundTrip;
        int flag;
        bool erased, proxy;
    };
    // The cases vary version, round-trip setting and flag together. With round trip on and flag 1,
    // version 16 erases the scale and version 21 turns it into a proxy. Version 21 with flag 0
    // leaves it alone, and so does version 22 even with flag 1 and round trip off.
    const Case cases[] = {
        {16, true, 1, true, false},  {17, false, 1, true, false}, {21, true, 1, false, true},
        {21, true, 0, false, false}, {22, false, 1, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.version) + (c.roundTrip ? " round trip " : " ") + std::to_string(c.flag));
        m_services.setSAVEROUNDTRIP(c.roundTrip);
        const WzDbScalePtr pScale = WzDbScale::createObject();
        pScale->setScaleName(WzString(u"S"));
        // Each pass adds another scale under a new anonymous key, so no case sees the result of
        // the one before. The list is open for writing only within this statement and is free
        // again when the scale is decomposed.
        const WzDbObjectId id = scaleList(WzDb::kForWrite)->setAt(WzString(u"*A"), pScale.get());
        const WzDbObjectPtr pMade = static_cast<WzDbScaleImpl*>(WzDbObjectImpl::getImpl(pScale.get()))
                                        ->decomposeForSave(pScale.get(), c.flag, c.version);
        // Asks the id and not the object. A proxy takes over the id of the scale, so the id counts
        // as living in that case too.
        EXPECT_EQ(id.isErased(), c.erased);
        EXPECT_EQ(pMade != nullptr, c.proxy);
        if (!c.proxy) continue;
        // The proxy holds the scale's identity and names its class.
        WzDbObjectPtr pNow;
        ASSERT_EQ(id.openObject(pNow, WzDb::kForRead, false), eOk);
        EXPECT_EQ(pNow.get(), pMade.get());
        EXPECT_EQ(narrow(checkedCast<WzDbProxyObject>(pNow.get())->proxiedClassName()), "AcDbScale");
    }
    m_services.setSAVEROUNDTRIP(true);
}

TEST_F(AnnotationScalesTest, ProxiesInTheListTurnBackIntoScalesOrAreRemoved)
{
    // A list with one proxy of a scale and one proxy of a class not built
    // (it stays a proxy), in a drawing whose collections are still empty.
    struct List
    {
        WzDbDatabasePtr db;
        WzDbObjectId list, scale, other;
    };
    // The database gets no default objects, so its collections start empty and anything found in
    // them later comes from the synchronisation. The list is an ordinary dictionary whose id is
    // passed in directly. The result also carries the database pointer, which keeps the drawing
    // alive while the ids are in use.
    auto makeList = [&] {
        List out;
        out.db = WzDbDatabase::createObject();
        out.db->setAppServices(&m_services);
        const WzDbDictionaryPtr pList = WzDbDictionary::createObject();
        out.list = out.db->addObject(pList.get());
        const WzDbScalePtr pScale = WzDbScale::createObject();
        pScale->setScaleName(WzString(u"P"));
        pScale->setDrawingUnits(7);
        out.scale = pList->setAt(WzString(u"*A"), pScale.get());
        const WzDbProxyObjectPtr pProxy = makeProxyObject(pScale.get(), 21, 0);
        EXPECT_TRUE(pProxy);
        // Moving the identity puts the proxy behind the id that the list already holds, so the
        // list entry itself needs no change. The null check is needed because EXPECT_TRUE does not
        // stop the lambda, and the assertions that would stop it cannot be used in a function that
        // returns a value.
        if (pProxy) pScale->transferIdentityTo(pProxy.get());
        const WzDbObjectPtr pOther =
            checkedCast<WzDbObject>(wzDbClassDesc(WzDbClass::AcDbDimAssoc)->createObject().get());
        out.other = pList->setAt(WzString(u"*A"), pOther.get());
        const WzDbProxyObjectPtr pOtherProxy = makeProxyObject(pOther.get(), 21, 0);
        EXPECT_TRUE(pOtherProxy);
        if (pOtherProxy) pOther->transferIdentityTo(pOtherProxy.get());
        return out;
    };
    // Without audit information the list needs recovery.
    {
        // Uses a list of its own, so whatever the failing call has done before it throws cannot
        // influence the audited run below.
        const List bare = makeList();
        EXPECT_EQ(thrownCode([&] { syncScaleCollections(bare.list, nullptr); }), eDwgNeedsRecovery);
    }
    const List l = makeList();
    const WzDbDatabasePtr pDb = l.db;
    const WzDbObjectId scaleId = l.scale, otherId = l.other;
    WzDbAuditInfo audit;
    audit.setFixErrors(true);
    syncScaleCollections(l.list, &audit);
    // The scale's proxy is a scale again and registered; the other removed.
    WzDbObjectPtr pBack;
    ASSERT_EQ(scaleId.openObject(pBack, WzDb::kForRead, false), eOk);
    EXPECT_TRUE(tryCast<WzDbScale>(pBack.get()));
    EXPECT_TRUE(annotationScaleCollection(pDb.get())->getContext(WzString(u"P")));
    EXPECT_TRUE(annotationScaleViewCollection(pDb.get())->getContext(WzString(u"P")));
    // The proxy refuses erasing: it leaves the list.
    const WzDbDictionaryPtr pAfter = checkedCast<WzDbDictionary>(l.list.openOrThrow(WzDb::kForRead).get());
    // Either outcome is accepted for the second proxy, erased or merely taken out. What counts is
    // that the list no longer offers it, which the single remaining entry confirms.
    EXPECT_TRUE(otherId.isErased() || pAfter->nameAt(otherId).isEmpty());
    EXPECT_EQ(pAfter->numEntries(), 1u);
    // Only the proxy that could not be turned back counts as an error. Rebuilding the scale from
    // its proxy is not reported, so errors and fixes both stand at 1.
    EXPECT_EQ(audit.errorCount(), 1);
    EXPECT_EQ(audit.fixCount(), 1);
}

// Linetype traits that keep the scale they are given.
class ScaledLinetypeTraitsBase : public WzGiDrawableTraits, public WzGiLinetypeTraits
{
public:
    void setDashes(const WzLinetypeDash*, std::uint32_t count) override { m_dashes = count; }
    void setPatternLength(double) override {}
    double scale() const override { return m_scale; }
    void setScale(double scale) override { m_scale = scale; }
    double m_scale = 3.0;
    std::uint32_t m_dashes = 0;
};
using ScaledLinetypeTraits = WzStaticRxObject<ScaledLinetypeTraitsBase>;

// Takes over the attributes of every linetype when told to.
class TakingLinetypePE : public WzDbDgnLSPE
{
public:
    bool setAttributes(const WzDbLinetypeTableRecord*, std::uint32_t* pFlags, WzGiDrawableTraits*) override
    {
        *pFlags |= 0x4;
        return m_take;
    }
    bool m_take = true;
};

TEST_F(AnnotationScalesTest, LinetypesScaleWithTheCurrentAnnotationScale)
{
    const WzSmartPtr<WzDbLinetypeTableRecord> pDashed = WzDbLinetypeTableRecord::createObject();
    pDashed->setName(WzString(u"Dashed"));
    pDashed->setDashCount(2);
    pDashed->setDashLengthAt(0, 0.5);
    pDashed->setDashLengthAt(1, -0.25);
    checkedCast<WzDbSymbolTable>(m_pDb->linetypeTableId().openOrThrow(WzDb::kForWrite).get())->add(pDashed.get());
    setSysVarByName(m_pDb.get(), WzString(u"CANNOSCALE"), WzResBuf::newStringBuffer(1, WzString(u"1:2")).get());
    struct Case
    {
        bool tilemode, msltscale;
        double expected;
    };
    // 1:2 is a ratio of 0.5: the linetype scale doubles.
    for (const Case& c : {Case{true, true, 6.0}, Case{false, true, 3.0}, Case{true, false, 3.0}})
    {
        m_pImpl->m_TILEMODE = c.tilemode;
        m_pImpl->m_MSLTSCALE = c.msltscale;
        // Fresh traits in each pass, since the scale is built on the value already in them and
        // would grow from case to case.
        ScaledLinetypeTraits traits;
        EXPECT_EQ(pDashed->setAttributes(&traits), 0u);
        EXPECT_EQ(traits.m_dashes, 2u);
        EXPECT_DOUBLE_EQ(traits.m_scale, c.expected) << c.tilemode << c.msltscale;
    }
    // The last case left MSLTSCALE off. Both are switched on again because the declined path below
    // expects the doubled scale.
    m_pImpl->m_TILEMODE = true;
    m_pImpl->m_MSLTSCALE = true;
    // A linetype extension that takes over answers its flags and leaves the
    // traits alone; one that declines leaves the standard path.
    WzStaticRxObject<TakingLinetypePE> extension;
    // The extension is registered on the class descriptor, which outlives this test, while the
    // object itself lives on the stack. It is taken off again at the end, since the descriptor
    // would otherwise keep a pointer to a destroyed object and other tests would run through it.
    WzDbLinetypeTableRecord::desc()->addProtocolExtension(WzDbDgnLSPE::desc(), &extension);
    ScaledLinetypeTraits taken;
    EXPECT_EQ(pDashed->setAttributes(&taken), 0x4u);
    EXPECT_EQ(taken.m_dashes, 0u);
    EXPECT_EQ(taken.m_scale, 3.0);
    extension.m_take = false;
    ScaledLinetypeTraits declined;
    // The flags of the extension are kept even when it declines, while dashes and scale come from
    // the standard path.
    EXPECT_EQ(pDashed->setAttributes(&declined), 0x4u);
    EXPECT_EQ(declined.m_dashes, 2u);
    EXPECT_DOUBLE_EQ(declined.m_scale, 6.0);
    WzDbLinetypeTableRecord::desc()->removeProtocolExtension(WzDbDgnLSPE::desc());
}

TEST_F(AnnotationScalesTest, DamagedUnitsGiveNoRatioPastTheRangeOrBelowZero)
{
    // Units a file may hold: a quotient past the range, units of opposite
    // signs, a quotient below the smallest number. The scale answers 0 for
    // what is no positive finite ratio, a bound context the same, an unbound
    // copy overflows and leaves the ratio alone.
    struct Case
    {
        double paper, drawing, want;
    };
    // 1e300 / 1e-9 is 1e309, past the largest double of about 1.8e308. Two negative units give a
    // positive quotient, but 1e308 / 1e-300 is also far out of range. 1e-300 / 1e300 is 1e-600 and
    // becomes 0. Only 3 / 12 is an ordinary ratio, 0.25.
    for (const Case& c : {Case{1e300, 1e-9, 0.0}, Case{-1.0, 2.0, 0.0}, Case{1.0, -4.0, 0.0},
                          Case{-1e308, -1e-300, 0.0}, Case{1e-300, 1e300, 0.0}, Case{3.0, 12.0, 0.25}})
    {
        SCOPED_TRACE(c.paper);
        SCOPED_TRACE(c.drawing);
        WzDxfGroupFiler g;
        g.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbScale")));
        g.append(WzResBuf::newDoubleBuffer(140, c.paper));
        g.append(WzResBuf::newDoubleBuffer(141, c.drawing));
        const WzDbScalePtr pRead = WzDbScale::createObject();
        // Reading does not refuse such units: the call succeeds and the scale keeps them. The
        // protection therefore has to lie in the ratio.
        ASSERT_EQ(pRead->readDxfFields(&g), eOk);
        EXPECT_EQ(pRead->scaleRatio(), c.want);

        // Puts the same units into a listed scale, so the bound context can be compared with the
        // scale read from the groups. Each pass overwrites both units, which makes it independent
        // of the one before.
        const WzDbScalePtr pListed = scaleNamed(u"1:2", WzDb::kForWrite);
        pListed->setPaperUnits(c.paper);
        pListed->setDrawingUnits(c.drawing);
        pListed->downgradeOpen();
        double ratio = -7;
        const WzDbObjectContextPtr pBound = scales()->getContext(WzString(u"1:2"));
        EXPECT_EQ(checkedCast<WzDbAnnotationScale>(pBound.get())->scaleRatio(ratio), eOk);
        EXPECT_EQ(ratio, c.want);

        const WzDbAnnotationScalePtr pFree = WzDbAnnotationScale::createObject();
        pFree->copyFrom(pRead.get());
        ratio = -7;
        // A bound context answers eOk with 0, while the unbound one reports the overflow and
        // leaves the -7 in place. Callers of an unbound context have to look at the result before
        // they use the ratio.
        EXPECT_EQ(pFree->scaleRatio(ratio), c.want > 0 ? eOk : eAnArithmeticOverflow);
        EXPECT_EQ(ratio, c.want > 0 ? c.want : -7);
    }
}

TEST_F(AnnotationScalesTest, ScalesSharingANameKeepTheirOwnEntries)
{
    // A damaged list may hold two scales of one name: the collections keep
    // the first, and nothing done to the second takes that entry away.
    const WzDbObjectId first = scales()->getContext(WzString(u"1:2"))->contextId();
    WzDbObjectId second;
    {
        const WzDbScalePtr pSecond = WzDbScale::createObject();
        pSecond->setScaleName(WzString(u"1:2"));
        pSecond->setDrawingUnits(3.0);
        second = scaleList(WzDb::kForWrite)->setAt(WzString(u"*A"), pSecond.get());
    }
    // Collection 0 is the scale collection and 1 the view collection. A missing name gives a null
    // id, so expecting a null id from both means that neither has the name.
    auto holder = [&](const char16_t* name, int collection) {
        const WzDbObjectContextPtr p = (collection == 0 ? scales() : views())->getContext(WzString(name));
        return p ? p->contextId() : WzDbObjectId();
    };
    auto expectBoth = [&](const char16_t* name, const WzDbObjectId& id) {
        for (int collection : {0, 1}) EXPECT_EQ(holder(name, collection), id) << narrow(WzString(name));
    };
    // Opens with erased objects allowed, so one helper serves for erasing and for bringing back.
    auto erase = [&](const WzDbObjectId& id, bool erasing) {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite, true);
        ASSERT_EQ(p->erase(erasing), eOk);
    };
    auto rename = [&](const WzDbObjectId& id, const char16_t* name) {
        checkedCast<WzDbScale>(id.openOrThrow(WzDb::kForWrite).get())->setScaleName(WzString(name));
    };
    // Filled again from the list, the collections pass over a nameless
    // scale and keep the first of the two.
    {
        const WzDbScalePtr pNameless = WzDbScale::createObject();
        scaleList(WzDb::kForWrite)->setAt(WzString(u"*A"), pNameless.get());
    }
    for (WzDbAnnotationScaleCollection* p : {scales(), views()})
    {
        std::vector<WzString> names;
        // The names are copied first, because dropping a context changes the container that this
        // loop walks through.
        for (const auto& entry : p->contexts()) names.push_back(entry.first);
        for (const WzString& name : names) p->dropContext(name);
    }
    // With no current scale left over, the synchronisation has to settle one again, and the check
    // below expects it to be 1:1.
    m_pImpl->setCurrentAnnotationScale(nullptr);
    syncScaleCollections(m_pDb->scaleListDictionaryId(false));
    // The list now holds 35 entries: the 33 defaults, the second 1:2 and the nameless scale. The
    // last two must not appear, so each collection comes to 33.
    EXPECT_EQ(scales()->contexts().size(), 33u);
    EXPECT_EQ(views()->contexts().size(), 33u);
    EXPECT_FALSE(scales()->hasContext(WzString()));
    expectBoth(u"1:2", first);
    EXPECT_EQ(narrow(m_pDb->currentAnnotationScale()->name()), "1:1");

    m_pDb->startUndoRecord();
    // Erasing the second scale has to compare ids before it drops an entry. By name alone it would
    // take away the entry of the first. Bringing it back must not replace that entry either.
    erase(second, true);
    expectBoth(u"1:2", first);
    erase(second, false);
    expectBoth(u"1:2", first);

    // Data of the second scale is not taken for data of the first.
    {
        const WzDbAnnotationScalePtr pSecondContext = WzDbAnnotationScale::createObject();
        // Builds a context that refers to the second scale by id alone and stores it in the
        // context data. Releasing it makes the data find its context again from what it keeps. No
        // context or one for the second scale is acceptable, but the one registered under the
        // shared name is not, since that belongs to the first.
        WzDbAnnotationScaleData values = pSecondContext->data();
        values.m_scaleId = second;
        pSecondContext->setData(values);
        const WzDbAnnotScaleObjectContextDataPtr pData = WzDbAnnotScaleObjectContextData::createObject();
        pData->setContext(pSecondContext.get());
        pData->releaseContext();
        const WzDbObjectContextPtr pResolved = pData->context();
        EXPECT_TRUE(!pResolved || pResolved->contextId() == second);
        EXPECT_FALSE(pData->matchesContext(scales()->getContext(WzString(u"1:2")).get()));
    }

    // Renamed, the second scale takes its new, free name.
    rename(second, u"1:3");
    expectBoth(u"1:2", first);
    expectBoth(u"1:3", second);

    // A scale renamed to a name another scale holds leaves that name alone;
    // undone, it is back under its own.
    const WzDbObjectId quarter = holder(u"1:4", 0), fifth = holder(u"1:5", 0);
    // A new record, so the undo below takes back only this rename and not the erasing done under
    // the earlier one.
    m_pDb->startUndoRecord();
    // The target name belongs to the fifth scale and stays with it. The renamed scale loses its
    // old entry and gains no new one, so until the undo it is in the list but in neither
    // collection.
    rename(quarter, u"1:5");
    expectBoth(u"1:5", fifth);
    expectBoth(u"1:4", WzDbObjectId());
    m_pDb->undo();
    expectBoth(u"1:4", quarter);
    expectBoth(u"1:5", fifth);
    EXPECT_EQ(narrow(checkedCast<WzDbScale>(quarter.openOrThrow(WzDb::kForRead).get())->scaleName()), "1:4");
}

TEST_F(AnnotationScalesTest, UndoBringsBackAnErasedCurrentScale)
{
    // Makes 1:8 current first, so the erase has to replace the current scale as well as remove the
    // entries.
    setSysVarByName(m_pDb.get(), WzString(u"CANNOSCALE"), WzResBuf::newStringBuffer(1, WzString(u"1:8")).get());
    const WzDbObjectId id = scales()->getContext(WzString(u"1:8"))->contextId();
    m_pDb->startUndoRecord();
    {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        ASSERT_EQ(p->erase(true), eOk);
    }
    EXPECT_FALSE(scales()->hasContext(WzString(u"1:8")));
    // The database must not go on pointing to the erased scale. It falls back to 1:1 at once,
    // before any undo.
    EXPECT_EQ(narrow(m_pDb->currentAnnotationScale()->name()), "1:1");
    m_pDb->undo();
    EXPECT_FALSE(id.isErased());
    for (WzDbAnnotationScaleCollection* p : {scales(), views()})
    {
        const WzDbObjectContextPtr pBack = p->getContext(WzString(u"1:8"));
        ASSERT_TRUE(pBack);
        // Undo must register the original object again in both collections, which the unchanged id
        // proves.
        EXPECT_EQ(pBack->contextId(), id);
    }
}

} // namespace annotation_scales_test
