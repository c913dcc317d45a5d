// The extensions the graphics system reads layers, visual styles, materials,
// blocks and block references through: attached to their classes once the
// engine runs, reporting their classes, answering for hand-made objects
// (null, another class, open modes) and for the records of real drawings,
// checked against the groups of their DXF twins.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbLine.h"
#include "database/dbcontext/WzDbBaseProtocolExtensions.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/scene/WzDbMaterial.h"
#include "database/scene/WzDbVisualStyle.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "database/text/WzDbAttribute.h"
#include "gi/linetype/WzGiLinetypeApplier.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxDictionary.h"
#include "support/WzTestSupport.h"
#include "tests/render/dbcontext/DbContextFixture.h"

namespace base_record_pe_test
{
using wztest::narrow;
using wztest::thrownCode;
using Item = std::multimap<int, std::string>;

// Base names of drawings that exist as a pair: the .dwg is read into a database and the .dxf of
// the same name supplies the expected values.
const char* const kExamples[] = {"example_r14", "example_2000", "example_2004", "example_2007",
                                 "example_2010", "example_2013", "example_2018"};

// An Item maps the group codes of one DXF object to their text. For a code that occurs several
// times find() may return any of the entries, so this suits codes that occur once; groups() serves
// the repeated ones. A missing code gives the fallback, by default an empty string.
std::string group(const Item& item, int code, const std::string& fallback = std::string())
{
    const auto it = item.find(code);
    return it == item.end() ? fallback : it->second;
}

// The fallback stands in for a group the file omits, such as scale 1 for a missing group 41. Text
// that is present but not numeric makes std::stod throw.
double number(const Item& item, int code, double fallback)
{
    const auto it = item.find(code);
    return it == item.end() ? fallback : std::stod(it->second);
}

// Entries with equal keys keep their insertion order in a multimap, so the values come out in the
// order they were put in. Dash patterns and the pairing of dictionary keys with handles depend on
// that. A missing code gives an empty list.
std::vector<std::string> groups(const Item& item, int code)
{
    std::vector<std::string> values;
    for (auto [it, end] = item.equal_range(code); it != end; ++it) values.push_back(it->second);
    return values;
}

// Items of a kind keyed by a group's value (the handle, a name).
std::map<std::string, Item> itemsBy(const std::string& path, const std::string& kind, int code)
{
    std::map<std::string, Item> byKey;
    // std::move is just a cast here, so group() still reads an intact item whichever argument is
    // evaluated first; the contents move inside emplace(). If two items share a key, the first one
    // stays, and items without the group all fall under the empty key.
    for (Item& item : dxfItemsOf(path, kind)) byKey.emplace(group(item, code), std::move(item));
    return byKey;
}

// The accessors give typed access to the shared extension objects, and the other helpers prepare
// their subjects: records found by handle, closed objects, and new entities or table records. Most
// tests then compare an extension's answer either with what was set on a hand-made object or with
// the groups of the DXF twin.
class BaseRecordPETest : public DbContextEngineTest
{
protected:
    // These casts are unchecked. The first test backs them by showing that each extension's class
    // is the interface or a direct child of it.
    static const WzDbBaseLayerPE* layerPE() { return static_cast<const WzDbBaseLayerPE*>(wzLayerBasePE()); }
    static const WzDbBaseVisualStylePE* stylePE()
    {
        return static_cast<const WzDbBaseVisualStylePE*>(wzVisualStyleBasePE());
    }
    static const WzDbBaseMaterialPE* materialPE()
    {
        return static_cast<const WzDbBaseMaterialPE*>(wzMaterialBasePE());
    }
    static const WzDbBaseBlockPE* blockPE() { return static_cast<const WzDbBaseBlockPE*>(wzBlockBasePE()); }
    static const WzDbBaseBlockRefPE* refPE() { return static_cast<const WzDbBaseBlockRefPE*>(wzBlockRefBasePE()); }

