// The DWG, DXF and R12 DXF forms of attributes and attribute definitions:
// the version bytes and the lock flag by release, the 2018 type byte (a
// multiline attribute keeps its text part), the meaning of groups 71 and 72
// before and after 2018, the elevation groups of R12 files, and the fields
// through every filer kind.

#include "TextFixture.h"

#include <string>

#include "database/filing/WzDxfGroupFiler.h"
#include "database/mtext/WzDbMText.h"
#include "database/text/WzDbAttribute.h"

namespace attribute_filing_test
{
using common_data_test::KindDwgFiler;
using text_test::TextTest;

class AttributeFilingTest : public TextTest
{
protected:
    WzDbAttributePtr newAttribute() { return resident(WzDbAttribute::createObject()); }
    WzDbAttributeDefinitionPtr newDefinition() { return resident(WzDbAttributeDefinition::createObject()); }
    static WzDbAttributeImpl* attr(const WzDbText* p)
    {
        return static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(p));
    }
    void fill(WzDbText* p)
    {
        p->setHeight(1.5);
        p->setTextString(WzString(u"value"));
        p->setTextStyle(m_other);
        p->setVerticalMode(2);
        p->setHorizontalMode(1);
        WzDbAttributeImpl* a = attr(p);
        a->m_tag = WzString(u"TAG");
        a->m_fieldLength = 7;
        a->m_flags = 0x1F;
        a->m_version = 3;
    }
};

TEST_F(AttributeFilingTest, DwgRecordsRoundTripByRelease)
{
    for (int version : {19, 23, 25, 27, 29, 31, 33})
    {
        WzDbAttributeDefinitionPtr p = newDefinition();
        fill(p.get());
        p->setPrompt(WzString(u"Enter"));
        static_cast<WzDbAttributeDefinitionImpl*>(attr(p.get()))->m_definitionVersion = 2;
        WzDbAttributeDefinitionPtr q = newDefinition();
        ASSERT_EQ(readDwg(q.get(), dwgBytes(p.get(), WzDbFiler::FileFiler, version), WzDbFiler::FileFiler, version),
                  eOk)
            << version;
        EXPECT_EQ(q->tag(), WzString(u"TAG")) << version;
        EXPECT_EQ(q->prompt(), WzString(u"Enter")) << version;
        EXPECT_EQ(q->fieldLength(), 7) << version;
        EXPECT_EQ(q->textString(), WzString(u"value")) << version;
        EXPECT_EQ(q->verticalMode(), 2);
        // The lock flag travels from 2007 on, the version bytes from 2010 on.
        EXPECT_EQ(attr(q.get())->m_flags, version > 25 ? 0x1F : 0x0F) << version;
        EXPECT_EQ(attr(q.get())->m_version, version > 27 ? 3 : 0) << version;
        EXPECT_EQ(static_cast<WzDbAttributeDefinitionImpl*>(attr(q.get()))->m_definitionVersion, version > 27 ? 2 : 0);
    }
}

// Tags and prompts of older files are 8-bit text in the drawing's code page:
// characters the system's page would write as other bytes ("é" is 0xE9 there,
// "й" in a 1251 drawing) and characters the page lacks come back as they were.
TEST_F(AttributeFilingTest, OlderDwgTagsAndPromptsReadBackInTheDrawingsCodePage)
{
    m_pDb->impl()->m_DWGCODEPAGE = kCodePageAnsi1251;
    for (int version : {19, 23, 25})
    {
        WzDbAttributeDefinitionPtr p = newDefinition();
        fill(p.get());
        attr(p.get())->m_tag = WzString(u"\u0422\u0415\u0413");
        p->setPrompt(WzString(u"caf\u00E9 \u0414\u4E2D"));
        WzDbAttributeDefinitionPtr q = newDefinition();
        ASSERT_EQ(readDwg(q.get(), dwgBytes(p.get(), WzDbFiler::FileFiler, version), WzDbFiler::FileFiler, version),
                  eOk)
            << version;
        EXPECT_EQ(q->tag(), WzString(u"\u0422\u0415\u0413")) << version;
        EXPECT_EQ(q->prompt(), WzString(u"caf\u00E9 \u0414\u4E2D")) << version;
    }
    m_pDb->impl()->m_DWGCODEPAGE = kCodePageAnsi1252;
}

