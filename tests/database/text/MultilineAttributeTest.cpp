// Multiline attributes: the attachment and code conversions between the
// single-line and the multiline rendering, the 2018 DWG and DXF forms with
// their embedded multiline text, the split into line attributes for older
// files and the reassembly after loading (with hostile split records), the
// lock flag of "AcDbAttr" data, and the place an attribute takes at a new
// annotation scale.

#include "TextFixture.h"

#include <cstdio>

#include "../blockref/BlockRefDrawingFixture.h"
#include "database/annotation/WzDbMTextObjectContextData.h"
#include "database/annotation/WzDbObjectContextBlkRefPE.h"
#include "database/fields/WzDbField.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDbXrecDxfFiler.h"
#include "database/filing/WzDwgFileStream.h"
#include "database/mtext/WzDbMText.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbAttributeCodes.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/values/WzResBuf.h"

namespace multiline_attribute_test
{
using common_data_test::KindDwgFiler;
using text_test::kTextTestPi;
using text_test::TextTest;
using namespace wzattribute;

std::string narrowed(const WzString& s)
{
    std::string out;
    for (int i = 0; i < s.getLength(); ++i) out += char(s.chars()[i]);
    return out;
}

WzString wide(const char* s)
{
    WzString out;
    for (; *s; ++s) out += char16_t(*s);
    return out;
}

// --- conversions ---------------------------------------------------------------------------------

TEST(MultilineAttributeCodesTest, AttachmentFollowsTheModesBothWays)
{
    struct Case
    {
        int horizontal, vertical, attachment;
    } cases[] = {
        {0, 0, 1}, {0, 1, 7}, {0, 2, 4}, {0, 3, 1}, {1, 0, 1}, {1, 1, 8}, {1, 2, 5}, {1, 3, 2},
        {2, 0, 1}, {2, 1, 9}, {2, 2, 6}, {2, 3, 3}, {3, 1, 1}, {4, 2, 1}, {5, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mtextAttachmentForModes(c.horizontal, c.vertical), c.attachment) << c.horizontal << c.vertical;
    // Every attachment gives the modes that give it back.
    const int expected[9][2] = {{0, 3}, {1, 3}, {2, 3}, {0, 2}, {1, 2}, {2, 2}, {0, 1}, {1, 1}, {2, 1}};
    for (int a = 1; a <= 9; ++a)
    {
        int h = -1, v = -1;
        textModesForAttachment(a, h, v);
        EXPECT_EQ(h, expected[a - 1][0]) << a;
        EXPECT_EQ(v, expected[a - 1][1]) << a;
        EXPECT_EQ(mtextAttachmentForModes(h, v), a) << a;
    }
}

TEST(MultilineAttributeCodesTest, SingleLineCodesOpenAndCloseGroups)
{
    const std::pair<const char*, const char*> cases[] = {
        {"%%Uabc%%U", "{\\Labc}"},
        {"%%Oabc%%O", "{\\Oabc}"},
        // One state for both codes.
        {"%%Uab%%Ocd", "{\\Lab}cd"},
        {"%%uabc%%o", "%%uabc%%o"},
        {"a%%Ub", "a{\\Lb"},
        {"100%%%", "100%%%"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(narrowed(singleLineToMTextCodes(wide(c.first))), c.second) << c.first;
}

TEST(MultilineAttributeCodesTest, ContentsBecomeOneSingleLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"{\\Labc}", "%%Uabc%%U"},
        {"{\\Labc}def", "%%Uabc%%Udef"},
        {"\\Oab\\ocd", "%%Oab%%Ocd"},
        // Open toggles close at a line end and open again after it.
        {"\\Lab\\Pcd\\l", "%%Uab%%U\\P%%Ucd%%U"},
        {"one\\Ptwo", "one\\Ptwo"},
        {"\\S1^2;x", "\\P1\\P2x"},
        {"\\S1#2;", "\\P1\\P2"},
        {"{\\S1/2}x", "\\P1\\P2\\Px"},
        {"{\\S1~2}", "\\P1\\P2"},
        {"\\H2.5x;abc", "abc"},
        {"\\W0.8;\\T1.1;\\Q15;\\A1;\\c255;ab", "ab"},
        {"{\\C1abc}d", "d"},
        {"50%", "50%%%"},
        {"a\\\\b", "a\\\\b"},
        {"\\Farial|b1;x", "\\Farial|b1;x"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(narrowed(mtextToSingleLine(wide(c.first))), c.second) << c.first;
    // A single line made from contents reads back into the same codes.
    EXPECT_EQ(narrowed(singleLineToMTextCodes(mtextToSingleLine(wide("{\\Labc}")))), "{\\Labc}");
}

// --- the 2018 forms ------------------------------------------------------------------------------

class MultilineFilingTest : public TextTest
{
protected:
    static void SetUpTestSuite()
    {
        TextTest::SetUpTestSuite();
        wzDbRegisterClass(WzDbClass::AcDbMText);
    }
    static void TearDownTestSuite()
    {
        wzDbUnregisterClass(WzDbClass::AcDbMText);
        TextTest::TearDownTestSuite();
    }
    static WzDbAttributeImpl* attr(const WzDbText* p)
    {
        return static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(p));
    }
    template <class T>
    WzSmartPtr<T> multiline(const char16_t* contents)
    {
        WzSmartPtr<T> p = resident(T::createObject());
        p->setHeight(2.0);
        p->setPosition(WzGePoint3d(3.0, -4.0, 0.0));
        p->setTextString(WzString(u"first"));
        p->setTag(WzString(u"TAG"));
        attr(p.get())->m_flags = 0x1B;
        attr(p.get())->m_fieldLength = 9;
        p->buildMTextAttribute();
        p->mtextAttribute()->setContents(WzString(contents));
        attr(p.get())->m_mtextType = std::is_same_v<T, WzDbAttribute> ? 2 : 4;
        return p;
    }
};

TEST_F(MultilineFilingTest, TheEmbeddedTextIsBuiltFromTheTextData)
{
    const WzDbAttributePtr p = resident(WzDbAttribute::createObject());
    p->setHeight(2.0);
    p->setPosition(WzGePoint3d(3.0, -4.0, 0.0));
    p->setRotation(kTextTestPi / 2.0);
    p->setTextString(WzString(u"v"));
    p->buildMTextAttribute();
    ASSERT_TRUE(p->isMTextAttribute());
    const WzSmartPtr<WzDbMText> pMText = p->mtextAttribute();
    EXPECT_EQ(pMText->contents(), WzString(u"v"));
    // Left and baseline: the top left corner, one height above the baseline
    // along the turned up direction.
    EXPECT_TRUE(pMText->location().isEqualTo(WzGePoint3d(1.0, -4.0, 0.0), WzGeTolerance(1e-9, 1e-9)))
        << pMText->location().x << " " << pMText->location().y;
    EXPECT_NEAR(pMText->rotation(), kTextTestPi / 2.0, 1e-12);
    EXPECT_EQ(pMText->attachment(), 1);
    EXPECT_DOUBLE_EQ(pMText->textHeight(), 2.0);
    EXPECT_EQ(pMText->textStyle(), p->textStyle());
    // Setting the string sets the contents too.
    p->setTextString(WzString(u"w"));
    EXPECT_EQ(pMText->contents(), WzString(u"w"));
    // Centre and middle: at the alignment point.
    p->setHorizontalMode(1);
    p->setVerticalMode(2);
    p->setAlignmentPoint(WzGePoint3d(7.0, 8.0, 0.0));
    p->buildMTextAttribute();
    EXPECT_EQ(pMText->attachment(), 5);
    EXPECT_TRUE(pMText->location().isEqualTo(WzGePoint3d(7.0, 8.0, 0.0)));
}

// A multiline attribute draws its embedded text: one text primitive per
// line, not the single-line string.
TEST_F(MultilineFilingTest, AMultilineAttributeDrawsItsEmbeddedText)
{
    const WzDbAttributePtr p = multiline<WzDbAttribute>(u"upper\\Plower");
    // Visible, whatever the drawing's attribute mode.
    attr(p.get())->m_flags = 0;
    std::vector<std::string> texts;
    for (const curve_test::Primitive& primitive : drawn(p.get()))
        if (!primitive.text.isEmpty()) texts.push_back(narrowed(primitive.text));
    EXPECT_EQ(texts, (std::vector<std::string>{"upper", "lower"}));
    // Without it the single-line string.
    p->setMTextAttribute(nullptr);
    texts.clear();
    for (const curve_test::Primitive& primitive : drawn(p.get()))
        if (!primitive.text.isEmpty()) texts.push_back(narrowed(primitive.text));
    EXPECT_EQ(texts, std::vector<std::string>{"first"});
}

TEST_F(MultilineFilingTest, DwgRecordsOf2018KeepTheEmbeddedText)
{
    const WzDbAttributePtr p = multiline<WzDbAttribute>(u"{\\Lone}\\Ptwo");
    const WzDbAttributeDefinitionPtr d = multiline<WzDbAttributeDefinition>(u"a\\Pb");
    d->setPrompt(WzString(u"ask"));
    for (WzDbText* pSource : {static_cast<WzDbText*>(p.get()), static_cast<WzDbText*>(d.get())})
    {
        const bool definition = pSource == d.get();
        WzDbTextPtr q = definition ? WzDbTextPtr(resident(WzDbAttributeDefinition::createObject()))
                                   : WzDbTextPtr(resident(WzDbAttribute::createObject()));
        const WzUInt8Array bytes = dwgBytes(pSource, WzDbFiler::FileFiler, 33);
        ASSERT_EQ(readDwg(q.get(), bytes, WzDbFiler::FileFiler, 33), eOk) << definition;
        WzDbAttributeImpl* r = attr(q.get());
        const WzDbMText* pMText = r->embeddedMText();
        ASSERT_TRUE(pMText) << definition;
        EXPECT_EQ(pMText->contents(), attr(pSource)->embeddedMText()->contents());
        EXPECT_TRUE(pMText->location().isEqualTo(attr(pSource)->embeddedMText()->location()));
        EXPECT_EQ(pMText->database(), m_pDb.get());
        EXPECT_EQ(r->m_mtextType, definition ? 4 : 2);
        EXPECT_EQ(r->m_tag, WzString(u"TAG"));
        EXPECT_EQ(r->m_flags, 0x1B);
        // The multiline form files no field length.
        EXPECT_EQ(r->m_fieldLength, 0);
        if (definition)
        {
            EXPECT_EQ(checkedCast<WzDbAttributeDefinition>(q.get())->prompt(), WzString(u"ask"));
        }
        // Written again, the same bytes.
        EXPECT_EQ(dwgBytes(q.get(), WzDbFiler::FileFiler, 33), bytes) << definition;
    }
    // Before 2018 the record is single-line.
    WzDbAttributePtr q = resident(WzDbAttribute::createObject());
    ASSERT_EQ(readDwg(q.get(), dwgBytes(p.get(), WzDbFiler::FileFiler, 31), WzDbFiler::FileFiler, 31), eOk);
    EXPECT_FALSE(q->isMTextAttribute());
    EXPECT_EQ(q->fieldLength(), 9);
}

// The annotative block: size 41, the bytes of "AnnotativeData" {1, 1}, the
// application's id and a 0; read, the block goes and the id stays.
TEST_F(MultilineFilingTest, AnAnnotativeDataBlockIsReadAndDropped)
{
    const WzDbAttributePtr p = multiline<WzDbAttribute>(u"x");
    WzUInt8Array bytes;
    {
        KindDwgFiler w(WzDbFiler::FileFiler, 33, m_pDb.get());
        w.openWrite(bytes);
        p->WzDbText::writeDwgFields(&w);
        w.writeUInt8(0);
        w.writeUInt8(2);
        attr(p.get())->embeddedMText()->writeOwnDwgFields(&w);
        w.writeInt16(41);
        for (int i = 0; i < 41; ++i) w.writeUInt8(std::uint8_t(i));
        w.writeHardPointerId(m_other);
        w.writeInt16(0);
        w.writeString(WzString(u"T2"));
        w.writeInt16(5);
        w.writeUInt8(1);
        w.writeBool(true);
        w.closeWrite();
    }
    WzDbAttributePtr q = resident(WzDbAttribute::createObject());
    ASSERT_EQ(readDwg(q.get(), bytes, WzDbFiler::FileFiler, 33), eOk);
    EXPECT_EQ(attr(q.get())->m_annotativeAppId, m_other);
    EXPECT_EQ(q->tag(), WzString(u"T2"));
    EXPECT_TRUE(q->isInvisible());
    EXPECT_TRUE(q->lockPositionInBlock());
    EXPECT_EQ(q->mtextAttribute()->contents(), WzString(u"x"));

    // A record of type 2 whose text is cut short is damaged.
    // (The bytes end inside the multiline text's fields.)
    WzUInt8Array cut;
    for (std::uint32_t i = 0; i + 100 < bytes.length(); ++i) cut.append(bytes[i]);
    WzDbAttributePtr r = resident(WzDbAttribute::createObject());
    WzResult result = eOk;
    const int thrown = wztest::thrownCode([&] { result = readDwg(r.get(), cut, WzDbFiler::FileFiler, 33); });
    EXPECT_TRUE(thrown != eOk || result != eOk);
}

// Records of attributes and definitions, single-line and (from 2018 on)
// multiline, cut at every byte at every release: every cut is refused (an
// error thrown or answered), and the record read into still takes the whole
// record afterwards.
TEST_F(MultilineFilingTest, RecordsCutAtEveryByteAreRefusedAtEveryRelease)
{
    const WzDbAttributePtr pMultiline = multiline<WzDbAttribute>(u"a\\Pb");
    const WzDbAttributeDefinitionPtr pMultilineDefinition = multiline<WzDbAttributeDefinition>(u"c\\Pd");
    pMultilineDefinition->setPrompt(WzString(u"ask"));
    const WzDbAttributePtr pPlain = resident(WzDbAttribute::createObject());
    pPlain->setTextString(WzString(u"plain"));
    pPlain->setTag(WzString(u"P"));
    attr(pPlain.get())->m_fieldLength = 3;
    const WzDbAttributeDefinitionPtr pDefinition = resident(WzDbAttributeDefinition::createObject());
    pDefinition->setTag(WzString(u"D"));
    pDefinition->setPrompt(WzString(u"prompt"));
    static_cast<WzDbAttributeDefinitionImpl*>(attr(pDefinition.get()))->m_definitionVersion = 2;
    const WzDbText* sources[] = {pPlain.get(), pDefinition.get(), pMultiline.get(), pMultilineDefinition.get()};
    for (int version : {19, 21, 23, 25, 27, 29, 31, 33})
        for (const WzDbText* pSource : sources)
        {
            const bool definition = dynamic_cast<const WzDbAttributeDefinition*>(pSource) != nullptr;
            SCOPED_TRACE(std::to_string(version) + (definition ? " definition " : " attribute ") +
                         wztest::narrow(attr(pSource)->m_tag));
            const WzUInt8Array bytes = dwgBytes(pSource, WzDbFiler::FileFiler, version);
            WzDbTextPtr q = definition ? WzDbTextPtr(resident(WzDbAttributeDefinition::createObject()).get())
                                       : WzDbTextPtr(resident(WzDbAttribute::createObject()).get());
            for (std::uint32_t length = 0; length < bytes.length(); ++length)
            {
                WzUInt8Array cut;
                for (std::uint32_t i = 0; i < length; ++i) cut.append(bytes[i]);
                WzResult result = eOk;
                const int thrown =
                    wztest::thrownCode([&] { result = readDwg(q.get(), cut, WzDbFiler::FileFiler, version); });
                ASSERT_TRUE(thrown != eOk || result != eOk) << length << " of " << bytes.length() << " bytes";
            }
            ASSERT_EQ(readDwg(q.get(), bytes, WzDbFiler::FileFiler, version), eOk);
            EXPECT_EQ(attr(q.get())->m_tag, attr(pSource)->m_tag);
            EXPECT_EQ(dwgBytes(q.get(), WzDbFiler::FileFiler, version), bytes);
        }
}

TEST_F(MultilineFilingTest, DxfEmbeddedObjectsAreReadAndWritten)
{
    const std::string groups = "100\nAcDbEntity\n8\n0\n100\nAcDbText\n10\n1\n20\n2\n30\n0\n40\n1\n1\nv\n"
                               "100\nAcDbAttributeDefinition\n3\nask\n2\nT\n70\n0\n71\n4\n72\n0\n11\n1\n21\n2\n31\n0\n"
                               "101\nEmbedded Object\n10\n5\n20\n6\n30\n0\n40\n2\n41\n0\n71\n1\n72\n5\n1\nmulti\\Pline\n";
    WzDbAttributeDefinitionPtr p = resident(WzDbAttributeDefinition::createObject());
    ASSERT_EQ(readDxf(p.get(), groups, 33), eOk);
    EXPECT_EQ(p->prompt(), WzString(u"ask"));
    EXPECT_EQ(p->textString(), WzString(u"v"));
    ASSERT_TRUE(p->isMTextAttribute());
    const WzSmartPtr<WzDbMText> pMText = p->mtextAttribute();
    EXPECT_EQ(pMText->contents(), WzString(u"multi\\Pline"));
    EXPECT_TRUE(pMText->location().isEqualTo(WzGePoint3d(5.0, 6.0, 0.0)));
    EXPECT_DOUBLE_EQ(pMText->textHeight(), 2.0);
    EXPECT_EQ(attr(p.get())->m_mtextType, 4);

    // Written at 2018 with the embedded groups, read back the same; before
    // 2018 without them.
    const std::string written = writtenDxf(p.get(), 33);
    EXPECT_EQ(groupValues(written, 101), std::vector<std::string>{"Embedded Object"});
    WzDbAttributeDefinitionPtr q = resident(WzDbAttributeDefinition::createObject());
    ASSERT_EQ(readDxf(q.get(), written, 33), eOk) << written;
    ASSERT_TRUE(q->isMTextAttribute());
    EXPECT_EQ(q->mtextAttribute()->contents(), WzString(u"multi\\Pline"));
    EXPECT_TRUE(q->mtextAttribute()->location().isEqualTo(WzGePoint3d(5.0, 6.0, 0.0)));
    EXPECT_TRUE(groupValues(writtenDxf(p.get(), 31), 101).empty());

    // An attribute the same way.
    const WzDbAttributePtr a = multiline<WzDbAttribute>(u"x\\Py");
    const std::string attributeText = writtenDxf(a.get(), 33);
    // (The first 71 is the attribute's type; the embedded text's attachment follows.)
    EXPECT_EQ(groupValues(attributeText, 71).front(), "     2");
    WzDbAttributePtr b = resident(WzDbAttribute::createObject());
    ASSERT_EQ(readDxf(b.get(), attributeText, 33), eOk) << attributeText;
    ASSERT_TRUE(b->isMTextAttribute());
    EXPECT_EQ(b->mtextAttribute()->contents(), WzString(u"x\\Py"));
    EXPECT_EQ(b->tag(), WzString(u"TAG"));
}

// An embedded text made and filed before the object's first close (its
// type still 1, as a copy of an open object is) is filed as the multiline
// form all the same: a type 1 followed by the text's fields reads as garbage.
TEST_F(MultilineFilingTest, AnEmbeddedTextFiledBeforeItsCloseKeepsTheMultilineForm)
{
    const WzDbAttributePtr a = multiline<WzDbAttribute>(u"x\\Py");
    const WzDbAttributeDefinitionPtr d = multiline<WzDbAttributeDefinition>(u"a\\Pb");
    for (WzDbText* pSource : {static_cast<WzDbText*>(a.get()), static_cast<WzDbText*>(d.get())})
    {
        const bool definition = pSource == d.get();
        attr(pSource)->m_mtextType = 1;
        const auto fresh = [&] {
            return definition ? WzDbTextPtr(resident(WzDbAttributeDefinition::createObject()))
                              : WzDbTextPtr(resident(WzDbAttribute::createObject()));
        };
        const WzDbTextPtr q = fresh();
        WzResult result = eOk;
        const int thrown = wztest::thrownCode(
            [&] { result = readDwg(q.get(), dwgBytes(pSource, WzDbFiler::FileFiler, 33), WzDbFiler::FileFiler, 33); });
        ASSERT_EQ(thrown, eOk) << definition;
        ASSERT_EQ(result, eOk) << definition;
        ASSERT_TRUE(attr(q.get())->embeddedMText()) << definition;
        EXPECT_EQ(attr(q.get())->m_mtextType, definition ? 4 : 2);
        EXPECT_EQ(attr(q.get())->m_tag, WzString(u"TAG")) << definition;
        EXPECT_EQ(attr(q.get())->embeddedMText()->contents(), attr(pSource)->embeddedMText()->contents());

        const std::string text = writtenDxf(pSource, 33);
        EXPECT_EQ(groupValues(text, 71).front(), definition ? "     4" : "     2") << text;
        const WzDbTextPtr r = fresh();
        ASSERT_EQ(readDxf(r.get(), text, 33), eOk) << text;
        EXPECT_TRUE(attr(r.get())->embeddedMText()) << definition;
    }
}

// An embedded text claiming 0x7FFF columns in its own embedded data: the
// count is clamped and the heights stay bounded, the attribute reads.
TEST_F(MultilineFilingTest, AnEmbeddedTextClaimingTooManyColumnsIsBounded)
{
    std::string groups = "100\nAcDbEntity\n8\n0\n100\nAcDbText\n10\n1\n20\n2\n30\n0\n40\n1\n1\nv\n"
                         "100\nAcDbAttribute\n2\nT\n70\n0\n71\n2\n72\n0\n11\n1\n21\n2\n31\n0\n"
                         "101\nEmbedded Object\n10\n5\n20\n6\n30\n0\n40\n2\n41\n0\n71\n1\n72\n5\n1\nx\n"
                         "101\nEmbedded Object\n70\n1\n71\n1\n72\n32767\n";
    for (int i = 0; i < 300; ++i) groups += "46\n1.5\n";
    WzDbAttributePtr p = resident(WzDbAttribute::createObject());
    ASSERT_EQ(readDxf(p.get(), groups, 33), eOk);
    ASSERT_TRUE(p->isMTextAttribute());
    EXPECT_LE(p->mtextAttribute()->columnCount(), 100);
    EXPECT_EQ(p->mtextAttribute()->contents(), WzString(u"x"));
    EXPECT_EQ(p->tag(), WzString(u"T"));
}

// --- split and reassembly ------------------------------------------------------------------------

// Host services that keep the warnings they are given.
class RecordingServices : public HvHostAppServices
{
public:
    using WzDbHostAppServices::warning;
    void warning(const void*, WzResult code, WzDbStub*) override { m_texts.push_back(std::to_string(code)); }
    void warning(const void*, const WzString& text) override { m_texts.push_back(narrowed(text)); }
    std::vector<std::string> m_texts;
};

class MultilineSplitTest : public blockref_drawing_test::BlockRefDrawingTest
{
protected:
    static WzDbAttributeImpl* attr(const WzDbObject* p)
    {
        return static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(p));
    }
    // A reference with a multiline attribute of three lines and a plain one.
    void SetUp() override
    {
        BlockRefDrawingTest::SetUp();
        m_pDb->setAppServices(&m_recorder);
        m_block = addBlock(u"ML", WzGePoint3d::kOrigin, false);
        m_pReference = newReference(m_block);
        const WzDbAttributePtr pAttribute = WzDbAttribute::createObject();
        pAttribute->setTag(WzString(u"NOTE"));
        pAttribute->setHeight(2.5);
        pAttribute->setPosition(WzGePoint3d(-40.0, -30.0, 0.0));
        pAttribute->setTextString(WzString(u"one"));
        m_attribute = m_pReference->appendAttribute(pAttribute.get());
        const WzDbAttributePtr pOther = WzDbAttribute::createObject();
        pOther->setTag(WzString(u"OTHER"));
        pOther->setTextString(WzString(u"plain"));
        m_other = m_pReference->appendAttribute(pOther.get());
    }
    WzDbAttributePtr open(const WzDbObjectId& id)
    {
        return checkedCast<WzDbAttribute>(id.openOrThrow(WzDb::kForWrite).get());
    }
    void makeMultiline(const char16_t* contents)
    {
        const WzDbAttributePtr p = open(m_attribute);
        p->buildMTextAttribute();
        p->mtextAttribute()->setContents(WzString(contents));
    }
    std::vector<WzDbObjectId> attributes()
    {
        std::vector<WzDbObjectId> out;
        for (WzDbObjectIteratorPtr it = m_pReference->attributeIterator(); !it->done(); it->step(true, true))
            out.push_back(it->objectId());
        return out;
    }
    WzDbXrecordPtr record(const WzDbObjectId& id, const char16_t* key)
    {
        const WzDbObjectPtr pObject = id.openOrThrow();
        if (pObject->extensionDictionary().isNull() || pObject->extensionDictionary().isErased()) return nullptr;
        const WzDbObjectPtr pDict = pObject->extensionDictionary().openOrThrow();
        return tryCast<WzDbXrecord>(checkedCast<WzDbDictionary>(pDict.get())->openAt(WzString(key), WzDb::kForRead).get());
    }
    void split()
    {
        const WzDbAttributePtr p = open(m_attribute);
        attr(p.get())->decomposeForSave(p.get(), 0, 31);
    }
    void restore(int format = 0)
    {
        const WzDbAttributePtr p = open(m_attribute);
        attr(p.get())->restoreAfterLoad(p.get(), format, 31);
    }
    // Writes a split record by hand: the ids, then the tag and an embedded
    // text of the contents.
    void writeRecord(const std::vector<WzDbObjectId>& ids, int count, const char16_t* contents)
    {
        const WzDbAttributePtr p = open(m_attribute);
        const WzDbXrecordPtr pRecord = getOrCreateExtensionXrecord(p.get(), WzString(u"ACAD_MLATT"), 1);
        WzStaticRxObject<WzDbXrecDxfFiler> filer(pRecord.get(), m_pDb.get());
        filer.writeInt16(70, 2);
        filer.writeInt16(70, 0);
        filer.writeInt16(70, std::int16_t(count));
        for (const WzDbObjectId& id : ids) filer.writeObjectId(340, id);
        filer.writeDouble(40, 1.0);
        filer.writeString(2, WzString(u"NOTE"));
        filer.writeString(1, WzString(u"Embedded Object"));
        const WzSmartPtr<WzDbMText> pMText = WzDbMText::createInstance();
        pMText->setContents(WzString(contents));
        pMText->writeOwnDxfFields(&filer);
    }
    WzDbObjectId addLine(const WzDbObjectId& referenceId, const char16_t* tag, const char16_t* text)
    {
        WzDbObjectPtr pReference = referenceId.openOrThrow(WzDb::kForWrite);
        const WzDbAttributePtr pLine = WzDbAttribute::createObject();
        pLine->setTag(WzString(tag));
        pLine->setTextString(WzString(text));
        return checkedCast<WzDbBlockReference>(pReference.get())->appendAttribute(pLine.get());
    }

    WzStaticRxObject<RecordingServices> m_recorder;
    WzDbObjectId m_block, m_attribute, m_other;
    WzDbBlockReferencePtr m_pReference;
};

TEST_F(MultilineSplitTest, AThreeLineAttributeSplitsAndComesBackWhole)
{
    makeMultiline(u"one\\P{\\Ltwo}\\Pthree");
    split();
    // The owner is the first line; two copies hold the others.
    const std::vector<WzDbObjectId> all = attributes();
    ASSERT_EQ(all.size(), 4u);
    std::vector<std::string> tags, texts;
    for (const WzDbObjectId& id : all)
    {
        const WzDbAttributePtr p = open(id);
        tags.push_back(narrowed(p->tag()));
        texts.push_back(narrowed(p->textString()));
        EXPECT_FALSE(p->isMTextAttribute());
    }
    EXPECT_EQ(tags, (std::vector<std::string>{"NOTE_001", "OTHER", "NOTE_002", "NOTE_003"}));
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "plain", "%%Utwo%%U", "three"}));
    const WzDbXrecordPtr pRecord = record(m_attribute, u"ACAD_MLATT");
    ASSERT_TRUE(pRecord);
    std::vector<int> codes;
    for (WzResBufPtr p = pRecord->dataChain(); p; p = p->next()) codes.push_back(p->typeCode());
    ASSERT_GE(codes.size(), 8u);
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 8), (std::vector<int>{70, 70, 70, 340, 340, 40, 2, 1}));
    ASSERT_TRUE(record(m_attribute, u"ACAD_XREC_ROUNDTRIP"));
    // Lines below each other: the second one lower than the first.
    EXPECT_LT(open(all[2])->position().y, open(all[0])->position().y);

    restore();
    ASSERT_EQ(attributes(), (std::vector<WzDbObjectId>{m_attribute, m_other}));
    EXPECT_TRUE(all[2].isErased());
    EXPECT_TRUE(all[3].isErased());
    const WzDbAttributePtr p = open(m_attribute);
    EXPECT_EQ(p->tag(), WzString(u"NOTE"));
    ASSERT_TRUE(p->isMTextAttribute());
    // The lines still read as stored: the formatted contents stand.
    EXPECT_EQ(p->mtextAttribute()->contents(), WzString(u"one\\P{\\Ltwo}\\Pthree"));
    EXPECT_EQ(p->textString(), WzString(u"one\\P%%Utwo%%U\\Pthree"));
    EXPECT_DOUBLE_EQ(p->mtextAttribute()->textHeight(), 2.5);
    EXPECT_TRUE(p->extensionDictionary().isNull() || p->extensionDictionary().isErased());
    EXPECT_TRUE(attr(p.get())->m_savedPositionValid);
}

