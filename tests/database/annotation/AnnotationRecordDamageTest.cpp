// The annotation objects read from damaged DWG records of every release: a
// record cut short anywhere is refused and never taken as read, and the
// multileader's list counts at their limits (-1, 2^31 - 1) either hold
// nothing or end in an error instead of a loop without end.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PerClassDataFixture.h"
#include "database/annotation/WzDbBlkRefObjectContextData.h"
#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/annotation/WzDbMLeaderObjectContextData.h"
#include "database/annotation/WzDbMTextObjectContextData.h"
#include "database/annotation/WzDbScale.h"
#include "database/annotation/WzDbTextObjectContextData.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/scene/WzDbMLeaderStyleImpl.h"
#include "runtime/versions/WzDwgVersion.h"

namespace annotation_record_damage_test
{
using common_data_test::KindDwgFiler;
using wztest::thrownCode;

template <class T> T* implOf(const WzDbObject* p) { return static_cast<T*>(WzDbObjectImpl::getImpl(p)); }

struct Release
{
    WzDbFiler::Kind kind;
    int version;
};
using V = WzDwgVersion;
const Release kReleases[] = {
    {WzDbFiler::FileFiler, dwgCode(V::AC1014)}, {WzDbFiler::FileFiler, dwgCode(V::AC1015)},
    {WzDbFiler::FileFiler, dwgCode(V::AC1018)}, {WzDbFiler::FileFiler, dwgCode(V::AC1021)},
    {WzDbFiler::FileFiler, dwgCode(V::AC1024)}, {WzDbFiler::FileFiler, dwgCode(V::AC1027)},
    {WzDbFiler::FileFiler, dwgCode(V::AC1032)}, {WzDbFiler::CopyFiler, dwgCode(V::AC1032)},
};

// A DWG filer whose n-th 32-bit integer is written as another value.
class PatchingFiler : public KindDwgFiler
{
public:
    using KindDwgFiler::KindDwgFiler;
    int m_int32s = 0;
    int m_patch = -1;
    std::int32_t m_value = 0;
    void writeInt32(std::int32_t value) override
    {
        KindDwgFiler::writeInt32(m_int32s++ == m_patch ? m_value : value);
    }
};

class AnnotationRecordDamageTest : public per_class_data_test::PerClassDataTest
{
protected:
    struct Record
    {
        // Writes the record to a filer and reads one back into a new object.
        std::function<void(WzDbDwgFiler*)> write;
        std::function<WzResult(WzDbDwgFiler*)> read;
    };

    // What a read of the first keep bytes ends in: the code thrown, or the
    // code answered.
    WzResult readCut(const Release& r, const Record& k, const WzUInt8Array& bytes, std::uint32_t keep)
    {
        WzUInt8Array cut = bytes;
        cut.setLogicalLength(keep);
        KindDwgFiler in(r.kind, r.version, m_pDb.get());
        in.openRead(cut);
        WzResult answered = eOk;
        const WzResult thrown = thrownCode([&] { answered = k.read(&in); });
        return thrown != eOk ? thrown : answered;
    }

    void checkEveryCut(const char* name, const Record& k)
    {
        for (const Release& r : kReleases)
        {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(r.version) + " kind " + std::to_string(r.kind));
            WzUInt8Array bytes;
            KindDwgFiler out(r.kind, r.version, m_pDb.get());
            out.openWrite(bytes);
            ASSERT_EQ(thrownCode([&] { k.write(&out); }), eOk);
            out.closeWrite();
            ASSERT_EQ(readCut(r, k, bytes, bytes.length()), eOk);
            // The last byte may hold only padding; every shorter cut lacks bits.
            for (std::uint32_t keep = 0; keep + 1 < bytes.length(); ++keep)
                EXPECT_EQ(readCut(r, k, bytes, keep), eObjectImproperlyRead) << keep << " of " << bytes.length();
        }
    }

