// The geographic data object: the record of a geo-located drawing, DWG and
// DXF alike; a new object's defaults; both record generations through the
// DWG and DXF filers; the DXF reading rules for the mesh, the long
// coordinate-system definition and the version 1 groups; and hostile input:
// counts the record cannot hold, numbers that are not finite, faces naming
// points the mesh lacks.

#include "fileio/DwgLoadFixture.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "database/filing/WzDxfGroupFiler.h"
#include "database/objects/WzDbGeoData.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/values/WzResBuf.h"
#include "tests/database/CommonDataFixture.h"

namespace geo_data_test
{
using common_data_test::KindDwgFiler;
using wztest::thrownCode;

// The cast is unchecked, so the object must be a geographic data object. A const object gives a
// writable record, which lets the tests fill and spoil fields directly.
WzDbGeoDataImpl* geoOf(const WzDbObject* p) { return static_cast<WzDbGeoDataImpl*>(WzDbObjectImpl::getImpl(p)); }

// The record is put into one line of text so that two records can be compared at once, and a
// mismatch prints both in full. Numbers carry 15 significant digits in the fixed part, which hides
// differences in the last bits after a round trip.
std::string geoText(const WzDbGeoDataImpl& r)
{
    char text[640];
    // A text that is too long is cut at the end of the buffer instead of running past it. A null
    // host prints as 0.
    std::snprintf(text, sizeof text,
                  "type %d design %.15g %.15g %.15g ref %.15g %.15g %.15g units %.15g %d %.15g %d up %.15g %.15g %.15g "
                  "north %.15g %.15g est %d %.15g %d %.15g %.15g host %llu",
                  r.m_designCoordinateType, r.m_designPoint.x, r.m_designPoint.y, r.m_designPoint.z,
                  r.m_referencePoint.x, r.m_referencePoint.y, r.m_referencePoint.z, r.m_horizontalUnitScale,
                  r.m_horizontalUnits, r.m_verticalUnitScale, r.m_verticalUnits, r.m_upDirection.x, r.m_upDirection.y,
                  r.m_upDirection.z, r.m_northDirection.x, r.m_northDirection.y, r.m_scaleEstimationMethod,
                  r.m_userScaleFactor, int(r.m_seaLevelCorrection), r.m_seaLevelElevation,
                  r.m_coordinateProjectionRadius,
                  (unsigned long long)(r.m_hostBlockId.isNull() ? 0 : r.m_hostBlockId.handleRef().value()));
    std::string out = text;
    // The quotes keep an empty string visible, so text that ends up in the neighbouring field
    // changes the result.
    for (const WzString* p : {&r.m_coordinateSystemDefinition, &r.m_geoRssTag, &r.m_observationFromTag,
                              &r.m_observationToTag, &r.m_observationCoverageTag})
        out += " '" + wztest::narrow(*p) + "'";
    for (std::uint32_t i = 0; i < r.m_sourcePoints.length(); ++i)
        out += " (" + std::to_string(r.m_sourcePoints[i].x) + "," + std::to_string(r.m_sourcePoints[i].y) + ")";
    // The slash parts the source points from the destination points; without it a point moved from
    // one list to the other could go unnoticed.
    out += " /";
    for (std::uint32_t i = 0; i < r.m_destinationPoints.length(); ++i)
        out += " (" + std::to_string(r.m_destinationPoints[i].x) + "," + std::to_string(r.m_destinationPoints[i].y) +
               ")";
    for (const WzDbGeoDataImpl::Face& f : r.m_faces)
        out += " [" + std::to_string(f.index[0]) + "," + std::to_string(f.index[1]) + "," + std::to_string(f.index[2]) +
               "]";
    return out;
}

// Every field away from its default, with a mesh of three points and one
// face; the north direction east of north.
void fillGeo(WzDbGeoDataImpl& r, const WzDbObjectId& host)
{
    r.m_hostBlockId = host;
    r.m_designCoordinateType = 2;
    r.m_designPoint = WzGePoint3d(10.5, -20.25, 3.0);
    r.m_referencePoint = WzGePoint3d(8.55, 47.37, 410.0);
    // Both scales are equal, and so are both units. A version 1 record has one group for each
    // pair, so different values could not survive the older versions.
    r.m_horizontalUnitScale = r.m_verticalUnitScale = 0.3048;
    r.m_horizontalUnits = r.m_verticalUnits = 2;
    // A unit vector, as 0.36 and 0.64 add up to 1.
    r.m_upDirection = WzGeVector3d(0.0, 0.6, 0.8);
    // This has length 1 as well, which it needs: version 1 keeps only the angle, and a length
    // other than 1 would be lost.
    r.m_northDirection = WzGeVector2d(std::sin(0.3), std::cos(0.3));
    r.m_scaleEstimationMethod = 2;
    r.m_userScaleFactor = 1.25;
    r.m_seaLevelCorrection = true;
    r.m_seaLevelElevation = 12.5;
    r.m_coordinateProjectionRadius = 6371000.0;
    r.m_coordinateSystemDefinition = WzString(u"CH1903+/LV95");
    // The tag names latitude first, so its numbers stand in the opposite order to x and y of the
    // reference point.
    r.m_geoRssTag = WzString(u"<georss:point>47.3700 8.5500</georss:point>");
    r.m_observationFromTag = WzString(u"from");
    r.m_observationToTag = WzString(u"to");
    r.m_observationCoverageTag = WzString(u"coverage");
    for (int i = 0; i < 3; ++i)
    {
        // The pairs are (0, 0) to (0.5, 0), (1, 2) to (1.5, -1) and (2, 4) to (2.5, -2), so no two
        // points are alike and a changed order shows.
        r.m_sourcePoints.append(WzGePoint2d(i, 2.0 * i));
        r.m_destinationPoints.append(WzGePoint2d(i + 0.5, -i));
    }
    WzDbGeoDataImpl::Face face;
    // Indices count from 0, so 2 is the highest that a mesh of three points allows.
    face.index[0] = 0, face.index[1] = 1, face.index[2] = 2;
    r.m_faces.append(face);
}

// Host services that count warnings instead of showing them. The using declaration keeps the other
// overloads of the base class visible, which the override would otherwise hide.
class WarningCount : public WzDbHostAppServices
{
public:
    using WzDbHostAppServices::warning;
    WzDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
    void warning(const void*, const WzString&) override { ++count; }
    int count = 0;
};

class GeoDataTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = newDrawing();
    }
    void TearDown() override
    {
        // The drawing is let go before the base fixture is torn down, the reverse of the order in
        // SetUp.
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }
    // Writes one object and reads the bytes into another with a second filer of the same kind and
    // version, so nothing but the bytes passes between them. The result of the read goes back to
    // the caller.
    WzResult throughDwg(int version, const WzDbObject* pFrom, WzDbObject* pTo, WzDbFiler::Kind kind = WzDbFiler::FileFiler)
    {
        WzUInt8Array bytes;
        KindDwgFiler w(kind, version, m_pDb.get());
        w.openWrite(bytes);
        pFrom->writeDwgFields(&w);
        w.closeWrite();
        KindDwgFiler r(kind, version, m_pDb.get());
        r.openRead(bytes);
        const WzResult result = pTo->readDwgFields(&r);
        // The reader must have used the record up to the padding of its last byte. A field that is
        // written but not read would leave more than that.
        EXPECT_LT(r.bitsLeft(), 8u) << version;
        return result;
    }
    // The version has to be set before the write, as it selects the form of the record. The filer
    // comes back rewound and by reference, so the call can stand directly as the argument of a
    // read.
    WzDxfGroupFiler& written(WzDxfGroupFiler& f, int version, const WzDbObject* pFrom)
    {
        f.setDatabase(m_pDb.get());
        f.setFileVersion(version);
        pFrom->writeDxfFields(&f);
        f.rewind();
        return f;
    }
    // A DXF record of the object base and the subclass marker, then groups.
    void dxfHead(WzDxfGroupFiler& f)
    {
        f.setDatabase(m_pDb.get());
        WzDbGeoData::createObject()->writeDxfFields(&f);
        // Only the object base's groups and the marker are kept.
        WzArray<WzResBufPtr>& groups = f.groups();
        std::uint32_t keep = 0;
        // The search compares the text too, since a group 100 may also carry the marker of another
        // class. It stops at the index of the marker, hence the one added when the array is cut.
        while (keep < groups.length() && !(groups[keep]->typeCode() == 100 &&
                                           wztest::narrow(groups[keep]->stringValue()) == "AcDbGeoData"))
            ++keep;
        groups.setLogicalLength(keep + 1);
    }

    WzDbDatabasePtr m_pDb;
};