TEST_F(MultilineSplitTest, EditedLinesRebuildTheContents)
{
    makeMultiline(u"{\\Lab}\\Pcd");
    split();
    const std::vector<WzDbObjectId> all = attributes();
    ASSERT_EQ(all.size(), 3u);
    open(all[2])->setTextString(WzString(u"%%Oxy%%O"));
    restore();
    const WzDbAttributePtr p = open(m_attribute);
    EXPECT_EQ(p->textString(), WzString(u"%%Uab%%U\\P%%Oxy%%O"));
    EXPECT_EQ(p->mtextAttribute()->contents(), WzString(u"{\\Lab}\\P{\\Oxy}"));
}

// Moving a multiline attribute moves its embedded text at once (before the
// close rebuilds it): a left-baseline one to the top of its first line, an
// aligned one keeps its alignment point.
TEST_F(MultilineSplitTest, APositionSetMovesTheEmbeddedText)
{
    makeMultiline(u"one\\Ptwo");
    const WzDbAttributePtr p = open(m_attribute);
    p->setRotation(M_PI / 2.0);
    p->setPosition(WzGePoint3d(5.0, 6.0, 0.0));
    const WzGePoint3d at = p->mtextAttribute()->location();
    EXPECT_NEAR(at.x, 5.0 - 2.5, 1e-9);
    EXPECT_NEAR(at.y, 6.0, 1e-9);
    p->setHorizontalMode(1);
    p->setAlignmentPoint(WzGePoint3d(-7.0, 4.0, 0.0));
    p->setPosition(WzGePoint3d(1.0, 1.0, 0.0));
    EXPECT_TRUE(p->mtextAttribute()->location().isEqualTo(WzGePoint3d(-7.0, 4.0, 0.0)));
}