    template <class T> Record objectRecord(const WzSmartPtr<T>& p)
    {
        return {[p](WzDbDwgFiler* f) { p->writeDwgFields(f); },
                [p](WzDbDwgFiler* f) {
                    const WzDbObjectPtr pBack = checkedCast<WzDbObject>(p->dynamicClass()->createObject().get());
                    return pBack->readDwgFields(f);
                }};
    }

    // A multileader with text content, two arrowheads and two attributes.
    WzSmartPtr<WzDbMLeader> fullLeader()
    {
        const WzSmartPtr<WzDbMLeader> p = resident<WzDbMLeader>();
        WzDbMLeaderImpl& m = *implOf<WzDbMLeaderImpl>(p.get());
        const WzDbObjectId someId = m_pDb->modelSpaceBlockId();
        m.m_styleId = m.m_textStyleId = someId;
        m.m_leaderType = 40000, m.m_textAlignInIpe = 50000, m.m_overrideFlags = 0x80000001u;
        for (int i = 0; i < 2; ++i)
        {
            WzMLeaderArrowheadEntry arrowhead;
            arrowhead.m_isDefault = i == 0;
            arrowhead.m_arrowheadId = someId;
            m.m_arrowheads.append(arrowhead);
            WzMLeaderBlockAttribute attribute;
            attribute.m_attributeDefinitionId = someId;
            attribute.m_text = WzString(u"attribute text");
            attribute.m_index = std::int16_t(i), attribute.m_width = 1.5 + i;
            m.m_blockAttributes.append(attribute);
        }
        return p;
    }
};

TEST_F(AnnotationRecordDamageTest, RecordsCutShortAreRefusedAtEveryRelease)
{
    const auto pText = WzDbTextObjectContextData::createInstance();
    pText->setContext(scale(u"1:2").get());
    pText->setRotation(0.75);
    pText->setPosition(WzGePoint2d(1.25, -3.5));
    checkEveryCut("text data", objectRecord(pText));

    const auto pBlock = WzDbBlkRefObjectContextData::createInstance();
    pBlock->setContext(scale(u"1:2").get());
    pBlock->setScaleFactors(WzGeScale3d(2.0, -0.5, 3.0));
    checkEveryCut("block reference data", objectRecord(pBlock));

    const auto pAngular = WzDbAngularDimensionObjectContextData::createInstance();
    pAngular->setContext(scale(u"1:2").get());
    pAngular->setTextLocation(WzGePoint2d(3.0, 4.0));
    checkEveryCut("angular dimension data", objectRecord(pAngular));
    const auto pOrdinate = WzDbOrdinateDimensionObjectContextData::createInstance();
    pOrdinate->setContext(scale(u"1:2").get());
    checkEveryCut("ordinate dimension data", objectRecord(pOrdinate));

    const WzSmartPtr<WzDbScale> pScale = WzDbScale::createObject();
    implOf<WzDbScaleImpl>(pScale.get())->m_scale.m_name = WzString(u"1:250 survey");
    checkEveryCut("scale", objectRecord(pScale));

    // Below 2010 the style's record carries the later 2007 fields beside its
    // version marker, which a file's reader has read before the fields.
    const WzSmartPtr<WzDbMLeaderStyle> pStyle = WzDbMLeaderStyle::createObject();
    implOf<WzDbMLeaderStyleImpl>(pStyle.get())->m_description = WzString(u"callouts");
    checkEveryCut("multileader style", {[pStyle](WzDbDwgFiler* f) { pStyle->writeDwgFields(f); },
                                        [](WzDbDwgFiler* f) {
                                            const WzSmartPtr<WzDbMLeaderStyle> pBack = WzDbMLeaderStyle::createObject();
                                            pBack->ensureVersionXData();
                                            return pBack->readDwgFields(f);
                                        }});

    // The multileader's own record (the entity base reads a file's record
    // only inside a file's context).
    const WzSmartPtr<WzDbMLeader> pLeader = fullLeader();
    const WzDbMLeaderImpl* pOwn = implOf<WzDbMLeaderImpl>(pLeader.get());
    checkEveryCut("multileader", {[pLeader, pOwn](WzDbDwgFiler* f) { pOwn->writeDwgData(f); },
                                  [](WzDbDwgFiler* f) {
                                      const WzSmartPtr<WzDbMLeader> pBack = WzDbMLeader::createObject();
                                      return implOf<WzDbMLeaderImpl>(pBack.get())->readDwgData(f);
                                  }});
}