TEST_F(AttributeFilingTest, OlderDwgLeavesTheLockFlagAlone)
{
    WzDbAttributePtr p = newAttribute();
    fill(p.get());
    WzDbAttributePtr q = newAttribute();
    attr(q.get())->m_flags = 0x10;
    ASSERT_EQ(readDwg(q.get(), dwgBytes(p.get(), WzDbFiler::FileFiler, 25), WzDbFiler::FileFiler, 25), eOk);
    EXPECT_TRUE(q->lockPositionInBlock());
    attr(p.get())->m_flags = 0x01;
    ASSERT_EQ(readDwg(q.get(), dwgBytes(p.get(), WzDbFiler::FileFiler, 27), WzDbFiler::FileFiler, 27), eOk);
    EXPECT_FALSE(q->lockPositionInBlock());
    EXPECT_TRUE(q->isInvisible());
}

// A 2018 record of type 1 drops a multiline text left from before; another
// type reads a multiline text next, and bytes that are none damage the record.
TEST_F(AttributeFilingTest, The2018TypeByteDecidesTheForm)
{
    WzDbAttributePtr p = newAttribute();
    fill(p.get());
    WzDbAttributePtr q = newAttribute();
    attr(q.get())->m_pMText = WzRxObjectPtr(WzDbText::createObject());
    ASSERT_EQ(readDwg(q.get(), dwgBytes(p.get(), WzDbFiler::FileFiler, 33), WzDbFiler::FileFiler, 33), eOk);
    EXPECT_FALSE(q->isMTextAttribute());
    EXPECT_EQ(attr(q.get())->m_mtextType, 1);
    EXPECT_EQ(q->tag(), WzString(u"TAG"));

    // Hand-made: the text part of p, version byte, type 2, then a string
    // where the multiline text's fields belong.
    WzUInt8Array bytes;
    {
        KindDwgFiler w(WzDbFiler::FileFiler, 33, m_pDb.get());
        w.openWrite(bytes);
        p->WzDbText::writeDwgFields(&w);
        w.writeUInt8(0);
        w.writeUInt8(2);
        w.writeString(WzString(u"not a tag"));
        w.closeWrite();
    }
    WzDbAttributePtr r = newAttribute();
    WzResult result = eOk;
    const int thrown = text_test::thrownCode([&] { result = readDwg(r.get(), bytes, WzDbFiler::FileFiler, 33); });
    EXPECT_TRUE(thrown != eOk || result != eOk);
    EXPECT_EQ(r->textString(), WzString(u"value"));
    EXPECT_TRUE(r->tag().isEmpty());
}

TEST_F(AttributeFilingTest, DxfGroups71And72ChangeMeaningIn2018)
{
    const std::string groups = "100\nAcDbEntity\n8\n0\n100\nAcDbText\n10\n1\n20\n2\n30\n0\n40\n1\n1\nv\n"
                               "100\nAcDbAttribute\n2\nT\n70\n9\n71\n4\n72\n2\n73\n5\n74\n3\n280\n1\n";
    WzDbAttributePtr p = newAttribute();
    ASSERT_EQ(readDxf(p.get(), groups, 31), eOk);
    EXPECT_EQ(rec(p.get())->m_generationFlags, 4);
    EXPECT_EQ(rec(p.get())->m_horizontalMode, 2);
    EXPECT_EQ(attr(p.get())->m_mtextType, 1);
    EXPECT_EQ(p->fieldLength(), 5);
    EXPECT_EQ(p->verticalMode(), 3);
    EXPECT_EQ(attr(p.get())->m_flags, 0x19);
    WzDbAttributePtr q = newAttribute();
    ASSERT_EQ(readDxf(q.get(), groups, 33), eOk);
    EXPECT_EQ(rec(q.get())->m_generationFlags, 0);
    EXPECT_EQ(rec(q.get())->m_horizontalMode, 0);
    EXPECT_EQ(attr(q.get())->m_mtextType, 4);
    EXPECT_EQ(q->tag(), WzString(u"T"));
}

