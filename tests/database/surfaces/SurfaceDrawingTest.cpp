// The five procedural surfaces of 2004/Surface.dwg against its DXF twin: the
// creation entities, sweep data, transforms, loft and revolve data read
// alike from both forms (and hold the values the DXF text gives), and a
// copy-filer round trip of each leaves its record's bytes as they were.

#include "fileio/DwgLoadFixture.h"

#include <cmath>
#include <string>

#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolyline.h"
#include "database/filing/WzFlatFiler.h"
#include "database/modelerentities/WzDbSurfaceProfile.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/surfaces/WzDbExtrudedSurfaceImpl.h"
#include "database/surfaces/WzDbLoftedSurfaceImpl.h"
#include "database/surfaces/WzDbRevolvedSurfaceImpl.h"
#include "database/surfaces/WzDbSweptSurfaceImpl.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/values/WzResBuf.h"

namespace surface_drawing_test
{
// Finds the same surface in the DWG and the DXF drawing and compares the two implementation
// records field by field. A test picks a drawing by extension, takes the entity by class name, and
// reads its record through an unchecked cast. Profile entities are compared as encoded bytes,
// while vectors and transforms get a tolerance. The comparison helpers are shared by the twin
// tests.
class SurfaceDrawingTest : public DwgLoadFixture
{
protected:
    // Takes the extension without a dot, "dwg" or "dxf".
    static WzDbDatabasePtr drawing(const char* ext)
    {
        return sharedRead(testdata() + "/drawings/2004/Surface." + ext);
    }
    // The one entity of the class in model space.
    static WzDbObjectPtr entityOf(WzDbDatabase* pDb, const char* className)
    {
        // Returns the first match in model space and a null pointer when there is none, so callers
        // check the result before they ask for its record.
        for (const WzDbObjectPtr& p : modelEntities(pDb))
            if (wztest::narrow(p->dynamicClass()->className()) == className) return p;
        return WzDbObjectPtr();
    }
    // The cast is not checked at run time. Impl has to be the record class of the entity asked for
    // or one of its bases, as WzDbSurfaceImpl is for all five surfaces.
    template <class Impl> static const Impl& record(const WzDbObjectPtr& p)
    {
        return *static_cast<const Impl*>(WzDbObjectImpl::getImpl(p.get()));
    }
    // DXF text holds 16 significant digits.
    static void expectNear(const WzGeMatrix3d& a, const WzGeMatrix3d& b)
    {
        // The tolerance grows with the value: an entry of 0 may be off by 1e-9, and one of 1791.25
        // by about 1.8e-6. A fixed bound would be too tight for large translations or too loose
        // for rotation entries.
        for (unsigned r = 0; r < 4; ++r)
            for (unsigned c = 0; c < 4; ++c) EXPECT_NEAR(a(r, c), b(r, c), 1e-9 * (1 + std::fabs(b(r, c))));
    }
    static void expectNear(const WzGeVector3d& a, const WzGeVector3d& b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-9 * (1 + std::fabs(b.x)));
        EXPECT_NEAR(a.y, b.y, 1e-9 * (1 + std::fabs(b.y)));
        EXPECT_NEAR(a.z, b.z, 1e-9 * (1 + std::fabs(b.z)));
    }
    // A creation entity: its type and its field data (binary in both forms,
    // so equal to the bit).
    static void expectSameProfile(const WzDbEntity* a, const WzDbEntity* b)
    {
        // A failed ASSERT leaves this helper only; the calling test carries on with its next line.
        ASSERT_TRUE(a);
        ASSERT_TRUE(b);
        const std::int32_t type = wzprofiles::profileTypeCode(a);
        EXPECT_EQ(type, wzprofiles::profileTypeCode(b));
        // Both entities are encoded with the type and version of the first, so the bytes differ
        // only where the field data does.
        const WzUInt8Array fa = wzprofiles::encodeProfileFields(a, type, 25);
        const WzUInt8Array fb = wzprofiles::encodeProfileFields(b, type, 25);
        // Two empty encodings would compare as equal, so the data must hold something first.
        EXPECT_GT(fa.length(), 0u);
        EXPECT_TRUE(fa == fb);
    }
    // Compares every sweep option of the two records. Scalars must agree to within four units in
    // the last place, while the reference vector and the two transforms use the wider tolerance of
    // expectNear.
    static void expectSameSweepData(const WzDbSweepData& a, const WzDbSweepData& b)
    {
        EXPECT_DOUBLE_EQ(a.m_draftAngle, b.m_draftAngle);
        EXPECT_DOUBLE_EQ(a.m_startDraftDistance, b.m_startDraftDistance);
        EXPECT_DOUBLE_EQ(a.m_endDraftDistance, b.m_endDraftDistance);
        EXPECT_DOUBLE_EQ(a.m_twistAngle, b.m_twistAngle);
        EXPECT_DOUBLE_EQ(a.m_scaleFactor, b.m_scaleFactor);
        EXPECT_DOUBLE_EQ(a.m_alignAngle, b.m_alignAngle);
        EXPECT_EQ(a.m_alignOption, b.m_alignOption);
        EXPECT_EQ(a.m_secondOption, b.m_secondOption);
        expectNear(a.m_twistReferenceVector, b.m_twistReferenceVector);
        expectNear(a.m_sweepEntityTransform, b.m_sweepEntityTransform);
        expectNear(a.m_pathEntityTransform, b.m_pathEntityTransform);
        EXPECT_EQ(a.m_alignStart, b.m_alignStart);
        EXPECT_EQ(a.m_bank, b.m_bank);
        EXPECT_EQ(a.m_basePointSet, b.m_basePointSet);
        EXPECT_EQ(a.m_sweepTransformComputed, b.m_sweepTransformComputed);
        EXPECT_EQ(a.m_pathTransformComputed, b.m_pathTransformComputed);
        EXPECT_EQ(a.m_solid, b.m_solid);
    }
    // Copies the model stream into a string, or gives an empty one when the record has no model.
    // The stream belongs to the record and keeps its position, so it is rewound before the read
    // and again after it, leaving it ready for the next reader.
    static std::string modelBytes(const WzDbModelerGeometryImpl& r)
    {
        if (!r.m_pModelData) return std::string();
        std::string out(std::size_t(r.m_pModelData->size()), '\0');
        r.m_pModelData->rewind();
        if (!out.empty()) r.m_pModelData->readBytes(out.data(), std::uint32_t(out.size()));
        r.m_pModelData->rewind();
        return out;
    }
};

