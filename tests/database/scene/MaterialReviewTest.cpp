// Materials under attack: the normal map, every DWG/DXF twin of the test
// drawings, damaged copies of the material drawing, hostile round-trip
// chains and extension records, wide and deep value trees.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "MaterialFixture.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/scene/WzDbMaterial.h"
#include "runtime/values/WzResBuf.h"

namespace material_review_test
{
using common_data_test::chain;
using common_data_test::KindDwgFiler;
using material_test::colorRecord;
using material_test::dbl;
using material_test::i16;
using material_test::i32;
using material_test::i8;
using material_test::impl;
using wztest::thrownCode;

WzString reviewText(const std::string& text)
{
    return WzString(std::u16string(text.begin(), text.end()).c_str());
}

WzResBufPtr reviewStr(int code, const char16_t* v) { return WzResBuf::newStringBuffer(code, WzString(v)); }

class MaterialReviewTest : public material_test::MaterialTest
{
protected:
    bool hasRecord(const WzDbMaterial* p, const char16_t* key)
    {
        const WzDbObjectId dictId = p->extensionDictionaryId();
        if (dictId.isNull()) return false;
        const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(dictId.open(WzDb::kForRead).get());
        return pDict && pDict->has(WzString(key));
    }
};
WZTEST_SUITE_SHARES_DRAWINGS(MaterialReviewTest);

// --- the normal map ---------------------------------------------------------------------------

TEST_F(MaterialReviewTest, NormalMapIsKeptHandedToTraitsAndLeftOutOfCopies)
{
    WzDbMaterialPtr p = added(u"Normal");
    const WzGiWoodTexturePtr pWood = createInstance<WzGiWoodTexture>();
    WzGiMaterialMapRecord in;
    in.m_source = 2;
    in.m_blendFactor = 0.25;
    in.m_mapper.m_uTiling = 3;
    in.m_pTexture = WzGiMaterialTexturePtr(pWood.get());
    p->setNormalMap(in, 2, -0.75);
    WzGiMaterialMapRecord out;
    std::int32_t method = 0;
    double strength = 0.0;
    p->normalMap(out, method, strength);
    EXPECT_TRUE(out.isEqualTo(in));
    EXPECT_EQ(out.m_pTexture.get(), pWood.get()) << "the texture is shared";
    EXPECT_EQ(method, 2);
    EXPECT_EQ(strength, -0.75) << "stored as given";
    EXPECT_FALSE(p->hasAdvancedData());
    // The channel maps stay as they were.
    WzGiMaterialColorRecord color;
    p->diffuse(color, out);
    EXPECT_EQ(out.m_pTexture.get(), nullptr);

    WzGiMaterialTraitsTaker taker;
    p->setAttributes(&taker);
    EXPECT_EQ(taker.data().m_normalMap.m_pTexture.get(), pWood.get());
    EXPECT_EQ(taker.data().m_normalMapMethod, 2);
    EXPECT_EQ(taker.data().m_normalMapStrength, -0.75);

    // No filer carries it: a copy keeps the constructor's normal map.
    const WzDbMaterialPtr pCopy = dwgCopy(p.get());
    pCopy->normalMap(out, method, strength);
    EXPECT_TRUE(out.isEqualTo(WzGiMaterialMapRecord()));
    EXPECT_EQ(method, 0);
    EXPECT_EQ(strength, 1.0);

    // A setter on a material open for read changes nothing.
    const WzDbObjectId id = p->objectId();
    p = nullptr;
    const WzDbObjectPtr pRead = id.open(WzDb::kForRead);
    auto* pMaterial = static_cast<WzDbMaterial*>(pRead.get());
    EXPECT_EQ(thrownCode([&] { pMaterial->setNormalMap(WzGiMaterialMapRecord(), 0, 1.0); }), eNotOpenedForWrite);
    pMaterial->normalMap(out, method, strength);
    EXPECT_EQ(method, 2);
}

// --- real drawings ----------------------------------------------------------------------------

// Every material of a drawing by its key.
std::map<std::string, WzDbMaterialPtr> reviewMaterialsOf(WzDbDatabase* pDb)
{
    std::map<std::string, WzDbMaterialPtr> out;
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pDb->materialDictionaryId(false).open(WzDb::kForRead).get());
    if (!pDict) return out;
    for (WzDbDictionaryIteratorPtr it = pDict->newIterator(1); !it->done(); it->next())
        out[wztest::narrow(it->name())] = tryCast<WzDbMaterial>(it->objectId().open(WzDb::kForRead).get());
    return out;
}

