// The PDF underlay of a real drawing, read from DWG and from its DXF twin:
// one definition and three references with the same values in both (the two
// inverted clips restored from their round-trip records), kept by
// the audit, and drawn without an underlay module as three texts each at
// y = 0, 1/3 and 2/3 of the underlay through the reference's transform; the
// definition's file, which lies outside the drawing's folders, is not found.

#include "DwgLoadFixture.h"
#include "database/RecordingDraw.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/underlays/WzDbPdfDefinition.h"
#include "database/underlays/WzDbPdfReference.h"
#include "database/underlays/WzDbUnderlayReferenceImpl.h"
#include "geometry/base/WzGeScale3d.h"

#include <cmath>

namespace underlay_drawing_test
{
constexpr double kUnderlayPi = 3.14159265358979323846;

// Text positions in world coordinates, through the transforms pushed.
class WorldTextGeometry : public draw_test::RecordingWorldGeometry
{
public:
    void text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction,
              const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle& style) override
    {
        RecordingWorldGeometry::text(position, normal, direction, pMsg, length, raw, style);
        worldPositions.push_back(WzGePoint3d(position).transformBy(current()));
    }
    std::vector<WzGePoint3d> worldPositions;
};
class WorldTextDraw : public draw_test::WorldDrawOf<draw_test::RecordingTraits, WorldTextGeometry>
{
};

struct ExpectedReference
{
    std::uint8_t flags;
    std::uint32_t clipPoints;
    // The file's boundary of an inverted clip, restored from its round-trip
    // record: the clip becomes the restored one.
    std::uint32_t savedPoints;
    std::uint8_t contrast;
    double degrees;
};

class UnderlayDrawingTest : public DwgLoadFixture
{
protected:
    static std::vector<WzSmartPtr<WzDbPdfReference>> references(WzDbDatabase* pDb)
    {
        std::vector<WzSmartPtr<WzDbPdfReference>> out;
        for (const auto& entry : objectsByHandle(pDb, [](WzDbObject* p) { return hasProtocol<WzDbPdfReference>(p); }))
            out.push_back(checkedCast<WzDbPdfReference>(entry.second.get()));
        return out;
    }
};

TEST_F(UnderlayDrawingTest, DwgAndDxfHoldTheSameUnderlaysAndDrawTheirFailureTexts)
{
    const ExpectedReference expected[] = {{30, 6, 0, 67, 5.0}, {31, 2, 11, 69, 0.0}, {27, 4, 11, 59, 10.0}};
    std::vector<std::vector<WzGePoint3d>> positionsByForm;
    for (const char* form : {"dwg", "dxf"})
    {
        SCOPED_TRACE(form);
        const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/2004/Underlay." + form);
        ASSERT_TRUE(pDb);
        const auto definitions =
            objectsByHandle(pDb.get(), [](WzDbObject* p) { return hasProtocol<WzDbPdfDefinition>(p); });
        ASSERT_EQ(definitions.size(), 1u);
        const WzSmartPtr<WzDbPdfDefinition> pDef = checkedCast<WzDbPdfDefinition>(definitions.begin()->second.get());
        EXPECT_EQ(pDef->sourceFileName(), WzString(u"../../../dxf.pdf"));
        EXPECT_EQ(pDef->itemName(), WzString(u"1"));
        // The confined search finds nothing outside the drawing's folders.
        EXPECT_TRUE(pDef->resolvedFileName().isEmpty());

        const auto refs = references(pDb.get());
        ASSERT_EQ(refs.size(), 3u);
        std::vector<WzGePoint3d> positions;
        for (std::size_t i = 0; i < refs.size(); ++i)
        {
            SCOPED_TRACE(i);
            const WzDbPdfReference* p = refs[i].get();
            EXPECT_EQ(p->definitionId(), pDef->objectId());
            EXPECT_EQ(p->flags(), expected[i].flags);
            EXPECT_EQ(p->clipBoundary().length(), expected[i].clipPoints);
            EXPECT_EQ(static_cast<const WzDbUnderlayReferenceImpl*>(WzDbObjectImpl::getImpl(p))->m_savedBoundary.length(),
                      expected[i].savedPoints);
            EXPECT_EQ(p->contrast(), expected[i].contrast);
            EXPECT_NEAR(p->scaleFactors().sx, 1.1, 1e-12);
            EXPECT_NEAR(p->scaleFactors().sz, 1.1, 1e-12);
            EXPECT_NEAR(p->rotation(), expected[i].degrees * kUnderlayPi / 180.0, 1e-12);

            WzDbAuditInfo audit;
            audit.setFixErrors(false);
            const_cast<WzDbPdfReference*>(p)->audit(&audit);
            EXPECT_EQ(audit.errorCount(), 0);

            WorldTextDraw wd;
            wd.ctx.pDb = pDb.get();
            EXPECT_TRUE(const_cast<WzDbPdfReference*>(p)->worldDraw(&wd));
            const auto& texts = wd.geometry_.prims;
            ASSERT_EQ(texts.size(), 3u);
            EXPECT_EQ(texts[0].text, WzString(u"Sheet: 1"));
            EXPECT_EQ(texts[1].text, WzString(u"File: ../../../dxf.pdf"));
            EXPECT_EQ(texts[2].text, WzString(u"Missing or invalid reference"));
            const WzGeMatrix3d m = p->transform();
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_NEAR(texts[std::size_t(k)].style.textSize(), 0.2, 1e-12);
                const WzGePoint3d want = WzGePoint3d(0.0, k / 3.0, 0.0).transformBy(m);
                EXPECT_TRUE(wd.geometry_.worldPositions[std::size_t(k)].isEqualTo(want, WzGeTolerance(1e-9, 1e-9)));
                positions.push_back(wd.geometry_.worldPositions[std::size_t(k)]);
            }
            EXPECT_EQ(wd.geometry_.pushes, wd.geometry_.pops);

            // Nothing for extents.
            WorldTextDraw extents;
            extents.regen = kWzGiForExtents;
            EXPECT_TRUE(const_cast<WzDbPdfReference*>(p)->worldDraw(&extents));
            EXPECT_TRUE(extents.geometry_.prims.empty());
        }
        // Tried once, failed for want of a module.
        EXPECT_FALSE(pDef->isLoaded());
        EXPECT_TRUE(pDef->loadFailed());
        EXPECT_LE(underlayModuleRequests(WzDbUnderlayDefinitionImpl::Kind::kPdf), 1);
        positionsByForm.push_back(positions);
    }
    ASSERT_EQ(positionsByForm.size(), 2u);
    for (std::size_t i = 0; i < positionsByForm[0].size(); ++i)
        EXPECT_TRUE(positionsByForm[0][i].isEqualTo(positionsByForm[1][i], WzGeTolerance(1e-9, 1e-9))) << i;
}
} // namespace underlay_drawing_test
