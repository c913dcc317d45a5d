// Field objects: their codes in every form, the code setter, data entries,
// DXF filing of long codes and child counts, hostile child chains (a cycle
// and a chain deeper than the cap), and the field engine's order of
// evaluation with a recording evaluator.

#include "fileio/DwgLoadFixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/fields/WzDbField.h"
#include "database/fields/WzDbFieldCopy.h"
#include "database/fields/WzFdFieldEngine.h"
#include "database/fields/WzFdFieldEvaluator.h"
#include "database/fields/WzFdFieldEvaluatorLoader.h"
#include "database/fields/WzFdFieldReactor.h"
#include "database/fields/WzFdFieldResult.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/text/WzDbText.h"
#include "runtime/values/WzResBuf.h"
#include "support/WzTestSupport.h"

namespace field_object_test
{
class FieldObjectTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = newDrawing();
    }
    void TearDown() override
    {
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }
    WzDbObjectId addField(const WzDbObjectId& owner = WzDbObjectId())
    {
        const WzDbFieldPtr p = WzDbField::createObject();
        return m_pDb->addObject(p.get(), owner);
    }
    WzDbFieldPtr openField(const WzDbObjectId& id, WzDb::OpenMode mode = WzDb::kForWrite)
    {
        WzDbObjectPtr p = id.openOrThrow(mode);
        return WzDbFieldPtr(dynamic_cast<WzDbField*>(p.get()));
    }
    // Reads DXF groups of a text field into an open field: the code, its
    // children and objects.
    void readGroups(WzDbField* p, const std::u16string& evaluator, const std::u16string& code,
                    const std::vector<WzDbObjectId>& children, const std::vector<WzDbObjectId>& objects,
                    int childCount = -1, int version = 27)
    {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(version);
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbField")));
        f.append(WzResBuf::newStringBuffer(1, WzString(evaluator.c_str())));
        f.append(WzResBuf::newStringBuffer(2, WzString(code.c_str())));
        f.append(WzResBuf::newInt32Buffer(90, childCount < 0 ? int(children.size()) : childCount));
        for (const WzDbObjectId& id : children)
        {
            WzResBufPtr rb = WzResBuf::newBuffer(360);
            rb->setObjectId(id);
            f.append(rb);
        }
        f.append(WzResBuf::newInt32Buffer(97, int(objects.size())));
        for (const WzDbObjectId& id : objects)
        {
            WzResBufPtr rb = WzResBuf::newBuffer(331);
            rb->setObjectId(id);
            f.append(rb);
        }
        f.append(WzResBuf::newInt32Buffer(95, 2));
        f.append(WzResBuf::newStringBuffer(301, WzString(u"cached")));
        ASSERT_EQ(p->readDxfFields(&f), 0);
    }
    WzDbDatabasePtr m_pDb;
};