TEST_F(AttributeFilingTest, DxfEmbeddedMultilineGroupsAreRead)
{
    wzDbRegisterClass(WzDbClass::AcDbMText);
    WzDbAttributeDefinitionPtr p = newDefinition();
    ASSERT_EQ(readDxf(p.get(),
                      "100\nAcDbEntity\n8\n0\n100\nAcDbText\n10\n1\n20\n2\n30\n0\n40\n1\n1\nv\n"
                      "100\nAcDbAttributeDefinition\n3\nask\n2\nT\n70\n0\n71\n4\n72\n0\n11\n1\n21\n2\n31\n0\n"
                      "101\nEmbedded Object\n10\n5\n20\n5\n30\n0\n40\n2\n1\nmultiline\n",
                      33),
              eOk);
    EXPECT_EQ(p->prompt(), WzString(u"ask"));
    EXPECT_EQ(p->textString(), WzString(u"v"));
    EXPECT_EQ(rec(p.get())->m_height, 1.0);
    EXPECT_EQ(attr(p.get())->m_mtextType, 4);
    ASSERT_TRUE(p->isMTextAttribute());
    EXPECT_EQ(p->mtextAttribute()->contents(), WzString(u"multiline"));
    wzDbUnregisterClass(WzDbClass::AcDbMText);
}

TEST_F(AttributeFilingTest, DxfOutputReadsBack)
{
    for (int version : {23, 33})
    {
        WzDbAttributeDefinitionPtr p = newDefinition();
        fill(p.get());
        p->setPrompt(WzString(u"Enter"));
        const std::string written = writtenDxf(p.get(), version);
        EXPECT_EQ(groupValues(written, 100),
                  (std::vector<std::string>{"AcDbEntity", "AcDbText", "AcDbAttributeDefinition"}));
        WzDbAttributeDefinitionPtr q = newDefinition();
        ASSERT_EQ(readDxf(q.get(), written, version), eOk) << written;
        EXPECT_EQ(q->tag(), WzString(u"TAG"));
        EXPECT_EQ(q->prompt(), WzString(u"Enter"));
        EXPECT_EQ(q->verticalMode(), 2);
        // The lock flag is written from 2007 on.
        EXPECT_EQ(attr(q.get())->m_flags, version > 25 ? 0x1F : 0x0F);
        EXPECT_EQ(q->horizontalMode(), 1);
    }
}