// A point set for a scale: that scale's multiline box takes the scale's
// alignment point; the embedded text stays where it is (it shows the
// default scale).
TEST_F(MultilineSplitTest, APointSetForAScaleMovesThatScalesBox)
{
    makeMultiline(u"one\\Ptwo");
    const WzDbAttributePtr p = open(m_attribute);
    const WzGePoint3d before = p->mtextAttribute()->location();
    const auto pData = WzDbMTextAttributeObjectContextData::createObject();
    const auto pBox = WzDbMTextObjectContextData::createObject();
    pData->setMTextContextData(pBox.get());
    pData->setAlignmentPoint(WzGePoint2d(1.0, 2.0));
    for (const bool isAlignment : {true, false})
    {
        const WzGePoint3d ocs = isAlignment ? WzGePoint3d(8.0, 9.0, 0.0) : WzGePoint3d(3.0, 4.0, 0.0);
        attr(p.get())->setPositionForContext(p.get(), ocs, pData.get(), isAlignment);
        EXPECT_TRUE(pBox->location().isEqualTo(WzGePoint3d(8.0, 9.0, 0.0))) << isAlignment;
        EXPECT_TRUE(p->mtextAttribute()->location().isEqualTo(before));
    }
}

// The value's field: the text field of the whole value waits aside while
// the lines hold fields of their pieces, and is the value's field again when
// the lines still read as split.
class MultilineFieldSplitTest : public MultilineSplitTest
{
protected:
    static WzSmartPtr<WzDbField> fieldOf(const WzDbObject* p, const char16_t* key)
    {
        if (!p->hasFields()) return nullptr;
        const WzDbObjectPtr pField = p->getField(WzString(key), WzDb::kForRead);
        return WzSmartPtr<WzDbField>(dynamic_cast<WzDbField*>(pField.get()));
    }
    static std::string codeOf(const WzDbField* p)
    {
        return narrowed(static_cast<const WzDbFieldImpl*>(WzDbObjectImpl::getImpl(p))->m_fieldCode);
    }
    // The attribute's "TEXT" field: a text field of the code whose children
    // are text fields of the given codes.
    void giveField(const char16_t* code, const std::vector<const char16_t*>& children)
    {
        const WzDbAttributePtr p = open(m_attribute);
        const WzSmartPtr<WzDbField> pField = WzDbField::createObject();
        p->setField(WzString(u"TEXT"), pField.get());
        pField->setFieldCode(WzString(code), WzDbField::kTextField);
        pField->setEvaluationOption(5);
        for (const char16_t* childCode : children)
        {
            const WzSmartPtr<WzDbField> pChild = WzDbField::createObject();
            pField->setField(WzString(), pChild.get());
            pChild->setFieldCode(WzString(childCode), WzDbField::kTextField);
            pChild->setEvaluationOption(5);
        }
    }
    static std::vector<std::string> childCodes(const WzDbField* p)
    {
        std::vector<std::string> out;
        for (std::uint32_t i = 0; i < p->childCount(); ++i)
            out.push_back(codeOf(checkedCast<WzDbField>(p->getChild(i, WzDb::kForRead).get()).get()));
        return out;
    }
};

