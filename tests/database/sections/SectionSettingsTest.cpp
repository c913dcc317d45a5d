// Section settings: the built-in defaults a new object answers, the table
// selection of the setters (defaults copied over the masked kinds) and of
// the hatch pattern getter, every field through DWG and DXF, the DXF block
// rules (a geometry block ends at any group 3, an entry only at its end
// text), the solid pattern name, the version rule of group 370 and counts a
// record cannot hold.

#include "fileio/DwgLoadFixture.h"

#include <cstdint>
#include <string>
#include <vector>

#include "database/filing/WzDxfGroupFiler.h"
#include "database/sections/WzDbSectionSettings.h"
#include "runtime/values/WzResBuf.h"
#include "tests/database/CommonDataFixture.h"

namespace section_settings_test
{
using common_data_test::KindDwgFiler;
using wztest::narrow;
using wztest::thrownCode;

WzDbSectionSettingsImpl& settingsOf(const WzDbObject* p)
{
    return *static_cast<WzDbSectionSettingsImpl*>(WzDbObjectImpl::getImpl(p));
}

// Everything the own table holds, as text.
std::string ownText(const WzDbSectionSettingsImpl& r)
{
    std::string out = "cur" + std::to_string(r.m_currentSectionType);
    for (const auto& [type, e] : r.m_own)
    {
        out += " [" + std::to_string(type) + " o" + std::to_string(e.m_generationOptions) + " s" +
               std::to_string(e.m_sourceIds.length()) + " f:" + narrow(e.m_destinationFile);
        for (const auto& [kind, g] : e.m_geometry)
            out += " {" + std::to_string(g.m_sectionType) + "/" + std::to_string(kind) + "=" + std::to_string(g.m_kind) +
                   " fl" + std::to_string(g.m_flags) + " c" + std::to_string(g.m_color.colorIndex()) + " " +
                   narrow(g.m_layer) + " " + narrow(g.m_linetype) + " " + std::to_string(g.m_linetypeScale) + " " +
                   narrow(g.m_plotStyleName) + " lw" + std::to_string(g.m_lineWeight) + " t" +
                   std::to_string(g.m_faceTransparency) + "/" + std::to_string(g.m_edgeTransparency) + " h" +
                   std::to_string(g.m_hatchPatternType) + ":" + narrow(g.m_hatchPatternName) + " " +
                   std::to_string(g.m_hatchAngle) + " " + std::to_string(g.m_hatchSpacing) + " " +
                   std::to_string(g.m_hatchScale) + "}";
        out += "]";
    }
    return out;
}

class SectionSettingsTest : public DwgLoadFixture
{
protected:
    std::string dwgRoundTrip(const WzDbSectionSettings* p, WzDbFiler::Kind kind, int* pEntries = nullptr)
    {
        const WzDbDatabasePtr pDb = newDrawing();
        WzUInt8Array bytes;
        KindDwgFiler w(kind, 33, pDb.get());
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        w.closeWrite();
        KindDwgFiler r(kind, 33, pDb.get());
        r.openRead(bytes);
        const WzSmartPtr<WzDbSectionSettings> pBack = WzDbSectionSettings::createObject();
        EXPECT_EQ(pBack->readDwgFields(&r), eOk);
        if (pEntries) *pEntries = int(settingsOf(pBack.get()).m_own.size());
        return ownText(settingsOf(pBack.get()));
    }
};

TEST_F(SectionSettingsTest, NewObjectAnswersTheBuiltInDefaults)
{
    const WzSmartPtr<WzDbSectionSettings> p = WzDbSectionSettings::createObject();
    EXPECT_EQ(p->currentSectionType(), 2);
    EXPECT_TRUE(settingsOf(p.get()).m_own.empty());
    struct Case
    {
        std::int32_t type, kind;
        bool visible, fill;
        std::uint16_t colorIndex;  // 256 by layer
        const char* layer;
        const char* linetype;
        std::int32_t lineweight, faceTransparency;
    };
    const Case cases[] = {
        {1, 1, false, false, 8, "", "Continuous", -3, 0},
        {1, 2, true, true, 8, "", "Continuous", -3, 0},
        {1, 8, false, false, 1, "", "DASHED", -3, 50},
        {2, 1, false, false, 256, "0", "Continuous", -1, 0},  // no default entry: a new record
        {2, 2, true, true, 8, "0", "Continuous", -1, 0},
        {2, 16, true, false, 1, "0", "DASHED", -1, 0},
        {4, 1, true, false, 256, "0", "Continuous", -1, 0},
        {4, 8, false, false, 1, "0", "DASHED", -1, 0},
        {8, 2, false, false, 256, "0", "Continuous", -1, 0},  // an unknown type
    };
    for (const Case& c : cases)
    {
        const std::string what = std::to_string(c.type) + "/" + std::to_string(c.kind);
        EXPECT_EQ(p->visibility(c.type, c.kind), c.visible) << what;
        EXPECT_EQ(p->fillVisibility(c.type, c.kind), c.fill) << what;
        EXPECT_EQ(p->color(c.type, c.kind).colorIndex(), c.colorIndex) << what;
        EXPECT_EQ(narrow(p->layer(c.type, c.kind)), c.layer) << what;
        EXPECT_EQ(narrow(p->linetype(c.type, c.kind)), c.linetype) << what;
        EXPECT_EQ(p->lineWeight(c.type, c.kind), c.lineweight) << what;
        EXPECT_EQ(p->faceTransparency(c.type, c.kind), c.faceTransparency) << what;
    }
    EXPECT_EQ(p->color(4, 8).colorIndex(), 1);
    // Getters leave both tables as they were: nothing is filed.
    int entries = -1;
    EXPECT_EQ(dwgRoundTrip(p.get(), WzDbFiler::FileFiler, &entries), "cur2");
    EXPECT_EQ(entries, 0);
}

TEST_F(SectionSettingsTest, SettersCopyTheDefaultsOfTheMaskedKinds)
{
    const WzSmartPtr<WzDbSectionSettings> p = WzDbSectionSettings::createObject();
    p->setVisibility(1, 8, true);
    EXPECT_TRUE(p->visibility(1, 8));
    EXPECT_EQ(narrow(p->linetype(1, 8)), "DASHED");
    EXPECT_EQ(p->faceTransparency(1, 8), 50);
    EXPECT_EQ(p->edgeTransparency(1, 8), 50);
    // Own type 1 holds kind 8 only: kind 2 still reads the defaults.
    EXPECT_TRUE(p->visibility(1, 2));
    int entries = -1;
    const std::string filed = dwgRoundTrip(p.get(), WzDbFiler::FileFiler, &entries);
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(settingsOf(p.get()).m_own.at(1).m_geometry.size(), 1u);
    EXPECT_EQ(filed, ownText(settingsOf(p.get())));

    // A mask of two bits is never a stored kind: both kinds start again
    // from their defaults before the value goes in.
    p->setFaceTransparency(4, 2, 10);
    settingsOf(p.get()).m_own.at(4).m_geometry.at(2).m_layer = WzString(u"Cut");
    p->setFaceTransparency(4, 2 + 8, 30);
    EXPECT_EQ(narrow(p->layer(4, 2)), "0");
    EXPECT_EQ(p->faceTransparency(4, 2), 30);
    EXPECT_EQ(p->faceTransparency(4, 8), 30);
    EXPECT_EQ(narrow(p->linetype(4, 8)), "DASHED");
    // A single stored kind is set in place.
    settingsOf(p.get()).m_own.at(4).m_geometry.at(2).m_layer = WzString(u"Cut");
    p->setEdgeTransparency(4, 2, 7);
    EXPECT_EQ(narrow(p->layer(4, 2)), "Cut");
    EXPECT_EQ(p->edgeTransparency(4, 2), 7);
    p->setFillVisibility(2, 4, true);
    EXPECT_TRUE(p->fillVisibility(2, 4));
    EXPECT_TRUE(p->visibility(2, 4));
}

TEST_F(SectionSettingsTest, HatchPatternOfTheLowestMaskedKind)
{
    const WzSmartPtr<WzDbSectionSettings> p = WzDbSectionSettings::createObject();
    p->setVisibility(1, 2, true);
    settingsOf(p.get()).m_own.at(1).m_geometry.at(2).m_hatchPatternName = WzString(u"ANSI31");
    struct Case
    {
        std::int32_t mask;
        std::int32_t type;
        const char* name;
    };
    const Case cases[] = {
        {2, 1, "ANSI31"},         // the own table holds kind 2
        {2 + 8, 1, "SOLID"},      // the mask is no stored kind: the defaults
        {4 + 16, 0, "SOLID"},     // lowest bit 4 of the defaults
        {32, -5, "untouched"},    // no kind bit: outputs stay
    };
    for (const Case& c : cases)
    {
        std::int32_t type = -5;
        WzString name(u"untouched");
        p->getHatchPattern(1, c.mask, type, name);
        EXPECT_EQ(type, c.type) << c.mask;
        EXPECT_EQ(narrow(name), c.name) << c.mask;
    }
}

// Every field of two entries through the file and copy filers and DXF; a
// predefined pattern without a name reads back as the solid fill.
TEST_F(SectionSettingsTest, EveryFieldThroughDwgAndDxf)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzSmartPtr<WzDbSectionSettings> p = WzDbSectionSettings::createObject();
    WzDbSectionSettingsImpl& r = settingsOf(p.get());
    r.m_currentSectionType = 4;
    p->setVisibility(4, 1 + 16, true);
    p->setFaceTransparency(2, 8, 12);
    WzSectionTypeSettings& e = r.m_own.at(4);
    e.m_generationOptions = 0x2B;
    e.m_destinationFile = WzString(u"out \u00e9.dwg");
    WzSectionGeometrySettings& g = e.m_geometry.at(16);
    g.m_color.setColorIndex(42);
    g.m_layer = WzString(u"L1");
    g.m_linetype = WzString(u"HIDDEN");
    g.m_linetypeScale = 0.375;
    g.m_plotStyleName = WzString(u"Style 2");
    g.m_lineWeight = 35;
    g.m_edgeTransparency = 77;
    g.m_hatchPatternType = 1;
    g.m_hatchPatternName = WzString();
    g.m_hatchAngle = 0.5;
    g.m_hatchSpacing = 2.25;
    g.m_hatchScale = 3.5;
    g.m_flags = 1 | 4;
    e.m_geometry.at(1).m_hatchPatternType = 0;
    e.m_geometry.at(1).m_hatchPatternName = WzString();

