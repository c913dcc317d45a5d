// The viewport properties of the views of real drawings: every view bound to a
// viewport object of the example drawings of 2007 and later copies that
// object's traits once and keeps the copy over the following frames.

#include <gtest/gtest.h>

#include <string>

#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "graphics/gs/properties/WzGiViewportTraitsImpl.h"
#include "graphics/gs/properties/WzGsRenderProperties.h"
#include "graphics/gs/properties/WzGsViewportProperties.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "render/layout/WzDbLayoutViews.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
// Walks the layouts of four example drawings, builds the views of each layout through a layout
// helper and checks the properties object that a view holds for its viewport. The layout is made
// current before the helper is built, because buildActiveLayoutViews is given no layout. Each view
// bound to a viewport object is updated with two sets of flags, and its build count and visual
// style copy must then stay the same over three more updates. Totals kept across the drawings
// guard at the end against a run that compared nothing.
class ViewportPropertiesDrawingsTest : public LayoutHelperTest
{
};

TEST_F(ViewportPropertiesDrawingsTest, ViewportsOfTheExampleDrawingsRefreshWithoutRebuilding)
{
    int checked = 0, viewportEntities = 0, styles = 0;
    for (const char* base : {"drawings/example_2007", "drawings/example_2010", "drawings/example_2013",
                             "drawings/example_2018"})
    {
        SCOPED_TRACE(base);
        const WzDbDatabasePtr db = readDrawing(std::string(base) + ".dwg");
        ASSERT_TRUE(db);
        const WzGiContextForDbDatabasePtr context = newContext(db.get());
        // The ids are collected first, so the dictionary opened for read in the inner scope is
        // released before setCurrentLayout works on the database.
        std::vector<WzDbObjectId> layouts;
        {
            const WzDbObjectPtr p = db->layoutDictionaryId(false).openOrThrow(WzDb::kForRead);
            for (WzDbDictionaryIteratorPtr it = checkedCast<WzDbDictionary>(p.get())->newIterator(); !it->done();
                 it->next())
                layouts.push_back(it->objectId());
        }
        for (const WzDbObjectId& layoutId : layouts)
        {
            db->setCurrentLayout(layoutId);
            const WzGsDevicePtr device = newDevice(context.get());
            const WzGsLayoutHelperPtr helper = buildActiveLayoutViews(device.get(), context.get());
            ASSERT_TRUE(helper);
            for (std::uint32_t i = 0; i < helper->numViews(); ++i)
            {
                auto* view = dynamic_cast<WzGsViewImpl*>(helper->viewAt(i));
                ASSERT_NE(view, nullptr);
                const WzDbObjectId vpId = viewportOf(view);
                if (vpId.isNull()) continue;
                // The flags of a conversion's frame, then every kind.
                for (const std::uint32_t flags : {3u, 31u})
                {
                    SCOPED_TRACE(flags);
                    ASSERT_TRUE(view->updateProperties(flags));
                    const auto* props = dynamic_cast<const WzGsViewportProperties*>(view->propertiesObjectRef().get());
                    ASSERT_NE(props, nullptr);
                    // Taken after the first update of this pass, so the three updates below must
                    // add nothing to it. The count must be 1 in the second pass too, although the
                    // same view has by then had four updates with flags 3.
                    const std::uint64_t built = props->buildCount();
                    ASSERT_NE(props->viewportTraits(), nullptr);
                    EXPECT_EQ(props->underlyingDrawableId(), vpId);
                    // A visual style the viewport names is copied once too.
                    const WzGsPropertiesPtr styleHolder = props->propertiesForType(WzGsProperties::kVisualStyle);
                    const auto* pStyle = dynamic_cast<const WzGsVisualStyleProperties*>(styleHolder.get());
                    // With flags 3 the right side is false, so there must be no holder. With flags
                    // 31 a null holder gives false on both sides, and only a holder of another
                    // class fails.
                    EXPECT_EQ(static_cast<bool>(styleHolder), flags == 31u && pStyle);
                    // Holding a reference keeps the style's address from being used again, so an
                    // equal pointer after the frames proves the same object and not a new one in
                    // its place.
                    const WzRxObjectPtr styleCopy(
                        pStyle ? const_cast<WzGiVisualStyle*>(pStyle->visualStyle()) : nullptr);
                    if (pStyle && pStyle->visualStyle()) ++styles;
                    for (int frame = 0; frame < 3; ++frame) view->updateProperties(flags);
                    EXPECT_EQ(props->buildCount(), built);
                    EXPECT_EQ(built, 1u);
                    EXPECT_EQ(props->propertiesForType(WzGsProperties::kVisualStyle).get(), styleHolder.get());
                    if (pStyle)
                    {
                        EXPECT_EQ(pStyle->visualStyle(), styleCopy.get());
                    }
                }
                const auto* props = dynamic_cast<const WzGsViewportProperties*>(view->propertiesObjectRef().get());
                // A viewport entity's copy holds its values.
                const WzDbObjectPtr pObject = vpId.openOrThrow(WzDb::kForRead);
                if (const auto* vp = dynamic_cast<const WzDbViewport*>(pObject.get()))
                {
                    ++viewportEntities;
                    EXPECT_EQ(props->viewportTraits()->m_visualStyle, vp->visualStyle());
                    EXPECT_EQ(props->viewportTraits()->m_background, vp->background());
                    EXPECT_EQ(props->viewportTraits()->m_brightness, vp->brightness());
                    EXPECT_EQ(props->viewportTraits()->m_contrast, vp->contrast());
                }
                ++checked;
            }
        }
    }
    // Without these minimums a lookup that found no viewport would skip every view and still pass.
    // 8 views over four drawings is two a drawing on average.
    EXPECT_GE(checked, 8);
    EXPECT_GE(viewportEntities, 4);
    EXPECT_GE(styles, 8);
}
}  // namespace layouttest
