// The database module: start-up and shut-down through the engine, the file
// identities of the registered classes, the built-in class map, placeholders,
// services and protocol extensions.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "database/blockref/WzDbOleFrame.h"
#include "database/meshes/WzDbPolyFaceMesh.h"
#include "database/entities/WzDbEntity.h"
#include "database/blockref/WzDbOle2Frame.h"
#include "database/entities/WzDbEntityClasses.h"
#include "database/hatch/WzDbHatch.h"
#include "database/objects/WzDbObjectClasses.h"
#include "database/entities/WzDbCoreClassesImpl.h"
#include "database/curves/WzDbPolylinesImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbPlaceholders.h"
#include "database/registry/WzRxClassesDictionaryImpl.h"
#include "database/registry/WzDbThreadsCounterReactor.h"
#include "database/registry/WzDwgModule.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/text/WzString.h"
#include "support/WzTestSupport.h"

namespace database_module_test
{
using wztest::narrow;
using wztest::thrownCode;

// Looks the name up in the runtime's class dictionary. A missing dictionary, an unknown name and
// an entry that is not a class all give null. The raw pointer outlives the local smart pointer
// because the class registration holds the class, so do not keep the result across an engine stop.
WzRxClass* registeredClass(const char16_t* name)
{
    WzRxDictionaryPtr pDict = rxClassDictionary();
    if (!pDict) return nullptr;
    WzRxObjectPtr pEntry = pDict->getAt(WzString(name));
    return dynamic_cast<WzRxClass*>(pEntry.get());
}

// Counts the table rows that currently have a class behind them: kCount after a full start, 0
// after a stop. Tests compare it with both ends, so a partly registered table shows up as a number
// in between.
std::size_t registeredRows()
{
    std::size_t n = 0;
    for (unsigned i = 0; i < WzDbClass::kCount; ++i)
        if (wzDbClassDesc(static_cast<WzDbClass::Id>(i))) ++n;
    return n;
}

// Registry keys that must be present after start-up. Two of them, WzEditor and WzRxEvent, lead to
// the same object, so five keys do not mean five services.
const char16_t* const kServiceKeys[] = {u"WzEditor", u"WzRxEvent", u"WzDbDatabaseCollection", u"FieldEngine",
                                        u"WzApLongTransactionManager"};

// Starts the engine with the database module's entry hook, as the component does.
class DatabaseModuleTest : public ::testing::Test
{
protected:
    // The module's entries are written into a copy of the current hooks, and that copy is
    // installed before engineInitialize, because start-up has to run with them in place. The
    // untouched set stays in m_savedHooks for TearDown.
    void SetUp() override
    {
        m_savedHooks = hostAppHooks();
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        engineInitialize(&m_services);
    }
    // The reverse order of SetUp: the engine stops while the module's hooks are still installed,
    // and the earlier hooks come back afterwards. Tests that stop the engine or module themselves
    // must start it again before they end.
    void TearDown() override
    {
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
    }

    // A member and not a local of SetUp, because the engine is given its address and a test may
    // start the engine again with the same object.
    WzStaticRxObject<RxSystemServicesImpl> m_services;
    WzHostAppHooks m_savedHooks;
};

TEST_F(DatabaseModuleTest, StartsStopsAndStartsAgain)
{
    // The second round repeats the same checks after a complete stop, so a leftover registration
    // or a pointer not renewed from round one would fail here.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        WzDwgModule* pModule = currentDatabaseModule();
        ASSERT_NE(pModule, nullptr);
        EXPECT_EQ(WzDwgModule::current(), pModule);
        EXPECT_EQ(narrow(pModule->moduleName()), "HV_Db.dll");
        EXPECT_EQ(registeredRows(), std::size_t{WzDbClass::kCount});
        // The class dictionary and the class table are two routes to the same class object.
        // Comparing pointers, not names, catches a second class registered under the same name.
        for (unsigned i = 0; i < WzDbClass::kCount; ++i)
        {
            const auto id = static_cast<WzDbClass::Id>(i);
            ASSERT_EQ(registeredClass(wzDbClassName(id)), wzDbClassDesc(id)) << narrow(wzDbClassName(id));
        }
        WzRxDictionaryPtr pRegistry = rxSystemRegistry();
        for (const char16_t* key : kServiceKeys) EXPECT_TRUE(pRegistry->has(WzString(key))) << narrow(key);

        // Stopping must clear the state reached by every route checked here: both module
        // accessors, the class table, the built-in class map and the static desc() pointers.
        engineUninitialize();
        EXPECT_EQ(currentDatabaseModule(), nullptr);
        EXPECT_EQ(WzDwgModule::current(), nullptr);
        EXPECT_EQ(registeredRows(), 0u);
        EXPECT_EQ(wzDbDwgClassMap(), nullptr);
        EXPECT_EQ(WzDbObject::desc(), nullptr);
        // Starts the engine for the next round, and after the last round leaves it running so that
        // TearDown has something to stop.
        engineInitialize(&m_services);
    }
}