// The same drawing in both formats has to give the same record. A few fields are checked by value,
// and the texts compared at the end cover the others.
TEST_F(GeoDataTest, GeoLocatedDrawingReadsAlikeFromDwgAndDxf)
{
    std::vector<std::string> texts;
    for (const char* name : {"2010/gh209_1.dwg", "2010/gh209_1.dxf"})
    {
        const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/" + name);
        ASSERT_TRUE(pDb) << name;
        WzDbObjectId id;
        ASSERT_EQ(geoDataObjectId(pDb.get(), id), eOk) << name;
        EXPECT_EQ(id.ownHandle(), WzDbHandle(4)) << name;
        // This pointer keeps the object open while the raw pointer and the reference taken from it
        // are in use.
        const WzDbObjectPtr pObject = id.open();
        const auto* pGeo = dynamic_cast<const WzDbGeoData*>(pObject.get());
        ASSERT_TRUE(pGeo) << name;
        const WzDbGeoDataImpl& r = *geoOf(pGeo);
        EXPECT_TRUE(pGeo->designPoint().isEqualTo(WzGePoint3d(0, 0, 0))) << name;
        EXPECT_NEAR(r.m_referencePoint.x, -122.394, 1e-9) << name;
        EXPECT_NEAR(r.m_referencePoint.y, 37.795, 1e-9) << name;
        EXPECT_EQ(r.m_referencePoint.z, 0.0) << name;
        EXPECT_EQ(r.m_horizontalUnits, 6) << name;
        EXPECT_TRUE(r.m_sourcePoints.isEmpty() && r.m_faces.isEmpty()) << name;
        texts.push_back(geoText(r));
    }
    EXPECT_EQ(texts[0], texts[1]);
}