// Every surface holds a model and its isoline counts from either form.
TEST_F(SurfaceDrawingTest, EverySurfaceHoldsItsModelInBothForms)
{
    const WzDbDatabasePtr pDwg = drawing("dwg");
    const WzDbDatabasePtr pDxf = drawing("dxf");
    ASSERT_TRUE(pDwg && pDxf);
    for (const char* className :
         {"AcDbExtrudedSurface", "AcDbLoftedSurface", "AcDbPlaneSurface", "AcDbRevolvedSurface", "AcDbSweptSurface"})
    {
        SCOPED_TRACE(className);
        const WzDbObjectPtr a = entityOf(pDwg.get(), className);
        const WzDbObjectPtr b = entityOf(pDxf.get(), className);
        ASSERT_TRUE(a && b);
        const auto& ra = record<WzDbSurfaceImpl>(a);
        const auto& rb = record<WzDbSurfaceImpl>(b);
        // A lower bound that rules out a missing or nearly empty model. The two streams are not
        // compared with each other.
        EXPECT_GT(modelBytes(ra).size(), 100u);
        EXPECT_GT(modelBytes(rb).size(), 100u);
        EXPECT_EQ(ra.m_uIsolines, 6);
        EXPECT_EQ(ra.m_vIsolines, 6);
        EXPECT_EQ(rb.m_uIsolines, ra.m_uIsolines);
        EXPECT_EQ(rb.m_vIsolines, ra.m_vIsolines);
    }
}