    // The object of a hexadecimal handle of a drawing, opened for read.
    static WzDbObjectPtr openHandle(WzDbDatabase* db, const std::string& handle)
    {
        // Handles are written in base 16 in the DXF, so 1F becomes 31. The object is opened
        // without throwing, and callers assert on the pointer instead. Empty text would make
        // std::stoull throw.
        return db->getObjectId(false, WzDbHandle(std::stoull(handle, nullptr, 16))).open(WzDb::kForRead);
    }
    // A resident object that is no longer open (the stub keeps it in memory).
    static WzDbObject* closedObject(const WzDbObjectId& id) { return id.openOrThrow().get(); }
    // The block is open for write just during the append. The caller's own pointer stays usable
    // afterwards, which the block reference tests need to go on editing the new reference.
    static WzDbObjectId addToModelSpace(WzDbDatabase* db, WzDbEntity* pEntity)
    {
        WzDbObjectPtr pSpace = db->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        return checkedCast<WzDbBlockTableRecord>(pSpace.get())->appendEntity(pEntity);
    }
    // Callers name the record before adding it and let go of it afterwards, so that it can be
    // opened again through the returned id.
    static WzDbObjectId addRecord(const WzDbObjectId& tableId, WzDbSymbolTableRecord* pRecord)
    {
        WzDbObjectPtr pTable = tableId.openOrThrow(WzDb::kForWrite);
        return checkedCast<WzDbSymbolTable>(pTable.get())->add(pRecord);
    }
};

TEST_F(BaseRecordPETest, EachClassCarriesItsExtensionReportingItsClass)
{
    struct Case
    {
        const char* what;
        // A smart pointer keeps each sample object alive until the last loop at the end of the
        // test.
        WzRxObjectPtr object;
        const WzRxClass* protocol;
        WzRxObject* extension;
        // The class the extension says it is: an implementation class for layers, visual styles
        // and materials, the interface itself for blocks and block references.
        const char16_t* reportedClass;
    };
    const Case cases[] = {
        {"layer", WzDbLayerTableRecord::createObject(), WzDbBaseLayerPE::desc(), wzLayerBasePE(),
         u"WzBaseLayerPEImpl"},
        {"visual style", WzDbVisualStyle::createObject(), WzDbBaseVisualStylePE::desc(), wzVisualStyleBasePE(),
         u"WzBaseVisualStylePEImpl"},
        {"material", WzDbMaterial::createObject(), WzDbBaseMaterialPE::desc(), wzMaterialBasePE(),
         u"WzBaseMaterialPEImpl"},
        {"block", WzDbBlockTableRecord::createObject(), WzDbBaseBlockPE::desc(), wzBlockBasePE(),
         u"WzDbBaseBlockPE"},
        {"block reference", WzDbBlockReference::createObject(), WzDbBaseBlockRefPE::desc(), wzBlockRefBasePE(),
         u"WzDbBaseBlockRefPE"},
        // Through the parent class.
        {"multiple block reference", WzDbMInsertBlock::createObject(), WzDbBaseBlockRefPE::desc(),
         wzBlockRefBasePE(), u"WzDbBaseBlockRefPE"},
    };
    // A line has none of these extensions and serves as the counterexample for each protocol.
    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.protocol, nullptr);
        WzRxObject* pFound = c.object->queryProtocol(c.protocol);
        ASSERT_EQ(pFound, c.extension);
        // queryProtocol() adds a reference to the object it returns. Without this release the
        // count checked next would be 2 instead of 1.
        pFound->releaseReference();
        EXPECT_EQ(c.extension->referenceCount(), 1u);
        const WzRxClass* pClass = c.extension->dynamicClass();
        ASSERT_NE(pClass, nullptr);
        EXPECT_EQ(narrow(pClass->className()), narrow(WzString(c.reportedClass)));
        // The reported class must also be registered, under the same name and as the same
        // descriptor object.
        EXPECT_EQ(rxClassDictionary()->getAt(WzString(c.reportedClass)).get(), pClass);
        // An intermediate class sits right below its interface.
        EXPECT_TRUE(pClass == c.protocol || pClass->parentClass() == c.protocol);
        EXPECT_EQ(pLine->queryProtocol(c.protocol), nullptr);
    }
    // Nothing is attached for annotation scales.
    const WzRxObjectPtr pScaleProtocol = rxClassDictionary()->getAt(WzString(u"WzDbBaseAnnotationScalePE"));
    // The class dictionary returns a general object, so a checked cast makes sure that the entry
    // exists and is a class before it is used as a protocol.
    auto* pScaleClass = dynamic_cast<WzRxClass*>(pScaleProtocol.get());
    ASSERT_NE(pScaleClass, nullptr);
    for (const Case& c : cases) EXPECT_EQ(c.object->queryProtocol(pScaleClass), nullptr) << c.what;
}

// The setters must work on a layer opened just for reading and leave the open mode as they found
// it.
TEST_F(BaseRecordPETest, LayerStatesChangeWithoutLeavingTheOpenMode)
{
    const WzDbDatabasePtr db = newDatabase();
    const WzDbBaseLayerPE* pe = layerPE();
    WzDbObjectId layerId;
    {
        WzSmartPtr<WzDbLayerTableRecord> p = WzDbLayerTableRecord::createObject();
        p->setName(WzString(u"Walls62"));
        layerId = addRecord(db->layerTableId(), p.get());
    }
    // Pointers to members let one loop cover both states: the extension's setter and getter, plus
    // the record's own getter as an independent witness.
    struct Case
    {
        const char* what;
        void (WzDbBaseLayerPE::*set)(WzRxObject*, bool) const;
        bool (WzDbBaseLayerPE::*get)(const WzRxObject*) const;
        bool (WzDbLayerTableRecord::*own)() const;
    };
    const Case cases[] = {
        {"off", &WzDbBaseLayerPE::setIsOff, &WzDbBaseLayerPE::isOff, &WzDbLayerTableRecord::isOff},
        {"frozen", &WzDbBaseLayerPE::setIsFrozen, &WzDbBaseLayerPE::isFrozen, &WzDbLayerTableRecord::isFrozen},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const int mode : {WzDb::kForRead, WzDb::kForWrite})
        {
            // The order true, then false, leaves the state cleared, so the next open mode starts
            // from the same condition.
            for (const bool on : {true, false})
            {
                {
                    const WzDbObjectPtr pLayer = layerId.openOrThrow(mode);
                    EXPECT_EQ(narrow(pe->layerName(pLayer.get())), "Walls62");
                    (pe->*c.set)(pLayer.get(), on);
                    EXPECT_EQ(pLayer->isWriteEnabled(), mode == WzDb::kForWrite);
                    EXPECT_TRUE(pLayer->isReadEnabled());
                    EXPECT_EQ((pe->*c.get)(pLayer.get()), on);
                }
                // The change was made on the record itself.
                const WzDbObjectPtr pAgain = layerId.openOrThrow();
                EXPECT_EQ((checkedCast<WzDbLayerTableRecord>(pAgain.get()).get()->*c.own)(), on);
            }
        }
        // A null layer answers false and takes no change.
        (pe->*c.set)(nullptr, true);
        EXPECT_FALSE((pe->*c.get)(nullptr));
    }
    // The layer extension tolerates null: empty name, false states, setters without effect. The
    // block extension throws for null instead.
    EXPECT_TRUE(pe->layerName(nullptr).isEmpty());

    // Another class is refused, a layer that is not open is not read.
    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    EXPECT_EQ(thrownCode([&] { pe->layerName(pLine.get()); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { pe->setIsFrozen(pLine.get(), true); }), eNotThatKindOfClass);
    WzDbObject* pClosed = closedObject(layerId);
    EXPECT_EQ(thrownCode([&] { pe->isOff(pClosed); }), eNotOpenedForRead);
    EXPECT_EQ(thrownCode([&] { pe->layerName(pClosed); }), eNotOpenedForRead);
}