TEST_F(MultilineFieldSplitTest, PiecesOfTheFieldGoToTheLinesAndComeBack)
{
    makeMultiline(u"alpha\\Pbeta gamma\\Pthree");
    giveField(u"%<\\_FldIdx 0>%\\P%<\\_FldIdx 1>% %<\\_FldIdx 2>%\\Pthree", {u"alpha", u"beta", u"gamma"});
    split();
    const std::vector<WzDbObjectId> all = attributes();
    ASSERT_EQ(all.size(), 4u);
    {
        // Aside, not evaluating; the lines' own fields evaluate.
        const WzDbAttributePtr pOwner = open(m_attribute);
        const WzSmartPtr<WzDbField> pAside = fieldOf(pOwner.get(), u"MATT_ATTR_FIELDS");
        ASSERT_TRUE(pAside);
        EXPECT_EQ(pAside->evaluationOption(), 0);
        EXPECT_EQ(checkedCast<WzDbField>(pAside->getChild(2, WzDb::kForRead).get())->evaluationOption(), 0);
        const WzSmartPtr<WzDbField> pFirst = fieldOf(pOwner.get(), u"TEXT");
        ASSERT_TRUE(pFirst);
        EXPECT_EQ(codeOf(pFirst.get()), "%<\\_FldIdx 0>%");
        EXPECT_EQ(childCodes(pFirst.get()), (std::vector<std::string>{"alpha"}));
        EXPECT_EQ(pFirst->evaluationOption(), 63);
        const WzSmartPtr<WzDbField> pSecond = fieldOf(open(all[2]).get(), u"TEXT");
        ASSERT_TRUE(pSecond);
        EXPECT_EQ(codeOf(pSecond.get()), "%<\\_FldIdx 0>% %<\\_FldIdx 1>%");
        EXPECT_EQ(childCodes(pSecond.get()), (std::vector<std::string>{"beta", "gamma"}));
        EXPECT_FALSE(fieldOf(open(all[3]).get(), u"TEXT"));
    }

    restore();
    ASSERT_EQ(attributes(), (std::vector<WzDbObjectId>{m_attribute, m_other}));
    const WzDbAttributePtr p = open(m_attribute);
    EXPECT_FALSE(fieldOf(p.get(), u"MATT_ATTR_FIELDS"));
    const WzSmartPtr<WzDbField> pWhole = fieldOf(p.get(), u"TEXT");
    ASSERT_TRUE(pWhole);
    EXPECT_EQ(codeOf(pWhole.get()), "%<\\_FldIdx 0>%\\P%<\\_FldIdx 1>% %<\\_FldIdx 2>%\\Pthree");
    EXPECT_EQ(childCodes(pWhole.get()), (std::vector<std::string>{"alpha", "beta", "gamma"}));
    // The option of the first line's field, for the field and its children.
    EXPECT_EQ(pWhole->evaluationOption(), 63);
    EXPECT_EQ(checkedCast<WzDbField>(pWhole->getChild(1, WzDb::kForRead).get())->evaluationOption(), 63);
    // The embedded text shows the same field.
    const WzSmartPtr<WzDbField> pShown = fieldOf(p->mtextAttribute().get(), u"TEXT");
    ASSERT_TRUE(pShown);
    EXPECT_EQ(pShown.get(), pWhole.get());
}

