// The graphics interface module: loading and unloading with its class table,
// and the two functions kept with it. The section clip connector's passes.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/GiFixture.h"
#include "graphics/conveyor/ConveyorTestSink.h"
#include "gi/WzGiModule.h"
#include "gi/WzGiPolyline.h"
#include "gi/conveyor/WzGiSectionGeometryClipConnector.h"
#include "gi/conveyor/WzGiXform.h"
#include "runtime/errors/WzError.h"

namespace gi_module_test
{
// Built on the runtime fixture rather than on GiModuleTest, because these tests begin with no
// module loaded and do the loading and unloading themselves. A suite that already held a reference
// would break both the first null check and the count of 2.
class GiModuleLoadTest : public GiRuntimeTest
{
};

// Runs f and turns a thrown WzError into its code; a normal return gives eOk. The parameter is a
// plain function pointer, so a lambda passed here cannot capture anything. Exceptions of other
// types pass through to the test framework.
WzResult errorOf(void (*f)())
{
    try
    {
        f();
    }
    catch (const WzError& e)
    {
        return e.code();
    }
    return eOk;
}

TEST_F(GiModuleLoadTest, LoadsOnceRegistersTheTableAndUnloadsCleanly)
{
    // Needs a process where no earlier test left the module loaded. Before loading, the class
    // descriptors are null as well.
    ASSERT_EQ(wzGiModule(), nullptr);
    EXPECT_EQ(WzGiXform::desc(), nullptr);
    WzRxModule* pFirst = wzGiModuleEntry();
    ASSERT_NE(pFirst, nullptr);
    // A second entry hands back the same module and raises its reference count to 2, so two
    // releases are needed further down before it unloads.
    WzRxModule* pSecond = wzGiModuleEntry();
    EXPECT_EQ(pFirst, pSecond);
    EXPECT_EQ(pFirst->referenceCount(), 2u);
    EXPECT_EQ(pFirst->moduleName().compare(WzString(u"HV_Gi.dll")), 0);
    ASSERT_NE(WzGiXform::desc(), nullptr);
    // Protocol classes get their descriptors from the table too.
    ASSERT_NE(WzGiPolyline::desc(), nullptr);
    EXPECT_EQ(WzGiPolyline::desc()->className().compare(WzString(u"WzGiPolyline")), 0);
    // Rows in order, with their parents; rows not built yet create nothing.
    struct Row
    {
        // The last column tells whether createObject() gives back an object for the class or null.
        const char16_t* name;
        const char16_t* parent;
        bool creates;
    } rows[] = {
        {u"WzGiHlrResults", u"WzRxObject", false},
        {u"WzGiConveyorNode", u"WzRxObject", false},
        {u"WzGiXform", u"WzGiConveyorNode", true},
        {u"WzGiModelToViewProc", u"WzRxObject", true},
        {u"WzGiOrthoClipper", u"WzGiConveyorNode", true},
        {u"WzGiOrthoPrismIntersector", u"WzGiConveyorNode", true},
        {u"WzGiOrthoClipperEx", u"WzGiOrthoClipper", true},
        {u"WzGiSpatialFilter", u"WzRxObject", true},
        {u"WzGiHLRemover", u"WzGiConveyorNode", true},
        {u"WzGiPerspectivePreprocessor", u"WzGiConveyorNode", true},
        {u"WzGiSectionGeometryClipConnector", u"WzGiConveyorNode", true},
        {u"WzGiTranslationXform", u"WzGiXformOptimizer", true},
        {u"WzGiDgLinetypeTraits", u"WzGiDrawableTraits", false},
        {u"WzGiLinetypeApplier", u"WzRxObject", true},
        {u"WzGiLinetyper", u"WzGiConveyorNode", true},
        {u"WzGiDgLinetyper", u"WzGiLinetyper", true},
        {u"WzGiLinetypeRedir", u"WzGiDgLinetyper", true},
        {u"WzGiMapperRenderItem", u"WzGiMapperItem", true},
        {u"WzGiGeometryRecorderPlayer", u"WzRxObject", true},
        {u"WzGiContextualColors", u"WzRxObject", false},
        {u"WzGiContextualColorsImpl", u"WzGiContextualColors", true},
        {u"WzGiContextualColorsRedir", u"WzGiContextualColors", true},
    };
    WzRxDictionaryPtr pClasses = rxClassDictionary();
    for (const Row& row : rows)
    {
        // The row's index comes from pointer distance. The asserts in this loop end the test at
        // the first bad row, and the trace tells which one it was.
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
        // The cast gives null both for a name that is not in the dictionary and for an entry that
        // is not a class, so the one assert after it covers both.
        WzRxClass* pClass = dynamic_cast<WzRxClass*>(pClasses->getAt(WzString(row.name)).get());
        ASSERT_NE(pClass, nullptr);
        ASSERT_NE(pClass->parentClass(), nullptr);
        EXPECT_EQ(pClass->parentClass()->className().compare(WzString(row.parent)), 0);
        EXPECT_EQ(static_cast<bool>(pClass->createObject()), row.creates);
    }
    // This release takes the count from 2 to 1, so the module must still be there. The next one
    // brings it to 0 and unloads it, which empties the descriptors and takes the classes out of
    // the dictionary.
    wzGiModuleRelease();
    EXPECT_NE(wzGiModule(), nullptr);
    wzGiModuleRelease();
    EXPECT_EQ(wzGiModule(), nullptr);
    EXPECT_EQ(WzGiXform::desc(), nullptr);
    EXPECT_EQ(WzGiPolyline::desc(), nullptr);
    EXPECT_EQ(pClasses->getAt(WzString(u"WzGiXform")).get(), nullptr);
    // With the class unregistered, creation throws eNotInitializedYet instead of returning a null
    // pointer.
    EXPECT_EQ(errorOf([] { createInstance<WzGiXform>(); }), eNotInitializedYet);
    EXPECT_EQ(pClasses->getAt(WzString(u"WzGiTransientManagerPE")).get(), nullptr);
}

TEST_F(GiModuleLoadTest, SecondUninitFails)
{
    // Makes the module object directly instead of through wzGiModuleEntry(), so that init, uninit
    // and deletion can be called one at a time.
    WzRxModule* pModule = wzCreateGiModule(WzString(u"HV_Gi.dll"));
    pModule->initApp();
    // While the first module is initialised, initApp() of another one must fail with
    // eExtendedError, even under a different name.
    EXPECT_EQ(errorOf([] {
                  WzRxModule* p = wzCreateGiModule(WzString(u"again"));
                  try
                  {
                      p->initApp();
                  }
                  catch (...)
                  {
                      // The second module has to be deleted here, since its pointer is local to
                      // the lambda. The rethrow then lets errorOf() read the code.
                      p->deleteModule();
                      throw;
                  }
              }),
              eExtendedError);
    pModule->uninitApp();
    try
    {
        pModule->uninitApp();
        // Reached when the second uninitApp() returns instead of throwing. The failure is recorded
        // without leaving the test, so the module is still deleted below.
        ADD_FAILURE();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNotInitializedYet);
    }
    pModule->deleteModule();
}