TEST_F(SurfaceDrawingTest, ExtrudedSurfaceMatchesItsTwin)
{
    const WzDbObjectPtr a = entityOf(drawing("dwg").get(), "AcDbExtrudedSurface");
    const WzDbObjectPtr b = entityOf(drawing("dxf").get(), "AcDbExtrudedSurface");
    ASSERT_TRUE(a && b);
    const auto& ra = record<WzDbExtrudedSurfaceImpl>(a);
    const auto& rb = record<WzDbExtrudedSurfaceImpl>(b);
    // The profile comes first: its type and field bytes must match before the numbers around it
    // mean much.
    expectSameProfile(ra.m_pSweepEntity.get(), rb.m_pSweepEntity.get());
    // The pointer is tested for null, so this holds only if the profile was rebuilt as an ellipse.
    EXPECT_TRUE(dynamic_cast<const WzDbEllipse*>(ra.m_pSweepEntity.get()));
    // Only the DWG record is held against the known value, an extrusion of 200 along z. The DXF
    // record is then held against the DWG one, which ties both to it.
    expectNear(ra.m_sweepVector, WzGeVector3d(0, 0, 200));
    expectNear(rb.m_sweepVector, ra.m_sweepVector);
    expectNear(rb.m_extrudedEntityTransform, ra.m_extrudedEntityTransform);
    expectSameSweepData(ra.m_sweepData, rb.m_sweepData);
    // The DXF text's sweep transform and options.
    EXPECT_NEAR(ra.m_sweepData.m_sweepEntityTransform(0, 3), 1791.25022532106, 1e-9);
    // Column 3 of the matrix holds the translation, so this entry is its y part.
    EXPECT_NEAR(ra.m_sweepData.m_sweepEntityTransform(1, 3), 1740.365869994848, 1e-9);
    EXPECT_EQ(ra.m_sweepData.m_secondOption, 2);
}

TEST_F(SurfaceDrawingTest, SweptSurfaceMatchesItsTwin)
{
    const WzDbObjectPtr a = entityOf(drawing("dwg").get(), "AcDbSweptSurface");
    const WzDbObjectPtr b = entityOf(drawing("dxf").get(), "AcDbSweptSurface");
    ASSERT_TRUE(a && b);
    const auto& ra = record<WzDbSweptSurfaceImpl>(a);
    const auto& rb = record<WzDbSweptSurfaceImpl>(b);
    // A swept surface has two creation entities, the profile and the path, and each is compared on
    // its own. The casts below then fix their types: a polyline swept along a line.
    expectSameProfile(ra.m_pSweepEntity.get(), rb.m_pSweepEntity.get());
    expectSameProfile(ra.m_pPathEntity.get(), rb.m_pPathEntity.get());
    EXPECT_TRUE(dynamic_cast<const WzDbPolyline*>(ra.m_pSweepEntity.get()));
    EXPECT_TRUE(dynamic_cast<const WzDbLine*>(ra.m_pPathEntity.get()));
    expectNear(rb.m_sweepEntityTransform, ra.m_sweepEntityTransform);
    expectNear(rb.m_pathEntityTransform, ra.m_pathEntityTransform);
    expectSameSweepData(ra.m_sweepData, rb.m_sweepData);
    // The three entries of column 3 are the translation of the path, x, y and z in turn.
    EXPECT_NEAR(ra.m_sweepData.m_pathEntityTransform(0, 3), 1230.691451061304, 1e-9);
    EXPECT_NEAR(ra.m_sweepData.m_pathEntityTransform(1, 3), 1855.462933074763, 1e-9);
    EXPECT_NEAR(ra.m_sweepData.m_pathEntityTransform(2, 3), 175.2425754417727, 1e-9);
    EXPECT_EQ(ra.m_sweepData.m_alignOption, 1);
    EXPECT_EQ(ra.m_sweepData.m_secondOption, 2);
    EXPECT_TRUE(ra.m_sweepData.m_basePointSet);
}

