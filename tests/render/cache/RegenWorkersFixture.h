#pragma once
// Layout helpers over the recording device's vector views while the tests'
// thread pool of 4 workers is installed, and the comparison of frames that
// each drew a database of its own, made alike.

#include <gtest/gtest.h>

#include <string>

#include "gs/support/GsTestThreadPool.h"
#include "gs/support/GsVectorView.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
class RegenWorkersLayoutTest : public LayoutHelperTest
{
protected:
    void SetUp() override
    {
        gstest::GsRecordingModule::s_vectorViews = true;
        LayoutHelperTest::SetUp();
        gstest::installTestThreadPool(8);
    }
    void TearDown() override
    {
        LayoutHelperTest::TearDown();
        gstest::removeTestThreadPool();
        gstest::GsRecordingModule::s_vectorViews = false;
    }

    // Ids of two databases made alike name the same objects when their
    // handles agree: the first that differs ("layer", ...), or empty, when
    // the ids of actual are then taken as expected's, so that a comparison
    // looks at everything else.
    static std::string idsDiffer(const gstest::GsPrimitive& expected, gstest::GsPrimitive& actual)
    {
        const auto handle = [](const WzDbObjectId& id) { return id.isNull() ? 0 : id.handleRef().value(); };
        const WzGiSubEntityTraitsData& a = expected.traits;
        WzGiSubEntityTraitsData& b = actual.traits;
        if (handle(a.m_layerId) != handle(b.m_layerId)) return "layer";
        if (handle(a.m_linetypeId) != handle(b.m_linetypeId)) return "linetype";
        if (handle(a.m_materialId) != handle(b.m_materialId)) return "material";
        if (handle(a.m_plotStyleNameId) != handle(b.m_plotStyleNameId)) return "plot style";
        if (handle(a.m_visualStyleId) != handle(b.m_visualStyleId)) return "visual style";
        b.m_layerId = a.m_layerId;
        b.m_linetypeId = a.m_linetypeId;
        b.m_materialId = a.m_materialId;
        b.m_plotStyleNameId = a.m_plotStyleNameId;
        b.m_visualStyleId = a.m_visualStyleId;
        return std::string();
    }
};
}  // namespace layouttest
