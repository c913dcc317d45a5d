// The profile entities of the surface kinds: type codes, simple curves
// through their field data in DWG and DXF (whole 16-bit words padded with
// 0xCC, 310 chunks of at most 127 bytes), types that make no entity, sizes
// beyond the record, a missing size group, coordinates that are not finite,
// polylines without model data, and the copies a surface keeps.

#include "fileio/DwgLoadFixture.h"

#include <cmath>
#include <limits>

#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDb3dPolyline.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbHelix.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbSpline.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/modelerentities/WzDbModelerRecord.h"
#include "database/modelerentities/WzDbSurfaceProfile.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "runtime/values/WzResBuf.h"
#include "tests/database/CommonDataFixture.h"

namespace surface_profile_test
{
using common_data_test::KindDwgFiler;
using wztest::thrownCode;

// Curve entities are filed as surface profiles, read back from memory and compared with what went
// in. Most tests pass two lambdas to dwg(): the first writes records one after another into a byte
// array, the second must take them out in the same order, since nothing in the stream separates
// them. The DXF tests use a group filer instead, which is rewound between writing and reading. Two
// tests need no filer: one checks type codes, the other the copies made of profiles. The tests
// share no data, as each builds its own entities and, where needed, its own drawing.
class SurfaceProfileTest : public DwgLoadFixture
{
protected:
    // Writes with the writer given, reads back with the reader.
    template <class Write, class Read> void dwg(Write write, Read read)
    {
        // Writer and reader share one new drawing and the same version number, 27. A reader opened
        // with another version could expect a different field layout. The byte array is declared
        // before both filers, so it outlives them.
        const WzDbDatabasePtr pDb = newDrawing();
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, 27, pDb.get());
        w.openWrite(bytes);
        write(w);
        // The writer is closed before the reader opens the same array, so that the reader starts
        // on a finished stream.
        w.closeWrite();
        KindDwgFiler r(WzDbFiler::FileFiler, 27, pDb.get());
        r.openRead(bytes);
        // A failed ASSERT inside the lambda returns from the lambda alone. The test body then goes
        // on after dwg(), so code following the call must not rely on what the lambda checked.
        read(r);
    }
};

// The codes are written into the files, so a changed number here means that records already stored
// would be read as another kind of curve. No profile at all has a code of its own, 0, which lets a
// null be filed like any other profile. Each temporary entity lives until the end of its
// statement, long enough for the raw pointer passed on.
TEST_F(SurfaceProfileTest, TypeCodes)
{
    EXPECT_EQ(wzprofiles::profileTypeCode(nullptr), 0);
    EXPECT_EQ(wzprofiles::profileTypeCode(WzDbArc::createObject().get()), 17);
    EXPECT_EQ(wzprofiles::profileTypeCode(WzDbLine::createObject().get()), 19);
    EXPECT_EQ(wzprofiles::profileTypeCode(WzDbEllipse::createObject().get()), 35);
    EXPECT_EQ(wzprofiles::profileTypeCode(WzDb3dPolyline::createObject().get()), 16);
    EXPECT_EQ(wzprofiles::profileTypeCode(WzDbPolyline::createObject().get()), 77);
    EXPECT_EQ(wzprofiles::profileTypeCode(WzDbHelix::createObject().get()), 501);
}