TEST_F(FieldObjectTest, CodeSetterTakesEvaluatorAndFormat)
{
    const WzDbFieldPtr p = openField(addField());
    ASSERT_EQ(p->setFieldCode(WzString(u"\\AcVar Date \\f \"M/d/yyyy\"")), 0);
    EXPECT_EQ(wztest::narrow(p->evaluatorId()), "AcVar");
    EXPECT_EQ(wztest::narrow(p->getFormat()), "M/d/yyyy");
    // No evaluator registers in this system: not found, and the text stays.
    EXPECT_EQ(p->evaluationStatus(), WzDbField::kStatusEvaluatorNotFound);
    EXPECT_EQ(p->fieldState(), WzDbField::kStateModified);
    EXPECT_EQ(wztest::narrow(p->getFieldCode(WzDbField::kEvaluatedText)), "");
    EXPECT_EQ(wztest::narrow(p->getFieldCode(WzDbField::kAddMarkers)), "%<\\AcVar Date \\f \"M/d/yyyy\">%");
    EXPECT_EQ(wztest::narrow(p->getFieldCode(WzDbField::kStripOptions)), "Date");
    EXPECT_EQ(p->evaluate(4), 0);
    EXPECT_EQ(p->setEvaluationOption(64), eNotApplicable);
    EXPECT_EQ(p->setEvaluationOption(1), 0);
    int found = 0, evaluated = 0;
    EXPECT_EQ(p->evaluate(4, nullptr, &found, &evaluated), 0);  // no shared bit: only counted
    EXPECT_EQ(found, 1);
    EXPECT_EQ(evaluated, 0);
    // Data entries: a valid value is set, an invalid one removes the key.
    p->setData(WzString(u"Key"), WzFieldValue(5));
    EXPECT_EQ(p->getData(WzString(u"Key")).longValue(), 5);
    EXPECT_FALSE(p->getData(WzString(u"key")).isValid());
    p->setData(WzString(u"Key"), WzFieldValue());
    EXPECT_FALSE(p->getData(WzString(u"Key")).isValid());
    WzFieldValue v;
    EXPECT_EQ(p->getValue(v), eNotApplicable);
}

TEST_F(FieldObjectTest, CodeFormsSubstituteChildrenAndObjects)
{
    const WzDbObjectId parentId = addField();
    const WzDbObjectId childId = addField(parentId);
    const WzDbObjectId objectId = m_pDb->layerZeroId();
    {
        const WzDbFieldPtr c = openField(childId);
        readGroups(c.get(), u"AcObjProp", u"\\AcObjProp Object(%<\\_ObjIdx 0>%).Name", {}, {objectId});
    }
    const WzDbFieldPtr p = openField(parentId);
    readGroups(p.get(), u"_text", u"Layer: %<\\_FldIdx 0>%!", {childId}, {});
    const std::string handle = std::to_string(std::uint64_t(objectId.handleRef().value()));
    EXPECT_EQ(wztest::narrow(p->getFieldCode(0)), "Layer: \\AcObjProp Object(" + handle + ").Name!");
    EXPECT_EQ(wztest::narrow(p->getFieldCode(WzDbField::kObjectReference)),
              "Layer: \\AcObjProp Object(%<\\_ObjId " + handle + ">%).Name!");
    EXPECT_EQ(wztest::narrow(p->getFieldCode(WzDbField::kEvaluatedText)), "Layer: cached!");
    EXPECT_EQ(wztest::narrow(p->getFieldCode(WzDbField::kChildrenAsFieldIds)),
              "Layer: %<\\_FldId " + std::to_string(std::uint64_t(childId.handleRef().value())) + ">%!");
}

TEST_F(FieldObjectTest, LongCodesAndChildCountsInDxf)
{
    std::u16string code(600, u'x');
    const WzDbObjectId a = addField();
    const WzDbObjectId b = addField(a);
    const WzDbObjectId c = addField(a);
    const WzDbObjectId d = addField(a);
    const WzDbFieldPtr p = openField(a);
    // The count says two: the third child group is ignored.
    readGroups(p.get(), u"AcVar", code, {b, c, d}, {}, 2);
    EXPECT_EQ(p->childCount(), 2u);
    WzDxfGroupFiler out;
    out.setDatabase(m_pDb.get());
    p->writeDxfFields(&out);
    std::vector<int> pieces;
    for (const WzResBufPtr& g : out.groups())
        if (g->typeCode() == 2 || g->typeCode() == 3) pieces.push_back(g->typeCode());
    EXPECT_EQ(pieces, (std::vector<int>{3, 3, 2}));
    out.rewind();
    const WzDbFieldPtr q = openField(addField());
    // The object base groups come first in what was written.
    ASSERT_EQ(q->readDxfFields(&out), 0);
    EXPECT_EQ(q->getFieldCode(0).getLength(), 600);
    EXPECT_EQ(wztest::narrow(q->valueString()), "cached");
}