TEST_F(MultilineFieldSplitTest, EditedLinesGiveTheFirstFieldTheJoinedCode)
{
    makeMultiline(u"alpha\\Pbeta\\Pthree");
    giveField(u"%<\\_FldIdx 0>%\\P%<\\_FldIdx 1>%\\Pthree", {u"alpha", u"beta"});
    split();
    const std::vector<WzDbObjectId> all = attributes();
    ASSERT_EQ(all.size(), 4u);
    // An older program replaced the third line's text and the code of the
    // second line's field (its child kept).
    open(all[3])->setTextString(WzString(u"four"));
    {
        const WzDbAttributePtr pLine = open(all[2]);
        checkedCast<WzDbField>(pLine->getField(WzString(u"TEXT"), WzDb::kForWrite).get())
            ->setFieldCode(WzString(u"%<\\_FldIdx 0>%-%<\\_FldIdx 0>%"), WzDbField::kTextField | 0x80);
    }
    restore();
    const WzDbAttributePtr p = open(m_attribute);
    EXPECT_FALSE(fieldOf(p.get(), u"MATT_ATTR_FIELDS"));
    const WzSmartPtr<WzDbField> pWhole = fieldOf(p.get(), u"TEXT");
    ASSERT_TRUE(pWhole);
    // The second line's markers count on from the first line's child.
    EXPECT_EQ(codeOf(pWhole.get()), "%<\\_FldIdx 0>%\\P%<\\_FldIdx 1>%-%<\\_FldIdx 1>%\\Pfour");
    EXPECT_EQ(childCodes(pWhole.get()), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(pWhole->evaluationOption(), 63);
    EXPECT_EQ(fieldOf(p->mtextAttribute().get(), u"TEXT").get(), pWhole.get());
}

TEST_F(MultilineFieldSplitTest, LinesBeyondTheFieldsPiecesAreNotStored)
{
    // A field of one piece over three laid-out lines: the value is the
    // field's, so the first line carries it and the others go.
    makeMultiline(u"a\\Pb\\Pc");
    giveField(u"%<\\_FldIdx 0>%", {u"whole"});
    split();
    const std::vector<WzDbObjectId> all = attributes();
    EXPECT_EQ(all, (std::vector<WzDbObjectId>{m_attribute, m_other}));
    const WzDbAttributePtr p = open(m_attribute);
    EXPECT_EQ(p->textString(), WzString(u"whole"));
    const WzDbXrecordPtr pRecord = record(m_attribute, u"ACAD_MLATT");
    ASSERT_TRUE(pRecord);
    const WzResBufPtr pCount = pRecord->dataChain()->next()->next();
    EXPECT_EQ(pCount->int16Value(), 0);
}

// The last line shows its field's text and keeps the field: the value comes
// back with it.
TEST_F(MultilineFieldSplitTest, TheLastLineKeepsItsFieldThroughTheRoundTrip)
{
    makeMultiline(u"a\\Pb\\Pc");
    giveField(u"%<\\_FldIdx 0>%", {u"whole"});
    split();
    {
        const WzDbAttributePtr p = open(m_attribute);
        EXPECT_EQ(p->textString(), WzString(u"whole"));
        const WzSmartPtr<WzDbField> pLine = fieldOf(p.get(), u"TEXT");
        ASSERT_TRUE(pLine);
        EXPECT_EQ(childCodes(pLine.get()), (std::vector<std::string>{"whole"}));
    }
    restore();
    const WzDbAttributePtr p = open(m_attribute);
    EXPECT_FALSE(fieldOf(p.get(), u"MATT_ATTR_FIELDS"));
    const WzSmartPtr<WzDbField> pWhole = fieldOf(p.get(), u"TEXT");
    ASSERT_TRUE(pWhole);
    EXPECT_EQ(codeOf(pWhole.get()), "%<\\_FldIdx 0>%");
    EXPECT_EQ(childCodes(pWhole.get()), (std::vector<std::string>{"whole"}));
}

// No field on the first line, an edited one, and a field on the second: the
// value's field is made from the second line's and keeps its children.
TEST_F(MultilineFieldSplitTest, AFieldFromALaterLineKeepsItsChildren)
{
    makeMultiline(u"alpha\\Pbeta");
    giveField(u"alpha\\P%<\\_FldIdx 0>%", {u"beta"});
    split();
    open(m_attribute)->setTextString(WzString(u"gamma"));
    restore();
    const WzDbAttributePtr p = open(m_attribute);
    const WzSmartPtr<WzDbField> pWhole = fieldOf(p.get(), u"TEXT");
    ASSERT_TRUE(pWhole);
    EXPECT_EQ(codeOf(pWhole.get()), "gamma\\P%<\\_FldIdx 0>%");
    EXPECT_EQ(childCodes(pWhole.get()), (std::vector<std::string>{"beta"}));
    ASSERT_EQ(pWhole->childCount(), 1u);
    EXPECT_EQ(pWhole->getChild(0, WzDb::kForRead)->ownerId(), pWhole->objectId());
}

// A value whose field a damaged file also names as the one set aside: the
// split sets it aside once, and the lines still get their pieces.
TEST_F(MultilineFieldSplitTest, AFieldNamedAsSetAsideAlreadyIsSetAsideOnce)
{
    makeMultiline(u"alpha\\Pbeta");
    giveField(u"%<\\_FldIdx 0>%\\P%<\\_FldIdx 1>%", {u"alpha", u"beta"});
    {
        const WzDbAttributePtr p = open(m_attribute);
        const WzDbDictionaryPtr pFields = p->openFieldDictionary(WzDb::kForWrite);
        const WzDbObjectPtr pField = pFields->getAt(WzString(u"TEXT")).openOrThrow(WzDb::kForWrite);
        pFields->setAt(WzString(u"MATT_ATTR_FIELDS"), pField.get());
    }
    split();
    const WzDbAttributePtr p = open(m_attribute);
    const WzDbDictionaryPtr pFields = p->openFieldDictionary(WzDb::kForRead);
    const WzDbObjectId aside = pFields->getAt(WzString(u"MATT_ATTR_FIELDS"));
    ASSERT_FALSE(aside.isNull());
    EXPECT_FALSE(aside.isErased());
    const WzSmartPtr<WzDbField> pFirst = fieldOf(p.get(), u"TEXT");
    ASSERT_TRUE(pFirst);
    EXPECT_NE(pFirst->objectId(), aside);
    EXPECT_EQ(childCodes(pFirst.get()), (std::vector<std::string>{"alpha"}));
}

// The embedded text shows the value's field; a text set by hand replaces
// that field, and the next close shows the new text, not the field gone.
TEST_F(MultilineFieldSplitTest, ATextSetByHandReplacesTheShownField)
{
    makeMultiline(u"alpha\\Pbeta");
    giveField(u"%<\\_FldIdx 0>%", {u"alpha"});
    open(m_attribute)->buildMTextAttribute();
    ASSERT_TRUE(fieldOf(open(m_attribute)->mtextAttribute().get(), u"TEXT"));
    open(m_attribute)->setTextString(WzString(u"plain"));
    const WzDbAttributePtr p = open(m_attribute);
    EXPECT_FALSE(fieldOf(p.get(), u"TEXT"));
    EXPECT_EQ(p->mtextAttribute()->contents(), WzString(u"plain"));
}

// A field removed from the value leaves the embedded text's copy of it
// naming an erased field: closing after a change drops that name instead
// of failing (a failure there would escape the close).
TEST_F(MultilineFieldSplitTest, ARemovedFieldIsDroppedFromTheEmbeddedTextAtClose)
{
    makeMultiline(u"alpha\\Pbeta");
    giveField(u"%<\\_FldIdx 0>%", {u"alpha"});
    open(m_attribute)->buildMTextAttribute();
    const WzString contents = open(m_attribute)->mtextAttribute()->contents();
    const auto change = [&](double height) {
        const WzDbAttributePtr p = open(m_attribute);
        EXPECT_EQ(p->removeField(WzString(u"TEXT")), eOk);
        p->setHeight(height);
    };
    EXPECT_NO_THROW(change(3.0));
    const WzDbAttributePtr p = open(m_attribute);
    EXPECT_FALSE(fieldOf(p->mtextAttribute().get(), u"TEXT"));
    EXPECT_EQ(p->mtextAttribute()->contents(), contents);
}

TEST_F(MultilineFieldSplitTest, AValueWithoutFieldsHasNoneAfterTheRoundTrip)
{
    makeMultiline(u"x\\Py");
    split();
    restore();
    const WzDbAttributePtr p = open(m_attribute);
    EXPECT_FALSE(fieldOf(p.get(), u"TEXT"));
    EXPECT_FALSE(fieldOf(p.get(), u"MATT_ATTR_FIELDS"));
}

// Many children over two lines: each line's field takes its run of them,
// renumbered from 0, and the reassembly gives back the whole code.
TEST_F(MultilineFieldSplitTest, ManyChildrenGoToTheirLinesRenumbered)
{
    constexpr int kPerLine = 150;
    const auto marker = [](int i) { return "%<\\_FldIdx " + std::to_string(i) + ">%"; };
    std::string code, secondLine;
    for (int i = 0; i < kPerLine; ++i) code += marker(i);
    code += "\\P";
    for (int i = 0; i < kPerLine; ++i)
    {
        code += marker(kPerLine + i) + " ";
        secondLine += marker(i) + " ";
    }
    makeMultiline(u"a\\Pb");
    {
        const WzDbAttributePtr p = open(m_attribute);
        const WzSmartPtr<WzDbField> pField = WzDbField::createObject();
        p->setField(WzString(u"TEXT"), pField.get());
        pField->setFieldCode(wide(code.c_str()), WzDbField::kTextField);
        for (int i = 0; i < 2 * kPerLine; ++i)
        {
            const WzSmartPtr<WzDbField> pChild = WzDbField::createObject();
            pField->setField(WzString(), pChild.get());
            pChild->setFieldCode(wide(std::to_string(i).c_str()), WzDbField::kTextField);
        }
    }
    split();
    const std::vector<WzDbObjectId> all = attributes();
    ASSERT_EQ(all.size(), 3u);
    const WzSmartPtr<WzDbField> pSecond = fieldOf(open(all[2]).get(), u"TEXT");
    ASSERT_TRUE(pSecond);
    EXPECT_EQ(codeOf(pSecond.get()), secondLine);
    ASSERT_EQ(pSecond->childCount(), std::uint32_t(kPerLine));
    EXPECT_EQ(childCodes(pSecond.get()).back(), std::to_string(2 * kPerLine - 1));

    restore();
    const WzSmartPtr<WzDbField> pWhole = fieldOf(open(m_attribute).get(), u"TEXT");
    ASSERT_TRUE(pWhole);
    EXPECT_EQ(codeOf(pWhole.get()), code);
    EXPECT_EQ(pWhole->childCount(), std::uint32_t(2 * kPerLine));
}

// A damaged file naming the field set aside under "TEXT" as well: that is
// no field of the first line, and the value keeps a field that is there.
TEST_F(MultilineFieldSplitTest, TheFieldAsideNamedAsTheValuesFieldTooIsNotLost)
{
    makeMultiline(u"alpha\\Pbeta");
    giveField(u"%<\\_FldIdx 0>%\\P%<\\_FldIdx 1>%", {u"alpha", u"beta"});
    split();
    {
        const WzDbAttributePtr p = open(m_attribute);
        const WzDbDictionaryPtr pFields = p->openFieldDictionary(WzDb::kForWrite);
        const WzDbObjectPtr pAside = pFields->getAt(WzString(u"MATT_ATTR_FIELDS")).openOrThrow(WzDb::kForWrite);
        pFields->removeByKey(WzString(u"TEXT"));
        pFields->setAt(WzString(u"TEXT"), pAside.get());
    }
    restore();
    const WzDbAttributePtr p = open(m_attribute);
    ASSERT_TRUE(p->hasFields());
    const WzDbDictionaryPtr pFields = p->openFieldDictionary(WzDb::kForRead);
    const WzDbObjectId id = pFields->getAt(WzString(u"TEXT"));
    ASSERT_FALSE(id.isNull());
    EXPECT_FALSE(id.isErased());
    EXPECT_TRUE(pFields->getAt(WzString(u"MATT_ATTR_FIELDS")).isNull());
    const WzSmartPtr<WzDbField> pWhole = fieldOf(p.get(), u"TEXT");
    ASSERT_TRUE(pWhole);
    EXPECT_FALSE(codeOf(pWhole.get()).empty());
    EXPECT_EQ(fieldOf(p->mtextAttribute().get(), u"TEXT").get(), pWhole.get());
}


TEST_F(MultilineSplitTest, AnEmptyLastLineIsNotStored)
{
    makeMultiline(u"a\\Pb\\P");
    split();
    EXPECT_EQ(attributes().size(), 3u);
}

// A left-bottom multiline attribute read back from DXF: left and bottom
// again, its alignment point a third of the height above the position the
// single-line form had.
TEST_F(MultilineSplitTest, ALeftBottomAttributeFromDxfAlignsAThirdUp)
{
    {
        const WzDbAttributePtr p = open(m_attribute);
        p->setVerticalMode(1);
        p->setAlignmentPoint(WzGePoint3d(-40.0, -30.0, 0.0));
    }
    makeMultiline(u"low\\Pline");
    split();
    restore(1);
    const WzDbAttributePtr p = open(m_attribute);
    EXPECT_EQ(p->horizontalMode(), 0);
    EXPECT_EQ(p->verticalMode(), 1);
    const WzGePoint3d saved = attr(p.get())->m_savedPosition;
    EXPECT_TRUE(p->alignmentPoint().isEqualTo(saved + WzGeVector3d(0.0, 2.5 / 3.0, 0.0), WzGeTolerance(1e-9, 1e-9)))
        << p->alignmentPoint().x << " " << p->alignmentPoint().y << " / " << saved.x << " " << saved.y;
    EXPECT_EQ(p->textString(), WzString(u"low\\Pline"));
}

TEST_F(MultilineSplitTest, AttributesWithoutSplitDataPassUnchanged)
{
    restore();
    const WzDbAttributePtr p = open(m_attribute);
    EXPECT_FALSE(p->isMTextAttribute());
    EXPECT_EQ(p->textString(), WzString(u"one"));
    EXPECT_TRUE(p->extensionDictionary().isNull());
}

// The lock flag of files of 2004 and older: set by the third item, the
// data removed; a chain too short leaves the flag.
TEST_F(MultilineSplitTest, TheLockFlagComesFromAcDbAttrData)
{
    m_pDb->registerAppName(WzString(u"AcDbAttr"));
    struct Case
    {
        int items;
        int value;
        bool before, after;
    } cases[] = {{2, 1, false, true}, {2, 0, true, false}, {1, 0, true, true}, {0, 0, false, false}};
    for (const Case& c : cases)
    {
        {
            const WzDbAttributePtr p = open(m_attribute);
            p->setLockPositionInBlock(c.before);
            const WzResBufPtr pHead = WzResBuf::newStringBuffer(1001, WzString(u"AcDbAttr"));
            WzResBuf* pTail = pHead.get();
            if (c.items >= 1) pTail = pTail->setNextBuffer(WzResBuf::newInt16Buffer(1070, 0).get()).get();
            if (c.items >= 2) pTail->setNextBuffer(WzResBuf::newInt16Buffer(1070, std::int16_t(c.value)).get());
            p->setXData(pHead.get());
        }
        const WzDbAttributePtr p = open(m_attribute);
        attr(p.get())->restoreAfterLoad(p.get(), 0, 23);
        EXPECT_EQ(p->lockPositionInBlock(), c.after) << c.items << c.value;
        EXPECT_FALSE(p->xData(WzString(u"AcDbAttr"))) << c.items;
    }
    // Saved for 2004 the flag becomes the data again.
    open(m_attribute)->setLockPositionInBlock(true);
    {
        const WzDbAttributePtr p = open(m_attribute);
        attr(p.get())->decomposeForSave(p.get(), 0, 25);
    }
    const WzResBufPtr pData = open(m_attribute)->xData(WzString(u"AcDbAttr"));
    ASSERT_TRUE(pData && pData->next() && pData->next()->next());
    EXPECT_EQ(pData->next()->next()->int16Value(), 1);
}

// The line tags count past 999 ("NOTE_1000"): a split of more lines than
// that still comes back whole and leaves no line behind.
TEST_F(MultilineSplitTest, ASplitOfOverAThousandLinesComesBackWhole)
{
    WzString contents(u"l0");
    for (int i = 1; i < 1002; ++i)
    {
        contents += WzString(u"\\Pl");
        contents += wide(std::to_string(i % 10).c_str());
    }
    makeMultiline(contents.chars());
    split();
    ASSERT_EQ(attributes().size(), 1003u);
    restore();
    EXPECT_EQ(attributes(), (std::vector<WzDbObjectId>{m_attribute, m_other}));
    const WzDbAttributePtr p = open(m_attribute);
    EXPECT_EQ(p->tag(), WzString(u"NOTE"));
    EXPECT_EQ(p->mtextAttribute()->contents(), contents);
}

// The record counts the extra lines in a signed 16-bit group: a text of
// more lines than it holds is saved whole as one line (its count would wrap
// and lose lines when read), and the host is told.
TEST_F(MultilineSplitTest, MoreLinesThanTheRecordCountsAreNotSplit)
{
    // 32,770 lines (32,769 extra ones).
    std::u16string contents(u"a");
    for (int i = 0; i < 32769; ++i) contents += u"\\Pb";
    makeMultiline(reinterpret_cast<const char16_t*>(contents.c_str()));
    m_recorder.m_texts.clear();
    split();
    const WzDbAttributePtr p = open(m_attribute);
    EXPECT_TRUE(p->isMTextAttribute());
    EXPECT_EQ(attributes().size(), 2u);
    EXPECT_FALSE(record(m_attribute, u"ACAD_MLATT"));
    EXPECT_EQ(p->tag(), WzString(u"NOTE"));
    EXPECT_EQ(m_recorder.m_texts,
              (std::vector<std::string>{"Multiline attribute of more than 32768 lines saved as a single line"}));
}

// Hostile records: ids of another reference's attribute, of the object
// itself, of a layer and one line twice, with a count far past the ids:
// the lines of the reference join once, nothing else is joined or erased.
TEST_F(MultilineSplitTest, HostileRecordsJoinAndEraseOnlyTheirOwnLines)
{
    const WzDbBlockReferencePtr pOtherReference = newReference(m_block);
    const WzDbObjectId foreign = addLine(pOtherReference->objectId(), u"NOTE_002", u"foreign");
    const WzDbObjectId line = addLine(m_pReference->objectId(), u"NOTE_002", u"two");
    const WzDbObjectId wrongTag = addLine(m_pReference->objectId(), u"NOTE_2", u"bad");
    const WzDbObjectId layer = m_pDb->layerZeroId();
    writeRecord({foreign, m_attribute, layer, line, line, wrongTag}, 32767, u"one\\Ptwo");
    m_recorder.m_texts.clear();
    restore();
    EXPECT_TRUE(line.isErased());
    EXPECT_FALSE(foreign.isErased());
    EXPECT_FALSE(wrongTag.isErased());
    EXPECT_FALSE(layer.isErased());
    EXPECT_FALSE(m_attribute.isErased());
    EXPECT_FALSE(m_recorder.m_texts.empty());
    const WzDbAttributePtr p = open(m_attribute);
    EXPECT_EQ(p->textString(), WzString(u"one\\Ptwo"));
    EXPECT_TRUE(record(m_attribute, u"ACAD_MLATT") == nullptr);
}

// Damaged records are reported and go. Cut before its tag, a record's
// lines cannot be told from others and stay; damaged after the tag (a wrong
// marker), the lines accepted by then are erased all the same.
TEST_F(MultilineSplitTest, ADamagedRecordGoesAndErasesOnlyAcceptedLines)
{
    for (bool afterTag : {false, true})
    {
        const WzDbObjectId line = addLine(m_pReference->objectId(), u"NOTE_002", u"two");
        {
            const WzDbAttributePtr p = open(m_attribute);
            const WzDbXrecordPtr pRecord = getOrCreateExtensionXrecord(p.get(), WzString(u"ACAD_MLATT"), 1);
            WzStaticRxObject<WzDbXrecDxfFiler> filer(pRecord.get(), m_pDb.get());
            filer.writeInt16(70, 2);
            filer.writeInt16(70, 0);
            filer.writeInt16(70, 1);
            filer.writeObjectId(340, line);
            filer.writeDouble(40, 1.0);
            if (afterTag)
            {
                filer.writeString(2, WzString(u"NOTE"));
                filer.writeString(1, WzString(u"Embedded Thing"));
            }
        }
        m_recorder.m_texts.clear();
        restore();
        EXPECT_FALSE(m_recorder.m_texts.empty()) << afterTag;
        EXPECT_EQ(line.isErased(), afterTag);
        EXPECT_TRUE(record(m_attribute, u"ACAD_MLATT") == nullptr) << afterTag;
        EXPECT_FALSE(m_attribute.isErased());
    }
}

// --- per-scale placement --------------------------------------------------------------------------

// With the block's base point away from the origin, the attribute lands at
// a new scale where the reference draws the definition at that scale.
TEST_F(MultilineSplitTest, AtANewScaleTheAttributeLandsWhereTheDefinitionDraws)
{
    setCurrentScale(u"1:1");
    const WzGePoint3d base(2.0, 3.0, 0.0);
    const WzDbObjectId block = addBlock(u"AB", base, true);
    const WzGePoint3d definitionAt(5.0, 7.0, 0.0);
    {
        const WzSmartPtr<WzDbAttributeDefinition> pDefinition = WzDbAttributeDefinition::createObject();
        pDefinition->setTag(WzString(u"A"));
        pDefinition->setPosition(definitionAt);
        WzDbObjectPtr pBlock = block.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pBlock.get())->appendEntity(pDefinition.get());
    }
    const WzDbBlockReferencePtr p = newReference(block);
    p->setPosition(WzGePoint3d(10.0, -1.0, 0.0));
    const WzDbAttributePtr pAttribute = WzDbAttribute::createObject();
    pAttribute->setTag(WzString(u"A"));
    pAttribute->setPosition(WzGePoint3d(13.0, 3.0, 0.0));
    const WzDbObjectId attribute = p->appendAttribute(pAttribute.get());
    const auto pPE = checkedCast<WzDbObjectContextBlkRefPE>(queryObjectContextInterface(p.get()).get());
    ASSERT_EQ(pPE->addContext(p.get(), scale(u"1:1").get()), eOk);
    ASSERT_EQ(pPE->addContext(p.get(), scale(u"1:50").get()), eOk);
    // At 1:50 the block is 50 times as large: the definition's point, taken
    // from the base point, fifty times as far from the insertion point.
    const WzGePoint3d expected = WzGePoint3d(10.0, -1.0, 0.0) + (definitionAt - base) * 50.0;
    const WzDbObjectPtr pOpen = attribute.openOrThrow();
    const auto pData = tryCast<WzDbTextObjectContextData>(scales(pOpen.get())->dataFor(scale(u"1:50").get()).get());
    ASSERT_TRUE(pData);
    EXPECT_TRUE(pData->position().isEqualTo(WzGePoint2d(expected.x, expected.y), WzGeTolerance(1e-9, 1e-9)))
        << pData->position().x << " " << pData->position().y;
    // The reference's own transform at that scale puts the definition there.
    const WzGeMatrix3d m = refRec(p.get())->transformForData(
        tryCast<WzDbBlkRefObjectContextData>(scales(p.get())->dataFor(scale(u"1:50").get()).get()).get());
    EXPECT_TRUE(m.multiplyPoint(definitionAt).isEqualTo(expected, WzGeTolerance(1e-9, 1e-9)));
}