// The reference point has longitude in x and latitude in y, while the tag has them the other way
// round. The two defaults therefore describe one place and have to change together.
TEST_F(GeoDataTest, NewObjectHasItsDefaults)
{
    const WzSmartPtr<WzDbGeoData> p = WzDbGeoData::createObject();
    const WzDbGeoDataImpl& r = *geoOf(p.get());
    EXPECT_EQ(wztest::narrow(r.m_geoRssTag), "<georss:point>37.7950 -122.3940</georss:point>");
    EXPECT_TRUE(r.m_referencePoint.isEqualTo(WzGePoint3d(-122.394, 37.795, 1.0)));
    EXPECT_EQ(r.m_designCoordinateType, 1);
    EXPECT_EQ(r.m_scaleEstimationMethod, 3);
    EXPECT_TRUE(r.m_northDirection.isEqualTo(WzGeVector2d(0, 1)));
}

// Both generations bring every field back: version 1 below code 28 (the
// north direction through its angle), version 2 and 3 after, and the
// internal filers; the DXF alike.
TEST_F(GeoDataTest, EveryGenerationBringsEveryFieldBack)
{
    // A block that exists in the drawing serves as host, so the text shows a handle other than 0
    // and a lost reference is noticed.
    const WzDbObjectId host = m_pDb->modelSpaceBlockId();
    const WzSmartPtr<WzDbGeoData> pFrom = WzDbGeoData::createObject();
    fillGeo(*geoOf(pFrom.get()), host);
    const std::string want = geoText(*geoOf(pFrom.get()));
    // Two versions on each side of 28, so that both forms of the record are written and read.
    for (const int version : {21, 27, 29, 33})
    {
        const WzSmartPtr<WzDbGeoData> pDwg = WzDbGeoData::createObject();
        EXPECT_EQ(throughDwg(version, pFrom.get(), pDwg.get()), eOk) << version;
        EXPECT_EQ(geoText(*geoOf(pDwg.get())), want) << version;
        WzDxfGroupFiler f;
        const WzSmartPtr<WzDbGeoData> pDxf = WzDbGeoData::createObject();
        EXPECT_EQ(pDxf->readDxfFields(&written(f, version, pFrom.get())), eOk) << version;
        EXPECT_EQ(geoText(*geoOf(pDxf.get())), want) << version;
        // The last group shows which form was written: the newer one ends with the last index of
        // the mesh face, the older one does not.
        EXPECT_EQ(f.groups()[f.groups().length() - 1]->typeCode(), version < 28 ? 4 : 99) << version;
    }
    const WzSmartPtr<WzDbGeoData> pCopy = WzDbGeoData::createObject();
    EXPECT_EQ(throughDwg(33, pFrom.get(), pCopy.get(), WzDbFiler::CopyFiler), eOk);
    EXPECT_EQ(geoText(*geoOf(pCopy.get())), want);

    // West of north comes back west through the version 1 angle.
    geoOf(pFrom.get())->m_northDirection = WzGeVector2d(-1.0, 0.0);
    const WzSmartPtr<WzDbGeoData> pWest = WzDbGeoData::createObject();
    // East and west of north have the same cosine, here 0. The sign has to come from the x part,
    // or (-1, 0) would come back as (1, 0).
    EXPECT_EQ(throughDwg(27, pFrom.get(), pWest.get()), eOk);
    EXPECT_TRUE(geoOf(pWest.get())->m_northDirection.isEqualTo(WzGeVector2d(-1.0, 0.0)));
}