TEST_F(FieldObjectTest, ChildCyclesAndDeepChainsStayBounded)
{
    // Two text fields naming each other as children (a damaged file).
    const WzDbObjectId a = addField();
    const WzDbObjectId b = addField();
    {
        const WzDbFieldPtr pa = openField(a);
        readGroups(pa.get(), u"_text", u"A(%<\\_FldIdx 0>%)", {b}, {});
    }
    {
        const WzDbFieldPtr pb = openField(b);
        readGroups(pb.get(), u"_text", u"B(%<\\_FldIdx 0>%)", {a}, {});
    }
    EXPECT_EQ(wztest::narrow(openField(a, WzDb::kForRead)->getFieldCode(0)), "A(B(%<\\_FldIdx 0>%))");
    // A chain of 1,000 stops at the depth cap with the placeholder standing.
    std::vector<WzDbObjectId> chain;
    for (int i = 0; i < 1000; ++i) chain.push_back(addField());
    for (int i = 0; i < 1000; ++i)
    {
        const WzDbFieldPtr p = openField(chain[i]);
        if (i + 1 < 1000)
            readGroups(p.get(), u"_text", u"<%<\\_FldIdx 0>%", {chain[i + 1]}, {});
        else
            readGroups(p.get(), u"_text", u"end", {}, {});
    }
    const std::string text = wztest::narrow(openField(chain[0], WzDb::kForRead)->getFieldCode(0));
    EXPECT_EQ(std::count(text.begin(), text.end(), '<'), WzDbField::kMaxChildDepth + 1);
    EXPECT_NE(text.find("%<\\_FldIdx 0>%"), std::string::npos);
}

// A chain of fields each naming the next one twice: through two child
// indices (each child expanded again) or through one index used twice (the
// text doubling at every level). Without the work and length budgets both
// would expand 2^32 times.
TEST_F(FieldObjectTest, ChainsNamingTheNextFieldTwiceStayBounded)
{
    struct Shape
    {
        const char* name;
        std::u16string code;
        int children;
    };
    const Shape shapes[] = {{"two indices", u"(%<\\_FldIdx 0>%,%<\\_FldIdx 1>%)", 2},
                            {"one index twice", u"(%<\\_FldIdx 0>%,%<\\_FldIdx 0>%)", 1}};
    for (const Shape& shape : shapes)
    {
        const auto chainOf = [&](int length) {
            std::vector<WzDbObjectId> chain;
            for (int i = 0; i < length; ++i) chain.push_back(addField());
            for (int i = 0; i < length; ++i)
            {
                const WzDbFieldPtr p = openField(chain[i]);
                if (i + 1 < length)
                    readGroups(p.get(), u"_text", shape.code,
                               std::vector<WzDbObjectId>(std::size_t(shape.children), chain[i + 1]), {});
                else
                    readGroups(p.get(), u"_text", u"x", {}, {});
            }
            return wztest::narrow(openField(chain[0], WzDb::kForRead)->getFieldCode(0));
        };
        // A short chain expands completely: 2^4 leaves.
        const std::string shallow = chainOf(5);
        EXPECT_EQ(std::count(shallow.begin(), shallow.end(), 'x'), 16) << shape.name;
        EXPECT_EQ(shallow.find("FldIdx"), std::string::npos) << shape.name;
        // A chain of 40 stops at the budgets with placeholders standing.
        const std::string deep = chainOf(40);
        EXPECT_LE(deep.size(), std::size_t(WzDbField::kMaxCodeLength)) << shape.name;
        EXPECT_NE(deep.find("%<\\_FldIdx "), std::string::npos) << shape.name;
        EXPECT_EQ(deep.front(), '(') << shape.name;
    }
}

