// Live sections in the view vectorizer: a sectionable drawable drawn as the
// four lists a section manager cuts from it, in their order, the foreground
// with the transparencies its markers select; everything else drawn as it is.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "database/meshes/WzGiSectionGeometryManager.h"
#include "gs/support/GsSectionStandIns.h"
#include "gs/vectorizer/VectorizerFixture.h"

namespace gstest
{
namespace
{
// A test drawable that says whether a section may cut it.
class SectionableDrawable : public GsTestDrawable
{
public:
    // Whether a section may cut the drawable is fixed here for its lifetime; the draw function
    // goes on to the base class.
    SectionableDrawable(DrawFn fn, bool sectionable) : GsTestDrawable(std::move(fn)), m_sectionable(sectionable) {}
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override
    {
        // The answer travels through the sub-entity traits, so traits of another kind are left
        // untouched instead of being cast blindly.
        if (auto* pSub = dynamic_cast<WzGiSubEntityTraits*>(pTraits)) pSub->setSectionable(m_sectionable);
        return 0;
    }

private:
    bool m_sectionable;
};
} // namespace

class LiveSectionTest : public VectorizerTest
{
protected:
    void SetUp() override
    {
        VectorizerTest::SetUp();
        manager = WzRxObjectImpl<StandInSectionManager>::createObject();
        // Set before anything is drawn: a device keeps the manager it finds, and the list test
        // never hands it the context again.
        context.sectionManager = WzRxObjectPtr(manager.get());
        // The section has no draw function because it only serves as the object handed to
        // setSectionGeometry; it is never added to the view.
        section = makeTestDrawable(nullptr);
    }
    void TearDown() override
    {
        view->setSectionGeometry(nullptr, false);
        context.sectionManager = nullptr;
        VectorizerTest::TearDown();
    }
    // Draws the drawables under the section; the heights of the lines drawn
    // and their transparencies, in order.
    void drawUnderSection(const std::vector<WzGiDrawable*>& drawables, WzGiDrawable* pSection)
    {
        view->eraseAllDrawables();
        view->primitives().clear();
        view->setSectionGeometry(pSection, false);
        for (WzGiDrawable* p : drawables) view->addDrawable(p, nullptr);
        view->screenPass();
        view->setSectionGeometry(nullptr, false);
        heights.clear();
        transparencies.clear();
        for (const GsPrimitive& p : ofKind("polyline"))
        {
            // Undoes the device mapping y' = 100 - 2y: a line at height 7 arrives at 86, and (100
            // - 86) / 2 is 7 again. A polyline without points counts as height 0.
            heights.push_back(p.points.empty() ? 0.0 : (100.0 - p.points[0].y) / 2.0);
            transparencies.push_back(p.traits.m_transparency);
        }
    }
    WzSmartPtr<WzGiDrawable> drawable(bool sectionable, double y = 7.0)
    {
        // The lambda captures y by value because it runs during the pass, long after this function
        // has returned.
        return WzSmartPtr<WzGiDrawable>(WzRxObjectImpl<SectionableDrawable>::createObject(
                                            [y](WzGiWorldDraw* pWd) {
                                                const WzGePoint3d line[2] = {WzGePoint3d(-10, y, 0),
                                                                             WzGePoint3d(10, y, 0)};
                                                pWd->geometry().polyline(2, line);
                                            },
                                            sectionable)
                                            .get());
    }