TEST_F(BaseRecordPETest, LinetypeOfALayerIsNotScaledAndKeepsTheByFlags)
{
    const WzDbDatabasePtr db = newDatabase();
    const WzDbBaseLayerPE* pe = layerPE();
    // Positive lengths are dashes, negative ones gaps and zero a dot. The pattern length is the
    // sum of the absolute values: 0.75 + 0.3 + 0 = 1.05.
    const WzDbObjectId dashedId = addLinetype(db.get(), u"DASHDOT62", {0.75, -0.3, 0.0}, 1.05);
    WzDbObjectId layerId;
    {
        WzSmartPtr<WzDbLayerTableRecord> p = WzDbLayerTableRecord::createObject();
        p->setName(WzString(u"Dashed62"));
        p->setLinetypeObjectId(dashedId);
        layerId = addRecord(db->layerTableId(), p.get());
    }
    // Model space under a 1:4 annotation scale with MSLTSCALE on: the
    // database extension would divide the pattern, the layer's does not.
    setSysVarByName(db.get(), WzString(u"CANNOSCALE"), WzResBuf::newStringBuffer(1, WzString(u"1:4")).get());
    db->setMSLTSCALE(true);
    for (const std::uint32_t byFlags : {0u, 1u, 2u, 3u})
    {
        SCOPED_TRACE(byFlags);
        WzGiLinetype lt;
        // Bit 0x4 is set going in and must be gone afterwards, while bits 0x1 and 0x2 belong to
        // the caller and survive. For byFlags 3 the value goes in as 7 and comes out as 3.
        lt.m_flags = byFlags | 0x4u;
        const WzDbObjectPtr pLayer = layerId.openOrThrow();
        ASSERT_TRUE(pe->linetypeOfLayer(pLayer.get(), lt));
        EXPECT_EQ(lt.m_flags, byFlags);
        EXPECT_DOUBLE_EQ(lt.m_patternLength, 1.05);
        ASSERT_EQ(lt.m_dashes.length(), 3u);
        EXPECT_DOUBLE_EQ(lt.m_dashes[0].m_length, 0.75);
        EXPECT_DOUBLE_EQ(lt.m_dashes[1].m_length, -0.3);
        EXPECT_DOUBLE_EQ(lt.m_dashes[2].m_length, 0.0);
    }
    WzGiLinetype untouched;
    // The value 7.0 marks the description: with a null layer the call answers false and must not
    // write to it.
    untouched.m_patternLength = 7.0;
    EXPECT_FALSE(pe->linetypeOfLayer(nullptr, untouched));
    EXPECT_EQ(untouched.m_patternLength, 7.0);

    // A line type that no longer opens empties the pattern, flags 0x1 and
    // 0x2 stay.
    {
        WzDbObjectPtr pLinetype = dashedId.openOrThrow(WzDb::kForWrite);
        ASSERT_EQ(pLinetype->erase(), eOk);
    }
    WzGiLinetype lt;
    // The description is filled beforehand so that the clearing can be seen: flags go from 6 to 2,
    // the length from 3 to 0 and the dashes from one to none. Unlike the null layer, this failure
    // does overwrite the description.
    lt.m_flags = 0x2u | 0x4u;
    lt.m_patternLength = 3.0;
    lt.m_dashes.append(WzGiLinetypeDash());
    const WzDbObjectPtr pLayer = layerId.openOrThrow();
    EXPECT_FALSE(pe->linetypeOfLayer(pLayer.get(), lt));
    EXPECT_EQ(lt.m_flags, 0x2u);
    EXPECT_EQ(lt.m_patternLength, 0.0);
    EXPECT_EQ(lt.m_dashes.length(), 0u);

    // A layer whose line type id names a record of another class.
    {
        WzDbObjectPtr pWrite = layerId.openOrThrow(WzDb::kForWrite);
        // The id of layer 0 opens without trouble but is no line type. That case throws, whereas
        // an erased line type merely answers false.
        checkedCast<WzDbLayerTableRecord>(pWrite.get())->setLinetypeObjectId(db->layerZeroId());
    }
    const WzDbObjectPtr pOdd = layerId.openOrThrow();
    EXPECT_EQ(thrownCode([&] { pe->linetypeOfLayer(pOdd.get(), lt); }), eNotThatKindOfClass);
}