TEST_F(DatabaseModuleTest, EveryParentIsADatabaseOrRuntimeClassRegisteredFirst)
{
    // Parents that the database module itself does not register.
    const std::vector<std::u16string> outside = {u"WzRxObject", u"AcGiDrawable", u"WzRxModule", u"WzRxOverrule",
                                                 u"WzStreamBuf", u"WzRxIterator", u"WzSelectionSet",
                                                 u"WzSelectionSetIterator", u"WzRxClass", u"WzSSetTracker",
                                                 u"WzGiFaceStyle", u"WzGiEdgeStyle", u"WzGiDisplayStyle",
                                                 u"WzGiVisualStyle", u"WzGsDevice", u"WzEdBaseUserIO",
                                                 u"WzEdCommandContext"};
    // Walks the table by id and looks at each class's direct parent. Checking one step is enough,
    // since a parent from the table gets its own turn in the loop.
    for (unsigned i = 0; i < WzDbClass::kCount; ++i)
    {
        const WzRxClass* pClass = wzDbClassDesc(static_cast<WzDbClass::Id>(i));
        const WzRxClass* pParent = pClass->parentClass();
        ASSERT_NE(pParent, nullptr) << narrow(pClass->className());
        if (pParent == WzRxObject::desc()) continue;
        const WzDbClass::Id parentId = wzDbClassIdOf(pParent->className());
        // wzDbClassIdOf answers kCount for a name that has no row. Such a parent comes from
        // elsewhere and must be on the list above, so a new outside parent has to be added there.
        if (parentId == WzDbClass::kCount)
        {
            const std::u16string name(pParent->className().chars());
            EXPECT_NE(std::find(outside.begin(), outside.end(), name), outside.end()) << narrow(pClass->className());
            continue;
        }
        // Ids must run from base to derived. AcDbLine, for example, derives from AcDbCurve, so the
        // AcDbCurve id has to be the smaller of the two. A new class therefore goes somewhere
        // after its parent's row.
        EXPECT_LT(parentId, i) << narrow(pClass->className());
    }
}

// One expected row for FileIdentitiesOfRegisteredClasses. The fields follow the order of the
// initializers in the case table, so moving a field means rewriting the rows.
struct Identity
{
    const char16_t* name;
    const char16_t* parent;
    const char16_t* dxf;
    const char16_t* app;
    int dwgVersion;
    // Read back through the pointer argument of dwgVersion(), not through a call of its own.
    int maintVersion;
    std::uint32_t proxyFlags;
    std::uint32_t customFlags;
    int dwgType;  // 0: not in the class map
};

TEST_F(DatabaseModuleTest, FileIdentitiesOfRegisteredClasses)
{
    // A sample chosen to differ in the columns. AcDbBlockReference and AcDbMInsertBlock, for
    // instance, share the record name INSERT and are told apart by their types 7 and 8, while
    // AcDbObject has empty names and no type.
    const Identity cases[] = {
        {u"AcDbLine", u"AcDbCurve", u"LINE", u"ObjectDBX Classes", 19, 0, 0x0, 0x183, 19},
        {u"AcDbLayout", u"AcDbPlotSettings", u"LAYOUT", u"ObjectDBX Classes", 22, 42, 0x0, 0x103, 82},
        {u"AcDbHatch", u"AcDbEntity", u"HATCH", u"ObjectDBX Classes", 20, 0, 0x8000, 0x183, 78},
        {u"AcDbMInsertBlock", u"AcDbBlockReference", u"INSERT", u"ObjectDBX Classes", 19, 0, 0x0, 0x183, 8},
        {u"AcDbBlockReference", u"AcDbEntity", u"INSERT", u"ObjectDBX Classes", 19, 0, 0x0, 0x183, 7},
        {u"AcDbFaceRecord", u"AcDbEntity", u"VERTEX", u"ObjectDBX Classes", 19, 0, 0x0, 0x183, 14},
        {u"AcDbOle2Frame", u"AcDbOleFrame", u"OLE2FRAME", u"ObjectDBX Classes", 21, 0, 0x8000, 0x103, 74},
        {u"AcDbViewportTable", u"AcDbSymbolTable", u"TABLE", u"ObjectDBX Classes", 19, 0, 0x0, 0x183, 64},
        {u"AcDbObject", u"AcGiDrawable", u"", u"", 19, 0, 0x0, 0x0, 0},
        {u"AcDbSymbolTableRecord", u"AcDbObject", u"SYMBOL_TABLE_RECORD", u"AutoCAD 2000", 0, 0, 0x0, 0x180, 0},
        {u"AcDbRasterImage", u"AcDbImage", u"IMAGE", u"ISM", 21, 0, 0x807F, 0x183, 0},
        {u"AcDbTable", u"AcDbBlockReference", u"ACAD_TABLE", u"ObjectDBX Classes", 25, 0, 0x401, 0x183, 0},
        {u"AcDbNavisworksModel", u"AcDbEntity", u"Coordination Model", u"ObjectDBX Classes", 31, 105, 0x1, 0x183, 0},
        {u"AcDbGroundPlaneBackground", u"AcDbBackground", u"GROUND_PLANE_BACKGROUND", u"SCENEOE", 25, 0, 0xFFF, 0x180, 0},
        {u"AcDbSubDMesh", u"AcDbEntity", u"MESH", u"AcDbSubDMesh|Description: AutoCAD subD mesh", 29, 0, 0x0, 0x183, 0},
        {u"vlo_VL", u"AcDbObject", u"VLO-VL", u"VL|AutoLISP based application", 22, 42, 0x81, 0x180, 0},
        {u"WzDbDatabase", u"AcDbObject", u"", u"", 0, 0, 0x0, 0x0, 0},
        {u"WzDs::Record", u"WzDs::Object", u"", u"", 0, 0, 0x0, 0x0, 0},
    };
    WzDbDwgClassMap* pMap = wzDbDwgClassMap();
    ASSERT_NE(pMap, nullptr);
    for (const Identity& c : cases)
    {
        SCOPED_TRACE(narrow(c.name));
        WzRxClass* pClass = registeredClass(c.name);
        ASSERT_NE(pClass, nullptr);
        EXPECT_EQ(narrow(pClass->parentClass()->className()), narrow(c.parent));
        EXPECT_EQ(narrow(pClass->dxfClassName()), narrow(c.dxf));
        EXPECT_EQ(narrow(pClass->applicationName()), narrow(c.app));
        // Starts at -1, which no row expects, so a dwgVersion() that leaves the argument unwritten
        // fails even for rows whose maintenance version is 0.
        int maint = -1;
        EXPECT_EQ(pClass->dwgVersion(&maint), c.dwgVersion);
        EXPECT_EQ(maint, c.maintVersion);
        EXPECT_EQ(pClass->proxyFlags(), c.proxyFlags);
        EXPECT_EQ(pClass->customFlags(), c.customFlags);
        EXPECT_EQ(pClass->owningModule(), currentDatabaseModule());
        // A type of 0 in the row means the class must be absent from the map. Otherwise the map is
        // checked both ways: for AcDbLine, number 19 gives the class and the class gives 19.
        EXPECT_EQ(pMap->isBuiltInClass(pClass), c.dwgType != 0);
        if (c.dwgType != 0)
        {
            EXPECT_EQ(pMap->classForNumber(static_cast<unsigned>(c.dwgType)), pClass);
            EXPECT_EQ(pMap->numberForClass(pClass), c.dwgType);
        }
    }
}