// A long definition goes in 303 pieces of 250 characters from code 30 on
// (the rest in 301), in one 301 before; read back it is the same text.
TEST_F(GeoDataTest, LongDefinitionIsCutInPiecesOf250)
{
    struct Case
    {
        int length, version;
        std::vector<int> pieces;  // 303 lengths, then the 301's
    };
    // A length of 600 leaves a rest of 100 in the new form. 500 is an exact multiple and must not
    // produce an empty third piece, and 250 must stay whole. Version 29 is just below the change
    // and writes all 600 at once.
    const Case cases[] = {{600, 33, {250, 250, 100}}, {500, 31, {250, 250}}, {250, 33, {250}}, {600, 29, {600}}};
    for (const Case& c : cases)
    {
        const WzSmartPtr<WzDbGeoData> pFrom = WzDbGeoData::createObject();
        std::u16string text;
        // The letters repeat every 26 characters, which does not divide 250. The second piece
        // begins with Q and the third with G, so swapped pieces cannot give the same text.
        for (int i = 0; i < c.length; ++i) text += char16_t(u'A' + i % 26);
        geoOf(pFrom.get())->m_coordinateSystemDefinition = WzString(text.c_str());
        WzDxfGroupFiler f;
        written(f, c.version, pFrom.get());
        std::vector<int> pieces;
        for (const WzResBufPtr& g : f.groups())
            if (g->typeCode() == 303 || g->typeCode() == 301) pieces.push_back(g->stringValue().getLength());
        EXPECT_EQ(pieces, c.pieces) << c.length << ' ' << c.version;
        const WzSmartPtr<WzDbGeoData> pBack = WzDbGeoData::createObject();
        EXPECT_EQ(pBack->readDxfFields(&f), eOk);
        EXPECT_EQ(geoOf(pBack.get())->m_coordinateSystemDefinition, WzString(text.c_str())) << c.length;
    }
}