TEST_F(SurfaceDrawingTest, LoftedSurfaceMatchesItsTwin)
{
    const WzDbObjectPtr a = entityOf(drawing("dwg").get(), "AcDbLoftedSurface");
    const WzDbObjectPtr b = entityOf(drawing("dxf").get(), "AcDbLoftedSurface");
    ASSERT_TRUE(a && b);
    const auto& ra = record<WzDbLoftedSurfaceImpl>(a);
    const auto& rb = record<WzDbLoftedSurfaceImpl>(b);
    // Both lengths are asserted because the loop below indexes the two lists up to 2.
    ASSERT_EQ(ra.m_crossSections.length(), 2u);
    ASSERT_EQ(rb.m_crossSections.length(), 2u);
    for (std::uint32_t i = 0; i < 2; ++i)
        expectSameProfile(ra.m_crossSections[i].get(), rb.m_crossSections[i].get());
    // This loft runs between its sections alone. Empty guide lists and null paths are the expected
    // content here, and a reader that made up an entry would fail.
    EXPECT_EQ(ra.m_guideCurves.length(), 0u);
    EXPECT_EQ(rb.m_guideCurves.length(), 0u);
    EXPECT_FALSE(ra.m_pPathEntity);
    EXPECT_FALSE(rb.m_pPathEntity);
    expectNear(rb.m_loftTransform, ra.m_loftTransform);
    EXPECT_EQ(rb.m_solid, ra.m_solid);
    const WzDbLoftOptions::Data& oa = ra.m_loftOptions.data();
    const WzDbLoftOptions::Data& ob = rb.m_loftOptions.data();
    // Half of pi, a draft angle of 90 degrees.
    EXPECT_NEAR(oa.m_draftStartAngle, 1.570796326794896, 1e-12);
    EXPECT_DOUBLE_EQ(ob.m_draftStartAngle, oa.m_draftStartAngle);
    EXPECT_DOUBLE_EQ(ob.m_draftEndAngle, oa.m_draftEndAngle);
    EXPECT_DOUBLE_EQ(ob.m_draftStartMag, oa.m_draftStartMag);
    EXPECT_DOUBLE_EQ(ob.m_draftEndMag, oa.m_draftEndMag);
    EXPECT_EQ(ob.m_normalOption, oa.m_normalOption);
    // The flags as the DXF text gives them (290 to 297), the solid flag
    // among them in the DWG record.
    EXPECT_FALSE(oa.m_arcLengthParam);
    EXPECT_TRUE(oa.m_noTwist);
    EXPECT_TRUE(oa.m_simplify);
    EXPECT_FALSE(oa.m_closed);
    EXPECT_FALSE(ra.m_solid);
    EXPECT_TRUE(oa.m_virtualGuide);
    // Walks the flags through pointers to members, so one loop compares them all. m_alignDirection
    // and m_ruled have no expected value above; they are only required to agree between the two
    // forms.
    for (const auto flag : {&WzDbLoftOptions::Data::m_arcLengthParam, &WzDbLoftOptions::Data::m_noTwist,
                            &WzDbLoftOptions::Data::m_alignDirection, &WzDbLoftOptions::Data::m_simplify,
                            &WzDbLoftOptions::Data::m_closed, &WzDbLoftOptions::Data::m_ruled,
                            &WzDbLoftOptions::Data::m_virtualGuide})
        EXPECT_EQ(ob.*flag, oa.*flag);
}

TEST_F(SurfaceDrawingTest, RevolvedSurfaceMatchesItsTwin)
{
    const WzDbObjectPtr a = entityOf(drawing("dwg").get(), "AcDbRevolvedSurface");
    const WzDbObjectPtr b = entityOf(drawing("dxf").get(), "AcDbRevolvedSurface");
    ASSERT_TRUE(a && b);
    const auto& ra = record<WzDbRevolvedSurfaceImpl>(a);
    const auto& rb = record<WzDbRevolvedSurfaceImpl>(b);
    expectSameProfile(ra.m_pRevolveEntity.get(), rb.m_pRevolveEntity.get());
    // A closed profile of five vertices with bulges, as its field data says.
    const auto* pProfile = dynamic_cast<const WzDbPolyline*>(ra.m_pRevolveEntity.get());
    // The vertex checks below go through this pointer, so a profile of another type has to end the
    // test here.
    ASSERT_TRUE(pProfile);
    EXPECT_EQ(pProfile->numVerts(), 5u);
    WzGePoint2d first;
    pProfile->getPointAt(0, first);
    EXPECT_NEAR(first.x, 1230.6914510613042, 1e-9);
    EXPECT_NEAR(first.y, 1683.5713175820931, 1e-9);
    // A bulge is the tangent of a quarter of the arc's angle: 0.49595 gives 4 x atan(0.49595),
    // about 1.84 radians or 105.5 degrees.
    EXPECT_NEAR(pProfile->getBulgeAt(0), 0.4959543667298564, 1e-12);
    // The axis point has the same x as the first profile vertex and the axis runs along y.
    EXPECT_NEAR(ra.m_axisPoint.x, 1230.691451061304, 1e-9);
    EXPECT_NEAR(ra.m_axisPoint.y, 1914.820458045667, 1e-9);
    expectNear(ra.m_axisVector, WzGeVector3d(0, 1, 0));
    // In radians, about 11 degrees, so the surface is a narrow slice and not a full turn.
    EXPECT_NEAR(ra.m_revolveAngle, 0.1929873338236447, 1e-12);
    EXPECT_NEAR(rb.m_axisPoint.x, ra.m_axisPoint.x, 1e-9);
    EXPECT_NEAR(rb.m_axisPoint.y, ra.m_axisPoint.y, 1e-9);
    EXPECT_NEAR(rb.m_axisPoint.z, ra.m_axisPoint.z, 1e-9);
    expectNear(rb.m_axisVector, ra.m_axisVector);
    EXPECT_DOUBLE_EQ(rb.m_revolveAngle, ra.m_revolveAngle);
    EXPECT_DOUBLE_EQ(rb.m_startAngle, ra.m_startAngle);
    expectNear(rb.m_revolvedEntityTransform, ra.m_revolvedEntityTransform);
    EXPECT_DOUBLE_EQ(rb.m_startDraftDistance, ra.m_startDraftDistance);
    EXPECT_DOUBLE_EQ(rb.m_endDraftDistance, ra.m_endDraftDistance);
    EXPECT_EQ(rb.m_solid, ra.m_solid);
    EXPECT_DOUBLE_EQ(rb.m_revolveOptions.draftAngle(), ra.m_revolveOptions.draftAngle());
    EXPECT_DOUBLE_EQ(rb.m_revolveOptions.twistAngle(), ra.m_revolveOptions.twistAngle());
    EXPECT_EQ(rb.m_revolveOptions.closeToFirstGuide(), ra.m_revolveOptions.closeToFirstGuide());
}