// A DXF reader maps a record's name to one class: a name two classes
// register reads one of them as the other. Only the names whose records
// the reader sorts out by their data (dimensions, inserts, polylines,
// vertices) and the symbol tables' "TABLE" are shared.
TEST_F(DatabaseModuleTest, EveryRecordNameNamesOneClass)
{
    // Collects class names under each non-empty DXF name. It walks the whole runtime dictionary
    // and not just this module's table, so a clash with a class registered elsewhere is found too.
    std::map<std::string, std::vector<std::string>> classesByName;
    WzRxDictionaryPtr pDict = rxClassDictionary();
    ASSERT_TRUE(pDict);
    for (WzRxDictionaryIteratorPtr it = pDict->newIterator(kDictBySlot); it && !it->done(); it->next())
        if (const auto* pClass = dynamic_cast<const WzRxClass*>(it->object().get()))
            if (!pClass->dxfClassName().isEmpty())
                classesByName[narrow(pClass->dxfClassName())].push_back(narrow(pClass->className()));
    // std::map hands out its keys in sorted order, so the shared names arrive alphabetically and
    // can be compared with the expected list without sorting. A new shared name must be put in its
    // alphabetical place.
    std::vector<std::string> shared;
    for (const auto& [name, classes] : classesByName)
        if (classes.size() > 1) shared.push_back(name);
    EXPECT_EQ(shared, (std::vector<std::string>{"DIMENSION", "INSERT", "POLYLINE", "TABLE", "VERTEX"}));
    // Indexing a missing name would insert an empty list, which then fails the comparison. This
    // runs after the shared names are gathered, so such an insertion cannot disturb them.
    EXPECT_EQ(classesByName["GRADIENT_BACKGROUND"], std::vector<std::string>{"AcDbGradientBackground"});
    EXPECT_EQ(classesByName["GROUND_PLANE_BACKGROUND"], std::vector<std::string>{"AcDbGroundPlaneBackground"});
}

TEST_F(DatabaseModuleTest, ClassMapAnswersByDwgObjectType)
{
    WzDbDwgClassMap* pMap = wzDbDwgClassMap();
    ASSERT_NE(pMap, nullptr);
    // The expected count follows from the numbers below: 0 to 82 are accepted, which makes 83
    // slots, and seven of them are empty, which leaves 76.
    int filled = 0;
    for (unsigned n = 0; n < WzDbDwgClassMap::kSize; ++n)
        if (pMap->classForNumber(n)) ++filled;
    EXPECT_EQ(filled, 76);
    for (unsigned n : {0u, 9u, 54u, 55u, 58u, 59u, 75u}) EXPECT_EQ(pMap->classForNumber(n), nullptr) << n;
    // A number past the end is an error, unlike an empty slot inside the range, which answers
    // null. 83 is the first number refused, and the largest unsigned value would expose a bounds
    // check that wraps or turns negative.
    for (unsigned n : {83u, 498u, 0xFFFFFFFFu})
        EXPECT_EQ(thrownCode([&] { pMap->classForNumber(n); }), eInvalidInput) << n;
    // The reverse lookup has named answers for the two proxy classes and gives 0 for a class
    // without a number, and for null. Zero can carry that meaning because slot 0 is empty.
    EXPECT_EQ(pMap->numberForClass(registeredClass(u"AcDbProxyEntity")), WzDbDwgClassMap::kProxyEntityType);
    EXPECT_EQ(pMap->numberForClass(registeredClass(u"AcDbProxyObject")), WzDbDwgClassMap::kProxyObjectType);
    EXPECT_EQ(pMap->numberForClass(registeredClass(u"AcDbRasterImage")), 0);
    EXPECT_EQ(pMap->numberForClass(nullptr), 0);
}