// The DXF mesh rules: counts only announce, point arrays of unequal length
// drop the mesh, 98 and 99 before any 97 are ignored; version 1 groups 46,
// 91 and 52 set both scales, both units and the north direction; 98 before
// 97 in a later face fills that face.
TEST_F(GeoDataTest, DxfGroupsOfTheMeshAndTheVersion1Record)
{
    struct Group
    {
        int code;
        double value;
    };
    struct Case
    {
        const char* what;
        // This is the version of the record, written as group 90, and not that of the file.
        std::int32_t version;
        std::vector<Group> groups;
        // One number stands for both point arrays, since they either have the same length or are
        // both dropped.
        std::size_t points, faces;
    };
    // In the first case the count of 5 must neither add empty points nor cause a failure. The last
    // case shows that group 13 depends on the record version: a source point in version 2, a
    // destination point in version 1.
    const Case cases[] = {
        {"93 of 5, three pairs", 2, {{93, 5}, {13, 1}, {14, 2}, {13, 3}, {14, 4}, {13, 5}, {14, 6}}, 3, 0},
        {"three sources, two destinations", 2, {{13, 1}, {14, 2}, {13, 3}, {14, 4}, {13, 5}}, 0, 0},
        {"98 and 99 before 97", 2, {{13, 0}, {14, 0}, {98, 0}, {99, 0}, {97, 0}, {98, 0}, {99, 0}}, 1, 1},
        {"version 1 pairs are 12 and 13", 1, {{12, 1}, {13, 2}, {12, 3}, {13, 4}}, 2, 0},
    };
    // Both coordinates get the same value, as only the number of points is checked.
    auto point = [](int code, double x) {
        WzResBufPtr p = WzResBuf::newBuffer(code);
        p->setPoint3dValue(x, x, 0.0);
        return p;
    };
    for (const Case& c : cases)
    {
        WzDxfGroupFiler f;
        dxfHead(f);
        // The version goes directly behind the marker, because the groups that follow are read
        // according to it.
        f.append(WzResBuf::newInt32Buffer(90, c.version));
        for (const Group& g : c.groups)
            f.append(g.code == 12 || g.code == 13 || g.code == 14 ? point(g.code, g.value)
                                                                 : WzResBuf::newInt32Buffer(g.code, std::int32_t(g.value)));
        f.rewind();
        const WzSmartPtr<WzDbGeoData> p = WzDbGeoData::createObject();
        EXPECT_EQ(p->readDxfFields(&f), eOk) << c.what;
        EXPECT_EQ(geoOf(p.get())->m_sourcePoints.length(), c.points) << c.what;
        EXPECT_EQ(geoOf(p.get())->m_destinationPoints.length(), c.points) << c.what;
        EXPECT_EQ(geoOf(p.get())->m_faces.length(), c.faces) << c.what;
    }

    WzDxfGroupFiler f;
    dxfHead(f);
    f.append(WzResBuf::newInt32Buffer(90, 1));
    f.append(WzResBuf::newDoubleBuffer(46, 0.5));
    f.append(WzResBuf::newInt32Buffer(91, 4));
    // The group filer holds angles as the program does, in radians.
    f.append(WzResBuf::newDoubleBuffer(52, std::acos(0.0)));
    f.rewind();
    const WzSmartPtr<WzDbGeoData> p = WzDbGeoData::createObject();
    EXPECT_EQ(p->readDxfFields(&f), eOk);
    const WzDbGeoDataImpl& r = *geoOf(p.get());
    // A single group 46 fills both scales, just as the single group 91 fills both units.
    EXPECT_EQ(r.m_horizontalUnitScale, 0.5);
    EXPECT_EQ(r.m_verticalUnitScale, 0.5);
    EXPECT_EQ(r.m_horizontalUnits, 4);
    EXPECT_EQ(r.m_verticalUnits, 4);
    // The arc cosine of 0 is a quarter turn. Measured from north towards east it gives the
    // direction (1, 0).
    EXPECT_NEAR(r.m_northDirection.x, 1.0, 1e-12);
    EXPECT_NEAR(r.m_northDirection.y, 0.0, 1e-12);
}