TEST_F(BaseRecordPETest, LayersOfTheExampleDrawingsMatchTheirTwins)
{
    const WzDbBaseLayerPE* pe = layerPE();
    for (const char* name : kExamples)
    {
        SCOPED_TRACE(name);
        const std::string base = std::string("drawings/") + name;
        const WzDbDatabasePtr db = readDrawing(base + ".dwg");
        ASSERT_TRUE(db);
        // Keyed by name, because a layer in the DXF refers to its line type by name in group 6.
        const auto linetypes = itemsBy(base + ".dxf", "LTYPE", 2);
        const auto layers = dxfItemsOf(base + ".dxf", "LAYER");
        ASSERT_FALSE(layers.empty());
        int patterned = 0;
        for (const Item& twin : layers)
        {
            const std::string layerName = group(twin, 2);
            SCOPED_TRACE(layerName);
            // Layers are matched by handle, group 5, since the name itself may differ between the
            // two files.
            const WzDbObjectPtr pLayer = openHandle(db.get(), group(twin, 5));
            ASSERT_TRUE(pLayer);
            // The name, or its long or current form where the twin keeps
            // the stored one; a special layer so renamed is thawed.
            const std::string read = narrow(pe->layerName(pLayer.get()));
            EXPECT_TRUE(read == layerName || wztest::shortRecordName(read) == layerName) << read;
            const bool renamed = read != layerName && wztest::isSavedSpecialLayer(layerName);
            // The DXF marks a layer that is off with a negative colour, so -7 means off and 7
            // means on. A missing group 62 falls back to 7 and thus to on.
            EXPECT_EQ(pe->isOff(pLayer.get()), number(twin, 62, 7) < 0);
            // Bit 1 of group 70 means frozen: for 5, 5 & 1 = 1, so the layer is frozen.
            EXPECT_EQ(pe->isFrozen(pLayer.get()), !renamed && (std::stoi(group(twin, 70, "0")) & 1) != 0);

            // The pattern of the twin's line type of the layer, by name.
            const auto lt = linetypes.find(group(twin, 6));
            ASSERT_NE(lt, linetypes.end());
            WzGiLinetype description;
            ASSERT_TRUE(pe->linetypeOfLayer(pLayer.get(), description));
            const std::vector<std::string> dashes = groups(lt->second, 49);
            ASSERT_EQ(description.m_dashes.length(), dashes.size());
            // A line type without dashes is continuous. Its pattern length must be 0, and there is
            // nothing more to compare.
            if (dashes.empty())
            {
                EXPECT_EQ(description.m_patternLength, 0.0);
                continue;
            }
            ++patterned;
            // Group 40 of a line type is the total pattern length and the repeated group 49 holds
            // its elements.
            EXPECT_NEAR(description.m_patternLength, number(lt->second, 40, 0.0), 1e-9);
            for (std::size_t i = 0; i < dashes.size(); ++i)
                EXPECT_NEAR(description.m_dashes[std::uint32_t(i)].m_length, std::stod(dashes[i]), 1e-9) << i;
        }
        // The count goes into the test report for information and is not checked.
        RecordProperty(std::string(name) + "_patterned_layers", patterned);
    }
}

// A style's expected name is not in its own groups, so it is looked up in the dictionary that owns
// it.
TEST_F(BaseRecordPETest, VisualStylesAnswerTheirDictionaryKeys)
{
    const WzDbBaseVisualStylePE* pe = stylePE();
    for (const char* name : {"example_2007", "example_2018"})
    {
        SCOPED_TRACE(name);
        const std::string base = std::string("drawings/") + name;
        const WzDbDatabasePtr db = readDrawing(base + ".dwg");
        ASSERT_TRUE(db);
        // Keyed by handle, because group 330 of a style gives its owner as a handle.
        const auto dictionaries = itemsBy(base + ".dxf", "DICTIONARY", 5);
        const auto styles = dxfItemsOf(base + ".dxf", "VISUALSTYLE");
        ASSERT_FALSE(styles.empty());
        int internal = 0;
        for (const Item& twin : styles)
        {
            // The key the owner dictionary pairs with the style's handle.
            const auto owner = dictionaries.find(group(twin, 330));
            ASSERT_NE(owner, dictionaries.end());
            // In a DXF dictionary the keys in group 3 and the handles in group 350 come in pairs,
            // so the two lists run in parallel and index i of one belongs to index i of the other.
            // Lists of unequal length would make the pairing meaningless, hence the assertion.
            const std::vector<std::string> keys = groups(owner->second, 3), ids = groups(owner->second, 350);
            ASSERT_EQ(keys.size(), ids.size());
            std::string key;
            for (std::size_t i = 0; i < ids.size(); ++i)
                if (ids[i] == group(twin, 5)) key = keys[i];
            SCOPED_TRACE(key);
            // The key stays empty if no entry holds the style's handle, so this stops the test
            // before an empty name could match an empty answer.
            ASSERT_FALSE(key.empty());
            const WzDbObjectPtr pStyle = openHandle(db.get(), group(twin, 5));
            ASSERT_TRUE(pStyle);
            EXPECT_EQ(narrow(pe->visualStyleName(pStyle.get())), key);
            const bool internalUse = group(twin, 291, "0") == "1";
            internal += internalUse;
            EXPECT_EQ(pe->isInternalUseOnly(pStyle.get()), internalUse);
        }
        // Makes sure that at least one style is for internal use, so the comparison above was not
        // made with false alone.
        EXPECT_GT(internal, 0);
    }
}