TEST_F(DatabaseModuleTest, CreationByClassName)
{
    // Abstract classes make nothing; some classes have no creation function.
    EXPECT_FALSE(createObjectOfClass(WzString(u"AcDbEntity")));
    EXPECT_FALSE(createObjectOfClass(WzString(u"AcDbUnderlayReference")));
    // Having a creation function does not mean that a class can make objects: WzCrypt has none,
    // while AcDbEntity has one and still produced nothing above.
    EXPECT_EQ(registeredClass(u"WzCrypt")->constructorFunction(), nullptr);
    EXPECT_NE(registeredClass(u"AcDbEntity")->constructorFunction(), nullptr);

    // The database is built: its class makes a real database.
    WzRxObjectPtr pDb = createObjectOfClass(WzString(u"WzDbDatabase"));
    ASSERT_TRUE(pDb);
    EXPECT_TRUE(checkedCast<WzDbDatabase>(pDb.get()));

    // Every class makes an object of its class: a placeholder while the class
    // is not built (a database object keeping the object base when the class
    // is a database class, so that a drawing holding one still loads).
    const WzRxClass* pObjectClass = registeredClass(u"AcDbObject");
    // These two bases decide which of the three placeholder types a class must produce in the loop
    // below.
    const WzRxClass* pEntityClass = registeredClass(u"AcDbEntity");
    int placeholders = 0;
    for (unsigned i = 0; i < WzDbClass::kCount; ++i)
    {
        const auto id = static_cast<WzDbClass::Id>(i);
        WzRxClass* pClass = wzDbClassDesc(id);
        if (!wzDbClassIsPlaceholder(id)) continue;
        ++placeholders;
        SCOPED_TRACE(narrow(pClass->className()));
        WzRxObjectPtr p = pClass->createObject();
        ASSERT_TRUE(p);
        // The single reference is the one held by p. A higher count would mean that creation kept
        // a reference and the object would leak.
        EXPECT_EQ(p->referenceCount(), 1u);
        EXPECT_EQ(p->dynamicClass(), pClass);
        // A placeholder of a class built in C++ (still without its creation
        // function) is not that C++ class, so it does not answer its casts.
        WzRxObject* pOwn = p->queryProtocol(pClass);
        // Read as two cases: without a C++ class the placeholder answers for its own class with
        // itself, and with one it must not, or a caller would treat it as a C++ type it does not
        // have.
        EXPECT_EQ(pOwn == p.get(), !wzDbClassHasCpp(id));
        // queryProtocol adds a reference for its caller, so an answer has to be released by hand.
        if (pOwn) pOwn->releaseReference();
        const bool isEntity = pClass->isDerivedFrom(pEntityClass);
        const bool isObject = pClass->isDerivedFrom(pObjectClass);
        // Exactly one of the three casts may succeed: the entity placeholder for entities, the
        // object placeholder for other database objects, the plain runtime placeholder for the
        // rest. An entity must fail the second cast, so the entity placeholder type may not derive
        // from the object placeholder type.
        EXPECT_EQ(dynamic_cast<WzDbPlaceholderEntity*>(p.get()) != nullptr, isEntity);
        EXPECT_EQ(dynamic_cast<WzDbPlaceholderObject*>(p.get()) != nullptr, isObject && !isEntity);
        EXPECT_EQ(dynamic_cast<WzRxPlaceholderObject*>(p.get()) != nullptr, !isObject);
        if (!isObject) continue;
        WzDbObjectPtr pAsObject = checkedCast<WzDbObject>(p.get());
        EXPECT_EQ(pAsObject.get(), p.get());
        // A fresh object must already be open for writing and marked as new, placeholder or not;
        // callers fill it without opening it first.
        EXPECT_TRUE(pAsObject->isWriteEnabled() && pAsObject->isNewlyCreated());
        if (isEntity)
        {
            EXPECT_EQ(checkedCast<WzDbEntity>(p.get()).get(), p.get());
        }
    }
    // Guards against a loop that passes because it checked nothing. It also fails once no class is
    // left as a placeholder.
    EXPECT_GT(placeholders, 0);
}