// Records that are refused or repaired: another object version, a DXF
// without its version group, DWG mesh counts the record cannot hold, a
// number that is not finite (the default stands in, reported), a face
// naming a point past the mesh (the mesh goes, reported).
TEST_F(GeoDataTest, HostileRecordsAreRefusedOrRepaired)
{
    WzStaticRxObject<WarningCount> warnings;
    WzDbHostAppServices* pServices = m_pDb->appServices();
    m_pDb->setAppServices(&warnings);
    {
        WzDxfGroupFiler f;
        dxfHead(f);
        // Versions 1 to 3 are read by the other tests. A 4 asks for a proxy, so a record of
        // unknown form is not interpreted.
        f.append(WzResBuf::newInt32Buffer(90, 4));
        f.rewind();
        EXPECT_EQ(WzDbGeoData::createObject()->readDxfFields(&f), eMakeMeProxy);
        WzDxfGroupFiler g;
        dxfHead(g);
        // Another group stands where the version is expected. Without the version the remaining
        // groups have no fixed meaning, so the read stops with an error code.
        g.append(WzResBuf::newInt16Buffer(70, 1));
        g.rewind();
        EXPECT_EQ(WzDbGeoData::createObject()->readDxfFields(&g), eInvalidGroupCode);
    }
    // A DWG record cut where its mesh count goes, then a hostile count.
    const WzSmartPtr<WzDbGeoData> pEmpty = WzDbGeoData::createObject();
    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::FileFiler, 33, m_pDb.get());
    w.openWrite(bytes);
    pEmpty->writeDwgFields(&w);
    w.closeWrite();
    KindDwgFiler measure(WzDbFiler::FileFiler, 33, m_pDb.get());
    measure.openRead(bytes);
    // Reading the good record to its end tells how many bits it really uses: all bits of the
    // buffer less those left over, which are padding.
    ASSERT_EQ(WzDbGeoData::createObject()->readDwgFields(&measure), eOk);
    // The empty mesh closes the record: two bit longs of 0, two bits each.
    const std::uint64_t headBits = std::uint64_t(bytes.length()) * 8 - measure.bitsLeft() - 4;
    // Two negative counts and one far larger than the few bytes that follow could hold. Each must
    // be refused before memory is set aside for it.
    for (const std::int32_t count : {std::numeric_limits<std::int32_t>::min(), -1, 1 << 24})
    {
        for (const bool faces : {false, true})
        {
            KindDwgFiler from(WzDbFiler::FileFiler, 33, m_pDb.get());
            from.openRead(bytes);
            WzUInt8Array hostile;
            KindDwgFiler to(WzDbFiler::FileFiler, 33, m_pDb.get());
            to.openWrite(hostile);
            // The head is copied bit by bit, because it need not end on a byte boundary and whole
            // bytes would carry over part of the old counts.
            for (std::uint64_t i = 0; i < headBits; ++i) to.writeBool(from.readBool());
            // With a point count of 0 written first, the hostile number falls in the place of the
            // face count; otherwise it is the point count itself.
            if (faces) to.writeInt32(0);
            to.writeInt32(count);
            to.writeInt32(0);
            to.closeWrite();
            KindDwgFiler r(WzDbFiler::FileFiler, 33, m_pDb.get());
            r.openRead(hostile);
            const WzSmartPtr<WzDbGeoData> p = WzDbGeoData::createObject();
            EXPECT_EQ(thrownCode([&] { p->readDwgFields(&r); }), eObjectImproperlyRead) << count << ' ' << faces;
            // The throw must not leave a partly filled or enlarged mesh in the object.
            EXPECT_EQ(geoOf(p.get())->m_sourcePoints.length() + geoOf(p.get())->m_faces.length(), 0u);
        }
    }

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const WzSmartPtr<WzDbGeoData> pFrom = WzDbGeoData::createObject();
    fillGeo(*geoOf(pFrom.get()), WzDbObjectId());
    geoOf(pFrom.get())->m_designPoint = WzGePoint3d(nan, 1.0, 2.0);
    geoOf(pFrom.get())->m_northDirection = WzGeVector2d(nan, 1.0);
    // Three points allow the indices 0 to 2, so 3 is the first one past the end.
    geoOf(pFrom.get())->m_faces[0].index[2] = 3;
    for (const int version : {27, 33})
    {
        // The count starts again for each read, so warnings from the DWG pass cannot make the DXF
        // check succeed.
        warnings.count = 0;
        const WzSmartPtr<WzDbGeoData> pBack = WzDbGeoData::createObject();
        EXPECT_EQ(throughDwg(version, pFrom.get(), pBack.get()), eOk) << version;
        const WzDbGeoDataImpl& r = *geoOf(pBack.get());
        // Only the bad coordinate is replaced, by 0. The 1 and 2 next to it are kept.
        EXPECT_TRUE(r.m_designPoint.isEqualTo(WzGePoint3d(0.0, 1.0, 2.0))) << version;
        EXPECT_TRUE(std::isfinite(r.m_northDirection.x) && std::isfinite(r.m_northDirection.y)) << version;
        // One bad face takes the whole mesh with it, points included, and not just itself.
        EXPECT_TRUE(r.m_sourcePoints.isEmpty() && r.m_destinationPoints.isEmpty() && r.m_faces.isEmpty()) << version;
        // The DWG stream itself keeps points finite: the mesh is said.
        EXPECT_GE(warnings.count, 1) << version;
        warnings.count = 0;
        WzDxfGroupFiler f;
        const WzSmartPtr<WzDbGeoData> pDxf = WzDbGeoData::createObject();
        EXPECT_EQ(pDxf->readDxfFields(&written(f, version, pFrom.get())), eOk) << version;
        // At least one warning each for the design point, the north direction and the mesh.
        EXPECT_GE(warnings.count, 3) << version;
        EXPECT_TRUE(geoOf(pDxf.get())->m_faces.isEmpty()) << version;
        EXPECT_TRUE(std::isfinite(geoOf(pDxf.get())->m_designPoint.x)) << version;
    }
    // The counting services live on the stack of this test, so the drawing gets its own back
    // before they go away.
    m_pDb->setAppServices(pServices);
}
} // namespace geo_data_test