// The name comes from the owner while the internal-use flag is the style's own. Losing the owner
// therefore makes the name throw but leaves the flag readable.
TEST_F(BaseRecordPETest, VisualStyleWithoutALiveOwnerHasNoName)
{
    const WzDbDatabasePtr db = newDatabase();
    const WzDbBaseVisualStylePE* pe = stylePE();
    // Not in a drawing: no owner.
    const WzDbVisualStylePtr pLoose = WzDbVisualStyle::createObject();
    pLoose->setInternalUseOnly(true);
    EXPECT_EQ(thrownCode([&] { pe->visualStyleName(pLoose.get()); }), eInvalidOwnerObject);
    EXPECT_TRUE(pe->isInternalUseOnly(pLoose.get()));
    // Owned by an object that has been erased.
    const WzDbObjectId lineId = addToModelSpace(db.get(), WzDbLine::createObject().get());
    {
        WzDbObjectPtr pLine = lineId.openOrThrow(WzDb::kForWrite);
        ASSERT_EQ(pLine->erase(), eOk);
    }
    WzDbObjectId orphanId;
    {
        const WzDbVisualStylePtr p = WzDbVisualStyle::createObject();
        orphanId = db->addObject(p.get(), lineId);
    }
    {
        const WzDbObjectPtr pOrphan = orphanId.openOrThrow();
        EXPECT_EQ(thrownCode([&] { pe->visualStyleName(pOrphan.get()); }), eInvalidOwnerObject);
    }

    // Null is tolerated here as for layers, with an empty name and false.
    EXPECT_TRUE(pe->visualStyleName(nullptr).isEmpty());
    EXPECT_FALSE(pe->isInternalUseOnly(nullptr));
    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    EXPECT_EQ(thrownCode([&] { pe->visualStyleName(pLine.get()); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { pe->isInternalUseOnly(pLine.get()); }), eNotThatKindOfClass);
    WzDbObject* pClosed = closedObject(orphanId);
    EXPECT_EQ(thrownCode([&] { pe->isInternalUseOnly(pClosed); }), eNotOpenedForRead);
}

TEST_F(BaseRecordPETest, MaterialsOfTheDrawingAndTheThreeDefaults)
{
    const WzDbBaseMaterialPE* pe = materialPE();
    {
        const WzDbDatabasePtr db = readDrawing("drawings/2004/material.dwg");
        ASSERT_TRUE(db);
        const auto materials = dxfItemsOf("drawings/2004/material.dxf", "MATERIAL");
        // Four or more materials mean the three defaults plus at least one other, so both outcomes
        // of isDefaultMaterial() occur in the loop.
        ASSERT_GE(materials.size(), 4u);
        int defaults = 0;
        for (const Item& twin : materials)
        {
            const std::string name = group(twin, 1);
            SCOPED_TRACE(name);
            const WzDbObjectPtr pMaterial = openHandle(db.get(), group(twin, 5));
            ASSERT_TRUE(pMaterial);
            EXPECT_EQ(narrow(pe->materialName(pMaterial.get())), name);
            const bool isDefault = name == "ByBlock" || name == "ByLayer" || name == "Global";
            defaults += isDefault;
            EXPECT_EQ(pe->isDefaultMaterial(pMaterial.get()), isDefault);
        }
        // The drawing's own three are the defaults: none was made anew.
        EXPECT_EQ(defaults, 3);
        const WzDbObjectPtr pDictionary = db->materialDictionaryId(false).openOrThrow();
        // The entry count must equal the number of materials in the twin; a default created while
        // reading would raise it.
        EXPECT_EQ(checkedCast<WzDbDictionary>(pDictionary.get())->numEntries(), std::uint32_t(materials.size()));
    }

    // A new drawing, a material of its own, one outside any drawing.
    const WzDbDatabasePtr db = newDatabase();
    for (const WzDbObjectId& id : {db->byLayerMaterialId(), db->byBlockMaterialId(), db->globalMaterialId()})
    {
        const WzDbObjectPtr p = id.openOrThrow();
        EXPECT_TRUE(pe->isDefaultMaterial(p.get())) << narrow(pe->materialName(p.get()));
    }
    WzDbObjectId ownId;
    {
        const WzSmartPtr<WzDbMaterial> p = WzDbMaterial::createObject();
        WzDbObjectPtr pDictionary = db->materialDictionaryId(true).openOrThrow(WzDb::kForWrite);
        // No name is set on the material itself. The key given to setAt() is what materialName()
        // answers afterwards.
        ownId = checkedCast<WzDbDictionary>(pDictionary.get())->setAt(WzString(u"Brick62"), p.get());
    }
    {
        const WzDbObjectPtr pOwn = ownId.openOrThrow();
        EXPECT_EQ(narrow(pe->materialName(pOwn.get())), "Brick62");
        EXPECT_FALSE(pe->isDefaultMaterial(pOwn.get()));
    }
    // A material outside any drawing has no defaults to be compared with, and the answer is a
    // plain false, not an exception.
    const WzSmartPtr<WzDbMaterial> pLoose = WzDbMaterial::createObject();
    EXPECT_FALSE(pe->isDefaultMaterial(pLoose.get()));

    EXPECT_TRUE(pe->materialName(nullptr).isEmpty());
    EXPECT_FALSE(pe->isDefaultMaterial(nullptr));
    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    EXPECT_EQ(thrownCode([&] { pe->materialName(pLine.get()); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { pe->isDefaultMaterial(pLine.get()); }), eNotThatKindOfClass);
    WzDbObject* pClosed = closedObject(ownId);
    EXPECT_EQ(thrownCode([&] { pe->materialName(pClosed); }), eNotOpenedForRead);
}

// The first checks fix the answers for a plain new block: no references, no layout, no external
// drawing. The later steps change one of these at a time.
TEST_F(BaseRecordPETest, BlocksAnswerReferencesLayoutsAndExternalDrawings)
{
    const WzDbDatabasePtr db = newDatabase();
    const WzDbBaseBlockPE* pe = blockPE();
    WzDbObjectId blockId;
    {
        WzSmartPtr<WzDbBlockTableRecord> p = WzDbBlockTableRecord::createObject();
        p->setName(WzString(u"Door62"));
        blockId = addRecord(db->blockTableId(), p.get());
    }
    {
        const WzDbObjectPtr p = blockId.openOrThrow();
        EXPECT_FALSE(pe->hasRegisteredReferences(p.get()));
        EXPECT_TRUE(pe->layoutId(p.get()).isNull());
        EXPECT_FALSE(pe->isFromExternalReference(p.get()));
        EXPECT_EQ(pe->xrefDatabase(p.get()), nullptr);
    }
    // A reference inserting the block registers with it; the block notes it
    // until it is closed.
    {
        // The block is held open while the reference is made, because the registration ends when
        // the block closes. In this scope the extension sees one reference; after it, the same
        // question answers false.
        const WzDbObjectPtr pBlock = blockId.openOrThrow();
        const WzSmartPtr<WzDbBlockReference> pRef = WzDbBlockReference::createObject();
        ASSERT_FALSE(addToModelSpace(db.get(), pRef.get()).isNull());
        // The reference joins model space first and is pointed at the block second; this second
        // step makes it register.
        ASSERT_EQ(pRef->setBlockTableRecord(blockId), eOk);
        EXPECT_TRUE(pe->hasRegisteredReferences(pBlock.get()));
        EXPECT_EQ(checkedCast<WzDbBlockTableRecord>(pBlock.get())->blockReferenceIds().length(), 1u);
    }
    // Read whatever the open state.
    WzDbObject* pClosed = closedObject(blockId);
    // This query is the exception among the block questions: it accepts a closed block, while the
    // two below throw.
    EXPECT_FALSE(pe->hasRegisteredReferences(pClosed));
    EXPECT_EQ(thrownCode([&] { pe->isFromExternalReference(pClosed); }), eNotOpenedForRead);
    EXPECT_EQ(thrownCode([&] { pe->layoutId(pClosed); }), eNotOpenedForRead);

    // An external reference with its drawing attached.
    const WzDbDatabasePtr other = newDatabase();
    {
        WzDbObjectPtr p = blockId.openOrThrow(WzDb::kForWrite);
        // The flag and the attached database are set separately. isFromExternalReference() answers
        // for the flag and xrefDatabase() for the pointer, so both are needed for a complete
        // external reference.
        static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()))
            ->setFlag(WzDbBlockTableRecordImpl::kExternalReference, true);
        checkedCast<WzDbBlockTableRecord>(p.get())->setXrefDatabase(other.get());
    }
    {
        const WzDbObjectPtr p = blockId.openOrThrow();
        EXPECT_TRUE(pe->isFromExternalReference(p.get()));
        EXPECT_EQ(pe->xrefDatabase(p.get()), other.get());
    }
    {
        WzDbObjectPtr p = blockId.openOrThrow(WzDb::kForWrite);
        // The drawing is detached before the test ends: other is declared after db and is
        // therefore released first.
        checkedCast<WzDbBlockTableRecord>(p.get())->setXrefDatabase(nullptr);
    }

    // The model space block presents the layout the layout dictionary names "Model".
    const WzDbObjectPtr pModel = db->modelSpaceBlockId().openOrThrow();
    const WzDbObjectPtr pLayouts = db->layoutDictionaryId(false).openOrThrow();
    EXPECT_EQ(pe->layoutId(pModel.get()), checkedCast<WzDbDictionary>(pLayouts.get())->getAt(WzString(u"Model")));

    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    // The casts give both list elements one type, without which the loop's list could not be
    // deduced. The pair runs the wrong class and null through the same four calls.
    for (const WzRxObject* pOdd : {static_cast<const WzRxObject*>(pLine.get()), static_cast<const WzRxObject*>(nullptr)})
    {
        // The block extension tells the two mistakes apart: a line gives eNotThatKindOfClass and
        // null gives eNullObjectPointer.
        const WzResult expected = pOdd ? eNotThatKindOfClass : eNullObjectPointer;
        EXPECT_EQ(thrownCode([&] { pe->hasRegisteredReferences(pOdd); }), expected);
        EXPECT_EQ(thrownCode([&] { pe->isFromExternalReference(pOdd); }), expected);
        EXPECT_EQ(thrownCode([&] { pe->xrefDatabase(pOdd); }), expected);
        EXPECT_EQ(thrownCode([&] { pe->layoutId(pOdd); }), expected);
    }
}