    std::string expected = ownText(r);
    const std::string pattern = "h1: ";
    expected.replace(expected.find(pattern), pattern.size(), "h1:SOLID ");
    EXPECT_NE(expected.find("h0: "), std::string::npos);  // type 0 stays without name
    EXPECT_EQ(dwgRoundTrip(p.get(), WzDbFiler::FileFiler), expected);
    EXPECT_EQ(dwgRoundTrip(p.get(), WzDbFiler::CopyFiler), expected);

    WzDxfGroupFiler f;
    f.setFileVersion(33);
    f.setDatabase(pDb.get());
    p->writeDxfFields(&f);
    f.rewind();
    const WzSmartPtr<WzDbSectionSettings> pDxf = WzDbSectionSettings::createObject();
    EXPECT_EQ(pDxf->readDxfFields(&f), eOk);
    EXPECT_EQ(ownText(settingsOf(pDxf.get())), expected);

    // Lineweights are written only from 2000 on.
    for (const int version : {21, 22})
    {
        WzDxfGroupFiler v;
        v.setFileVersion(version);
        p->writeDxfFields(&v);
        int lineweights = 0;
        for (const WzResBufPtr& group : v.groups()) lineweights += group->typeCode() == 370;
        EXPECT_EQ(lineweights, version == 21 ? 0 : 3) << version;
    }
}