// The extruded and swept surfaces of a 2004 file carry the saved-by marker
// in their "ACAD" extended data; the load takes it out.
TEST_F(SurfaceDrawingTest, TheSavedByMarkerIsTakenOutAtLoad)
{
    for (const char* ext : {"dwg", "dxf"})
        for (const char* className : {"AcDbExtrudedSurface", "AcDbSweptSurface"})
        {
            SCOPED_TRACE(std::string(ext) + " " + className);
            const WzDbObjectPtr p = entityOf(drawing(ext).get(), className);
            ASSERT_TRUE(p);
            int markers = 0;
            // Walks the linked groups of the "ACAD" data. An entity without such data gives a null
            // start and a count of 0. A group counts only if it is a string group (1000) with
            // exactly this text, so other entries may remain.
            for (WzResBufPtr g = p->xData(WzString(u"ACAD")); g; g = g->next())
                if (g->typeCode() == 1000 && g->stringValue() == WzString(u"AcDbSavedByObjectVersion")) ++markers;
            EXPECT_EQ(markers, 0);
        }
}

// What the copy filer files of each surface reads back into a new object of
// its class, which files the very same bytes.
TEST_F(SurfaceDrawingTest, CopyFilerRoundTripKeepsTheBytes)
{
    for (const char* ext : {"dwg", "dxf"})
        for (const char* className : {"AcDbExtrudedSurface", "AcDbLoftedSurface", "AcDbPlaneSurface",
                                      "AcDbRevolvedSurface", "AcDbSweptSurface"})
        {
            SCOPED_TRACE(std::string(ext) + " " + className);
            // Held by name for the whole pass, because both filers are given only a raw pointer to
            // the database.
            const WzDbDatabasePtr pDb = drawing(ext);
            const WzDbObjectPtr p = entityOf(pDb.get(), className);
            ASSERT_TRUE(p);
            WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> first(nullptr, pDb.get());
            p->writeDwgFields(&first);
            // The class is taken from the object itself, so one loop serves all five. A null
            // result of the cast is caught by the check below.
            const WzDbObjectPtr pCopy(dynamic_cast<WzDbObject*>(p->dynamicClass()->createObject().get()));
            ASSERT_TRUE(pCopy);
            // Writing leaves the filer at the end of its data, and the copy has to read from the
            // start.
            first.seek(0, 0);
            ASSERT_EQ(pCopy->readDwgFields(&first), eOk);
            // A second filer keeps the first one's bytes intact for the comparison at the end.
            WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> second(nullptr, pDb.get());
            pCopy->writeDwgFields(&second);
            // Returns the whole content of a filer's stream. The rewind is needed because reading
            // or writing has left the position elsewhere; the read is skipped for an empty stream.
            const auto bytesOf = [](WzByteFilerBase& f) {
                WzStreamBuf* s = f.stream();
                std::string out(std::size_t(s->size()), '\0');
                s->rewind();
                if (!out.empty()) s->readBytes(out.data(), std::uint32_t(out.size()));
                return out;
            };
            const std::string a = bytesOf(first);
            // Keeps the comparison meaningful: two empty or cut-off records would also be equal.
            EXPECT_GT(a.size(), 1000u);
            EXPECT_EQ(a, bytesOf(second));
        }
}
} // namespace surface_drawing_test