TEST_F(DatabaseModuleTest, BuiltClassesCreateTheirOwnObjects)
{
    // desc is stored as a function and called inside the loop, so it is read while the engine
    // runs; after a stop the class pointers are null.
    struct Row
    {
        const char16_t* name;
        WzRxClass* (*desc)();
        int dwgType;
    };
    const Row rows[] = {
        {u"AcDbLine", &WzDbLine::desc, 19},
        {u"AcDbHatch", &WzDbHatch::desc, 78},
        {u"AcDbPolyFaceMeshVertex", &WzDbPolyFaceMeshVertex::desc, 13},
        {u"AcDbOrdinateDimension", &WzDbOrdinateDimension::desc, 20},
        {u"AcDbOle2Frame", &WzDbOle2Frame::desc, 74},
        {u"AcDbLayerTable", &WzDbLayerTable::desc, 50},
        {u"AcDbGroup", &WzDbGroup::desc, 72},
    };
    WzDbDwgClassMap* pMap = wzDbDwgClassMap();
    ASSERT_NE(pMap, nullptr);
    for (const Row& r : rows)
    {
        SCOPED_TRACE(narrow(WzString(r.name)));
        WzRxClass* pClass = registeredClass(r.name);
        ASSERT_NE(pClass, nullptr);
        // The dictionary, the class's own desc() and the built-in map have to lead to one and the
        // same class object, otherwise type checks through different routes would disagree.
        EXPECT_EQ(pClass, r.desc());
        EXPECT_EQ(pMap->classForNumber(unsigned(r.dwgType)), pClass);
        WzRxObjectPtr p = createObjectOfClass(WzString(r.name));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->dynamicClass(), pClass);
        EXPECT_EQ(dynamic_cast<WzDbPlaceholderObject*>(p.get()), nullptr);
        EXPECT_TRUE(checkedCast<WzDbObject>(p.get())->isNewlyCreated());
    }
    // The kinds in between answer the class query of their objects.
    WzRxObjectPtr pLine = createObjectOfClass(WzString(u"AcDbLine"));
    EXPECT_TRUE(hasProtocol<WzDbCurve>(pLine.get()));
    EXPECT_TRUE(hasProtocol<WzDbEntity>(pLine.get()));
    // These two base classes have no row above, so their link between C++ type and registered
    // class is checked here.
    EXPECT_EQ(WzDbCurve::desc(), registeredClass(u"AcDbCurve"));
    EXPECT_EQ(WzDbOleFrame::desc(), registeredClass(u"AcDbOleFrame"));
}

TEST_F(DatabaseModuleTest, PlaceholdersAnswerOnlyForWhatTheyAre)
{
    // A curve class that is not built at all.
    const WzRxClass* pCurveClass = registeredClass(u"AcDbCurve");
    // Ends up as the first suitable curve class in id order, whichever that is. AcDbCurve itself
    // is excluded because the list below expects the object not to answer for AcDbCurve.
    WzRxClass* pArcClass = nullptr;
    for (unsigned i = 0; i < WzDbClass::kCount && !pArcClass; ++i)
    {
        const auto id = static_cast<WzDbClass::Id>(i);
        if (wzDbClassIsPlaceholder(id) && !wzDbClassHasCpp(id) && wzDbClassDesc(id)->isDerivedFrom(pCurveClass) &&
            wzDbClassDesc(id) != pCurveClass)
            pArcClass = wzDbClassDesc(id);
    }
    if (!pArcClass) GTEST_SKIP() << "every curve class is built";
    // A named copy is needed because asks keeps its c_str() pointer, which must stay valid until
    // the loop is done.
    const std::u16string arcName(pArcClass->className().chars());
    WzRxObjectPtr pArc = pArcClass->createObject();
    ASSERT_TRUE(pArc);
    const std::uint32_t refs = pArc->referenceCount();
    struct Ask
    {
        const char16_t* name;
        bool self;
    };
    // Its own class and the entity and object bases, which it really is;
    // never the classes in between, whose C++ types it is not.
    const Ask asks[] = {{arcName.c_str(), true}, {u"AcDbObject", true}, {u"AcDbEntity", true},
                        {u"AcDbCurve", false}, {u"AcDbDictionary", false}};
    for (const Ask& a : asks)
    {
        WzRxObject* p = pArc->queryProtocol(registeredClass(a.name));
        // For a false row the answer need not be null, it just may not be the object itself. That
        // is why the release below tests the pointer and not the row.
        EXPECT_EQ(p == pArc.get(), a.self) << narrow(a.name);
        if (p) p->releaseReference();
        // After the release the count must be back at its starting value, so a hit adds exactly
        // one reference and a miss adds none.
        EXPECT_EQ(pArc->referenceCount(), refs) << narrow(a.name);
    }
    // The throwing variant reports the same miss as an error code instead of a null answer.
    EXPECT_EQ(thrownCode([&] { pArc->queryProtocolOrThrow(registeredClass(u"AcDbDictionary")); }),
              eNotThatKindOfClass);

    // An extension attached on a class of its chain is found.
    WzRxClass* pCurve = registeredClass(u"AcDbCurve");
    WzRxClass* pProtocol = registeredClass(u"WzDbCurvePE");
    WzRxObjectPtr pExt = createObjectOfClass(WzString(u"WzDbEntityWithGrDataPE"));
    // Attached to AcDbCurve but asked of an object of a derived class, so the lookup has to climb
    // the class chain. The extension is found although the object refused to answer for AcDbCurve
    // itself above.
    pCurve->addProtocolExtension(pProtocol, pExt);
    WzRxObject* pFound = pArc->queryProtocol(pProtocol);
    EXPECT_EQ(pFound, pExt.get());
    if (pFound) pFound->releaseReference();
    // The extension belongs to the class, not to the object, and would stay attached after pArc is
    // gone.
    pCurve->removeProtocolExtension(pProtocol);
}