// Groups after the subclass marker, as a DXF record holds them.
struct Group
{
    int code;
    std::string text;
    int value = 0;
};
WzResult readGroups(WzDbSectionSettings* p, const std::vector<Group>& groups)
{
    WzDxfGroupFiler f;
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbSectionSettings")));
    for (const Group& g : groups)
    {
        if (g.code < 10 || g.code == 100)
            f.append(WzResBuf::newStringBuffer(g.code, WzString(g.text.c_str(), kCodePageUtf8)));
        else if (g.code == 40 || g.code == 41)
            f.append(WzResBuf::newDoubleBuffer(g.code, std::stod(g.text)));
        else if (g.code >= 60 && g.code < 80)
            f.append(WzResBuf::newInt16Buffer(g.code, std::int16_t(g.value)));
        else
            f.append(WzResBuf::newInt32Buffer(g.code, g.value));
    }
    f.rewind();
    return p->readDxfFields(&f);
}

TEST_F(SectionSettingsTest, DxfBlocksEndWhereTheirMarkersSay)
{
    const std::vector<Group> head = {{90, "", 1}, {91, "", 1}, {1, "SectionTypeSettings"}, {90, "", 1},
                                     {93, "", 1}, {2, "SectionGeometrySettings"},          {91, "", 2}};
    struct Case
    {
        const char* what;
        std::vector<Group> tail;
        WzResult result;
        const char* layer;  // of type 1 kind 2, own
    };
    const Case cases[] = {
        // The geometry block ends at a 3 whatever its text; the entry goes on.
        {"any 3 ends the block", {{3, "whatever"}, {8, "after"}, {1, "dest"}, {3, "sectiontypesettingsEND"}}, eOk, "0"},
        {"the entry ignores another 3", {{8, "in"}, {3, "x"}, {3, "not the end"}, {1, "dest"}, {3, "SectionTypeSettingsEnd"}},
         eOk, "in"},
    };
    for (const Case& c : cases)
    {
        std::vector<Group> groups = head;
        groups.insert(groups.end(), c.tail.begin(), c.tail.end());
        const WzSmartPtr<WzDbSectionSettings> p = WzDbSectionSettings::createObject();
        EXPECT_EQ(readGroups(p.get(), groups), c.result) << c.what;
        const WzDbSectionSettingsImpl& r = settingsOf(p.get());
        ASSERT_EQ(r.m_own.count(1), 1u) << c.what;
        EXPECT_EQ(narrow(r.m_own.at(1).m_geometry.at(2).m_layer), c.layer) << c.what;
        EXPECT_EQ(narrow(r.m_own.at(1).m_destinationFile), "dest") << c.what;
    }
    // A block that does not open with its group fails with 69 and keeps what
    // came before.
    const WzSmartPtr<WzDbSectionSettings> p = WzDbSectionSettings::createObject();
    EXPECT_EQ(readGroups(p.get(), {{91, "", 2}, {1, "SectionTypeSettings"}, {90, "", 4}, {3, "SectionTypeSettingsEnd"},
                                   {2, "SectionTypeSettings"}}),
              eBadDxfSequence);
    EXPECT_EQ(settingsOf(p.get()).m_own.count(4), 1u);
    EXPECT_EQ(readGroups(WzDbSectionSettings::createObject().get(),
                         {{91, "", 1}, {1, "SectionTypeSettings"}, {93, "", 1}, {8, "no block"}}),
              eBadDxfSequence);
    // A predefined pattern without a name is solid; a user-defined one is not.
    for (const int type : {1, 0})
    {
        const WzSmartPtr<WzDbSectionSettings> q = WzDbSectionSettings::createObject();
        EXPECT_EQ(readGroups(q.get(), {{91, "", 1}, {1, "SectionTypeSettings"}, {90, "", 2}, {93, "", 1},
                                       {2, "SectionGeometrySettings"}, {91, "", 4}, {72, "", type}, {2, ""},
                                       {3, "SectionGeometrySettingsEnd"}, {3, "SectionTypeSettingsEnd"}}),
                  eOk);
        EXPECT_EQ(narrow(settingsOf(q.get()).m_own.at(2).m_geometry.at(4).m_hatchPatternName), type ? "SOLID" : "");
    }
}