// --- a block of four definitions, one multiline ----------------------------------------------------

// A block of three single-line definitions and a multiline one. The
// multiline one is read from a 2018 DWG record laid out here field by field
// (only the text part comes from the text's own writer; the embedded text,
// its data block and columns, the annotative block, the tail and the prompt
// are written bit code by bit code; once through one stream, once through
// the data, string and handle parts the 2018 loader reads), and from its
// 2018 DXF groups: after the steps that follow a load, both blocks list the
// same four definitions.
// Saved for 2013, split into line definitions, and loaded again, the block
// lists four again.
class MultilineBlockOfFourTest : public blockref_drawing_test::BlockRefDrawingTest
{
protected:
    void SetUp() override
    {
        BlockRefDrawingTest::SetUp();
        m_pDb->setAppServices(&m_recorder);
    }
    WzStaticRxObject<RecordingServices> m_recorder;
    static WzDbAttributeImpl* attr(const WzDbObject* p)
    {
        return static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(p));
    }
    // A block of the three plain definitions A, B and C, and the id of an
    // empty fourth after them.
    WzDbObjectId fillBlock(const char16_t* name, WzDbObjectId& block)
    {
        block = addBlock(name, WzGePoint3d::kOrigin, false);
        WzDbObjectPtr pObject = block.openOrThrow(WzDb::kForWrite);
        WzDbBlockTableRecord* pBlock = checkedCast<WzDbBlockTableRecord>(pObject.get()).get();
        for (const char16_t* tag : {u"A", u"B", u"C"})
        {
            const WzSmartPtr<WzDbAttributeDefinition> p = WzDbAttributeDefinition::createObject();
            p->setTag(WzString(tag));
            p->setTextString(WzString(u"plain"));
            pBlock->appendEntity(p.get());
        }
        const WzSmartPtr<WzDbAttributeDefinition> pFourth = WzDbAttributeDefinition::createObject();
        return pBlock->appendEntity(pFourth.get());
    }
    // The steps of a load that follow the read of the block's entities.
    static void composeAfterLoad(const WzDbObjectId& block, int version)
    {
        WzDbObjectPtr pObject = block.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pObject.get())->composeEntitiesForLoad(0, version);
    }
    // The tags of the block's live definitions in block order.
    static std::vector<std::string> listedTags(const WzDbObjectId& block)
    {
        std::vector<std::string> tags;
        const WzDbObjectPtr pObject = block.openOrThrow(WzDb::kForRead);
        for (WzDbObjectIteratorPtr it = checkedCast<WzDbBlockTableRecord>(pObject.get())->newIterator(); !it->done();
             it->step())
        {
            const WzDbObjectPtr pEntity = it->objectId().open(WzDb::kForRead);
            if (const auto* p = dynamic_cast<const WzDbAttributeDefinition*>(pEntity.get()))
                tags.push_back(narrowed(p->tag()));
        }
        return tags;
    }
    // The text data the fourth definition's text part files: left and
    // baseline at (3, -4), height 2, so that its embedded text lies one
    // height above, at attachment 1, as the close rebuilds it.
    static void setTextData(WzDbText* p)
    {
        p->setPosition(WzGePoint3d(3.0, -4.0, 0.0));
        p->setHeight(2.0);
        p->setTextString(WzString(u"first\\Psecond"));
    }
};