TEST(GiModuleFunctions, IsValidClipPolygon)
{
    // A last point equal to the first within tolerance closes the polygon and does not count as a
    // corner: (0,0), (1,1), (0,0) has two corners and is refused, while the triangle ending at
    // (1e-12, 0) is accepted. In the touching case the corner (2,0) lies on the edge from (0,0) to
    // (4,0), which is refused just as a crossing is.
    struct Case
    {
        const char* what;
        std::vector<WzGePoint2d> points;
        bool valid;
    } cases[] = {
        {"empty", {}, false},
        {"two points", {{0, 0}, {1, 1}}, false},
        {"triangle closed", {{0, 0}, {4, 0}, {1, 3}, {0, 0}}, true},
        {"triangle closed within tolerance", {{0, 0}, {4, 0}, {1, 3}, {1e-12, 0}}, true},
        {"two points closed", {{0, 0}, {1, 1}, {0, 0}}, false},
        {"bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, false},
        {"square", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true},
        {"touching itself", {{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}}, false},
        {"not finite", {{0, 0}, {2, 0}, {std::nan(""), 2}}, false},
    };
    for (const Case& c : cases)
    {
        WzArray<WzGePoint2d> a;
        for (const WzGePoint2d& p : c.points) a.append(p);
        EXPECT_EQ(isValidClipPolygon(a), c.valid) << c.what;
    }
}

TEST(GiModuleFunctions, LessArrayKey)
{
    auto key = [](std::initializer_list<std::uint64_t> v, std::uint64_t second) {
        WzGiArrayKey k;
        for (std::uint64_t x : v) k.values.append(x);
        k.second = second;
        return k;
    };
    // The values are compared element by element, a prefix sorts before the longer array, and
    // second decides only between equal arrays. So {1, 2} with 5 comes before {1, 2, 0} with 0.
    // The row with ~0ull shows that the length does not outrank the first element and that
    // elements compare as unsigned: read as signed, it would be -1 and sort first.
    struct Case
    {
        WzGiArrayKey a, b;
        bool less;
    } cases[] = {
        {key({1, 2}, 5), key({1, 2, 0}, 0), true},
        {key({1, 3}, 0), key({1, 2, 9}, 9), false},
        {key({1, 2, 9}, 9), key({1, 3}, 0), true},
        {key({1, 2}, 4), key({1, 2}, 5), true},
        {key({1, 2}, 5), key({1, 2}, 5), false},
        {key({}, 0), key({0}, 0), true},
        {key({~0ull}, 0), key({0, 0}, 0), false},
    };
    for (const Case& c : cases) EXPECT_EQ(lessArrayKey(c.a, c.b), c.less);
}

TEST(SectionConnectorPass, SelectionTable)
{
    WzStaticRxObject<WzGiSectionGeometryClipConnectorImpl> connector;
    RecordingSink next, section;
    connector.output().setDestination(next);
    WzSmartPtr<WzGiSectionGeometryOutput> pOutput(new WzRxObjectImpl<WzGiSectionGeometryOutput>(), kWzAttach);
    pOutput->setGeometry(section);
    // Sets the second bit alone, which the checks at the end read back as flag 2 true and flag 1
    // false.
    pOutput->setFlags(2);
    auto* pContext = reinterpret_cast<WzGiConveyorContext*>(&connector); // only tested for null
    using C = WzGiSectionGeometryClipConnectorImpl;
    // Pass-to-nothing wins over pass-to-output. The section is chosen when both of these are off
    // and a section output and a draw context are both present; with either one missing, the
    // geometry goes on to the output.
    struct Case
    {
        bool output, nothing, hasSection, hasContext;
        C::Pass pass;
    } cases[] = {
        {false, false, false, false, C::kPassToOutput}, {false, false, true, false, C::kPassToOutput},
        {false, false, false, true, C::kPassToOutput},  {false, false, true, true, C::kPassToSection},
        {true, false, true, true, C::kPassToOutput},    {true, true, true, true, C::kPassToNothing},
        {false, true, false, false, C::kPassToNothing},
    };
    WzGiConveyorEntryPoint source;
    connector.input().addSource(source);
    for (const Case& c : cases)
    {
        connector.setPassToOutput(c.output);
        connector.setPassToNothing(c.nothing);
        connector.setSectionGeometryOutput(c.hasSection ? pOutput.get() : nullptr);
        connector.setDrawContext(c.hasContext ? pContext : nullptr);
        EXPECT_EQ(connector.currentPass(), c.pass);
        next.clear();
        section.clear();
        // One xline per row must land in next, in section or in neither. If the extents call after
        // it got through, the count would be 2 instead of 1.
        source.geometry().xlineProc({0, 0, 0}, {1, 0, 0});
        source.geometry().extentsProc(WzGeExtents3d({0, 0, 0}, {1, 1, 1}), true); // never forwarded
        EXPECT_EQ(next.calls.size(), c.pass == C::kPassToOutput ? 1u : 0u);
        EXPECT_EQ(section.calls.size(), c.pass == C::kPassToSection ? 1u : 0u);
    }
    EXPECT_TRUE(connector.sectionOutputFlag2() == false); // no output held at the end
    connector.setSectionGeometryOutput(pOutput.get());
    EXPECT_FALSE(connector.sectionOutputFlag1());
    EXPECT_TRUE(connector.sectionOutputFlag2());
    // Setting the output also registers the connector as the interface that the output object
    // calls back.
    EXPECT_EQ(pOutput->outputInterface(), static_cast<WzGiSectionGeometryOutput::SectionGeometryOutputInterface*>(&connector));
    // Undoes the link while both objects are alive: pOutput is declared after the connector, so it
    // goes out of scope first. The same holds for source, which is removed next.
    connector.setSectionGeometryOutput(nullptr);
    connector.input().removeSource(source);
}
}  // namespace gi_module_test