TEST_F(AttributeFilingTest, R12ElevationGroupsAndTheLockFlag)
{
    struct Case
    {
        const char* groups;
        double elevation;
    } cases[] = {
        {"10\n1\n20\n2\n30\n5\n", 5.0},
        {"10\n1\n20\n2\n38\n2\n", 2.0},
        {"10\n1\n20\n2\n30\n5\n38\n2\n", 5.0},
        {"10\n1\n20\n2\n30\n5\n11\n3\n21\n4\n31\n6\n", 6.0},
    };
    for (const auto& c : cases)
    {
        WzDbAttributePtr p = newAttribute();
        attr(p.get())->m_flags = 0x10;
        ASSERT_EQ(readDxf(p.get(), std::string("8\n0\n") + c.groups + "40\n0\n1\nv\n2\nT\n70\n1\n73\n4\n74\n1\n", 12),
                  eOk)
            << c.groups;
        EXPECT_EQ(rec(p.get())->m_elevation, c.elevation) << c.groups;
        EXPECT_FALSE(p->lockPositionInBlock());
        EXPECT_TRUE(p->isInvisible());
        EXPECT_EQ(p->fieldLength(), 4);
        EXPECT_EQ(p->verticalMode(), 1);
        EXPECT_EQ(rec(p.get())->m_height, m_pDb->getTEXTSIZE());
    }
    // The R12 output keeps 73 for the field length: the vertical mode goes in 74.
    WzDbAttributePtr p = newAttribute();
    fill(p.get());
    const std::string written = writtenDxf(p.get(), 15);
    EXPECT_TRUE(groupValues(written, 73).empty());
    EXPECT_EQ(groupValues(written, 74), std::vector<std::string>{"     2"});
    WzDbAttributePtr q = newAttribute();
    ASSERT_EQ(readDxf(q.get(), written, 15), eOk);
    EXPECT_EQ(q->tag(), WzString(u"TAG"));
    EXPECT_EQ(q->verticalMode(), 2);
    EXPECT_EQ(attr(q.get())->m_flags, 0x0F);
}
// Groups of attributes and definitions repeated and out of their order, in
// R12, 2000 and 2018 files: the last of each counts, only the four low flag
// bits come from 70 (the lock bit keeps its value except in R12, which has
// none), 3 is a definition's prompt and an attribute's other group, and 71
// is the mirror bits before 2018 and the type from then on.
TEST_F(AttributeFilingTest, GroupsRepeatedAndOutOfOrderEndWithTheLast)
{
    struct Case
    {
        const char* name;
        int version;
        bool definition;
        std::string groups;
        std::uint8_t flags;  // with the lock bit
        std::int16_t fieldLength;
        std::uint8_t verticalMode;
        const char16_t* prompt;
    };
    const std::string text = "100\nAcDbEntity\n8\n0\n100\nAcDbText\n10\n1\n20\n2\n30\n0\n40\n1\n1\nv\n";
    const Case cases[] = {
        {"R12 attribute", 12, false, "8\n0\n74\n3\n70\n255\n2\nA\n10\n1\n20\n2\n73\n-5\n2\nB\n3\nx\n74\n1\n1\nv\n40\n1\n70\n6\n",
         0x06, -5, 1, u""},
        {"R12 definition", 12, true, "8\n0\n2\nA\n3\nfirst\n70\n1\n10\n1\n20\n2\n3\nsecond\n2\nB\n1\nv\n40\n1\n",
         0x01, 0, 0, u"second"},
        {"2000 attribute", 23, false,
         text + "100\nAcDbAttribute\n280\n1\n70\n255\n2\nA\n74\n2\n73\n9\n2\nB\n71\n4\n", 0x1F, 9, 2, u""},
        {"2018 definition", 33, true,
         text + "100\nAcDbAttributeDefinition\n3\nfirst\n2\nA\n280\n0\n70\n8\n2\nB\n3\nsecond\n71\n1\n74\n3\n",
         0x08, 0, 3, u"second"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzDbTextPtr p = c.definition ? WzDbTextPtr(newDefinition().get()) : WzDbTextPtr(newAttribute().get());
        // The lock bit and the bit above it are set before the read.
        attr(p.get())->m_flags = 0x30;
        WzResult result = eOk;
        ASSERT_EQ(wztest::thrownCode([&] { result = readDxf(p.get(), c.groups, c.version); }), eOk);
        ASSERT_EQ(result, eOk);
        const WzDbAttributeImpl* a = attr(p.get());
        EXPECT_EQ(a->m_tag, WzString(u"B"));
        EXPECT_EQ(a->m_flags, std::uint8_t(0x20 | c.flags)) << int(a->m_flags);
        EXPECT_EQ(a->m_fieldLength, c.fieldLength);
        EXPECT_EQ(a->m_verticalMode, c.verticalMode);
        EXPECT_EQ(a->m_mtextType, 1);
        if (c.definition)
        {
            EXPECT_EQ(static_cast<const WzDbAttributeDefinitionImpl*>(a)->m_prompt, WzString(c.prompt));
        }
    }
}

// Every field of the attribute part (and of a definition's) away from its
// default, through DWG streams of R14, 2007, 2010 and 2018 (file kind), the
// copy and undo kinds, DXF of 2000 and 2018 (file and bag kinds) and the R12
// writer: what a filer carries comes back, the rest keeps the value of the
// record read into.
TEST_F(AttributeFilingTest, AttributeFieldsThroughEveryFilerKind)
{
    enum Carries
    {
        kLength = 1,    // the field length
        kLock = 2,      // the lock flag
        kVersions = 4,  // the version bytes
        kVertical = 8,  // the vertical mode (DWG: the text's own field)
    };
    struct Case
    {
        const char* name;
        int dxf;  // 0 DWG, 1 DXF, 2 the R12 writer
        int version;
        WzDbFiler::Kind kind;
        int carries;
    };
    const Case cases[] = {
        {"R14 file stream", 0, 21, WzDbFiler::FileFiler, kLength | kVertical},
        {"2007 file stream", 0, 27, WzDbFiler::FileFiler, kLength | kLock | kVertical},
        {"2010 file stream", 0, 29, WzDbFiler::FileFiler, kLength | kLock | kVersions | kVertical},
        {"2018 file stream", 0, 33, WzDbFiler::FileFiler, kLength | kLock | kVersions | kVertical},
        {"copy-kind stream", 0, 33, WzDbFiler::CopyFiler, kLength | kLock | kVersions | kVertical},
        {"undo-kind stream", 0, 33, WzDbFiler::UndoFiler, kLength | kLock | kVersions | kVertical},
        {"2000 DXF", 1, 23, WzDbFiler::FileFiler, kVertical},
        {"2018 DXF", 1, 33, WzDbFiler::FileFiler, kLock | kVertical},
        {"2018 DXF bag", 1, 33, WzDbFiler::BagFiler, kLength | kLock | kVertical},
        {"R12 writer", 2, 16, WzDbFiler::FileFiler, kVertical},
    };
    for (bool definition : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (definition ? " (definition)" : " (attribute)"));
            auto make = [&]() -> WzDbTextPtr {
                if (definition) return WzDbTextPtr(newDefinition().get());
                return WzDbTextPtr(newAttribute().get());
            };
            WzDbTextPtr pFrom = make();
            fill(pFrom.get());
            if (definition)
            {
                auto* d = static_cast<WzDbAttributeDefinitionImpl*>(attr(pFrom.get()));
                d->m_prompt = WzString(u"Enter");
                d->m_definitionVersion = 2;
            }
            WzDbTextPtr pTo = make();
            WzDbTextPtr pFresh = make();
            if (c.dxf == 2)
            {
                // An R12 file gives points and normals by coordinate.
                const std::string text = writtenDxf(pFrom.get(), c.version);
                ASSERT_EQ(readDxf(pTo.get(), text, c.version), eOk) << text;
            }
            else if (c.dxf)
            {
                WzDxfGroupFiler f;
                f.setDatabase(m_pDb.get());
                f.setFileVersion(c.version);
                f.setKind(c.kind);
                ASSERT_EQ(wztest::thrownCode([&] { pFrom->writeDxfFields(&f); }), eOk);
                f.seek(0, 0);
                WzResult result = eOk;
                ASSERT_EQ(wztest::thrownCode([&] { result = pTo->readDxfFields(&f); }), eOk);
                ASSERT_EQ(result, eOk);
            }
            else
                ASSERT_EQ(readDwg(pTo.get(), dwgBytes(pFrom.get(), c.kind, c.version), c.kind, c.version), eOk);
            const WzDbAttributeImpl* b = attr(pTo.get());
            auto want = [&](int part) { return attr((c.carries & part) ? pFrom.get() : pFresh.get()); };
            EXPECT_EQ(b->m_tag, WzString(u"TAG"));
            EXPECT_EQ(b->m_flags & 0x0F, 0x0F);
            EXPECT_EQ(b->m_flags & 0x10, want(kLock)->m_flags & 0x10);
            EXPECT_EQ(b->m_fieldLength, want(kLength)->m_fieldLength);
            EXPECT_EQ(b->m_version, want(kVersions)->m_version);
            EXPECT_EQ(b->m_verticalMode, want(kVertical)->m_verticalMode);
            EXPECT_EQ(b->m_mtextType, 1);
            if (!definition) continue;
            const auto* d = static_cast<const WzDbAttributeDefinitionImpl*>(b);
            EXPECT_EQ(d->m_prompt, WzString(u"Enter"));
            EXPECT_EQ(d->m_definitionVersion,
                      static_cast<const WzDbAttributeDefinitionImpl*>(want(kVersions))->m_definitionVersion);
        }
}

} // namespace attribute_filing_test