// The style's record below 2010 as a save writes it reads back field for
// field beside the version marker (which a file's reader takes in before the
// fields), the later 2007 fields included.
TEST_F(AnnotationRecordDamageTest, StyleRecordsOfOlderReleasesReadBackWithTheMarker)
{
    for (int version : {dwgCode(V::AC1015), dwgCode(V::AC1018), dwgCode(V::AC1021)})
    {
        SCOPED_TRACE(version);
        const WzSmartPtr<WzDbMLeaderStyle> p = WzDbMLeaderStyle::createObject();
        WzDbMLeaderStyleImpl& s = *implOf<WzDbMLeaderStyleImpl>(p.get());
        s.m_textAngleType = 2, s.m_textAlignAlwaysLeft = true, s.m_textAlignmentType = 2;
        s.m_textHeight = 0.45, s.m_breakGapSize = 0.2, s.m_description = WzString(u"callouts");
        WzUInt8Array bytes;
        KindDwgFiler out(WzDbFiler::FileFiler, version, m_pDb.get());
        out.openWrite(bytes);
        p->writeDwgFields(&out);
        const std::int64_t written = out.tell();
        out.closeWrite();
        KindDwgFiler in(WzDbFiler::FileFiler, version, m_pDb.get());
        in.openRead(bytes);
        const WzSmartPtr<WzDbMLeaderStyle> pBack = WzDbMLeaderStyle::createObject();
        pBack->ensureVersionXData();
        ASSERT_EQ(thrownCode([&] { EXPECT_EQ(pBack->readDwgFields(&in), eOk); }), eOk);
        EXPECT_EQ(in.tell(), written);
        const WzDbMLeaderStyleImpl& b = *implOf<WzDbMLeaderStyleImpl>(pBack.get());
        EXPECT_EQ(b.m_textAngleType, 2);
        EXPECT_TRUE(b.m_textAlignAlwaysLeft);
        EXPECT_EQ(b.m_textAlignmentType, 2);
        EXPECT_EQ(b.m_textHeight, 0.45);
        EXPECT_EQ(b.m_breakGapSize, 0.2);
        EXPECT_EQ(wztest::narrow(b.m_description), "callouts");
    }
}