// A proxy entity profile is type 498 without field data and comes back an
// empty proxy entity from DWG and DXF; a proxy object's 499 passes its bits
// and gives none (no entity can hold it), the record read on after it.
TEST_F(SurfaceProfileTest, ProxyProfiles)
{
    const WzSmartPtr<WzDbProxyEntity> pProxy = WzDbProxyEntity::createObject();
    EXPECT_EQ(wzprofiles::profileTypeCode(pProxy.get()), 498);
    EXPECT_TRUE(wzprofiles::encodeProfileFields(pProxy.get(), 498, 27).isEmpty());
    dwg(
        [&](KindDwgFiler& w) {
            wzprofiles::writeProfileEntity(&w, pProxy.get(), false);
            // This record is built by hand: the type, the size in bits, then the data, here 32
            // bits for 4 bytes. The line written after it shows whether the reader passed over
            // exactly those 32 bits; one bit more or less and the third read would not start on a
            // type code.
            w.writeInt32(499);
            w.writeInt32(32);
            const std::uint8_t raw[4] = {9, 8, 7, 6};
            w.writeBytes(raw, 4);
            wzprofiles::writeProfileEntity(&w, WzDbLine::createObject().get(), false);
        },
        [&](KindDwgFiler& r) {
            WzSmartPtr<WzDbEntity> p;
            ASSERT_EQ(wzprofiles::readProfileEntity(&r, p), eOk);
            EXPECT_TRUE(dynamic_cast<WzDbProxyEntity*>(p.get()));
            // p still holds the proxy entity from the first read. The call has to clear it as well
            // as return eOk, or the check for no entity below would fail.
            ASSERT_EQ(wzprofiles::readProfileEntity(&r, p), eOk);
            EXPECT_FALSE(p);
            ASSERT_EQ(wzprofiles::readProfileEntity(&r, p), eOk);
            EXPECT_TRUE(dynamic_cast<WzDbLine*>(p.get()));
        });
    const WzDbDatabasePtr pDb = newDrawing();
    WzDxfGroupFiler f;
    f.setDatabase(pDb.get());
    // 90 is the group code for the type and 91 the one for the size in bits. The reader is given
    // the same 91 further down.
    wzprofiles::writeProfileEntityDxf(&f, 90, pProxy.get(), true, 91);
    f.rewind();
    // The caller takes the type group off the filer itself and hands the value to
    // readProfileEntityDxf, which goes on from the next group. Calling the reader without this
    // step would leave it standing on group 90.
    ASSERT_EQ(f.nextGroupCode(), 90);
    const std::int32_t type = f.readInt32();
    EXPECT_EQ(type, 498);
    WzSmartPtr<WzDbEntity> p;
    ASSERT_EQ(wzprofiles::readProfileEntityDxf(&f, type, p, 91), eOk);
    EXPECT_TRUE(dynamic_cast<WzDbProxyEntity*>(p.get()));
}