    WzSmartPtr<StandInSectionManager> manager;
    GsTestDrawablePtr section;
    std::vector<double> heights;
    std::vector<std::uint32_t> transparencies;
};

TEST_F(LiveSectionTest, PercentagesBecomeTransparenciesByAlpha)
{
    // The low byte is the alpha, 255 * (100 - percentage) / 100 rounded down: 50 gives 127.5, so
    // 127, and 30 gives 178.5, so 178. Percentages outside 0 to 100 give the same result as the
    // nearer end.
    const std::pair<std::int32_t, std::uint32_t> cases[] = {
        {0, 0x20000FFu}, {100, 0x2000000u}, {50, 0x2000000u + 127u}, {30, 0x2000000u + 178u},
        {101, 0x2000000u}, {-1, 0x20000FFu}};
    for (const auto& [percentage, transparency] : cases)
        EXPECT_EQ(WzGsBaseVectorizer::sectionTransparency(percentage), transparency) << percentage;
}

TEST_F(LiveSectionTest, ListsDrawThirdFourthFirstSecondWithTheForegroundsTransparencies)
{
    // Each starts at the value its check below rejects, so a piece that is never drawn fails the
    // test.
    std::uint32_t flagsInForeground = 0, flagsInBackground = 0xFFFFFFFFu;
    // The first argument is the height of the piece's lines; the foreground piece draws one line
    // for each of its four markers.
    manager->lists.m_boundary.append(liveSectionPiece(1));
    manager->lists.m_fill.append(liveSectionPiece(2));
    manager->lists.m_background.append(liveSectionPiece(3));
    manager->lists.m_foreground.append(liveSectionPiece(4, {5, 6, 9, 7}));
    manager->lists.m_faceTransparency = 30;
    manager->lists.m_edgeTransparency = 80;
    for (auto* pList : {&manager->lists.m_background, &manager->lists.m_foreground})
    {
        auto* pPiece = static_cast<LiveSectionPiece*>((*pList)[0].get());
        pPiece->pVectorizer = view.get();
        pPiece->pSeenFlags = pList == &manager->lists.m_foreground ? &flagsInForeground : &flagsInBackground;
    }
    const auto cut = drawable(true);
    // Height 8 is used by no piece, so this line can only come from the drawable itself.
    const auto kept = drawable(false, 8.0);
    drawUnderSection({cut.get(), kept.get()}, section.get());

    // Background 3, foreground 4 four times, boundary 1, fill 2, then the uncut drawable at 8. The
    // cut drawable's own height, 7, must not appear.
    const std::vector<double> expectedHeights = {3, 4, 4, 4, 4, 1, 2, 8};
    ASSERT_EQ(heights, expectedHeights);
    // 30 percent leaves alpha 178 and 80 percent leaves 51. Marker 7 comes right after 9, so what
    // it keeps is the face value.
    const std::uint32_t opaque = 0x20000FFu, face = 0x2000000u + 178u, edge = 0x2000000u + 51u;
    // Markers 5 and 9 take the face value, 6 the edge value, 7 keeps what
    // was in force; the lists after the foreground and the drawable after
    // the section are opaque again.
    const std::vector<std::uint32_t> expectedTransparencies = {opaque, face, edge, face, face, opaque, opaque, opaque};
    EXPECT_EQ(transparencies, expectedTransparencies);
    // Two drawables but one call: the one that is not sectionable does not reach the manager.
    EXPECT_EQ(manager->calls, 1);
    EXPECT_TRUE(flagsInForeground & WzGsBaseVectorizer::kOptSectionTransparency);
    EXPECT_FALSE(flagsInBackground & WzGsBaseVectorizer::kOptSectionTransparency);
    // The flag must not outlast the pass either.
    EXPECT_FALSE(view->vectFlags() & WzGsBaseVectorizer::kOptSectionTransparency);
}

TEST_F(LiveSectionTest, DrawablesTheSectionDoesNotTakeDrawAsTheyAre)
{
    // Height 1 in a result means the manager's piece was drawn, height 7 the drawable itself.
    manager->lists.m_boundary.append(liveSectionPiece(1));
    const auto cut = drawable(true);
    struct Case
    {
        const char* name;
        bool sectionOn;
        bool produces;
        bool useRealManager;
        std::vector<double> heights;
    };
    // The first three rows each change one condition of the last, which shows that the same set-up
    // does cut when all of them hold.
    const Case cases[] = {
        {"no section", false, true, false, {7}},
        {"no geometry", true, false, false, {7}},
        {"the real manager", true, true, true, {7}},
        {"cut", true, true, false, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        manager->produces = c.produces;
        context.sectionManager = c.useRealManager ? WzRxObjectPtr(WzGiSectionGeometryManager::instance())
                                                  : WzRxObjectPtr(manager.get());
        // The device keeps the manager it found: a new device for each.
        device->setUserGiContext(&context);
        drawUnderSection({cut.get()}, c.sectionOn ? section.get() : nullptr);
        EXPECT_EQ(heights, c.heights);
    }
}
} // namespace gstest