TEST_F(BaseRecordPETest, BlocksOfTheExampleDrawingPresentTheirTwinsLayouts)
{
    const WzDbBaseBlockPE* pe = blockPE();
    const WzDbDatabasePtr db = readDrawing("drawings/example_2000.dwg");
    ASSERT_TRUE(db);
    const auto records = dxfItemsOf("drawings/example_2000.dxf", "BLOCK_RECORD");
    const auto blocks = itemsBy("drawings/example_2000.dxf", "BLOCK", 2);
    int layouts = 0;
    for (const Item& twin : records)
    {
        const std::string name = group(twin, 2);
        SCOPED_TRACE(name);
        const WzDbObjectPtr pBlock = openHandle(db.get(), group(twin, 5));
        ASSERT_TRUE(pBlock);
        // Group 340 of a block record holds the handle of its layout. A block without one has 0
        // there or lacks the group, and both cases end up as the string 0.
        const std::string layout = group(twin, 340, "0");
        const WzDbObjectId id = pe->layoutId(pBlock.get());
        if (layout == "0")
        {
            EXPECT_TRUE(id.isNull());
        }
        else
        {
            ++layouts;
            EXPECT_EQ(id, db->getObjectId(false, WzDbHandle(std::stoull(layout, nullptr, 16))));
        }
        const auto block = blocks.find(name);
        ASSERT_NE(block, blocks.end());
        // Bit 4 of the block's group 70 marks an external reference: 6 & 4 = 4 means yes, 3 & 4 =
        // 0 means no.
        EXPECT_EQ(pe->isFromExternalReference(pBlock.get()), (std::stoi(group(block->second, 70, "0")) & 4) != 0);
        EXPECT_EQ(pe->xrefDatabase(pBlock.get()), nullptr);
    }
    // Requires at least two blocks with a layout, so the comparison of layout ids has really been
    // made.
    EXPECT_GE(layouts, 2);
}