TEST_F(DatabaseModuleTest, ServicesInTheSystemRegistry)
{
    WzRxDictionaryPtr pRegistry = rxSystemRegistry();
    WzRxObjectPtr pEditor = pRegistry->getAt(WzString(u"WzEditor"));
    ASSERT_TRUE(pEditor);
    // Both keys must give one object; two separate editors would split whatever is registered with
    // them.
    EXPECT_EQ(pRegistry->getAt(WzString(u"WzRxEvent")).get(), pEditor.get());
    const struct
    {
        const char16_t* key;
        const char16_t* className;
    } services[] = {{u"WzEditor", u"WzEditorImpl"},
                    {u"WzDbDatabaseCollection", u"WzDbDatabaseCollection"},
                    {u"FieldEngine", u"WzFdFieldEngine"},
                    {u"WzApLongTransactionManager", u"WzApLongTransactionManager"}};
    // Key and class name are separate columns because they can differ, as with FieldEngine and
    // WzFdFieldEngine. The exact class is compared, so a derived or placeholder service would
    // fail.
    for (const auto& s : services)
    {
        WzRxObjectPtr p = pRegistry->getAt(WzString(s.key));
        ASSERT_TRUE(p) << narrow(s.key);
        EXPECT_EQ(p->dynamicClass(), registeredClass(s.className)) << narrow(s.key);
    }
}

TEST_F(DatabaseModuleTest, SecondStartFailsBeforeAnyServiceAndStopPassesOverWhatIsGone)
{
    WzDwgModule* pModule = currentDatabaseModule();
    // Holding a reference keeps this editor alive, so its address cannot be reused by a new one
    // and the pointer comparison after the failed start is meaningful.
    WzRxObjectPtr pEditor = rxSystemRegistry()->getAt(WzString(u"WzEditor"));
    // Starting a running module must throw before it touches the services: the registry still has
    // to hold the very same editor afterwards.
    EXPECT_EQ(thrownCode([&] { pModule->initModule(); }), eExtendedError);
    EXPECT_EQ(rxSystemRegistry()->getAt(WzString(u"WzEditor")).get(), pEditor.get());

    // A class taken away early does not stop the module from stopping.
    wzDbUnregisterClass(WzDbClass::AcDbLine);
    // The second removal throws, which shows that the first one really took the class away before
    // the module is stopped.
    EXPECT_EQ(thrownCode([&] { wzDbUnregisterClass(WzDbClass::AcDbLine); }), eNotInitializedYet);
    pModule->uninitModule();
    EXPECT_EQ(registeredRows(), 0u);
    // Stopping a stopped module does nothing, and the expected 0 stands for no error thrown.
    EXPECT_EQ(thrownCode([&] { pModule->uninitModule(); }), 0);
    // Brings the module back for TearDown, and shows that a start works after a stop that found
    // one class already missing.
    pModule->initModule();
    EXPECT_EQ(registeredRows(), std::size_t{WzDbClass::kCount});
}

// An extension object that really is whatever it is asked for.
class AnsweringExtension : public WzRxObject
{
public:
    // Keeps the rule of queryProtocol that an answer carries an added reference which the caller
    // releases. The const_cast is needed because a const method hands out a pointer that can be
    // modified. Null is refused and other classes are accepted.
    WzRxObject* queryProtocol(const WzRxClass* pClass) const override
    {
        if (!pClass) return nullptr;
        auto* p = const_cast<AnsweringExtension*>(this);
        p->addReference();
        return p;
    }
};

WzRxObjectPtr createAnsweringExtension()
{
    return WzRxObjectImpl<AnsweringExtension, WzRxObject>::createObject();
}

// What the creation function of an extension class not built yet makes.
WzRxObjectPtr createPlaceholderExtension()
{
    // Looks the class up at call time, so it can be used only while the module's classes are
    // registered.
    return wzMakePlaceholder(registeredClass(u"WzDbObjectContextMLeaderPE"));
}