// Children are substituted in index order, each where its placeholder stands
// by then: a placeholder that an earlier child's code brings in is taken, one
// of an index already passed stays, and so does one not written as the field
// writes them. A field of many children and a long code is visited per
// placeholder, not searched once per child.
TEST_F(FieldObjectTest, ChildPlaceholdersAreTakenInIndexOrder)
{
    const auto fieldOf = [&](const std::u16string& code, const std::vector<WzDbObjectId>& children) {
        const WzDbObjectId id = addField();
        readGroups(openField(id).get(), u"_text", code, children, {});
        return id;
    };
    const WzDbObjectId a = fieldOf(u"A(%<\\_FldIdx 1>%)", {});
    const WzDbObjectId b = fieldOf(u"B(%<\\_FldIdx 0>%)", {});
    const WzDbObjectId top = fieldOf(u"%<\\_FldIdx 0>%|%<\\_FldIdx 01>%|%<\\_FldIdx 7>%", {a, b});
    EXPECT_EQ(wztest::narrow(openField(top, WzDb::kForRead)->getFieldCode(0)),
              "A(B(%<\\_FldIdx 0>%))|%<\\_FldIdx 01>%|%<\\_FldIdx 7>%");

    // 100,000 children and a code as long: searching the code once per child
    // took 10^10 steps.
    const std::size_t n = 100000;
    const WzDbObjectId leaf = fieldOf(u"x", {});
    const WzDbObjectId wide = fieldOf(std::u16string(n, u'a') + u"%<\\_FldIdx 99999>%%<\\_FldIdx 5>%",
                                      std::vector<WzDbObjectId>(n, leaf));
    EXPECT_EQ(wztest::narrow(openField(wide, WzDb::kForRead)->getFieldCode(0)), std::string(n, 'a') + "xx");
}

// A child that is erased or that does not resolve is not evaluated: an
// erased one stands for the text it showed last (its placeholder when it
// showed none), one whose id opens nothing or no field keeps its
// placeholder. Every form of the code answers; none throws.
TEST_F(FieldObjectTest, ErasedAndUnresolvedChildrenLeaveTheirCachedTextOrPlaceholder)
{
    const WzDbObjectId parentId = addField();
    const WzDbObjectId shown = addField(parentId);
    const WzDbObjectId blank = addField(parentId);
    const WzDbObjectId live = addField(parentId);
    // A handle the drawing holds no object for, and an object of another class.
    const WzDbObjectId dangling = m_pDb->getObjectId(true, WzDbHandle(0xFFFFF1));
    const WzDbObjectId layer = m_pDb->layerZeroId();
    readGroups(openField(shown).get(), u"AcVar", u"\\AcVar Date", {}, {});  // cached "cached"
    ASSERT_EQ(openField(blank)->setFieldCode(WzString(u"\\AcVar Time")), eOk);
    readGroups(openField(live).get(), u"_text", u"live", {}, {});
    readGroups(openField(parentId).get(), u"_text",
               u"a%<\\_FldIdx 0>%b%<\\_FldIdx 1>%c%<\\_FldIdx 2>%d%<\\_FldIdx 3>%e%<\\_FldIdx 4>%",
               {shown, blank, dangling, layer, live}, {});
    // Erased where the erase can be undone: the fields stay in memory.
    m_pDb->startUndoRecord();
    for (const WzDbObjectId& id : {shown, blank}) ASSERT_EQ(openField(id)->erase(), eOk);
    ASSERT_TRUE(shown.isErased());
    WzDbObjectPtr pErased;
    ASSERT_EQ(shown.openObject(pErased, WzDb::kForRead, true), eOk);
    pErased = nullptr;
    const std::string rest = "b%<\\_FldIdx 1>%c%<\\_FldIdx 2>%d%<\\_FldIdx 3>%e";
    const struct
    {
        std::int32_t options;
        std::string expected;
    } cases[] = {
        {0, "acached" + rest + "live"},
        {WzDbField::kEvaluatedText, "acached" + rest + "live"},
        {WzDbField::kObjectReference, "acached" + rest + "live"},
        {WzDbField::kAddMarkers, "acached" + rest + "live"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.options);
        std::string code;
        const WzDbFieldPtr p = openField(parentId, WzDb::kForRead);
        EXPECT_EQ(wztest::thrownCode([&] { code = wztest::narrow(p->getFieldCode(c.options)); }), 0);
        EXPECT_EQ(code, c.expected);
    }
    // A field of another evaluator substitutes its children the same way.
    const WzDbObjectId other = addField();
    readGroups(openField(other).get(), u"AcExpr", u"\\AcExpr (%<\\_FldIdx 0>%+%<\\_FldIdx 1>%)", {shown, dangling},
               {});
    EXPECT_EQ(wztest::narrow(openField(other, WzDb::kForRead)->getFieldCode(0)),
              "\\AcExpr (cached+%<\\_FldIdx 1>%)");
}