TEST_F(BaseRecordPETest, BlockReferencesOfTheExampleDrawingMatchTheTwin)
{
    const WzDbBaseBlockRefPE* pe = refPE();
    const WzDbDatabasePtr db = readDrawing("drawings/example_2000.dwg");
    ASSERT_TRUE(db);
    const std::string twinPath = "drawings/example_2000.dxf";
    // Two sources are needed per block name: the block record supplies the handle and the BLOCK
    // entry the base point.
    const auto records = itemsBy(twinPath, "BLOCK_RECORD", 2);
    const auto blocks = itemsBy(twinPath, "BLOCK", 2);
    const auto attributes = dxfItemsOf(twinPath, "ATTRIB");
    const auto inserts = dxfItemsOf(twinPath, "INSERT");
    ASSERT_FALSE(inserts.empty());
    int withAttributes = 0;
    for (const Item& twin : inserts)
    {
        const std::string handle = group(twin, 5), name = group(twin, 2);
        SCOPED_TRACE(handle + " " + name);
        // Group 210 is the extrusion direction. Without it the normal is the z axis, and the
        // formula below gets by with a rotation about z.
        ASSERT_EQ(group(twin, 210), "");
        const WzDbObjectPtr pRef = openHandle(db.get(), handle);
        ASSERT_TRUE(pRef);
        EXPECT_TRUE(pe->isBlockReference(pRef.get()));
        EXPECT_TRUE(pe->isPlainBlockReference(pRef.get()));
        EXPECT_FALSE(pe->isMInsert(pRef.get()));
        EXPECT_FALSE(pe->isAttribute(pRef.get()));
        const auto record = records.find(name);
        ASSERT_NE(record, records.end());
        // The insert names its block, whereas the extension answers an id, so the name is first
        // turned into the handle of the block record.
        EXPECT_EQ(pe->blockId(pRef.get()), db->getObjectId(false, WzDbHandle(std::stoull(group(record->second, 5),
                                                                                           nullptr, 16))));

        // World = P + R(rotation) S (b - base), against points of block space.
        const auto block = blocks.find(name);
        ASSERT_NE(block, blocks.end());
        const double bx = number(block->second, 10, 0), by = number(block->second, 20, 0),
                     bz = number(block->second, 30, 0);
        // A DXF may leave out a scale of 1 and a rotation of 0, so the fallbacks are 1 for the
        // factors and 0 for the angle. Angles are in degrees and are converted for the
        // trigonometric functions.
        const double sx = number(twin, 41, 1), sy = number(twin, 42, 1), sz = number(twin, 43, 1);
        const double a = number(twin, 50, 0) * M_PI / 180.0;
        const WzGeMatrix3d m = pe->blockTransform(pRef.get());
        for (const WzGePoint3d& b : {WzGePoint3d(0, 0, 0), WzGePoint3d(17.5, -3.25, 2), WzGePoint3d(-400, 900, -1)})
        {
            // With base 0, scale (2, 1, 1) and a rotation of 90 degrees, the point (17.5, -3.25,
            // 2) becomes (35, -3.25, 2) after scaling and (3.25, 35, 2) after turning; the
            // insertion point is then added.
            const double x = sx * (b.x - bx), y = sy * (b.y - by), z = sz * (b.z - bz);
            const WzGePoint3d expected(number(twin, 10, 0) + std::cos(a) * x - std::sin(a) * y,
                                       number(twin, 20, 0) + std::sin(a) * x + std::cos(a) * y,
                                       number(twin, 30, 0) + z);
            WzGePoint3d got = b;
            got.transformBy(m);
            // The tolerance grows with the coordinates, because rounding errors do so too: for x =
            // 1000 and y = 999 it is 1e-9 x 2000 = 2e-6.
            const double tolerance = 1e-9 * (1 + std::fabs(expected.x) + std::fabs(expected.y));
            EXPECT_NEAR(got.x, expected.x, tolerance);
            EXPECT_NEAR(got.y, expected.y, tolerance);
            EXPECT_NEAR(got.z, expected.z, tolerance);
        }

        // The attributes the twin lists after the reference, in order.
        std::vector<std::string> tags;
        // An attribute belongs to the reference whose handle its group 330 holds. The tags are
        // gathered in file order, and the walk must give the same sequence.
        for (const Item& attribute : attributes)
            if (group(attribute, 330) == handle) tags.push_back(group(attribute, 2));
        withAttributes += !tags.empty();
        std::vector<std::string> walked;
        for (WzSmartPtr<WzRxIterator> it = pe->attributeIterator(pRef.get(), true); !it->done(); it->next())
        {
            const WzRxObjectPtr pAttribute = it->object();
            ASSERT_TRUE(pAttribute);
            EXPECT_TRUE(pe->isAttribute(pAttribute.get()));
            walked.push_back(narrow(checkedCast<WzDbAttribute>(pAttribute.get())->tag()));
        }
        // References without attributes are compared too: both lists are then empty, and the
        // iterator must be done from the start.
        EXPECT_EQ(walked, tags);
    }
    // Two or more references must carry attributes, or the walks would have compared little but
    // empty lists.
    EXPECT_GE(withAttributes, 2);
}