TEST_F(DatabaseModuleTest, ObjectContextExtensionsAreSharedOrSeparatePerRow)
{
    WzDwgModule* pModule = currentDatabaseModule();
    WzRxClass* pInterface = registeredClass(u"WzDbObjectContextInterface");
    // Gives the extension attached to exactly this class, without climbing to its parents. The
    // smart pointer is gone on return, so the result lives on the class's own reference and serves
    // for comparison only until the next detach.
    auto extOf = [&](const char16_t* className) {
        WzRxObjectPtr p = registeredClass(className)->protocolExtension(pInterface);
        return p.get();
    };
    // Text and definitions share one built extension (a SHARED row), the
    // attribute has its own (a NEW row).
    ASSERT_NE(extOf(u"AcDbText"), nullptr);
    EXPECT_EQ(extOf(u"AcDbText"), extOf(u"AcDbAttributeDefinition"));
    EXPECT_NE(extOf(u"AcDbAttribute"), nullptr);
    EXPECT_NE(extOf(u"AcDbAttribute"), extOf(u"AcDbText"));
    // Placeholder extensions do not answer the interface, so none is attached.
    WzRxClass* pLeaderExtension = registeredClass(u"WzDbObjectContextMLeaderPE");
    // Saved before the swap, as this is the sole copy of the real creation function. It is put
    // back at the end of the test.
    const WzPseudoConstructor builtLeaderExtension = pLeaderExtension->constructorFunction();
    pLeaderExtension->setConstructorFunction(&createPlaceholderExtension);
    // Swapping a creation function does not change extensions that are already attached. The
    // detach and attach pair builds them again with the new function.
    pModule->detachProtocolExtensions();
    pModule->attachProtocolExtensions();
    EXPECT_EQ(extOf(u"AcDbMLeader"), nullptr);
    WzRxObjectPtr pLeader = createObjectOfClass(WzString(u"AcDbMLeader"));
    // The multileader answers with the default extension every object has.
    const WzRxObjectPtr pAnswer(pLeader->queryProtocol(pInterface), kWzAttach);
    ASSERT_NE(extOf(u"AcDbObject"), nullptr);
    // With nothing attached to AcDbMLeader, the query climbs the class chain and ends at the
    // extension on AcDbObject.
    EXPECT_EQ(pAnswer.get(), extOf(u"AcDbObject"));

    // Once the extension classes create real extensions, they are attached.
    const char16_t* const built[] = {u"WzDbObjectContextMLeaderPE", u"WzDbObjectContextAngDimPE"};
    // Runs parallel to built. For WzDbObjectContextMLeaderPE it records the placeholder function
    // installed above, not the original one.
    std::vector<WzPseudoConstructor> saved;
    for (const char16_t* name : built)
    {
        saved.push_back(registeredClass(name)->constructorFunction());
        registeredClass(name)->setConstructorFunction(&createAnsweringExtension);
    }
    pModule->detachProtocolExtensions();
    pModule->attachProtocolExtensions();

    EXPECT_NE(extOf(u"AcDbMLeader"), nullptr);
    EXPECT_NE(extOf(u"AcDb2LineAngularDimension"), nullptr);
    EXPECT_NE(extOf(u"AcDb2LineAngularDimension"), extOf(u"AcDbArcDimension"));
    EXPECT_NE(extOf(u"AcDb3PointAngularDimension"), extOf(u"AcDbArcDimension"));
    // AcDbLine has no extension of its own even though its ancestor AcDbObject has one, which
    // shows that protocolExtension does not look at parents.
    EXPECT_EQ(extOf(u"AcDbLine"), nullptr);
    // pLeader was made before the swap and still finds the new extension, because the lookup goes
    // through the class at query time. The extension on AcDbMLeader now comes before the default
    // on AcDbObject.
    WzRxObject* pFound = pLeader->queryProtocol(pInterface);
    EXPECT_EQ(pFound, extOf(u"AcDbMLeader"));
    if (pFound) pFound->releaseReference();

    pModule->detachProtocolExtensions();
    EXPECT_EQ(extOf(u"AcDbMLeader"), nullptr);
    EXPECT_EQ(extOf(u"AcDbText"), nullptr);
    // The functions are restored while the extensions are detached, so the last attach builds them
    // from the restored ones.
    for (std::size_t i = 0; i < std::size(built); ++i) registeredClass(built[i])->setConstructorFunction(saved[i]);
    // Must come after the loop, which has just put the placeholder function back on this class. In
    // the other order the placeholder would stay and the final check would fail.
    pLeaderExtension->setConstructorFunction(builtLeaderExtension);
    pModule->attachProtocolExtensions();
    EXPECT_NE(extOf(u"AcDbMLeader"), nullptr);
}

// The hooks below capture nothing, so they leave their results in these globals.
std::vector<std::uint32_t> g_addedThreads;
int g_started = 0;

// Runs without the fixture: the reactor and its hooks are used here with no engine started by this
// test.
TEST(DatabaseThreadsReactor, PassesOnlyModelerRegistrations)
{
    WzDbModelerThreadHooks hooks;
    // Copies the n ids into the vector, so nothing depends on the caller's array after the call.
    hooks.threadsAdded = [](std::uint32_t n, const std::uint32_t* ids) { g_addedThreads.assign(ids, ids + n); };
    hooks.threadStarted = [] { ++g_started; };
    wzDbSetModelerThreadHooks(hooks);
    const std::uint32_t ids[] = {7, 9};
    WzDbThreadsCounterReactor& reactor = threadsCounterReactor();
    // The last argument decides whether a call is passed on. With 0x8 neither hook may run, so the
    // vector stays empty and the counter stays 0; further down 0x10 lets the first call through
    // and 0x1 the second.
    reactor.threadsAdded(2, ids, 0x8);
    reactor.threadStarted(7, 0x8);
    EXPECT_TRUE(g_addedThreads.empty());
    EXPECT_EQ(g_started, 0);
    reactor.threadsAdded(2, ids, 0x10);
    reactor.threadStarted(7, 0x1);
    EXPECT_EQ(g_addedThreads, (std::vector<std::uint32_t>{7, 9}));
    EXPECT_EQ(g_started, 1);
    // Hooks the modeler did not set are simply not called.
    reactor.threadsRemoved(2, ids, 0x17);
    reactor.threadStopped(7, 0x17);
    // The hooks are set through a free function and outlast this test, so an empty set is
    // installed to stop later reactor calls from reaching these lambdas.
    wzDbSetModelerThreadHooks(WzDbModelerThreadHooks());
}
} // namespace database_module_test