// 4096 placeholders of distinct children spread over a code of 230,000
// characters: each substitution rewrites the whole text, so expanding them
// all took seconds for one request. The request stops at its budget of
// characters built, with the later placeholders standing.
TEST_F(FieldObjectTest, ThousandsOfPlaceholdersInALongCodeStayBounded)
{
    const WzDbObjectId leaf = addField();
    readGroups(openField(leaf).get(), u"_text", u"x", {}, {});
    const int n = WzDbField::kMaxCodeExpansions;
    std::u16string code;
    for (int i = 0; i < n; ++i)
    {
        code += std::u16string(40, u'a') + u"%<\\_FldIdx ";
        for (const char ch : std::to_string(i)) code += char16_t(ch);
        code += u">%";
    }
    const WzDbObjectId top = addField();
    readGroups(openField(top).get(), u"_text", code, std::vector<WzDbObjectId>(std::size_t(n), leaf), {});
    const std::string text = wztest::narrow(openField(top, WzDb::kForRead)->getFieldCode(0));
    EXPECT_EQ(text.substr(0, 41), std::string(40, 'a') + "x");
    EXPECT_NE(text.find("%<\\_FldIdx 4095>%"), std::string::npos);
    EXPECT_LT(text.size(), code.size());
}

// An evaluator that records the fields it evaluates and gives their code as text.
class RecordingEvaluator : public WzFdFieldEvaluator
{
public:
    void addReference() override {}
    void releaseReference() override {}
    void initialize(WzDbField*) override {}
    WzResult compile(WzDbField*, WzDbDatabase*, WzFdFieldResult* pResult) override
    {
        pResult->setEvaluationStatus(WzDbField::kStatusSuccess, 0, WzString());
        return eOk;
    }
    WzResult evaluate(WzDbField* pField, std::int32_t, WzDbDatabase*, WzFdFieldResult* pResult) override
    {
        order.push_back(pField->objectId());
        const WzValue v(WzString(u"done"));
        pResult->setFieldValue(&v);
        pResult->setEvaluationStatus(WzDbField::kStatusSuccess, 0, WzString());
        return eOk;
    }
    WzResult format(WzDbField*, WzString& text) override
    {
        text = WzString(u"done");
        return eOk;
    }
    std::vector<WzDbObjectId> order;
};

class RecordingLoader : public WzFdFieldEvaluatorLoader
{
public:
    void addReference() override {}
    void releaseReference() override {}
    WzFdFieldEvaluator* getEvaluator(const WzString& id) override
    {
        return id.compareNoCase(WzString(u"AcVar")) == 0 ? &evaluator : nullptr;
    }
    WzFdFieldEvaluator* findEvaluator(WzDbField*, WzString&) override { return nullptr; }
    RecordingEvaluator evaluator;
};