TEST_F(BaseRecordPETest, AttributeWalkPassesOverErasedOnesOnlyWhenAsked)
{
    const WzDbDatabasePtr db = newDatabase();
    const WzDbBaseBlockRefPE* pe = refPE();
    // The reference stays open through this pointer until it is released near the end, so the
    // walks in between can read it.
    WzSmartPtr<WzDbBlockReference> pRef = WzDbBlockReference::createObject();
    const WzDbObjectId refId = addToModelSpace(db.get(), pRef.get());
    WzDbObjectIdArray ids;
    for (const char16_t* tag : {u"NUMBER", u"ROOM", u"FLOOR"})
    {
        const WzSmartPtr<WzDbAttribute> p = WzDbAttribute::createObject();
        p->setTag(WzString(tag));
        // The order of appending is the order of the walk, and it makes ids[1] the attribute ROOM
        // that is erased below.
        ids.append(pRef->appendAttribute(p.get()));
    }
    // With undo on, the erased attribute is kept and can still be opened.
    db->suspendUndoRecording(false);
    ASSERT_TRUE(db->undoFiler(true));
    db->startUndoRecord();
    {
        WzDbObjectPtr pRoom = ids[1].openOrThrow(WzDb::kForWrite);
        ASSERT_EQ(pRoom->erase(), eOk);
    }
    struct Case
    {
        bool skipErased;
        std::vector<std::string> tags;
        std::vector<bool> erased;
    };
    // Skipping gives two of the three attributes, NUMBER and FLOOR. Not skipping gives all three
    // in their old order, with ROOM in the middle reporting itself as erased.
    const Case cases[] = {{true, {"NUMBER", "FLOOR"}, {false, false}},
                          {false, {"NUMBER", "ROOM", "FLOOR"}, {false, true, false}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.skipErased);
        std::vector<std::string> tags;
        std::vector<bool> erased;
        WzSmartPtr<WzRxIterator> it = pe->attributeIterator(pRef.get(), c.skipErased);
        for (; !it->done(); it->next())
        {
            // The pointer from object() is a temporary that ends with this statement; p holds the
            // attribute open for the checks that follow.
            const WzSmartPtr<WzDbAttribute> p = checkedCast<WzDbAttribute>(it->object().get());
            ASSERT_TRUE(p);
            EXPECT_TRUE(p->isReadEnabled());
            tags.push_back(narrow(p->tag()));
            erased.push_back(p->isErased());
        }
        EXPECT_EQ(tags, c.tags);
        EXPECT_EQ(erased, c.erased);
        // At the end: nothing more.
        EXPECT_FALSE(it->next());
        EXPECT_FALSE(it->object());
    }

    // Kinds by exact class; a multiple reference is no plain one.
    const WzSmartPtr<WzDbMInsertBlock> pGrid = WzDbMInsertBlock::createObject();
    EXPECT_TRUE(pe->isMInsert(pGrid.get()));
    EXPECT_FALSE(pe->isPlainBlockReference(pGrid.get()));
    EXPECT_TRUE(pe->isBlockReference(pGrid.get()));
    EXPECT_FALSE(pe->isMInsert(pRef.get()));
    EXPECT_TRUE(pe->isPlainBlockReference(pRef.get()));

    // Other classes, null and a reference that is not open.
    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    // The questions about the kind of an object accept anything and answer false, null included
    // where it is tried. Questions that need a reference's data throw instead.
    EXPECT_FALSE(pe->isAttribute(pLine.get()));
    EXPECT_FALSE(pe->isAttribute(nullptr));
    EXPECT_FALSE(pe->isMInsert(pLine.get()));
    EXPECT_FALSE(pe->isPlainBlockReference(pLine.get()));
    EXPECT_EQ(thrownCode([&] { pe->blockId(pLine.get()); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { pe->attributeIterator(pLine.get(), true); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { pe->blockTransform(nullptr); }), eNullObjectPointer);
    EXPECT_EQ(thrownCode([&] { pe->blockId(nullptr); }), eNullObjectPointer);
    // The reference has been open since it was created. Only after this release does
    // closedObject() return one that is really closed; the database keeps the object itself.
    pRef.release();
    WzDbObject* pClosed = closedObject(refId);
    EXPECT_EQ(thrownCode([&] { pe->blockId(pClosed); }), eNotOpenedForRead);
    EXPECT_EQ(thrownCode([&] { pe->blockTransform(pClosed); }), eNotOpenedForRead);
}
} // namespace base_record_pe_test
