// The single-line texts, attributes and attribute definitions of real
// drawings hold what their DXF twins say. The
// twin's groups are read here on their own (not through the engine's DXF
// reader) and every TEXT of the twin is looked up by handle in the drawing
// read from DWG, from the ASCII DXF and, where there is one, from the binary
// DXF: string, points in the text's own coordinates, elevation, height,
// angles, width, style, mirroring, justification, normal and thickness; tag,
// flags, lock, field length and prompt of attributes and definitions. The
// R12 DXF twins (without handles in the older releases) are matched by string
// and position.

#include "../DwgObjectMap.h"
#include "fileio/DwgLoadFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "database/annotation/WzDbBlkRefObjectContextData.h"
#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/annotation/WzDbObjectContextBlkRefPE.h"
#include "database/annotation/WzDbTextObjectContextData.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "fuzz/FuzzDwgStream.h"
#include "database/text/WzDbText.h"
#include "database/text/WzDbTextImpl.h"
#include "runtime/values/WzResBuf.h"

namespace text_twins_test
{
constexpr double kTwinPi = 3.14159265358979323846;

// One record of the twin: its kind and its groups in order.
struct TwinRecord
{
    std::string kind;
    std::vector<std::pair<int, std::string>> groups;
    std::uint64_t handle = 0;