// The arrowhead count (files before 2010) and the attribute count at -1 hold
// nothing and the fields after them still read in place; at 2^31 - 1 the
// read runs out of record and is refused.
TEST_F(AnnotationRecordDamageTest, MultileaderListCountsAtTheirLimits)
{
    const WzSmartPtr<WzDbMLeader> pLeader = fullLeader();
    WzDbMLeaderImpl& m = *implOf<WzDbMLeaderImpl>(pLeader.get());
    m.m_arrowheads.setLogicalLength(0);
    m.m_blockAttributes.setLogicalLength(0);
    m.m_scale = 3.25;
    for (int version : {dwgCode(V::AC1015), dwgCode(V::AC1032)})
    {
        // The 32-bit integers of the record: the attribute count is the last,
        // the arrowhead count (before 2010) the one before it.
        int int32s = 0;
        {
            WzUInt8Array bytes;
            PatchingFiler counter(WzDbFiler::FileFiler, version, m_pDb.get());
            counter.openWrite(bytes);
            m.writeDwgData(&counter);
            int32s = counter.m_int32s;
        }
        std::vector<int> counts = {int32s - 1};
        if (before(version, WzDwgVersion::R2010)) counts.push_back(int32s - 2);
        for (int patch : counts)
            for (std::int32_t value : {-1, 0x7FFFFFFF})
            {
                SCOPED_TRACE(std::to_string(version) + " int " + std::to_string(patch) + " = " + std::to_string(value));
                WzUInt8Array bytes;
                PatchingFiler out(WzDbFiler::FileFiler, version, m_pDb.get());
                out.m_patch = patch, out.m_value = value;
                out.openWrite(bytes);
                m.writeDwgData(&out);
                const std::int64_t written = out.tell();
                out.closeWrite();
                KindDwgFiler in(WzDbFiler::FileFiler, version, m_pDb.get());
                in.openRead(bytes);
                const WzSmartPtr<WzDbMLeader> pBack = WzDbMLeader::createObject();
                WzDbMLeaderImpl& b = *implOf<WzDbMLeaderImpl>(pBack.get());
                WzResult answered = eOk;
                const WzResult thrown = thrownCode([&] { answered = b.readDwgData(&in); });
                if (value < 0)
                {
                    EXPECT_EQ(thrown, eOk);
                    EXPECT_EQ(answered, eOk);
                    EXPECT_EQ(in.tell(), written);
                    EXPECT_TRUE(b.m_arrowheads.isEmpty());
                    EXPECT_TRUE(b.m_blockAttributes.isEmpty());
                    EXPECT_EQ(b.m_scale, 3.25);
                }
                else
                    EXPECT_EQ(thrown, eObjectImproperlyRead);
            }
    }
}
// The per-scale multileader data (its context record with a root, a line
// with a break, and a text or a block) and the multiline attribute data with
// its embedded text data: a cut anywhere inside the nested records is
// refused, never taken as read.
TEST_F(AnnotationRecordDamageTest, NestedRecordsCutShortAreRefusedAtEveryRelease)
{
    const WzDbObjectId someId = m_pDb->modelSpaceBlockId();
    for (bool block : {false, true})
    {
        const auto pData = WzDbMLeaderObjectContextData::createInstance();
        pData->setContext(scale(u"1:2").get());
        WzDbMLeaderAnnotContextImpl& r = *implOf<WzDbMLeaderObjectContextDataImpl>(pData.get());
        WzMLeaderRoot& root = appendRoot(r.m_leaderRoots);
        root.m_breakStartPoints.append(WzGePoint3d(1, 1, 0)), root.m_breakEndPoints.append(WzGePoint3d(2, 1, 0));
        WzMLeaderLine& line = appendLeaderLine(root.m_leaderLines);
        line.m_vertices.append(WzGePoint3d(0, 3, 0));
        WzMLeaderLineBreak b;
        b.m_startPoints.append(WzGePoint3d(0, 3.5, 0)), b.m_endPoints.append(WzGePoint3d(0, 3.75, 0));
        line.m_breaks.append(b);
        line.m_lineTypeId = someId;
        if (block)
        {
            static_cast<MLContent_Block*>(r.setContentType(1))->m_blockRecordId = someId;
            r.m_hasBlockContent = true;
        }
        else
        {
            auto* t = static_cast<MLContent_Text*>(r.setContentType(2));
            t->m_contents = WzString(u"text"), t->m_textStyleId = someId, t->m_columnSizes.append(1.5);
            r.m_hasTextContent = true;
        }
        checkEveryCut(block ? "multileader data with a block" : "multileader data with a text", objectRecord(pData));
    }
    const auto pAttribute = WzDbMTextAttributeObjectContextData::createInstance();
    pAttribute->setContext(scale(u"1:2").get());
    const auto pEmbedded = WzDbMTextObjectContextData::createInstance();
    pEmbedded->setContext(scale(u"1:2").get());
    pAttribute->setMTextContextData(pEmbedded.get());
    checkEveryCut("multiline attribute data", objectRecord(pAttribute));
}

} // namespace annotation_record_damage_test