const WzGePoint3d kEmbeddedAt(3.0, -2.0, 0.0);
const WzString kEmbeddedContents(u"first\\P{\\Lsecond}");

class TestLoader : public WzDbFilerController
{
};

struct MultilineRecordLayout
{
    const char* name;
    bool annotative;  // the annotative block of 41 bytes follows the text
    int columnType;   // 0 none, 1 static, 2 dynamic (of given heights here)
};

TEST_F(MultilineBlockOfFourTest, A2018RecordWrittenFieldByFieldListsFourDefinitionsAsItsDxfTwinDoes)
{
    // "AnnotativeData" {1, 1} in the binary form of extended data.
    const std::uint8_t annotativeBlock[41] = {
        0x00, 0x0E, 0x00, 'A', 0, 'n', 0, 'n', 0, 'o', 0, 't', 0, 'a', 0, 't', 0, 'i', 0, 'v', 0, 'e', 0,
        'D', 0, 'a', 0, 't', 0, 'a', 0, 0x02, 0x00, 0x46, 0x01, 0x00, 0x46, 0x01, 0x00, 0x02, 0x01};
    const WzDbObjectId style = m_pDb->firstTextStyleId();
    const WzDbObjectId application = m_pDb->regAppTableId();
    const WzGeVector3d direction = WzGeVector3d(1.0, 0.0, 0.0);
    const MultilineRecordLayout layouts[] = {
        {"plain", false, 0},
        {"annotative block", true, 0},
        {"static columns", false, 1},
        {"dynamic columns of given heights", false, 2},
    };
    // The record after the text part, field by field.
    const auto writeTail = [&](WzDbDwgFiler& w, const MultilineRecordLayout& c) {
        w.writeUInt8(3); // the attribute's version
        w.writeUInt8(4); // type: multiline definition
        // The embedded text's fields.
        w.writePoint3d(kEmbeddedAt);                   // location
        w.writeNormalDirection(WzGeVector3d::kZAxis); // normal
        w.writeVector3d(direction);                   // direction
        w.writeDouble(12.0);                          // width
        w.writeDouble(0.0);                           // defined height
        w.writeDouble(2.0);                           // text height
        w.writeInt16(1);                              // attachment
        w.writeInt16(5);                              // flow direction
        w.writeDouble(4.5);                           // actual height
        w.writeDouble(11.0);                          // actual width
        w.writeString(kEmbeddedContents);             // contents
        w.writeHardPointerId(style);                  // text style
        w.writeInt16(1);                              // line spacing style
        w.writeDouble(1.25);                          // line spacing factor
        w.writeBool(false);                           // unused bit
        w.writeInt32(0);                              // background flags: nothing follows
        w.writeBool(true);                            // the embedded data block follows
        w.writeInt16(4);                              // its version
        w.writeBool(true);                            // its default flag
        w.writeHardPointerId(WzDbObjectId());         // its application
        w.writeInt32(1);                              // attachment, direction, location again
        w.writeVector3d(direction);
        w.writePoint3d(kEmbeddedAt);
        for (double size : {12.0, 0.0, 11.0, 4.5}) w.writeDouble(size); // width, defined, actual w, h
        w.writeInt16(std::int16_t(c.columnType));
        if (c.columnType != 0)
        {
            w.writeInt32(2);      // column count
            w.writeDouble(5.0);   // column width
            w.writeDouble(1.0);   // gutter
            w.writeBool(false);   // auto height
            w.writeBool(false);   // flow reversed
            if (c.columnType == 2)
                for (double height : {3.0, 1.5}) w.writeDouble(height);
        }
        // The annotative block, then the attribute's tail and the prompt.
        if (c.annotative)
        {
            w.writeInt16(41);
            for (std::uint8_t byte : annotativeBlock) w.writeUInt8(byte);
            w.writeHardPointerId(application);
            w.writeInt16(0);
        }
        else
            w.writeInt16(0);
        w.writeString(WzString(u"NOTE")); // tag
        w.writeInt16(0);                  // field length
        w.writeUInt8(0x04);               // flags: verify
        w.writeBool(true);                // lock position
        w.writeUInt8(2);                  // the definition's version
        w.writeString(WzString(u"Enter the note"));
    };
    for (const MultilineRecordLayout& c : layouts)
    {
        SCOPED_TRACE(c.name);
        WzDbObjectId block;
        const WzDbObjectId fourth = fillBlock(wide((std::string("FOUR ") + c.name).c_str()).chars(), block);
        {
            const WzDbAttributeDefinitionPtr p =
                checkedCast<WzDbAttributeDefinition>(fourth.openOrThrow(WzDb::kForWrite).get());
            setTextData(p.get());
            WzUInt8Array bytes;
            KindDwgFiler w(WzDbFiler::FileFiler, 33, m_pDb.get());
            w.openWrite(bytes);
            p->WzDbText::writeDwgFields(&w);
            writeTail(w, c);
            w.closeWrite();

            KindDwgFiler r(WzDbFiler::FileFiler, 33, m_pDb.get());
            r.openRead(bytes);
            ASSERT_EQ(p->readDwgFields(&r), eOk);
            // Every field was taken: what is left is the last byte's padding.
            EXPECT_LT(r.bitsLeft(), 8u);
            WzDbAttributeImpl* a = attr(p.get());
            EXPECT_EQ(a->m_mtextType, 4);
            EXPECT_EQ(a->m_version, 3);
            EXPECT_EQ(a->m_flags, 0x14);
            EXPECT_EQ(a->m_fieldLength, 0);
            EXPECT_EQ(p->prompt(), WzString(u"Enter the note"));
            EXPECT_EQ(static_cast<WzDbAttributeDefinitionImpl*>(a)->m_definitionVersion, 2);
            EXPECT_EQ(a->m_annotativeAppId, c.annotative ? application : WzDbObjectId());
            const WzDbMText* pMText = a->embeddedMText();
            ASSERT_TRUE(pMText);
            EXPECT_EQ(pMText->contents(), kEmbeddedContents);
            EXPECT_TRUE(pMText->location().isEqualTo(kEmbeddedAt));
            EXPECT_EQ(pMText->attachment(), 1);
            EXPECT_DOUBLE_EQ(pMText->textHeight(), 2.0);
            EXPECT_DOUBLE_EQ(static_cast<const WzDbMTextImpl*>(WzDbObjectImpl::getImpl(pMText))->m_width, 12.0);
            EXPECT_DOUBLE_EQ(pMText->lineSpacingFactor(), 1.25);
            EXPECT_EQ(pMText->textStyle(), style);
            EXPECT_EQ(pMText->columnType(), c.columnType);
            if (c.columnType != 0)
            {
                EXPECT_EQ(pMText->columnCount(), 2);
                EXPECT_DOUBLE_EQ(pMText->columnWidth(), 5.0);
            }
            const std::vector<double> heights =
                c.columnType == 2 ? std::vector<double>{3.0, 1.5} : std::vector<double>{};
            EXPECT_EQ(static_cast<const WzDbMTextImpl*>(WzDbObjectImpl::getImpl(pMText))->columns().m_columnHeights, heights);
            // The record's writer gives the same bits back, but for the
            // annotative block, which it files only for an annotative text.
            if (!c.annotative)
            {
                WzUInt8Array written;
                KindDwgFiler again(WzDbFiler::FileFiler, 33, m_pDb.get());
                again.openWrite(written);
                p->writeDwgFields(&again);
                again.closeWrite();
                EXPECT_EQ(written, bytes);
            }

            // The same record through the streams the 2018 loader reads: the
            // data, the strings and the handles apart, each taken whole.
            WzStaticRxObject<TestLoader> loader;
            loader.setDatabase(m_pDb.get());
            loader.setVersion(33, 0);
            WzUInt8Array record;
            WzDwgR24FileSplitStream out;
            out.openWrite(record, &loader);
            out.setSplitMode(true);
            out.setCurrentObject(fourth);
            out.writeObjectType(3);
            p->WzDbText::writeDwgFields(&out);
            writeTail(out, c);
            out.closeWrite();
            WzDwgR24FileSplitStream in;
            in.openRead(record, &loader);
            in.setDataEnd(out.dataEnd());
            ASSERT_EQ(in.readObjectType(), 3);
            in.partition();
            in.setCurrentObject(fourth);
            ASSERT_EQ(p->readDwgFields(&in), eOk);
            EXPECT_EQ(in.bitsLeft(), 0u);
            EXPECT_EQ(in.stringStream()->bitsLeft(), 0u);
            EXPECT_LT(in.referenceBitsLeft(), 8u);
            EXPECT_EQ(p->tag(), WzString(u"NOTE"));
            EXPECT_EQ(p->prompt(), WzString(u"Enter the note"));
            EXPECT_EQ(attr(p.get())->m_annotativeAppId, c.annotative ? application : WzDbObjectId());
            ASSERT_TRUE(attr(p.get())->embeddedMText());
            EXPECT_EQ(attr(p.get())->embeddedMText()->contents(), kEmbeddedContents);
            EXPECT_EQ(attr(p.get())->embeddedMText()->textStyle(), style);
        }
        composeAfterLoad(block, 33);
        EXPECT_EQ(listedTags(block), (std::vector<std::string>{"A", "B", "C", "NOTE"}));
        {
            const WzDbObjectPtr p = fourth.openOrThrow(WzDb::kForRead);
            const WzDbMText* pMText = attr(p.get())->embeddedMText();
            ASSERT_TRUE(pMText);
            EXPECT_EQ(pMText->contents(), kEmbeddedContents);
            EXPECT_TRUE(pMText->location().isEqualTo(kEmbeddedAt));
        }
    }

    // The DXF twin of the plain record.
    WzDbObjectId dxfBlock;
    const WzDbObjectId dxfFourth = fillBlock(u"FOUR_DXF", dxfBlock);
    {
        const WzDbAttributeDefinitionPtr p =
            checkedCast<WzDbAttributeDefinition>(dxfFourth.openOrThrow(WzDb::kForWrite).get());
        char owner[32];
        std::snprintf(owner, sizeof owner, "330\n%llX\n", static_cast<unsigned long long>(dxfBlock.handleRef().value()));
        const std::string groups = owner + std::string("100\nAcDbEntity\n8\n0\n100\nAcDbText\n10\n3\n20\n-4\n30\n0\n40\n2\n"
                                   "1\nfirst\\Psecond\n100\nAcDbAttributeDefinition\n3\nEnter the note\n2\nNOTE\n"
                                   "70\n4\n280\n1\n71\n4\n72\n0\n11\n0\n21\n0\n31\n0\n101\nEmbedded Object\n"
                                   "10\n3\n20\n-2\n30\n0\n40\n2\n41\n12\n46\n0\n71\n1\n72\n5\n1\nfirst\\P{\\Lsecond}\n"
                                   "73\n1\n44\n1.25\n");
        ASSERT_EQ(curve_test::CurveTest::readDxfText(p.get(), groups, 33, m_pDb.get()), eOk);
        EXPECT_EQ(p->ownerId(), dxfBlock);
    }
    composeAfterLoad(dxfBlock, 33);
    EXPECT_EQ(listedTags(dxfBlock), (std::vector<std::string>{"A", "B", "C", "NOTE"}));
    {
        const WzDbObjectPtr p = dxfFourth.openOrThrow(WzDb::kForRead);
        const WzDbAttributeImpl* a = attr(p.get());
        ASSERT_TRUE(a->embeddedMText());
        EXPECT_EQ(a->embeddedMText()->contents(), kEmbeddedContents);
        EXPECT_TRUE(a->embeddedMText()->location().isEqualTo(kEmbeddedAt));
        EXPECT_EQ(a->m_flags, 0x14);
        EXPECT_EQ(checkedCast<WzDbAttributeDefinition>(p.get())->prompt(), WzString(u"Enter the note"));
    }

    // Saved for 2013 the multiline definition becomes one per line, and the
    // load puts it together again among the other three.
    {
        WzDbObjectPtr pObject = dxfBlock.openOrThrow(WzDb::kForWrite);
        static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pObject.get()))
            ->decomposeForSave(pObject.get(), 0, 31);
    }
    EXPECT_EQ(listedTags(dxfBlock), (std::vector<std::string>{"A", "B", "C", "NOTE_001", "NOTE_002"}));
    {
        // The load reads the block's entities anew: none is converted yet.
        const WzDbObjectPtr pObject = dxfBlock.openOrThrow(WzDb::kForRead);
        for (WzDbObjectIteratorPtr it = checkedCast<WzDbBlockTableRecord>(pObject.get())->newIterator(); !it->done();
             it->step())
            it->objectId().stub()->clearFlags(WzDbStub::kConverted);
    }
    composeAfterLoad(dxfBlock, 31);
    EXPECT_EQ(listedTags(dxfBlock), (std::vector<std::string>{"A", "B", "C", "NOTE"}));
    const WzDbObjectPtr p = dxfFourth.openOrThrow(WzDb::kForRead);
    ASSERT_TRUE(attr(p.get())->embeddedMText());
    EXPECT_EQ(attr(p.get())->embeddedMText()->contents(), kEmbeddedContents);
    EXPECT_EQ(m_recorder.m_texts, std::vector<std::string>{});
}