    // The first group of the code in the text's own part (before the
    // attribute's subclass), or nothing.
    std::optional<std::string> text(int code) const
    {
        for (const auto& [c, v] : groups)
        {
            if (c == 100 && (v == "AcDbAttribute" || v == "AcDbAttributeDefinition")) break;
            if (c == 1001) break;
            if (c == code) return v;
        }
        return std::nullopt;
    }
    // The last group of the code in the attribute's part (R12 records have
    // no subclasses: their whole list), or nothing.
    std::optional<std::string> attribute(int code) const
    {
        std::optional<std::string> out;
        bool inPart = kind == "TEXT" ? false : !hasMarkers();
        for (const auto& [c, v] : groups)
        {
            if (c == 100 && (v == "AcDbAttribute" || v == "AcDbAttributeDefinition")) inPart = true;
            if (c == 1001) break;
            if (inPart && c == code) out = v;
        }
        return out;
    }
    bool hasMarkers() const
    {
        for (const auto& [c, v] : groups)
            if (c == 100) return true;
        return false;
    }
    double number(int code, double fallback) const
    {
        const auto v = text(code);
        return v ? std::stod(*v) : fallback;
    }
};

std::vector<TwinRecord> twinTexts(const std::string& path)
{
    const auto& pairs = wztest::readDxfPairs(path);
    std::vector<TwinRecord> out;
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        if (pairs[i].first != 0) continue;
        if (pairs[i].second != "TEXT" && pairs[i].second != "ATTRIB" && pairs[i].second != "ATTDEF") continue;
        TwinRecord r;
        r.kind = pairs[i].second;
        for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j)
        {
            r.groups.push_back(pairs[j]);
            if (pairs[j].first == 5 && r.handle == 0) r.handle = std::stoull(pairs[j].second, nullptr, 16);
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::string upper(std::string s)
{
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The twin's 8-bit text of releases before 2007 is in the drawing's code
// page (Latin here); later twins are UTF-8.
std::string twinString(const std::string& value, bool utf8)
{
    if (utf8) return value;
    std::string out;
    for (unsigned char c : value)
    {
        if (c < 0x80)
            out += char(c);
        else
        {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

struct Form
{
    const char* name;
    WzDbDatabasePtr db;
};

class TextTwinsTest : public DwgLoadFixture
{
protected:
    // The texts of a database by handle (all handles below the seed).
    static std::map<std::uint64_t, WzDbObjectPtr> textsOf(WzDbDatabase* pDb)
    {
        return objectsByHandle(pDb, [](const WzDbObject* p) { return dynamic_cast<const WzDbText*>(p) != nullptr; });
    }

    static void compare(const TwinRecord& twin, const WzDbText* pText, bool utf8, const std::string& where)
    {
        const auto* p = static_cast<const WzDbTextImpl*>(WzDbObjectImpl::getImpl(pText));
        const char* const className = twin.kind == "TEXT"     ? "AcDbText"
                                      : twin.kind == "ATTRIB" ? "AcDbAttribute"
                                                              : "AcDbAttributeDefinition";
        EXPECT_EQ(wztest::narrow(pText->dynamicClass()->className()), className) << where;
        EXPECT_EQ(wztest::narrow(p->m_textString), twinString(twin.text(1).value_or(""), utf8)) << where;
        const auto near = [&](double ours, double want, const char* what) {
            EXPECT_NEAR(ours, want, 1e-9 * std::max(1.0, std::fabs(want))) << where << " " << what;
        };
        near(p->m_position.x, twin.number(10, 0.0), "x");
        near(p->m_position.y, twin.number(20, 0.0), "y");
        // The elevation comes from the last point group.
        const bool hasAlignment = twin.text(11).has_value();
        const double z = hasAlignment && twin.text(31) ? twin.number(31, 0.0) : twin.number(30, twin.number(38, 0.0));
        near(p->m_elevation, z, "elevation");
        if (hasAlignment)
        {
            near(p->m_alignmentPoint.x, twin.number(11, 0.0), "alignment x");
            near(p->m_alignmentPoint.y, twin.number(21, 0.0), "alignment y");
        }
        near(p->m_height, twin.number(40, 0.0), "height");
        near(p->m_rotation, twin.number(50, 0.0) * kTwinPi / 180.0, "rotation");
        near(p->m_widthFactor, twin.number(41, 1.0), "width");
        near(p->m_oblique, twin.number(51, 0.0) * kTwinPi / 180.0, "oblique");
        near(p->m_thickness, twin.number(39, 0.0), "thickness");
        near(p->m_normal.x, twin.number(210, 0.0), "normal x");
        near(p->m_normal.y, twin.number(220, 0.0), "normal y");
        near(p->m_normal.z, twin.number(230, 1.0), "normal z");
        EXPECT_EQ(p->m_generationFlags, int(twin.number(71, 0.0))) << where;
        EXPECT_EQ(p->m_horizontalMode, int(twin.number(72, 0.0))) << where;
        if (twin.kind == "TEXT")
        {
            EXPECT_EQ(p->m_verticalMode, int(twin.number(73, 0.0))) << where;
        }
        else
        {
            const auto* a = static_cast<const WzDbAttributeImpl*>(p);
            const auto v = twin.attribute(74);
            EXPECT_EQ(p->m_verticalMode, v ? std::stoi(*v) : 0) << where;
            EXPECT_EQ(wztest::narrow(a->m_tag), twin.attribute(2).value_or("")) << where;
            EXPECT_EQ(a->m_flags & 0x0F, std::stoi(twin.attribute(70).value_or("0"))) << where;
            if (const auto lock = twin.attribute(280))
            {
                EXPECT_EQ((a->m_flags & 0x10) != 0, *lock != "0") << where;
            }
            if (const auto length = twin.attribute(73))
            {
                EXPECT_EQ(a->m_fieldLength, std::stoi(*length)) << where;
            }
            if (twin.kind == "ATTDEF")
            {
                EXPECT_EQ(wztest::narrow(static_cast<const WzDbAttributeDefinitionImpl*>(p)->m_prompt),
                          twin.attribute(3).value_or(""))
                    << where;
            }
        }
        WzDbDatabase* pDb = p->m_pDatabase;
        ASSERT_TRUE(pDb) << where;
        const WzDbObjectId style = p->m_textStyleId.isNull() ? pDb->firstTextStyleId() : p->m_textStyleId;
        if (const auto name = twin.text(7))
        {
            EXPECT_EQ(upper(wztest::narrow(symbolRecordName(style))), upper(*name)) << where;
        }
        else
        {
            EXPECT_EQ(style, pDb->firstTextStyleId()) << where;
        }
    }
};
WZTEST_SUITE_SHARES_DRAWINGS(TextTwinsTest);

TEST_F(TextTwinsTest, TextsOfDwgAndDxfEqualTheirDxfTwinByHandle)
{
    const char* const names[] = {"example_r13",  "example_r14",     "example_2000",      "example_2004",
                                 "example_2007", "example_2010",    "example_2013",      "example_2018",
                                 "2010/gh209_1", "2000/entities-2d", "2000/entities-3d", "sample_2000",
                                 "sample_2018",  "2018/LiveSection1", "2000/TS1"};
    int compared = 0;
    for (const char* name : names)
    {
        const std::string base = testdata() + "/drawings/" + name;
        SCOPED_TRACE(name);
        const std::vector<TwinRecord> twins = twinTexts(base + ".dxf");
        ASSERT_FALSE(twins.empty());
        const auto version = wztest::readDxfPairs(base + ".dxf");
        std::string acadver;
        for (std::size_t i = 0; i + 1 < version.size(); ++i)
            if (version[i].second == "$ACADVER") acadver = version[i + 1].second;
        const bool utf8 = acadver >= "AC1021";
        std::vector<Form> forms = {{"dwg", sharedRead(base + ".dwg")}, {"dxf", sharedRead(base + ".dxf")}};
        if (std::filesystem::exists(base + ".dxfb")) forms.push_back({"dxfb", sharedRead(base + ".dxfb")});
        for (const Form& form : forms)
        {
            ASSERT_TRUE(form.db) << form.name;
            const auto texts = textsOf(form.db.get());
            // Every text read has its twin.
            for (const auto& [handle, pText] : texts)
            {
                EXPECT_TRUE(std::any_of(twins.begin(), twins.end(),
                                        [h = handle](const TwinRecord& t) { return t.handle == h; }))
                    << name << "." << form.name << " handle " << handle;
            }
            for (const TwinRecord& twin : twins)
            {
                const std::string where = std::string(name) + "." + form.name + " handle " + std::to_string(twin.handle);
                const auto it = texts.find(twin.handle);
                // The binary twin of 2018 was saved from a smaller drawing.
                if (it == texts.end() && std::string(form.name) == "dxfb") continue;
                ASSERT_NE(it, texts.end()) << where;
                compare(twin, static_cast<const WzDbText*>(it->second.get()), utf8, where);
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 120);
}

// The lock flag of a 2000 drawing travels as "AcDbAttr" data: after loading
// the two definitions and the attribute that carry it are locked (the
// property list says LockPosition -1) and the data is gone; none of them
// became a multiline attribute.
TEST_F(TextTwinsTest, TheLockFlagOfTs1ComesFromItsAttrData)
{
    for (const char* ext : {".dwg", ".dxf"})
    {
        WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/2000/TS1" + ext);
        ASSERT_TRUE(pDb) << ext;
        for (std::uint64_t handle : {0x14Bu, 0x15Bu, 0x162u})
        {
            WzDbObjectPtr pObject = pDb->getObjectId(false, WzDbHandle(handle)).open(WzDb::kForRead);
            const auto* pText = dynamic_cast<WzDbText*>(pObject.get());
            ASSERT_TRUE(pText) << ext << " " << handle;
            const auto* a = static_cast<const WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(pText));
            EXPECT_TRUE(a->m_flags & WzDbAttributeImpl::kLockPosition) << ext << " " << handle;
            EXPECT_FALSE(a->m_pMText) << ext << " " << handle;
            EXPECT_FALSE(pText->xData(WzString(u"AcDbAttr"))) << ext << " " << handle;
        }
    }
}

// The 2018 twin of TS1 holds the same attributes in the 2018 form: they
// read single-line, and written again as 2018 they say so.
TEST_F(TextTwinsTest, Ts1Of2018ReadsItsAttributesSingleLine)
{
    WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/2018/TS1.dxf");
    ASSERT_TRUE(pDb);
    for (std::uint64_t handle : {0x14Bu, 0x15Bu, 0x162u})
    {
        WzDbObjectPtr pObject = pDb->getObjectId(false, WzDbHandle(handle)).open(WzDb::kForRead);
        const auto* pText = dynamic_cast<WzDbText*>(pObject.get());
        ASSERT_TRUE(pText) << handle;
        const auto* a = static_cast<const WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(pText));
        EXPECT_FALSE(a->m_pMText) << handle;
        EXPECT_EQ(a->m_mtextType, 1) << handle;
        EXPECT_FALSE(a->m_tag.isEmpty()) << handle;
    }
}

// Reference 160 of TS1 with its block's base point moved to (2, 3, 0) and
// 1:50 added: its attribute's data at 1:50 lies where the reference at 1:50
// draws the attribute's definition; on a locked layer the attribute gets no
// data for another scale; making 1:50 the default and removing it reach it.
TEST_F(TextTwinsTest, AtANewScaleTs1sAttributeLandsWhereItsDefinitionDraws)
{
    const WzDbDatabasePtr pDb = read(testdata() + "/drawings/2000/TS1.dwg");
    ASSERT_TRUE(pDb);
    const WzDbObjectId referenceId = pDb->getObjectId(false, WzDbHandle(0x160));
    const WzDbObjectId attributeId = pDb->getObjectId(false, WzDbHandle(0x162));
    const WzDbObjectId definitionId = pDb->getObjectId(false, WzDbHandle(0x15B));
    const WzDbObjectPtr pReferenceObject = referenceId.openOrThrow(WzDb::kForWrite);
    auto* pReference = dynamic_cast<WzDbBlockReference*>(pReferenceObject.get());
    ASSERT_TRUE(pReference);
    {
        WzDbObjectPtr pBlock = pReference->blockTableRecord().openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pBlock.get())->setOrigin(WzGePoint3d(2.0, 3.0, 0.0));
    }
    WzDbAnnotationScaleCollection* pScales = annotationScaleCollection(pDb.get());
    ASSERT_TRUE(pScales);
    auto scaleNamed = [&](const char16_t* name, double drawingUnits) {
        if (!pScales->hasContext(WzString(name)))
        {
            const WzDbAnnotationScalePtr pNew = WzDbAnnotationScale::createObject();
            pNew->setName(WzString(name));
            pNew->setPaperUnits(1.0);
            pNew->setDrawingUnits(drawingUnits);
            pScales->addContext(pNew.get());
        }
        return checkedCast<WzDbAnnotationScale>(pScales->getContext(WzString(name)).get());
    };
    const WzDbAnnotationScalePtr pOne = scaleNamed(u"1:1", 1.0), pFifty = scaleNamed(u"1:50", 50.0);
    const WzDbAnnotationScalePtr pTwenty = scaleNamed(u"1:20", 20.0);
    const auto pPE = checkedCast<WzDbObjectContextBlkRefPE>(queryObjectContextInterface(pReference).get());
    ASSERT_EQ(pPE->addContext(pReference, pOne.get()), eOk);
    ASSERT_EQ(pPE->addContext(pReference, pFifty.get()), eOk);

    const WzString kScales(kWzAnnotationScalesCollection);
    auto listOf = [&](const WzDbObject* p) {
        const WzDbContextDataSet* pSet = wzContextDataSet(p);
        return pSet ? pSet->findCollection(kScales) : nullptr;
    };
    const auto pReferenceData = tryCast<WzDbBlkRefObjectContextData>(listOf(pReference)->dataFor(pFifty.get()).get());
    ASSERT_TRUE(pReferenceData);
    const WzGeMatrix3d m = static_cast<WzDbBlockReferenceImpl*>(WzDbObjectImpl::getImpl(pReference))
                               ->transformForData(pReferenceData.get());
    WzGePoint3d expected;
    {
        const WzDbObjectPtr pDefinition = definitionId.openOrThrow();
        expected = m.multiplyPoint(checkedCast<WzDbText>(pDefinition.get())->position());
    }
    {
        const WzDbObjectPtr pAttribute = attributeId.openOrThrow();
        const auto pData = tryCast<WzDbTextObjectContextData>(listOf(pAttribute.get())->dataFor(pFifty.get()).get());
        ASSERT_TRUE(pData);
        EXPECT_NEAR(pData->position().x, expected.x, 1e-9);
        EXPECT_NEAR(pData->position().y, expected.y, 1e-9);
    }
    ASSERT_EQ(pPE->setDefaultContext(pReference, pFifty.get()), eOk);
    {
        const WzDbObjectPtr pAttribute = attributeId.openOrThrow();
        EXPECT_TRUE(listOf(pAttribute.get())->dataFor(pFifty.get())->isDefault());
    }
    ASSERT_EQ(pPE->setDefaultContext(pReference, pOne.get()), eOk);
    ASSERT_EQ(pPE->removeContext(pReference, pFifty.get()), eOk);
    {
        const WzDbObjectPtr pAttribute = attributeId.openOrThrow();
        EXPECT_FALSE(listOf(pAttribute.get())->dataFor(pFifty.get()));
    }
    // Its layer locked, the attribute gets no data for 1:20.
    WzDbObjectId layerId;
    {
        const WzDbObjectPtr pAttribute = attributeId.openOrThrow();
        layerId = checkedCast<WzDbEntity>(pAttribute.get())->layerId();
    }
    {
        WzDbObjectPtr pLayer = layerId.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbLayerTableRecord>(pLayer.get())->setIsLocked(true);
    }
    ASSERT_EQ(pPE->addContext(pReference, pTwenty.get()), eOk);
    const WzDbObjectPtr pAttribute = attributeId.openOrThrow();
    EXPECT_FALSE(listOf(pAttribute.get())->dataFor(pTwenty.get()));
}

// A DXF of the R13 form (no twin of another form): its text as its own groups
// hold it, centred by its second point.
TEST_F(TextTwinsTest, AnR13DxfTextHoldsItsGroups)
{
    const std::string path = testdata() + "/drawings/r13/v.dxf";
    const std::vector<TwinRecord> twins = twinTexts(path);
    ASSERT_EQ(twins.size(), 1u);
    WzDbDatabasePtr pDb = sharedRead(path);
    ASSERT_TRUE(pDb);
    const auto texts = textsOf(pDb.get());
    ASSERT_EQ(texts.size(), 1u);
    const auto it = texts.find(twins[0].handle);
    ASSERT_NE(it, texts.end());
    compare(twins[0], static_cast<const WzDbText*>(it->second.get()), false, "r13/v");
    const auto* pText = static_cast<const WzDbText*>(it->second.get());
    EXPECT_EQ(wztest::narrow(pText->textString()), "V");
    EXPECT_EQ(pText->horizontalMode(), 1);
    EXPECT_NEAR(pText->alignmentPoint().x, 7.743707, 1e-12);
    EXPECT_NEAR(pText->position().y, -58.844322, 1e-12);
}

// The drawing the texts are checked against by name: its one text as the
// property list gives it.
TEST_F(TextTwinsTest, TheTextOfTs1IsWhereItsPropertyListPutsIt)
{
    for (const char* ext : {".dwg", ".dxf"})
    {
        WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/2000/TS1" + ext);
        ASSERT_TRUE(pDb) << ext;
        WzDbObjectPtr pObject = pDb->getObjectId(false, WzDbHandle(0x22A)).open(WzDb::kForRead);
        const auto* pText = dynamic_cast<WzDbText*>(pObject.get());
        ASSERT_TRUE(pText) << ext;
        EXPECT_EQ(wztest::narrow(pText->textString()), "some text");
        const WzGePoint3d at = pText->position();
        EXPECT_NEAR(at.x, 24.826, 5e-4);
        EXPECT_NEAR(at.y, 57.7467, 5e-5);
        EXPECT_EQ(at.z, 0.0);
        EXPECT_EQ(pText->height(), 0.2);
        // A text without a style group names the first style by a null id.
        const WzDbObjectId style = pText->textStyle().isNull() ? pDb->firstTextStyleId() : pText->textStyle();
        EXPECT_EQ(wztest::narrow(symbolRecordName(style)), "Standard");
    }
}

// R12 twins: every TEXT read through the R12 readers matches a text of the
// same string and place, and holds the twin's values.
TEST_F(TextTwinsTest, TextsOfR12DxfFilesHoldTheirGroups)
{
    int compared = 0;
    for (const char* name : {"example_r12", "r9/entities", "r10/entities", "r11/entities-2d", "r2.6/entities"})
    {
        SCOPED_TRACE(name);
        const std::string path = testdata() + "/drawings/" + name + ".dxf";
        const std::vector<TwinRecord> twins = twinTexts(path);
        ASSERT_FALSE(twins.empty());
        WzDbDatabasePtr pDb = sharedRead(path);
        ASSERT_TRUE(pDb);
        const auto texts = textsOf(pDb.get());
        for (const TwinRecord& twin : twins)
        {
            const WzDbText* pMatch = nullptr;
            for (const auto& [h, p] : texts)
            {
                const auto* q = static_cast<const WzDbTextImpl*>(WzDbObjectImpl::getImpl(p.get()));
                const bool sameKind = (twin.kind == "TEXT") == (p->dynamicClass()->className() == WzString(u"AcDbText")) &&
                                      (twin.kind == "ATTDEF") ==
                                          (p->dynamicClass()->className() == WzString(u"AcDbAttributeDefinition"));
                if (!sameKind) continue;
                if (twin.handle && h != twin.handle) continue;
                if (std::fabs(q->m_position.x - twin.number(10, 0.0)) > 1e-9 ||
                    std::fabs(q->m_position.y - twin.number(20, 0.0)) > 1e-9)
                    continue;
                if (wztest::narrow(q->m_textString) != twinString(twin.text(1).value_or(""), false)) continue;
                pMatch = static_cast<const WzDbText*>(p.get());
            }
            ASSERT_TRUE(pMatch) << name << " " << twin.text(1).value_or("");
            compare(twin, pMatch, false, std::string(name) + " " + twin.text(1).value_or(""));
            ++compared;
        }
    }
    EXPECT_GT(compared, 40);
}

// Writes the texts, attributes and definitions of three drawings as inputs of
// the curve record fuzz harness into the folder named by WZ_SEED_DIR (run on
// demand with --gtest_also_run_disabled_tests): version byte, class byte, then
// the record from its common data on as the harness's file filer writes it.
TEST_F(TextTwinsTest, DISABLED_WriteFuzzSeeds)
{
    const char* pDir = std::getenv("WZ_SEED_DIR");
    ASSERT_NE(pDir, nullptr);
    const struct
    {
        const char* name;
        const char* seed;
        int version;
    } drawings[] = {{"2000/TS1", "Text2000", 23}, {"2010/gh209_1", "Text2010", 29}, {"example_2018", "Text2018", 33}};
    for (const auto& drawing : drawings)
    {
        const WzDbDatabasePtr db = sharedRead(testdata() + "/drawings/" + drawing.name + ".dwg");
        ASSERT_TRUE(db);
        int n = 0;
        for (const auto& [handle, pObject] : textsOf(db.get()))
        {
            const std::string kind = wztest::narrow(pObject->dynamicClass()->className());
            const char classByte = kind == "AcDbText" ? 0x42 : kind == "AcDbAttribute" ? 0x43 : 0x44;
            WzUInt8Array bytes;
            FuzzDwgStream w;
            w.m_version = drawing.version;
            w.m_pDb = db.get();
            w.openWrite(bytes);
            try
            {
                pObject->writeDwgFields(&w);
            }
            catch (const WzError& e)
            {
                FAIL() << drawing.name << " " << handle << " " << e.code();
            }
            w.closeWrite();
            std::ofstream out(std::string(pDir) + "/" + drawing.seed + "_" + std::to_string(n++) + ".bin",
                              std::ios::binary);
            out.put(char(drawing.version - 19));
            out.put(classByte);
            out.write(reinterpret_cast<const char*>(bytes.asArrayPtr()), std::streamsize(bytes.length()));
        }
    }
}
} // namespace text_twins_test