// An arc keeps every field; its field data is whole 16-bit words, the
// padding 0xCC; a null profile is type 0 and reads back as none.
TEST_F(SurfaceProfileTest, ArcAndNullThroughDwg)
{
    const WzSmartPtr<WzDbArc> pArc = WzDbArc::createObject();
    // The squares add up to 0.04 + 0.16 + 0.81 = 1.01, so the raw vector is slightly longer than
    // 1. Dividing by the length gives a unit normal that can be compared directly with the one
    // read back.
    const WzGeVector3d normal = WzGeVector3d(0.2, -0.4, 0.9) / WzGeVector3d(0.2, -0.4, 0.9).length();
    pArc->setCenter(WzGePoint3d(1.5, -2.25, 3.0));
    pArc->setRadius(0.75);
    pArc->setNormal(normal);
    pArc->setStartAngle(0.3);
    pArc->setEndAngle(2.9);
    const WzUInt8Array fields = wzprofiles::encodeProfileFields(pArc.get(), 17, 27);
    ASSERT_FALSE(fields.isEmpty());
    EXPECT_EQ(fields.length() % 2, 0u);
    dwg(
        [&](KindDwgFiler& w) {
            wzprofiles::writeProfileEntity(&w, pArc.get(), false);
            wzprofiles::writeProfileEntity(&w, nullptr, false);
        },
        [&](KindDwgFiler& r) {
            WzSmartPtr<WzDbEntity> p;
            ASSERT_EQ(wzprofiles::readProfileEntity(&r, p), eOk);
            // pBack borrows the entity that p owns. It is good only until the next read into p, so
            // every check on the arc stands before that read.
            const auto* pBack = dynamic_cast<const WzDbArc*>(p.get());
            ASSERT_TRUE(pBack);
            EXPECT_TRUE(pBack->center().isEqualTo(pArc->center()));
            EXPECT_EQ(pBack->radius(), 0.75);
            EXPECT_TRUE(pBack->normal().isEqualTo(normal));
            EXPECT_DOUBLE_EQ(pBack->startAngle(), 0.3);
            EXPECT_DOUBLE_EQ(pBack->endAngle(), 2.9);
            // The null profile was written second, so this also shows that the arc's record was
            // consumed to its end. p held the arc until now and must come back empty.
            ASSERT_EQ(wzprofiles::readProfileEntity(&r, p), eOk);
            EXPECT_FALSE(p);
        });
    // The padding: a stream of an odd byte count ends in 0xCC.
    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    pLine->setEndPoint(WzGePoint3d(1, 1, 1));
    const WzUInt8Array line = wzprofiles::encodeProfileFields(pLine.get(), 19, 27);
    EXPECT_EQ(line.length() % 2, 0u);
    // Bits past the last field up to the word's end are whole padding bytes
    // of 0xCC when a byte or more is left over.
    WzUInt8Array unpadded;
    {
        // The same three points that make up the line's field data, start, end and normal, written
        // without the padding step. Its length tells where the real data stops.
        KindDwgFiler s(WzDbFiler::FileFiler, 27, nullptr);
        s.openWrite(unpadded);
        s.writePoint3d(WzGePoint3d(0, 0, 0));
        s.writePoint3d(WzGePoint3d(1, 1, 1));
        s.writePoint3d(WzGePoint3d(0, 0, 1));
        s.closeWrite();
    }
    // If the fields fill 3 bytes, the encoded block has 4 and index 3 is checked. If they fill an
    // even number of bytes, there is no padding and the loop makes no pass.
    for (std::uint32_t i = unpadded.length(); i < line.length(); ++i) EXPECT_EQ(line[i], 0xCC) << i;
}

// Types that make no entity pass over their bits; a size beyond the record
// is refused; a coordinate that is not finite drops the profile.
TEST_F(SurfaceProfileTest, HostileFieldData)
{
    dwg(
        [&](KindDwgFiler& w) {
            // A type code that stands for no profile, with a size that is correct. The reader can
            // use the size to step over 4 bytes it cannot interpret and go on to the next record.
            w.writeInt32(0x7FFFFFFF);
            w.writeInt32(32);
            const std::uint8_t raw[4] = {1, 2, 3, 4};
            w.writeBytes(raw, 4);
            w.writeInt32(19);
            // A known type, but the size claims 2^30 bits, or 134,217,728 bytes, and no data
            // follows. The size has to be compared with what is left in the record before it is
            // used.
            w.writeInt32(1 << 30);
        },
        [&](KindDwgFiler& r) {
            WzSmartPtr<WzDbEntity> p;
            EXPECT_EQ(wzprofiles::readProfileEntity(&r, p), eOk);
            EXPECT_FALSE(p);
            // An unknown type is passed over with eOk, while an impossible size throws, because
            // the position of anything after it can no longer be known. This must stay the last
            // read of the stream.
            EXPECT_EQ(thrownCode([&] { wzprofiles::readProfileEntity(&r, p); }), eObjectImproperlyRead);
            EXPECT_FALSE(p);
        });
    WzUInt8Array bytes;
    {
        KindDwgFiler s(WzDbFiler::FileFiler, 27, nullptr);
        s.openWrite(bytes);
        s.writePoint3d(WzGePoint3d(1, 2, 3));
        // The bad value sits in the second point, after a good start point, so the test can tell
        // fields read before it from the field that holds it.
        s.writePoint3d(WzGePoint3d(std::numeric_limits<double>::quiet_NaN(), 1, 1));
        s.writePoint3d(WzGePoint3d(0, 0, 1));
        s.closeWrite();
    }
    // decodeProfileFields fills an entity that already exists. The new line therefore has a finite
    // end point of its own, which stays when the bad one is not taken over.
    const WzSmartPtr<WzDbLine> pBack = WzDbLine::createObject();
    // No coordinate that is not finite reaches the entity.
    wzprofiles::decodeProfileFields(pBack.get(), 19, bytes, 27);
    EXPECT_TRUE(std::isfinite(pBack->endPoint().x));
    EXPECT_TRUE(pBack->startPoint().isEqualTo(WzGePoint3d(1, 2, 3)));
}