// The DWG drawings of the test data that have a DXF twin.
std::vector<std::string> reviewTwinStems(const std::string& root)
{
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(root) / "drawings"))
    {
        if (e.path().extension() != ".dxf") continue;
        fs::path dwg = e.path();
        dwg.replace_extension(".dwg");
        if (fs::exists(dwg)) out.push_back((e.path().parent_path() / e.path().stem()).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool reviewFileHolds(const std::string& path, const std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str().find(text) != std::string::npos;
}

TEST_F(MaterialReviewTest, EveryTwinHoldsTheSameMaterialsUnderTheSameHandles)
{
    int compared = 0;
    for (const std::string& stem : reviewTwinStems(testdata()))
    {
        // The sample drawings' files are separate saves, by other writers.
        if (stem.find("/sample_") != std::string::npos) continue;
        SCOPED_TRACE(stem);
        WzDbDatabasePtr pDwg, pDxf;
        try
        {
            pDwg = sharedRead(stem + ".dwg");
            pDxf = sharedRead(stem + ".dxf");
        }
        catch (const WzError&)
        {
            continue; // drawings of versions the readers refuse
        }
        ASSERT_TRUE(pDwg && pDxf);
        // Older DXF versions spell the keys in capitals, without spaces.
        auto byKey = [&](WzDbDatabase* pDb) {
            std::map<std::string, WzDbMaterialPtr> out;
            for (const auto& entry : reviewMaterialsOf(pDb))
            {
                std::string key = entry.first;
                for (char& c : key) c = c == ' ' ? '_' : char(std::toupper(static_cast<unsigned char>(c)));
                out[key] = entry.second;
            }
            return out;
        };
        const auto dwg = byKey(pDwg.get()), dxf = byKey(pDxf.get());
        ASSERT_EQ(dwg.size(), dxf.size());
        for (const auto& [key, pMaterial] : dwg)
        {
            const auto it = dxf.find(key);
            ASSERT_NE(it, dxf.end()) << key;
            ASSERT_TRUE(pMaterial && it->second) << key;
            SCOPED_TRACE(key);
            material_test::expectSameMaterial(pMaterial.get(), it->second.get(), true, false);
        }
        ++compared;
        // The three defaults, ByBlock included, under the handles the twin
        // lists.
        if (!reviewFileHolds(stem + ".dxf", "ACAD_MATERIAL")) continue;
        for (const auto& [key, pMaterial] : dwg)
            EXPECT_EQ(pMaterial->objectId().handleRef().value(),
                      dxf.at(key)->objectId().handleRef().value()) << key;
        EXPECT_EQ(pDwg->byLayerMaterialId().handleRef().value(), pDxf->byLayerMaterialId().handleRef().value());
        EXPECT_EQ(pDwg->byBlockMaterialId().handleRef().value(), pDxf->byBlockMaterialId().handleRef().value());
        EXPECT_EQ(pDwg->globalMaterialId().handleRef().value(), pDxf->globalMaterialId().handleRef().value());
        EXPECT_FALSE(pDwg->byBlockMaterialId().isNull());
    }
    EXPECT_GT(compared, 20);
}

// Lines of a text file, carriage returns dropped.
std::vector<std::string> reviewLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
    {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

TEST_F(MaterialReviewTest, DamagedMaterialGroupsOfTheMaterialDrawingAreReportedOrRead)
{
    const std::vector<std::string> lines = reviewLines(testdata() + "/drawings/2004/material.dxf");
    ASSERT_GT(lines.size(), 100u);
    // The value lines of the MATERIAL records (code line, value line pairs
    // between "0 MATERIAL" and the next "0").
    std::vector<std::size_t> values;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
    {
        if (!(lines[i].find_first_not_of(' ') != std::string::npos && std::stoi(lines[i]) == 0 &&
              lines[i + 1] == "MATERIAL"))
            continue;
        for (std::size_t j = i + 2; j + 1 < lines.size(); j += 2)
        {
            if (std::stoi(lines[j]) == 0) break;
            values.push_back(j + 1);
        }
    }
    ASSERT_GT(values.size(), 50u);
    const char* const garbage[] = {"x", "", "1e999", "-99999999999999", "nan", "65536", "-1"};
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("wz_material_review_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    int refused = 0, accepted = 0;
    for (std::size_t g = 0; g < sizeof garbage / sizeof garbage[0]; ++g)
        for (std::size_t start = g % 10; start < values.size(); start += 10)
        {
            // Each damaged copy changes every 37th value line of the records.
            std::vector<std::string> damaged = lines;
            for (std::size_t k = start; k < values.size(); k += 37) damaged[values[k]] = garbage[g];
            const fs::path path = dir / "damaged.dxf";
            {
                std::ofstream out(path, std::ios::binary);
                for (const std::string& line : damaged) out << line << "\r\n";
            }
            SCOPED_TRACE(std::string(garbage[g]) + " from value " + std::to_string(start));
            WzDbDatabasePtr pDb;
            try
            {
                pDb = read(path.string());
            }
            catch (const WzError&)
            {
                ++refused;
                continue;
            }
            ASSERT_TRUE(pDb);
            ++accepted;
            // A drawing that was read holds its defaults; what it read of
            // each material is used and copied without error.
            EXPECT_FALSE(pDb->byLayerMaterialId().isNull());
            EXPECT_FALSE(pDb->globalMaterialId().isNull());
            for (const auto& entry : reviewMaterialsOf(pDb.get()))
            {
                WzDbMaterial* pMaterial = entry.second.get();
                if (!pMaterial) continue;
                SCOPED_TRACE(entry.first);
                WzGiMaterialTraitsTaker taker;
                EXPECT_EQ(thrownCode([&] { pMaterial->setAttributes(&taker); }), 0);
                // A copy of what was read reads back in step (values past
                // a byte come back as their low byte).
                WzDbMaterialPtr pCopy;
                ASSERT_EQ(thrownCode([&] { pCopy = dwgCopy(pMaterial, 27, pDb.get()); }), 0);
                EXPECT_EQ(pCopy->specularGloss(), pMaterial->specularGloss());
                EXPECT_EQ(pCopy->illuminationModel(), pMaterial->illuminationModel());
                EXPECT_EQ(pCopy->channelFlags(), pMaterial->channelFlags());
                EXPECT_EQ(pCopy->luminance(), pMaterial->luminance());
                EXPECT_EQ(pCopy->finalGather(), pMaterial->finalGather());
            }
        }
    fs::remove_all(dir);
    EXPECT_GT(accepted, 0);
    std::cout << "damaged copies: " << accepted << " read, " << refused << " refused\n";
}

TEST_F(MaterialReviewTest, DwgCopiesOfMethodsAndSourcesPastAByteReadBackInStep)
{
    // Nothing checks ranges: a value past a byte is filed as its low byte,
    // and what follows it must be what a reader of that byte expects.
    const WzGiMarbleTexturePtr pMarble = createInstance<WzGiMarbleTexture>();
    pMarble->setColor1(colorRecord(257, 0.5, 0x123456));
    pMarble->setMarbleParam2(4.5);
    const struct
    {
        const char* name;
        std::int32_t method, source;
        bool texture;
        std::int32_t readMethod, readSource;
    } rows[] = {
        {"method 257, source 257", 257, 257, false, 1, 1},
        {"method -255, source 258 with texture", -255, 258, true, 1, 2},
        {"method 513, source 258 without texture", 513, 258, false, 1, 1},
        {"method 256, source 256", 256, 256, false, 0, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const WzDbMaterialPtr p = WzDbMaterial::createObject();
        p->setAmbient(colorRecord(row.method, 0.25, 0x0000FF));
        WzGiMaterialMapRecord map;
        map.m_source = row.source;
        map.m_fileName = WzString(u"f.png");
        if (row.texture) map.m_pTexture = WzGiMaterialTexturePtr(pMarble.get());
        p->setDiffuse(colorRecord(row.method, 0.75, 0x00FF00), map);
        p->setSpecularGloss(0.125);
        p->setRefraction(1.5, WzGiMaterialMapRecord());
        p->setChannelFlags(0x15);
        p->setFinalGather(1);
        WzDbMaterialPtr pCopy;
        ASSERT_EQ(thrownCode([&] { pCopy = dwgCopy(p.get()); }), 0);
        EXPECT_EQ(pCopy->ambient().m_method, row.readMethod);
        EXPECT_EQ(pCopy->ambient().m_factor, 0.25);
        if (row.readMethod == 1)
        {
            EXPECT_EQ(pCopy->ambient().m_color.color(), 0xC20000FFu);
        }
        WzGiMaterialColorRecord color;
        pCopy->diffuse(color, map);
        EXPECT_EQ(color.m_factor, 0.75);
        EXPECT_EQ(map.m_source, row.readSource);
        EXPECT_EQ(map.m_fileName, row.readSource == 1 && !(row.source == 258) ? WzString(u"f.png") : WzString());
        if (row.texture)
        {
            const auto* pRead = dynamic_cast<const WzGiMarbleTexture*>(map.m_pTexture.get());
            ASSERT_TRUE(pRead);
            EXPECT_EQ(pRead->color1().m_color.color(), 0xC2123456u);
            EXPECT_EQ(pRead->marbleParam2(), 4.5);
        }
        // The fields after the maps are read in step.
        EXPECT_EQ(pCopy->specularGloss(), 0.125);
        double index = 0.0;
        pCopy->refraction(index, map);
        EXPECT_EQ(index, 1.5);
        EXPECT_EQ(pCopy->channelFlags(), 0x15);
        EXPECT_EQ(pCopy->finalGather(), 1);
    }
}

// --- round-trip chains and extension records -------------------------------------------------

TEST_F(MaterialReviewTest, HostileRoundTripChainsStoreWhatPrecedesTheDamage)
{
    const auto head = [] {
        return std::vector<WzResBufPtr>{reviewStr(102, u"MATERIAL"), dbl(148, 0.25), dbl(149, 0.5),
                                        dbl(149, 0.75),        i32(93, 2),     i32(94, 5),
                                        i8(282, 1)};
    };
    struct Row
    {
        const char* name;
        std::vector<WzResBufPtr> chain;
        bool applied;        // the record is gone
        double translucence; // what the chain stored
        int diffuseSource;
        int diffuseKind; // -1: no texture on the working diffuse map
    };
    std::vector<Row> rows;
    {
        // The whole chain with a marble texture on the diffuse map and wood
        // items that do not belong to it, which are passed over.
        std::vector<WzResBufPtr> c = head();
        for (const WzResBufPtr& p : {i16(72, 2), i16(277, 1), i16(278, 9), dbl(147, 0.125),
                                     dbl(142, 7.0), i16(77, 1), i16(171, 1), i16(175, 1),
                                     i16(179, 1), i16(273, 0)})
            c.push_back(p);
        rows.push_back({"marble with stray wood items", c, true, 0.25, 2, 1});
    }
    {
        // A kind the round-trip form does not hold: no texture.
        std::vector<WzResBufPtr> c = head();
        for (const WzResBufPtr& p : {i16(72, 2), i16(277, 7), i16(77, 1), i16(171, 1),
                                     i16(175, 1), i16(179, 1), i16(273, 0)})
            c.push_back(p);
        rows.push_back({"unknown kind", c, true, 0.25, 2, -1});
    }
    {
        // The self-illumination where the translucence belongs.
        std::vector<WzResBufPtr> c = {reviewStr(102, u"MATERIAL"), dbl(149, 0.5)};
        rows.push_back({"code out of place", c, false, 0.0, 1, -1});
    }
    {
        // The chain ends inside the sources.
        std::vector<WzResBufPtr> c = head();
        c.push_back(i16(72, 0));
        rows.push_back({"ends early", c, false, 0.25, 0, -1});
    }
    {
        // No marker: nothing read, the record stays.
        rows.push_back({"no marker", {reviewStr(102, u"OTHER"), dbl(148, 0.5)}, false, 0.0, 1, -1});
    }
    for (Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const WzDbMaterialPtr p = WzDbMaterial::createObject();
        checkedCast<WzDbDictionary>(m_pDb->materialDictionaryId(false).open(WzDb::kForWrite).get())
            ->setAt(reviewText(row.name), p.get());
        WzResBufPtr chain, last;
        for (const WzResBufPtr& b : row.chain)
        {
            if (last)
                last->setNextBuffer(b.get());
            else
                chain = b;
            last = b;
        }
        getOrCreateXrecord(p.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), true, 1)->setDataChain(chain.get());
        impl(p.get())->restoreRoundTripData(p.get(), 25);
        EXPECT_EQ(hasRecord(p.get(), u"ACAD_XREC_ROUNDTRIP"), !row.applied);
        EXPECT_EQ(p->translucence(), row.translucence);
        WzGiMaterialColorRecord color;
        WzGiMaterialMapRecord map;
        p->diffuse(color, map);
        EXPECT_EQ(map.m_source, row.diffuseSource);
        const auto* pTexture = dynamic_cast<const WzGiProceduralTexture*>(map.m_pTexture.get());
        EXPECT_EQ(pTexture ? int(pTexture->proceduralType()) : -1, row.diffuseKind);
        if (const auto* pMarble = dynamic_cast<const WzGiMarbleTexture*>(pTexture))
        {
            EXPECT_EQ(pMarble->marbleParam1(), 0.125);
            EXPECT_EQ(pMarble->color1().m_method, 0) << "the wood method went nowhere";
        }
    }
}

TEST_F(MaterialReviewTest, ExtensionRecordsOfTheWrongKindOrShapeAreLeftOrPassedOver)
{
    const WzDbMaterialPtr p = added(u"Records");
    // ADVMATERIAL with codes it does not list and repeated ones: the last
    // value of a code holds, the others are passed over.
    getOrCreateXrecord(p.get(), WzString(u"ADVMATERIAL"), true, 1)
        ->setDataChain(chain({dbl(40, 5.0), dbl(461, 12.0), dbl(461, 13.0),
                                    i16(272, 1), reviewStr(1, u"x")})
                           .get());
    // A TILE record holding only the v tiling.
    getOrCreateXrecord(p.get(), WzString(u"BUMPTILE"), true, 1)->setDataChain(chain({i16(271, 4)}).get());
    // A container with nothing after its tag, and one whose source code
    // has no texture after it.
    getOrCreateXrecord(p.get(), WzString(u"SPECULAR"), true, 1)
        ->setDataChain(chain({reviewStr(300, u"Container")}).get());
    getOrCreateXrecord(p.get(), WzString(u"OPACITY"), true, 1)
        ->setDataChain(chain({reviewStr(300, u"Container"), i16(175, 2)}).get());
    // A channel record without the tag stays.
    getOrCreateXrecord(p.get(), WzString(u"REFLECTION"), true, 1)
        ->setDataChain(chain({reviewStr(300, u"Other"), i16(171, 2)}).get());
    // A dictionary under a channel's key is no record.
    {
        const WzDbDictionaryPtr pExt =
            checkedCast<WzDbDictionary>(p->extensionDictionaryId().open(WzDb::kForWrite).get());
        const WzDbDictionaryPtr pInner = WzDbDictionary::createObject();
        pExt->setAt(WzString(u"DIFFUSE"), pInner.get());
    }
    impl(p.get())->restoreRoundTripData(p.get(), 27);
    EXPECT_TRUE(p->hasAdvancedData());
    EXPECT_EQ(p->colorBleedScale(), 100.0);
    EXPECT_EQ(p->indirectBumpScale(), 13.0);
    EXPECT_EQ(p->luminanceMode(), 0);
    EXPECT_EQ(p->globalIllumination(), 1);
    WzGiMaterialMapRecord map;
    p->bump(map);
    EXPECT_EQ(map.m_mapper.m_uTiling, 1);
    EXPECT_EQ(map.m_mapper.m_vTiling, 4);
    double gloss = 0.0, percent = 0.0;
    WzGiMaterialColorRecord color;
    p->specular(color, map, gloss);
    EXPECT_EQ(map.m_source, 2);
    const auto* pGeneric = dynamic_cast<const WzGiGenericTexture*>(map.m_pTexture.get());
    ASSERT_TRUE(pGeneric) << "an empty tree makes an empty generic texture";
    p->opacity(percent, map);
    EXPECT_EQ(map.m_source, 2);
    EXPECT_EQ(map.m_pTexture.get(), nullptr);
    for (const char16_t* gone : {u"ADVMATERIAL", u"BUMPTILE", u"SPECULAR", u"OPACITY"})
        EXPECT_FALSE(hasRecord(p.get(), gone)) << wztest::narrow(WzString(gone));
    EXPECT_TRUE(hasRecord(p.get(), u"REFLECTION"));
    EXPECT_TRUE(hasRecord(p.get(), u"DIFFUSE"));
    p->reflection(map);
    EXPECT_EQ(map.m_source, 1);
}

TEST_F(MaterialReviewTest, RestoringTwiceKeepsTheContainerTexture)
{
    // The load-time step runs once per object: a second pass through the
    // after-load step must not drop the texture the first one applied.
    const WzDbMaterialPtr p = added(u"Twice");
    getOrCreateXrecord(p.get(), WzString(u"BUMP"), true, 1)
        ->setDataChain(chain({reviewStr(300, u"Container"), i16(179, 2), i16(277, 0),
                                    dbl(142, 3.0)})
                           .get());
    // As an object read from a file: not converted yet.
    p->objectId().stub()->clearFlags(WzDbStub::kConverted);
    p->composeForLoad(0, 27);
    p->composeForLoad(0, 27);
    WzGiMaterialMapRecord map;
    p->bump(map);
    EXPECT_EQ(map.m_source, 2);
    const auto* pWood = dynamic_cast<const WzGiWoodTexture*>(map.m_pTexture.get());
    ASSERT_TRUE(pWood);
    EXPECT_EQ(pWood->woodParam1(), 3.0);
}

// --- value trees ------------------------------------------------------------------------------

TEST_F(MaterialReviewTest, DeepDwgTreesFailAtTheDepthLimitAndShallowerOnesRead)
{
    for (int depth : {WzGiVariant::kMaxNesting - 1, WzGiVariant::kMaxNesting, 500})
    {
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::CopyFiler, 27, m_pDb.get());
        w.openWrite(bytes);
        for (int i = 0; i < depth; ++i)
        {
            w.writeInt16(6);
            w.writeInt16(1);
            w.writeString(WzString(u"n"));
        }
        w.writeInt16(2);
        w.writeInt16(9);
        w.closeWrite();
        KindDwgFiler r(WzDbFiler::CopyFiler, 27, m_pDb.get());
        r.openRead(bytes);
        WzStaticRxObject<WzGiVariant> tree;
        const int code = thrownCode([&] { WzMaterialTextureFiling::readVariantDwg(&r, tree); });
        EXPECT_EQ(code, depth < WzGiVariant::kMaxNesting ? 0 : int(eObjectImproperlyRead)) << depth;
        if (code != 0) continue;
        // Down to the leaf, which holds the integer.
        const WzGiVariant* pAt = &tree;
        WzString name;
        for (int i = 0; i < depth; ++i)
        {
            ASSERT_EQ(pAt->type(), WzGiVariant::kTable) << i;
            pAt = pAt->elementAt(0, name);
            ASSERT_TRUE(pAt);
        }
        EXPECT_EQ(pAt->asInt(), 9);
    }
}

TEST_F(MaterialReviewTest, WideTreesKeepEveryElementOnceAndTheLastValueOfARepeatedName)
{
    // Elements of one name repeated replace each other; distinct names are
    // all kept in their order.
    WzDxfGroupFiler f;
    f.setKind(WzDbFiler::CopyFiler);
    const int kCount = 3000;
    for (int i = 0; i < kCount; ++i)
    {
        f.append(WzResBuf::newStringBuffer(300, reviewText(std::to_string(i % 1000))));
        f.append(i16(271, std::int16_t(i)));
    }
    f.append(WzResBuf::newBoolBuffer(292, false));
    WzStaticRxObject<WzGiVariant> tree;
    WzMaterialTextureFiling::readVariantDxf(&f, tree);
    ASSERT_EQ(tree.type(), WzGiVariant::kTable);
    ASSERT_EQ(tree.tableSize(), 1000);
    WzString name;
    for (int i : {0, 1, 999})
    {
        const WzGiVariant* p = tree.elementAt(i, name);
        ASSERT_TRUE(p);
        EXPECT_EQ(wztest::narrow(name), std::to_string(i));
        EXPECT_EQ(p->asInt(), 2000 + i);
    }
}
TEST_F(MaterialReviewTest, AContainerOfAWideTreeNestedDeepIsReadAndCopied)
{
    // A container record whose tree nests 60 tables around one of 5000
    // elements: every level's element is a copy of the level below, so the
    // read must copy a table in time linear in its size.
    const int kWide = 5000, kDeep = 60;
    WzResBufPtr head = reviewStr(300, u"Container"), last = head;
    auto add = [&](const WzResBufPtr& p) {
        last->setNextBuffer(p.get());
        last = p;
    };
    for (int d = 0; d < kDeep; ++d) add(reviewStr(300, u"level"));
    for (int i = 0; i < kWide; ++i)
    {
        add(WzResBuf::newStringBuffer(300, reviewText("e" + std::to_string(i))));
        add(dbl(469, double(i)));
    }
    for (int d = 0; d <= kDeep; ++d) add(WzResBuf::newBoolBuffer(292, false));
    const WzDbMaterialPtr p = added(u"Wide");
    getOrCreateXrecord(p.get(), WzString(u"REFRACTION"), true, 1)->setDataChain(head.get());
    impl(p.get())->restoreRoundTripData(p.get(), 27);
    double index = 0.0;
    WzGiMaterialMapRecord map;
    p->refraction(index, map);
    EXPECT_EQ(map.m_source, 2);
    const auto* pGeneric = dynamic_cast<const WzGiGenericTexture*>(map.m_pTexture.get());
    ASSERT_TRUE(pGeneric);
    const WzGiVariantPtr pTree = pGeneric->definitionRef();
    ASSERT_TRUE(pTree);
    const WzGiVariant* pAt = pTree.get();
    for (int d = 0; d < kDeep; ++d)
    {
        ASSERT_EQ(pAt->tableSize(), 1) << d;
        pAt = pAt->findElement(WzString(u"level"));
        ASSERT_TRUE(pAt) << d;
    }
    ASSERT_EQ(pAt->tableSize(), kWide);
    const WzGiVariant* pLast = pAt->findElement(reviewText("e" + std::to_string(kWide - 1)));
    ASSERT_TRUE(pLast);
    EXPECT_EQ(pLast->asDouble(), double(kWide - 1));
    // A copy compares equal; one element changed compares unequal.
    WzStaticRxObject<WzGiVariant> copy;
    copy.assign(*pTree);
    EXPECT_TRUE(copy.isEqualTo(pTree.get()));
    WzStaticRxObject<WzGiVariant> leaf;
    leaf.setDouble(-1.0);
    copy.setElement(WzString(u"level"), leaf);
    EXPECT_FALSE(copy.isEqualTo(pTree.get()));
}

TEST_F(MaterialReviewTest, DwgTreesOfMoreElementsThanTheCountHoldsStayInStep)
{
    // A table read from DXF may hold more elements than a 16-bit count:
    // its DWG form keeps the first 32767 and what follows reads in step.
    WzStaticRxObject<WzGiVariant> tree, leaf;
    WzDxfGroupFiler f;
    f.setKind(WzDbFiler::CopyFiler);
    for (int i = 0; i < 0x8000 + 10; ++i)
    {
        f.append(WzResBuf::newStringBuffer(300, reviewText(std::to_string(i))));
        f.append(i16(271, std::int16_t(i & 0x3FFF)));
    }
    f.append(WzResBuf::newBoolBuffer(292, false));
    WzMaterialTextureFiling::readVariantDxf(&f, tree);
    ASSERT_EQ(tree.tableSize(), 0x8000 + 10);
    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::CopyFiler, 27, m_pDb.get());
    w.openWrite(bytes);
    WzMaterialTextureFiling::writeVariantDwg(&w, tree);
    w.writeDouble(2.5);
    w.closeWrite();
    KindDwgFiler r(WzDbFiler::CopyFiler, 27, m_pDb.get());
    r.openRead(bytes);
    WzStaticRxObject<WzGiVariant> back;
    ASSERT_EQ(thrownCode([&] { WzMaterialTextureFiling::readVariantDwg(&r, back); }), 0);
    EXPECT_EQ(back.tableSize(), 0x7FFF);
    EXPECT_EQ(r.readDouble(), 2.5) << "the data after the tree";
    WzString name;
    const WzGiVariant* pLast = back.elementAt(0x7FFE, name);
    ASSERT_TRUE(pLast);
    EXPECT_EQ(wztest::narrow(name), std::to_string(0x7FFE));
    EXPECT_EQ(pLast->asInt(), 0x7FFE & 0x3FFF);
}
} // namespace material_review_test