// Counts of entries, sources and records beyond what the record holds are
// refused before anything grows; a huge DXF count reads what comes.
TEST_F(SectionSettingsTest, HostileCounts)
{
    const WzDbDatabasePtr pDb = newDrawing();
    for (const std::int32_t count : {-1, 1000000000})
    {
        for (int where = 0; where < 3; ++where)
        {
            WzUInt8Array bytes;
            KindDwgFiler w(WzDbFiler::CopyFiler, 33, pDb.get());
            w.openWrite(bytes);
            WzDbSectionSettings::createObject()->WzDbObject::writeDwgFields(&w);
            w.writeInt32(2);
            w.writeInt32(where == 0 ? count : 1);
            if (where > 0)
            {
                w.writeInt32(1);
                w.writeInt32(17);
                w.writeInt32(where == 1 ? count : 0);
                if (where == 2)
                {
                    w.writeSoftPointerId(WzDbObjectId());
                    w.writeString(WzString());
                    w.writeInt32(count);
                }
            }
            w.closeWrite();
            KindDwgFiler r(WzDbFiler::CopyFiler, 33, pDb.get());
            r.openRead(bytes);
            const WzSmartPtr<WzDbSectionSettings> pBack = WzDbSectionSettings::createObject();
            EXPECT_EQ(thrownCode([&] { pBack->readDwgFields(&r); }), eObjectImproperlyRead) << count << ' ' << where;
            EXPECT_TRUE(settingsOf(pBack.get()).m_own.empty());
        }
    }
    const WzSmartPtr<WzDbSectionSettings> p = WzDbSectionSettings::createObject();
    EXPECT_EQ(readGroups(p.get(), {{91, "", 1000000000}, {1, "SectionTypeSettings"}, {90, "", 1},
                                   {3, "SectionTypeSettingsEnd"}}),
              eBadDxfSequence);
    EXPECT_EQ(settingsOf(p.get()).m_own.size(), 1u);
}
} // namespace section_settings_test