// The block of four made through the definitions' own operations, one made
// multiline with its embedded text, filed by the 2018 DWG record writer
// (data, strings and handles apart, as the 2018 loader reads them) and by
// the 2018 DXF writer, and read into a block of four fresh definitions: the
// block lists the same four with the same fields and the same embedded
// text, and so it does for the DXF read filed once more as a 2018 DWG
// record.
TEST_F(MultilineBlockOfFourTest, ABlockFiledByThe2018WritersReadsBackWithItsFourDefinitions)
{
    WzDbObjectId source;
    const WzDbObjectId fourth = fillBlock(u"FOUR SOURCE", source);
    {
        const WzDbAttributeDefinitionPtr p =
            checkedCast<WzDbAttributeDefinition>(fourth.openOrThrow(WzDb::kForWrite).get());
        setTextData(p.get());
        p->setTag(WzString(u"NOTE"));
        p->setPrompt(WzString(u"Enter the note"));
        attr(p.get())->m_flags |= 0x04; // verify
        p->setLockPositionInBlock(true);
        p->buildMTextAttribute();
        p->mtextAttribute()->setContents(kEmbeddedContents);
    }
    std::vector<WzDbObjectId> sources;
    {
        const WzDbObjectPtr pObject = source.openOrThrow(WzDb::kForRead);
        for (WzDbObjectIteratorPtr it = checkedCast<WzDbBlockTableRecord>(pObject.get())->newIterator();
             !it->done(); it->step())
            sources.push_back(it->objectId());
    }
    ASSERT_EQ(sources.size(), 4u);
    // What a definition holds that the files must keep.
    struct Filed
    {
        std::string tag, prompt, text;
        int flags;
        bool multiline;
        std::string contents;
        WzGePoint3d position, location;
        bool operator==(const Filed&) const = default;
    };
    const auto filed = [](const WzDbObjectId& id) {
        const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead);
        const auto* p = checkedCast<WzDbAttributeDefinition>(pObject.get()).get();
        const WzDbAttributeImpl* a = attr(p);
        const WzDbMText* pMText = a->embeddedMText();
        return Filed{narrowed(p->tag()), narrowed(p->prompt()), narrowed(p->textString()), int(a->m_flags),
                     p->isMTextAttribute(), pMText ? narrowed(pMText->contents()) : std::string(), p->position(),
                     pMText ? pMText->location() : WzGePoint3d::kOrigin};
    };
    std::vector<Filed> expected;
    for (const WzDbObjectId& id : sources) expected.push_back(filed(id));
    ASSERT_TRUE(expected[3].multiline);
    ASSERT_EQ(expected[3].contents, narrowed(kEmbeddedContents));

    WzStaticRxObject<TestLoader> loader;
    loader.setDatabase(m_pDb.get());
    loader.setVersion(33, 0);
    // The DWG record of one definition read over another.
    const auto throughDwg = [&](const WzDbObjectId& from, const WzDbObjectId& to) {
        const WzDbObjectPtr pFrom = from.openOrThrow(WzDb::kForRead);
        WzUInt8Array record;
        WzDwgR24FileSplitStream out;
        out.openWrite(record, &loader);
        out.setSplitMode(true);
        out.setCurrentObject(from);
        pFrom->writeDwgFields(&out);
        out.closeWrite();
        const WzDbObjectPtr pTo = to.openOrThrow(WzDb::kForWrite);
        WzDwgR24FileSplitStream in;
        in.openRead(record, &loader);
        in.setDataEnd(out.dataEnd());
        in.partition();
        in.setCurrentObject(to);
        ASSERT_EQ(pTo->readDwgFields(&in), eOk);
        EXPECT_EQ(in.bitsLeft(), 0u);
        EXPECT_EQ(in.stringStream()->bitsLeft(), 0u);
        EXPECT_LT(in.referenceBitsLeft(), 8u);
    };
    // The DXF groups of one definition read over another, with the owner
    // and handle of the one read.
    const auto throughDxf = [&](const WzDbObjectId& from, const WzDbObjectId& to, const WzDbObjectId& block) {
        std::string groups;
        {
            const WzDbObjectPtr pFrom = from.openOrThrow(WzDb::kForRead);
            groups = curve_test::CurveTest::writtenDxfText(pFrom.get(), 33, false, m_pDb.get());
        }
        std::string kept;
        for (std::size_t at = 0; at < groups.size();)
        {
            std::size_t codeEnd = groups.find('\n', at);
            std::size_t valueEnd = codeEnd == std::string::npos ? codeEnd : groups.find('\n', codeEnd + 1);
            if (valueEnd == std::string::npos) valueEnd = groups.size() - 1;
            std::string code = groups.substr(at, codeEnd - at);
            code.erase(0, code.find_first_not_of(' '));
            if (!code.empty() && code.back() == '\r') code.pop_back();
            if (code != "5" && code != "330") kept += groups.substr(at, valueEnd + 1 - at);
            at = valueEnd + 1;
        }
        char owner[32];
        std::snprintf(owner, sizeof owner, "330\n%llX\n",
                      static_cast<unsigned long long>(block.handleRef().value()));
        const WzDbObjectPtr pTo = to.openOrThrow(WzDb::kForWrite);
        ASSERT_EQ(curve_test::CurveTest::readDxfText(pTo.get(), owner + kept, 33, m_pDb.get()), eOk) << kept;
    };
    enum class Route
    {
        kDwg,
        kDxf,
        kDxfThenDwg
    };
    const struct
    {
        const char16_t* name;
        Route route;
    } routes[] = {{u"FOUR BY DWG", Route::kDwg}, {u"FOUR BY DXF", Route::kDxf}, {u"FOUR BY DXF THEN DWG", Route::kDxfThenDwg}};
    for (const auto& c : routes)
    {
        SCOPED_TRACE(narrowed(WzString(c.name)));
        // Four fresh definitions, read from the source block's in order.
        const auto freshBlock = [&](const WzString& name, std::vector<WzDbObjectId>& ids) {
            const WzDbObjectId block = addBlock(name.chars(), WzGePoint3d::kOrigin, false);
            WzDbObjectPtr pObject = block.openOrThrow(WzDb::kForWrite);
            for (int i = 0; i < 4; ++i)
            {
                const WzSmartPtr<WzDbAttributeDefinition> p = WzDbAttributeDefinition::createObject();
                ids.push_back(checkedCast<WzDbBlockTableRecord>(pObject.get())->appendEntity(p.get()));
            }
            return block;
        };
        std::vector<WzDbObjectId> read;
        const WzDbObjectId block = freshBlock(WzString(c.name), read);
        std::vector<WzDbObjectId> between;
        const WzDbObjectId betweenBlock =
            c.route == Route::kDxfThenDwg ? freshBlock(WzString(c.name) + WzString(u" DXF"), between) : WzDbObjectId();
        for (std::size_t i = 0; i < 4; ++i)
        {
            if (c.route == Route::kDwg) throughDwg(sources[i], read[i]);
            if (c.route == Route::kDxf) throughDxf(sources[i], read[i], block);
            if (c.route == Route::kDxfThenDwg)
            {
                throughDxf(sources[i], between[i], betweenBlock);
                throughDwg(between[i], read[i]);
            }
        }
        composeAfterLoad(block, 33);
        EXPECT_EQ(listedTags(block), (std::vector<std::string>{"A", "B", "C", "NOTE"}));
        for (std::size_t i = 0; i < 4; ++i)
        {
            const Filed back = filed(read[i]);
            EXPECT_TRUE(back == expected[i]) << i << ": " << back.tag << " '" << back.contents << "' "
                                             << back.flags << " " << back.multiline;
        }
    }
    EXPECT_EQ(m_recorder.m_texts, std::vector<std::string>{});
}

} // namespace multiline_attribute_test