TEST_F(FieldObjectTest, EngineEvaluatesChildrenBeforeOwners)
{
    WzFdFieldEngine* pEngine = fieldEngine();
    ASSERT_NE(pEngine, nullptr);
    RecordingLoader loader;
    pEngine->registerEvaluatorLoader(&loader);
    pEngine->registerEvaluatorLoader(&loader);
    EXPECT_EQ(pEngine->evaluatorLoaderCount(), 1);
    EXPECT_EQ(pEngine->getEvaluatorLoader(1), nullptr);
    const WzDbObjectId parent = addField();
    const WzDbObjectId child = addField(parent);
    const WzDbObjectId grandchild = addField(child);
    const WzDbObjectId other = addField();
    for (const WzDbObjectId& id : {parent, child, grandchild})
        openField(id)->setFieldCode(WzString(u"\\AcVar Date"), WzDbField::kPreserveChildren);
    openField(other)->setFieldCode(WzString(u"\\AcExpr 1+1"));
    {
        WzDbFieldPtr p = openField(parent);
        readGroups(p.get(), u"acvar", u"\\AcVar Date", {child}, {});
        WzDbFieldPtr c = openField(child);
        readGroups(c.get(), u"AcVar", u"\\AcVar Date", {grandchild}, {});
    }
    WzDbObjectIdArray ids;
    ids.append(parent);
    ids.append(other);
    int found = 0, evaluated = 0;
    ASSERT_EQ(evaluateFields(m_pDb.get(), 0, nullptr, &ids, WzString(u"AcVar"), 0x1, &found, &evaluated), 0);
    EXPECT_EQ(loader.evaluator.order, (std::vector<WzDbObjectId>{grandchild, child, parent}));
    EXPECT_EQ(evaluated, 3);
    EXPECT_EQ(wztest::narrow(openField(parent, WzDb::kForRead)->valueString()), "done");
    // Owners that own each other keep the list's order.
    openField(child)->setOwnerId(grandchild);
    openField(grandchild)->setOwnerId(child);
    loader.evaluator.order.clear();
    WzDbObjectIdArray cycle;
    cycle.append(child);
    cycle.append(grandchild);
    ASSERT_EQ(evaluateFields(m_pDb.get(), 0, nullptr, &cycle, WzString(), 0, nullptr, nullptr), 0);
    EXPECT_EQ(loader.evaluator.order.size(), 2u);
    pEngine->unregisterEvaluatorLoader(&loader);
    EXPECT_EQ(pEngine->evaluatorLoaderCount(), 0);
    // Without a field list nothing can be gathered.
    EXPECT_EQ(evaluateFields(nullptr, 0, nullptr, nullptr, WzString(), 0, nullptr, nullptr), eInvalidInput);
}
TEST_F(FieldObjectTest, EngineGathersTheFieldsOfABlockReferencesBlock)
{
    RecordingLoader loader;
    fieldEngine()->registerEvaluatorLoader(&loader);
    WzDbObjectId blockId;
    {
        const WzDbBlockTableRecordPtr pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"B"));
        const WzDbObjectPtr pTable = m_pDb->blockTableId().openOrThrow(WzDb::kForWrite);
        blockId = dynamic_cast<WzDbSymbolTable*>(pTable.get())->add(pBlock.get());
    }
    WzDbObjectId fieldId;
    {
        WzSmartPtr<WzDbText> pText = WzDbText::createObject();
        pText->applyDatabaseDefaults(m_pDb.get());
        const WzDbObjectPtr pBlock = blockId.openOrThrow(WzDb::kForWrite);
        dynamic_cast<WzDbBlockTableRecord*>(pBlock.get())->appendEntity(pText.get());
        const WzDbFieldPtr pField = WzDbField::createObject();
        pText->setField(WzString(u"TEXT"), pField.get());
        pField->setFieldCode(WzString(u"\\AcVar Date"));
        fieldId = pField->objectId();
    }
    WzDbObjectId insertId;
    {
        const WzSmartPtr<WzDbBlockReference> pInsert = WzDbBlockReference::createObject();
        pInsert->setBlockTableRecord(blockId);
        insertId = m_pDb->addObject(pInsert.get(), m_pDb->modelSpaceBlockId());
    }
    WzDbObjectIdArray objects;
    objects.append(insertId);
    objects.append(insertId);  // named twice, gathered once
    int found = 0, evaluated = 0;
    ASSERT_EQ(evaluateFields(m_pDb.get(), 0, &objects, nullptr, WzString(), 0, &found, &evaluated), 0);
    fieldEngine()->unregisterEvaluatorLoader(&loader);
    EXPECT_EQ(loader.evaluator.order, std::vector<WzDbObjectId>{fieldId});
    EXPECT_EQ(found, 1);
}