// The size group counts bits over all 310 chunks together, not per chunk. The second half hands
// the reader a sequence without that group.
TEST_F(SurfaceProfileTest, DxfChunksAndSizeGroup)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzSmartPtr<WzDbEllipse> pEllipse = WzDbEllipse::createObject();
    // The major axis has z = 0 and so is perpendicular to the normal (0, 0, 1), as an ellipse
    // needs. 0.3 is the radius ratio, 0.25 and 4.5 the start and end angles.
    pEllipse->set(WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), WzGeVector3d(4.123456789, 1.5, 0), 0.3, 0.25, 4.5);
    WzDxfGroupFiler f;
    f.setDatabase(pDb.get());
    wzprofiles::writeProfileEntityDxf(&f, 90, pEllipse.get(), true, 91);
    std::uint32_t chunkBytes = 0;
    // Should no group 91 turn up, -1 becomes 4294967295 in the comparison below. That is odd and
    // can't equal a byte count times 8, so a missing size fails the test.
    std::int32_t size = -1;
    for (const WzResBufPtr& g : f.groups())
    {
        if (g->typeCode() == 310)
        {
            const WzArray<std::uint8_t> chunk = g->binaryChunkValue();
            EXPECT_LE(chunk.length(), 127u);
            chunkBytes += chunk.length();
        }
        if (g->typeCode() == 91) size = g->int32Value();
    }
    EXPECT_EQ(std::uint32_t(size), chunkBytes * 8);
    f.rewind();
    ASSERT_EQ(f.nextGroupCode(), 90);
    const std::int32_t type = f.readInt32();
    EXPECT_EQ(type, 35);
    WzSmartPtr<WzDbEntity> p;
    ASSERT_EQ(wzprofiles::readProfileEntityDxf(&f, type, p, 91), eOk);
    const auto* pBack = dynamic_cast<const WzDbEllipse*>(p.get());
    ASSERT_TRUE(pBack);
    EXPECT_TRUE(pBack->majorAxis().isEqualTo(pEllipse->majorAxis()));
    EXPECT_DOUBLE_EQ(pBack->radiusRatio(), 0.3);

    WzDxfGroupFiler missing;
    // Group 92 stands where 91 is expected. The reader reports this with a return code, unlike the
    // oversized DWG record, which throws.
    missing.append(WzResBuf::newInt32Buffer(92, 64));
    missing.rewind();
    EXPECT_EQ(wzprofiles::readProfileEntityDxf(&missing, 19, p, 91), eBadDxfSequence);
}

// A 3D polyline without vertices has no model: an empty block when that is
// allowed, 207 otherwise; one with vertices files its wire.
TEST_F(SurfaceProfileTest, PolylineModels)
{
    const WzSmartPtr<WzDb3dPolyline> pEmpty = WzDb3dPolyline::createObject();
    // Writing succeeds here, yet reading the empty block back gives eNoInterface and no entity, so
    // a caller must not take every result other than eOk for a damaged record.
    dwg([&](KindDwgFiler& w) { wzprofiles::writeProfileEntity(&w, pEmpty.get(), true); },
        [&](KindDwgFiler& r) {
            WzSmartPtr<WzDbEntity> p;
            EXPECT_EQ(wzprofiles::readProfileEntity(&r, p), eNoInterface);
            EXPECT_FALSE(p);
        });
    dwg([&](KindDwgFiler& w) {
        // The exception is caught inside the lambda, so dwg() still closes the writer and opens
        // the reader. The read lambda is empty because the refused write promises no complete
        // record.
        EXPECT_EQ(thrownCode([&] { wzprofiles::writeProfileEntity(&w, pEmpty.get(), false); }), eEmptyACISNotAllowed);
    },
        [](KindDwgFiler&) {});
    const WzSmartPtr<WzDb3dPolyline> pLine = WzDb3dPolyline::createObject();
    for (const WzGePoint3d& q : {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0)})
    {
        const WzSmartPtr<WzDb3dPolylineVertex> v = WzDb3dPolylineVertex::createObject();
        v->setPosition(q);
        pLine->appendVertex(v.get());
    }
    dwg([&](KindDwgFiler& w) { wzprofiles::writeProfileEntity(&w, pLine.get(), false); },
        [&](KindDwgFiler& r) {
            // The record is taken apart by hand instead of through readProfileEntity: first the
            // type code, then the model data straight after it. The size check is a lower bound,
            // so the model's exact length may change without breaking the test.
            EXPECT_EQ(r.readInt32(), 16);
            const WzStreamBufPtr pModel = wzmodeler::readAcisData(&r);
            ASSERT_TRUE(pModel);
            EXPECT_GT(pModel->size(), 100u);
        });
}