namespace database_module_test
{
TEST_F(DatabaseModuleTest, CoreClassesCreateObjectsWithTheirStartingValues)
{
    // A mix of entities, tables, records and a dictionary, which is why the loop rules out both
    // database placeholder types. A class may join the list once it makes its real C++ object.
    const char16_t* const names[] = {
        u"AcDbBlockBegin", u"AcDbBlockEnd", u"AcDbBlockReference", u"AcDbBody", u"AcDb3dSolid",
        u"AcDb2dPolyline", u"AcDb2dVertex", u"AcDb3dPolyline", u"AcDb3dPolylineVertex", u"AcDbArc", u"AcDbCircle",
        u"AcDbEllipse", u"AcDbAttribute", u"AcDbAttributeDefinition", u"AcDbAlignedDimension",
        u"AcDb3PointAngularDimension", u"AcDb2LineAngularDimension", u"AcDbDiametricDimension",
        u"AcDbDimStyleTable", u"AcDbDimStyleTableRecord", u"AcDbDictionary"};
    for (const char16_t* name : names)
    {
        SCOPED_TRACE(narrow(name));
        WzRxClass* pClass = registeredClass(name);
        ASSERT_NE(pClass, nullptr);
        WzRxObjectPtr p = createObjectOfClass(WzString(name));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->referenceCount(), 1u);
        EXPECT_EQ(p->dynamicClass(), pClass);
        EXPECT_EQ(dynamic_cast<WzDbPlaceholderEntity*>(p.get()), nullptr);
        EXPECT_EQ(dynamic_cast<WzDbPlaceholderObject*>(p.get()), nullptr);
        WzRxObject* pOwn = p->queryProtocol(pClass);
        EXPECT_EQ(pOwn, p.get());
        if (pOwn) pOwn->releaseReference();
        WzDbObjectPtr pObject = checkedCast<WzDbObject>(p.get());
        EXPECT_TRUE(pObject->isNewlyCreated() && pObject->isWriteEnabled());
        // A new object has no identity yet: its id equals a default-constructed one, since it has
        // not been added to a database.
        EXPECT_EQ(pObject->objectId(), WzDbObjectId());
    }

    // An arc asked for a circle answers nothing: it is not one.
    WzRxObjectPtr pArc = createObjectOfClass(WzString(u"AcDbArc"));
    // A miss is a null answer without an added reference, so there is nothing to release here.
    EXPECT_EQ(pArc->queryProtocol(registeredClass(u"AcDbCircle")), nullptr);
    EXPECT_TRUE(hasProtocol<WzDbCurve>(pArc.get()));
    // The static_cast is not checked at run time. It relies on the object having been created as
    // AcDbArc just above, so the name and the Impl type must be changed together.
    const auto* pArcImpl = static_cast<const WzDbArcImpl*>(WzDbObjectImpl::getImpl(checkedCast<WzDbObject>(pArc.get())));
    EXPECT_EQ(pArcImpl->m_startAngle, 0.0);
    EXPECT_EQ(pArcImpl->m_endAngle, 0.0);

    WzRxObjectPtr pVertex = createObjectOfClass(WzString(u"AcDb3dPolylineVertex"));
    const auto* pVertexImpl =
        static_cast<const WzDb3dPolylineVertexImpl*>(WzDbObjectImpl::getImpl(checkedCast<WzDbObject>(pVertex.get())));
    // This vertex kind starts with the value 32 already set, unlike the attribute definition
    // below, whose flags start at 0.
    EXPECT_EQ(pVertexImpl->vertexFlags(), 32);
    EXPECT_TRUE(pVertexImpl->m_position.x == 0.0 && pVertexImpl->m_position.y == 0.0 && pVertexImpl->m_position.z == 0.0);

    WzRxObjectPtr pDef = createObjectOfClass(WzString(u"AcDbAttributeDefinition"));
    EXPECT_TRUE(hasProtocol<WzDbText>(pDef.get()));
    const auto* pDefImpl =
        static_cast<const WzDbAttributeDefinitionImpl*>(WzDbObjectImpl::getImpl(checkedCast<WzDbObject>(pDef.get())));
    EXPECT_TRUE(pDefImpl->m_prompt.isEmpty());
    EXPECT_EQ(pDefImpl->m_flags, 0);
}
} // namespace database_module_test

namespace database_module_drawing_classes
{
// Starts and stops the engine in the same order as DatabaseModuleTest, so the hook rules given
// there hold here as well.
class DrawingClassesInModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedHooks = hostAppHooks();
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        engineInitialize(&m_services);
    }
    void TearDown() override
    {
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
    }
    WzStaticRxObject<RxSystemServicesImpl> m_services;
    WzHostAppHooks m_savedHooks;
};

TEST_F(DrawingClassesInModuleTest, OnlyClassesOutsideTheBuiltInMapAreListed)
{
    {
        // The inner block releases the database and its objects before TearDown stops the engine
        // and takes their classes away.
        WzDbDatabasePtr pDb = WzDbDatabase::createObject();
        const WzRxObjectPtr pText = wzDbCreate_AcDbText();
        pDb->addObject(static_cast<WzDbObject*>(pText.get()));
        // The text object was added but its class is in the built-in map, so the drawing needs no
        // entry for it and the list stays empty.
        EXPECT_EQ(pDb->drawingClasses().numEntries(), 0u);

        WzRxClass* pSettings = wzDbClassDesc(WzDbClass::AcDbPlotSettings);
        ASSERT_TRUE(pSettings);
        // Two objects of one class are added on purpose: the list counts classes and not objects,
        // so the result below is 1 and not 2.
        for (int i = 0; i < 2; ++i)
        {
            const WzRxObjectPtr pObject = rxCreateObjectOf(pSettings);
            ASSERT_TRUE(pObject);
            pDb->addObject(static_cast<WzDbObject*>(pObject.get()));
        }
        EXPECT_EQ(pDb->drawingClasses().numEntries(), 1u);
        // Entries are found by class name, here AcDbPlotSettings, and not by DXF record name.
        EXPECT_TRUE(pDb->drawingClasses().has(WzString(u"AcDbPlotSettings")));
    }
}
} // namespace database_module_drawing_classes