TEST_F(FieldObjectTest, FieldCopiesOwnCopiesOfTheirChildren)
{
    const WzDbObjectId parent = addField();
    const WzDbObjectId child = addField(parent);
    const WzDbObjectId grandchild = addField(child);
    readGroups(openField(parent).get(), u"_text", u"[%<\\_FldIdx 0>%]", {child}, {});
    readGroups(openField(child).get(), u"_text", u"(%<\\_FldIdx 0>%)", {grandchild}, {});
    readGroups(openField(grandchild).get(), u"AcVar", u"\\AcVar Date", {}, {});

    const WzDbFieldPtr pCopy = cloneFieldInDatabase(openField(parent, WzDb::kForRead).get());
    ASSERT_TRUE(pCopy);
    EXPECT_NE(pCopy->objectId(), parent);
    EXPECT_TRUE(pCopy->ownerId().isNull());
    EXPECT_EQ(wztest::narrow(pCopy->getFieldCode(WzDbField::kEvaluatedText)), "[(cached)]");
    ASSERT_EQ(pCopy->childCount(), 1u);
    const WzDbObjectPtr pChildObject = pCopy->getChild(0, WzDb::kForRead);
    const auto* pChildCopy = dynamic_cast<const WzDbField*>(pChildObject.get());
    ASSERT_NE(pChildCopy, nullptr);
    EXPECT_NE(pChildCopy->objectId(), child);
    EXPECT_EQ(pChildCopy->ownerId(), pCopy->objectId());
    ASSERT_EQ(pChildCopy->childCount(), 1u);
    const WzDbObjectPtr pGrandchildCopy = pChildCopy->getChild(0, WzDb::kForRead);
    EXPECT_NE(pGrandchildCopy->objectId(), grandchild);
    EXPECT_EQ(pGrandchildCopy->ownerId(), pChildCopy->objectId());
    // The source keeps its own children.
    EXPECT_EQ(openField(parent, WzDb::kForRead)->getChild(0, WzDb::kForRead)->objectId(), child);

    // A field that is in no database has nowhere to put a copy.
    const WzDbFieldPtr pLoose = WzDbField::createObject();
    EXPECT_FALSE(cloneFieldInDatabase(pLoose.get()));

    // As a text's field.
    WzSmartPtr<WzDbText> pText = WzDbText::createObject();
    pText->applyDatabaseDefaults(m_pDb.get());
    {
        WzDbObjectPtr pModel = m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        dynamic_cast<WzDbBlockTableRecord*>(pModel.get())->appendEntity(pText.get());
    }
    const WzDbFieldPtr pTextField = cloneFieldAsText(openField(parent, WzDb::kForRead).get(), pText.get());
    EXPECT_EQ(pText->getFieldId(WzString(u"TEXT")), pTextField->objectId());
    ASSERT_EQ(pTextField->childCount(), 1u);
    EXPECT_NE(pTextField->getChild(0, WzDb::kForRead)->objectId(), child);
    EXPECT_EQ(wztest::narrow(pTextField->getFieldCode(WzDbField::kEvaluatedText)), "[(cached)]");
}