// A lightweight polyline files its own fields, bulges and widths included.
TEST_F(SurfaceProfileTest, LightweightPolylineThroughDwg)
{
    const WzSmartPtr<WzDbPolyline> pPolyline = WzDbPolyline::createObject();
    pPolyline->addVertexAt(0, WzGePoint2d(1, 2), 0.5, 0.1, 0.2);
    pPolyline->addVertexAt(1, WzGePoint2d(-3, 4), 0.0, -1.0, -1.0);
    // The polyline is closed, so the bulge at vertex 2 belongs to the segment running back to
    // vertex 0. A bulge is the tangent of a quarter of the arc's angle: -0.25 gives about 56
    // degrees, clockwise.
    pPolyline->addVertexAt(2, WzGePoint2d(5, -6), -0.25, -1.0, -1.0);
    pPolyline->setElevation(2.5);
    pPolyline->setClosed(true);
    dwg([&](KindDwgFiler& w) { wzprofiles::writeProfileEntity(&w, pPolyline.get(), false); },
        [&](KindDwgFiler& r) {
            WzSmartPtr<WzDbEntity> p;
            ASSERT_EQ(wzprofiles::readProfileEntity(&r, p), eOk);
            const auto* pBack = dynamic_cast<const WzDbPolyline*>(p.get());
            ASSERT_TRUE(pBack);
            ASSERT_EQ(pBack->numVerts(), 3u);
            EXPECT_EQ(pBack->getBulgeAt(2), -0.25);
            EXPECT_EQ(pBack->elevation(), 2.5);
            EXPECT_TRUE(pBack->isClosed());
            WzGePoint2d q;
            pBack->getPointAt(1, q);
            EXPECT_TRUE(q.isEqualTo(WzGePoint2d(-3, 4)));
        });
}

// Copying may change the class: a 2D polyline with vertex objects comes back as a lightweight
// polyline with the same number of vertices. A null gives a null.
TEST_F(SurfaceProfileTest, CopiesASurfaceKeeps)
{
    EXPECT_FALSE(wzprofiles::copyProfileEntity(nullptr));
    const WzSmartPtr<WzDb2dPolyline> p2d = WzDb2dPolyline::createObject();
    for (const WzGePoint3d& q : {WzGePoint3d(0, 0, 0), WzGePoint3d(2, 0, 0), WzGePoint3d(2, 3, 0)})
    {
        const WzSmartPtr<WzDb2dVertex> v = WzDb2dVertex::createObject();
        v->setPosition(q);
        p2d->appendVertex(v.get());
    }
    const WzSmartPtr<WzDbEntity> pCopy = wzprofiles::copyProfileEntity(p2d.get());
    const auto* pLight = dynamic_cast<const WzDbPolyline*>(pCopy.get());
    ASSERT_TRUE(pLight);
    EXPECT_EQ(pLight->numVerts(), 3u);
    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    pLine->setEndPoint(WzGePoint3d(4, 5, 6));
    WzArray<WzSmartPtr<WzDbEntity>> in, out;
    in.append(WzSmartPtr<WzDbEntity>(pLine.get()));
    // The null entry is dropped, not copied as a gap, so three entries give two. Indexes therefore
    // shift: out[1] comes from in[2].
    in.append(WzSmartPtr<WzDbEntity>());
    in.append(WzSmartPtr<WzDbEntity>(p2d.get()));
    wzprofiles::copyProfileEntities(in, out);
    ASSERT_EQ(out.length(), 2u);
    // The copy must be a separate object, so that later changes to the source line do not reach
    // it.
    EXPECT_NE(out[0].get(), pLine.get());
    EXPECT_TRUE(dynamic_cast<const WzDbLine*>(out[0].get())->endPoint().isEqualTo(WzGePoint3d(4, 5, 6)));
}
} // namespace surface_profile_test

namespace surface_profile_test
{
// A spline profile keeps its control points and knots, a helix its type and
// parameters, through their field data.
TEST_F(SurfaceProfileTest, SplineAndHelixThroughDwg)
{
    const WzSmartPtr<WzDbSpline> pSpline = WzDbSpline::createObject();
    WzArray<WzGePoint3d> points;
    points.append(WzGePoint3d(0, 0, 0));
    points.append(WzGePoint3d(1.25, 3, -0.5));
    points.append(WzGePoint3d(4, 2.5, 1e-3));
    points.append(WzGePoint3d(7, -1, 2));
    WzArray<double> knots;
    // Degree 3 with 4 control points needs 4 + 3 + 1 = 8 knots. Four equal knots at each end clamp
    // the curve to its first and last control point. The weights stay empty because the spline is
    // not rational.
    for (const double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) knots.append(k);
    pSpline->setNurbsData(3, false, false, false, points, knots, WzArray<double>(), 1e-10);
    const WzSmartPtr<WzDbHelix> pHelix = WzDbHelix::createObject();
    dwg(
        [&](KindDwgFiler& w) {
            wzprofiles::writeProfileEntity(&w, pSpline.get(), false);
            wzprofiles::writeProfileEntity(&w, pHelix.get(), false);
        },
        [&](KindDwgFiler& r) {
            WzSmartPtr<WzDbEntity> p;
            ASSERT_EQ(wzprofiles::readProfileEntity(&r, p), eOk);
            const auto* pBack = dynamic_cast<const WzDbSpline*>(p.get());
            ASSERT_TRUE(pBack);
            EXPECT_EQ(wzprofiles::profileTypeCode(pBack), 36);
            int degree = 0;
            // The flags start out true and the degree 0, so the values expected below can come
            // only from getNurbsData.
            bool rational = true, closed = true, periodic = true;
            WzArray<WzGePoint3d> backPoints;
            WzArray<double> backKnots, weights;
            double tol = 0, knotTol = 0;
            pBack->getNurbsData(degree, rational, closed, periodic, backPoints, backKnots, weights, tol, knotTol);
            EXPECT_EQ(degree, 3);
            EXPECT_FALSE(rational);
            ASSERT_EQ(backPoints.length(), 4u);
            EXPECT_TRUE(backPoints[2].isEqualTo(points[2]));
            EXPECT_EQ(backKnots.length(), 8u);
            ASSERT_EQ(wzprofiles::readProfileEntity(&r, p), eOk);
            const auto* pHelixBack = dynamic_cast<const WzDbHelix*>(p.get());
            ASSERT_TRUE(pHelixBack);
            EXPECT_EQ(wzprofiles::profileTypeCode(pHelixBack), 501);
            // The helix was filed just as createObject made it, so the values are compared with
            // the source object and not with fixed numbers.
            EXPECT_DOUBLE_EQ(pHelixBack->turns(), pHelix->turns());
            EXPECT_DOUBLE_EQ(pHelixBack->turnHeight(), pHelix->turnHeight());
            EXPECT_EQ(pHelixBack->isRightHanded(), pHelix->isRightHanded());
        });
}
} // namespace surface_profile_test