TEST_F(FieldObjectTest, FieldCopiesStopAtChildCycles)
{
    const WzDbObjectId a = addField();
    const WzDbObjectId b = addField();
    readGroups(openField(a).get(), u"_text", u"A(%<\\_FldIdx 0>%)", {b}, {});
    readGroups(openField(b).get(), u"_text", u"B(%<\\_FldIdx 0>%)", {a}, {});
    const WzDbFieldPtr pCopy = cloneFieldInDatabase(openField(a, WzDb::kForRead).get());
    ASSERT_TRUE(pCopy);
    ASSERT_EQ(pCopy->childCount(), 1u);
    const WzDbObjectPtr pChild = pCopy->getChild(0, WzDb::kForRead);
    // The copy of b does not copy a again: the cycle ends there.
    EXPECT_EQ(dynamic_cast<const WzDbField*>(pChild.get())->childCount(), 0u);
}

// A damaged file may list one child many times, at every level: the copy
// takes each child once, so the walk stays linear instead of doubling per level.
TEST_F(FieldObjectTest, FieldCopiesTakeARepeatedChildOnce)
{
    std::vector<WzDbObjectId> chain;
    for (int i = 0; i < 30; ++i) chain.push_back(addField());
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        readGroups(openField(chain[i]).get(), u"_text", u"(%<\\_FldIdx 0>%%<\\_FldIdx 1>%)",
                   {chain[i + 1], chain[i + 1]}, {});
    const WzDbFieldPtr pCopy = cloneFieldInDatabase(openField(chain[0], WzDb::kForRead).get());
    ASSERT_TRUE(pCopy);
    int depth = 0;
    WzDbObjectPtr pAt = pCopy;
    while (const auto* pField = dynamic_cast<const WzDbField*>(pAt.get()))
    {
        if (pField->childCount() == 0) break;
        EXPECT_EQ(pField->childCount(), 1u) << depth;
        pAt = pField->getChild(0, WzDb::kForRead);
        ++depth;
    }
    EXPECT_EQ(depth, 29);
}

TEST_F(FieldObjectTest, TextsShowTheirTextFieldAndKeepItsTextWhenItGoes)
{
    WzSmartPtr<WzDbText> pText = WzDbText::createObject();
    pText->applyDatabaseDefaults(m_pDb.get());
    pText->setTextString(WzString(u"plain"));
    {
        WzDbObjectPtr pModel = m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        dynamic_cast<WzDbBlockTableRecord*>(pModel.get())->appendEntity(pText.get());
    }
    const WzDbObjectId textId = pText->objectId();
    pText = nullptr;
    // A text field whose one child shows "cached".
    const WzDbObjectId childId = addField();
    readGroups(openField(childId).get(), u"AcVar", u"\\AcVar Date", {}, {});
    const WzDbFieldPtr pField = WzDbField::createObject();
    {
        WzDbObjectPtr pObject = textId.openOrThrow(WzDb::kForWrite);
        auto* pWritable = dynamic_cast<WzDbText*>(pObject.get());
        ASSERT_NE(pWritable, nullptr);
        readGroups(pField.get(), u"_text", u"[%<\\_FldIdx 0>%]", {childId}, {});
        pWritable->setField(WzString(u"TEXT"), pField.get());
        EXPECT_EQ(wztest::narrow(pWritable->textString()), "[cached]");
    }
    {
        WzDbObjectPtr pObject = textId.openOrThrow(WzDb::kForWrite);
        auto* pWritable = dynamic_cast<WzDbText*>(pObject.get());
        const WzDbObjectId fieldId = pWritable->getFieldId(WzString(u"TEXT"));
        ASSERT_FALSE(fieldId.isNull());
        pWritable->setTextString(WzString(u"by hand"));
        EXPECT_TRUE(pWritable->getFieldId(WzString(u"TEXT")).isNull());
        EXPECT_EQ(wztest::narrow(pWritable->textString()), "by hand");
    }
}
} // namespace field_object_test

