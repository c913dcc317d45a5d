// The transformation kept under "ACAD_PROXY_DATA" for an entity that was a
// proxy: its filing (DXF angles from group 50 on), its application to the
// entity with the record and an emptied extension dictionary removed, and an
// owned-entity list handing it on at load time to entities of application
// classes only.

#include "../audit/NewDatabaseFixture.h"
#include "../curves/CurveFixture.h"
#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDbPolylinesImpl.h"
#include "database/curves/WzEntityContainer.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/proxies/WzDbProxyEntityData.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/text/WzDbArcAlignedText.h"

#include <cmath>
#include <limits>

namespace proxy_entity_data_test
{
// A vertex class of an application: the polyline takes it, the database
// module does not know it.
class ReviewAppVertex : public WzDb2dVertex
{
    WZ_RX_DECLARE_MEMBERS(ReviewAppVertex)
    ReviewAppVertex() : WzDb2dVertex(new WzDb2dVertexImpl()) {}
};

// This only defines the class description. The test that uses the class calls rxInit before it
// makes the first vertex and rxUninit once its vertices are released.
WZ_RX_DEFINE_MEMBERS(ReviewAppVertex, WzDb2dVertex)

namespace
{
// The expected move of most tests: a turn of 0.5 radians about the vertical line through (2, 1)
// together with a shift by (1, -2, 3.5). The turn's centre is off the origin, so a point at the
// origin moves too. The turn leaves z alone and the shift adds 3.5 to it, so a move applied twice
// shows as z = 7 for a point that began at z = 0.
WzGeMatrix3d proxyDataMove()
{
    return WzGeMatrix3d::translation(WzGeVector3d(1.0, -2.0, 3.5)) *
           WzGeMatrix3d::rotation(0.5, WzGeVector3d(0.0, 0.0, 1.0), WzGePoint3d(2.0, 1.0, 0.0));
}

// The helpers work on the fixture's m_pDb. keepMove puts a record where the code under test looks
// for it and hasProxyData asks whether it is still there. writtenDxf and readDxf are a pair, and
// groupValue picks single values out of what writtenDxf returns.
class ProxyEntityDataTest : public NewDatabaseFixture
{
protected:
    // Adds a record with the matrix under "ACAD_PROXY_DATA" of the entity's
    // extension dictionary (made when missing).
    static void keepMove(WzDbObject* pEntity, const WzGeMatrix3d& xform)
    {
        // This must come before the dictionary is opened: a new entity has no dictionary, and its
        // id would be null.
        pEntity->ensureExtensionDictionary();
        WzDbObjectPtr pOpened;
        // A failed ASSERT leaves only this helper, not the test that called it. The test then goes
        // on without a record and fails at its own checks.
        ASSERT_EQ(pEntity->extensionDictionary().openObject(pOpened, WzDb::kForWrite, false), eOk);
        const WzDbDictionaryPtr pDict = checkedCast<WzDbDictionary>(pOpened.get());
        const WzDbProxyEntityDataPtr pData = WzDbProxyEntityData::createObject();
        pData->setTransform(xform);
        pDict->setAt(WzString(u"ACAD_PROXY_DATA"), pData.get());
    }
    // The entity goes into the block as it stands and its id is handed back, for tests that
    // release their pointer and open the entity again later. The check is an EXPECT because a
    // fatal assertion cannot be used in a function that returns a value.
    WzDbObjectId modelSpaceAppend(WzDbEntity* pEntity)
    {
        WzDbObjectPtr pOpened;
        EXPECT_EQ(m_pDb->modelSpaceBlockId().openObject(pOpened, WzDb::kForWrite, false), eOk);
        return checkedCast<WzDbBlockTableRecord>(pOpened.get())->appendEntity(pEntity);
    }
    // The object's DXF fields as a drawing of version 33 writes them, and
    // read back from such text.
    std::string writtenDxf(const WzDbObject* p)
    {
        WzStaticRxObject<curve_test::CurveTest::DxfController> controller;
        // The controller starts on an empty stream, so what the stream holds afterwards is just
        // what writeDxfFields put out.
        controller.setStream(curve_test::CurveTest::streamOf("").get());
        controller.setVersion(33, 0);
        controller.setDatabase(m_pDb.get());
        WzStaticRxObject<WzDbAsciiDxfFilerImpl> filer;
        filer.setController(&controller);
        p->writeDxfFields(&filer);
        WzStreamBuf* s = controller.stream();
        std::string out(std::size_t(s->size()), '\0');
        // Writing leaves the stream at its end. Without going back to the start the read below
        // would find no bytes.
        s->rewind();
        if (!out.empty()) s->readBytes(out.data(), std::uint32_t(out.size()));
        return out;
    }
    // Reads the groups into the object and hands back the result of readDxfFields. The text must
    // begin with a group code line, because the filer takes the lines in pairs.
    WzResult readDxf(WzDbObject* p, const std::string& groups)
    {
        WzStaticRxObject<curve_test::CurveTest::DxfController> controller;
        // The closing pair "0", "EOF" gives the filer a group that belongs to no object, so the
        // reading of fields has a definite end after the last group of the caller.
        controller.setStream(curve_test::CurveTest::streamOf(groups + "0\nEOF\n").get());
        controller.setVersion(33, 0);
        controller.setDatabase(m_pDb.get());
        WzStaticRxObject<WzDbAsciiDxfFilerImpl> filer;
        filer.setController(&controller);
        return p->readDxfFields(&filer);
    }
    // The value line of the first group of the code in DXF text ("" when
    // there is none).
    static std::string groupValue(const std::string& text, int code)
    {
        std::vector<std::string> lines;
        std::size_t from = 0;
        while (from < text.size())
        {
            std::size_t to = text.find('\n', from);
            // A last line without a line break still counts: it runs to the end of the text, and
            // from then passes the size, which ends the loop.
            if (to == std::string::npos) to = text.size();
            lines.push_back(text.substr(from, to - from));
            from = to + 1;
        }
        // Code lines stand at even places and their values right after them, so the step is two
        // and a value that looks like the code is not mistaken for one. In "49", "3.25", "50",
        // "143.2" the code 50 is found at place 2 and gives "143.2". A last code line without a
        // value is left out.
        for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
            if (std::stoi(lines[i]) == code) return lines[i + 1];
        return "";
    }
    // Looks for the key only and does not check the class of the entry. An entity without an
    // extension dictionary, or with one that does not open, counts as having no record.
    static bool hasProxyData(const WzDbObject* p)
    {
        const WzDbObjectId dictId = p->extensionDictionary();
        if (dictId.isNull()) return false;
        WzDbObjectPtr pOpened;
        if (dictId.openObject(pOpened, WzDb::kForRead, false) != eOk) return false;
        WzDbObjectId id;
        return checkedCast<WzDbDictionary>(pOpened.get())->getAt(WzString(u"ACAD_PROXY_DATA"), id);
    }
};

TEST_F(ProxyEntityDataTest, MatrixFilesAsSixteenDoublesAndDxfAnglesFromFifty)
{
    WzGeMatrix3d m;
    // Entry [r][c] and entry [c][r] differ everywhere off the diagonal, for example 3.25 at [2][0]
    // and -1.25 at [0][2], so a matrix filed by columns instead of rows fails the checks.
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) m(r, c) = 0.25 + r * 1.5 - c * 0.75;
    // One radian makes the expected value of group 56 simply 180 / pi, about 57.29578. The formula
    // above would give 2.5 here, the same as entry [2][1].
    m(3, 3) = 1.0;
    WzDbProxyEntityDataPtr pData = WzDbProxyEntityData::createObject();
    m_pDb->addObject(pData.get());
    pData->setTransform(m);

    // The group of entry [r][c] is 41 + 4r + c, which gives 49 for [2][0], 50 for [2][1] and 56
    // for [3][3]. Groups from 50 on hold angles in degrees, so the 2.5 at [2][1] is written as
    // about 143.2394.
    const std::string text = writtenDxf(pData.get());
    // Entry [2][0] (group 49) is a plain number; [3][3] (group 56) an angle
    // in degrees.
    EXPECT_NEAR(std::stod(groupValue(text, 49)), m(2, 0), 1e-12) << text;
    EXPECT_NEAR(std::stod(groupValue(text, 56)), 180.0 / curve_test::kPi, 1e-9) << text;
    EXPECT_NEAR(std::stod(groupValue(text, 50)), m(2, 1) * 180.0 / curve_test::kPi, 1e-9) << text;
    WzDbProxyEntityDataPtr pBack = WzDbProxyEntityData::createObject();
    m_pDb->addObject(pBack.get());
    // The fields before the class marker belong to the base object and are not read back here. The
    // search finds the marker's value line, so its code line is cut off with the rest and "100"
    // has to be put in front again.
    const std::size_t marker = text.find("AcDbProxyEntityData");
    ASSERT_NE(marker, std::string::npos);
    ASSERT_EQ(readDxf(pBack.get(), "100\n" + text.substr(marker)), eOk);
    // The entries from group 50 on went to degrees and back through text, so they are compared
    // with a small tolerance. The DWG check further down asks for equal doubles, since nothing is
    // converted there.
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) EXPECT_NEAR(pBack->transform()(r, c), m(r, c), 1e-12) << r << c;

    WzUInt8Array bytes;
    {
        common_data_test::KindDwgFiler w(WzDbFiler::FileFiler, 33, m_pDb.get());
        w.openWrite(bytes);
        pData->writeDwgFields(&w);
        // The writer has to be closed before the bytes are used, and its scope ends here so that
        // only the finished array goes on to the reader.
        w.closeWrite();
    }
    WzDbProxyEntityDataPtr pDwg = WzDbProxyEntityData::createObject();
    m_pDb->addObject(pDwg.get());
    common_data_test::KindDwgFiler r(WzDbFiler::FileFiler, 33, m_pDb.get());
    r.openRead(bytes);
    ASSERT_EQ(pDwg->readDwgFields(&r), eOk);
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned c = 0; c < 4; ++c) EXPECT_EQ(pDwg->transform()(i, c), m(i, c));
}

// The transform through DWG streams of every kind at several releases and
// through group filers of file and bag kind: the record is the object's data
// and the sixteen bit doubles row by row (the DXF groups 41 to 56, angles
// from 50), and every entry comes back.
TEST_F(ProxyEntityDataTest, ProxyEntityDataFieldsThroughEveryFilerKind)
{
    WzGeMatrix3d m;
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) m(r, c) = -2.5 + r * 0.625 + c * 1.75;
    // Entry [1][3] goes to group 41 + 4 + 3 = 48, which is still a plain number, so the huge value
    // meets no conversion to degrees.
    m(1, 3) = -1e300;
    WzDbProxyEntityDataPtr pData = WzDbProxyEntityData::createObject();
    m_pDb->addObject(pData.get());
    pData->setTransform(m);
    struct Stream
    {
        WzDbFiler::Kind kind;
        int version;
    };
    for (const Stream& c : {Stream{WzDbFiler::FileFiler, 21}, Stream{WzDbFiler::FileFiler, 33},
                            Stream{WzDbFiler::CopyFiler, 23}, Stream{WzDbFiler::UndoFiler, 27},
                            Stream{WzDbFiler::IdFiler, 31}, Stream{WzDbFiler::PageFiler, 25},
                            Stream{WzDbFiler::DeepCloneFiler, 33}})
    {
        SCOPED_TRACE(::testing::Message() << c.kind << " " << c.version);
        // The bytes of the method under test are compared with bytes put together by hand through
        // a second filer of the same kind and version. A flag too many, another order of entries
        // or a field that depends on the kind would show as a difference.
        WzUInt8Array bytes, expected;
        {
            common_data_test::KindDwgFiler w(c.kind, c.version, m_pDb.get());
            w.openWrite(bytes);
            pData->writeDwgFields(&w);
            w.closeWrite();
            common_data_test::KindDwgFiler e(c.kind, c.version, m_pDb.get());
            e.openWrite(expected);
            // The qualified call passes by the override and writes only the base object's data. A
            // plain call would write the matrix as well, and the doubles below would then follow
            // it a second time.
            pData->WzDbObject::writeDwgFields(&e);
            for (unsigned r = 0; r < 4; ++r)
                for (unsigned k = 0; k < 4; ++k) e.writeDouble(m(r, k));
            e.closeWrite();
        }
        EXPECT_TRUE(bytes == expected);
        WzDbProxyEntityDataPtr pBack = WzDbProxyEntityData::createObject();
        m_pDb->addObject(pBack.get());
        common_data_test::KindDwgFiler r(c.kind, c.version, m_pDb.get());
        r.openRead(bytes);
        ASSERT_EQ(pBack->readDwgFields(&r), eOk);
        for (unsigned i = 0; i < 4; ++i)
            for (unsigned k = 0; k < 4; ++k) EXPECT_EQ(pBack->transform()(i, k), m(i, k)) << i << k;
    }
    for (const WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::BagFiler})
    {
        SCOPED_TRACE(kind);
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(33);
        f.setKind(kind);
        pData->writeDxfFields(&f);
        // Counts through the groups after the class marker, each of which must be one higher than
        // the last. The count starts at 41 and goes up once per group, so it ends at 57 only when
        // exactly sixteen groups followed; a missing or an extra one changes it.
        int code = 41;
        bool inData = false;
        for (const WzResBufPtr& g : f.groups())
        {
            if (g->typeCode() == 100 && g->stringValue() == WzString(u"AcDbProxyEntityData"))
                inData = true;
            else if (inData)
            {
                EXPECT_EQ(g->typeCode(), code++);
            }
        }
        EXPECT_EQ(code, 57);
        // The same filer is read after it was written, so its position has to go back to the first
        // group.
        f.seek(0, 0);
        WzDbProxyEntityDataPtr pBack = WzDbProxyEntityData::createObject();
        m_pDb->addObject(pBack.get());
        ASSERT_EQ(pBack->readDxfFields(&f), eOk);
        // The tolerance grows with the entry, as a fixed one would be meaningless beside 1e300. No
        // entry of this matrix is zero, which would leave a tolerance of zero.
        for (unsigned i = 0; i < 4; ++i)
            for (unsigned k = 0; k < 4; ++k)
                EXPECT_NEAR(pBack->transform()(i, k), m(i, k), 1e-12 * std::fabs(m(i, k))) << i << k;
    }
}

// A record cut short reads as damaged; the matrix read so far does not
// count as the whole.
TEST_F(ProxyEntityDataTest, ShortRecordsAreImproperlyRead)
{
    WzDbProxyEntityDataPtr pData = WzDbProxyEntityData::createObject();
    m_pDb->addObject(pData.get());
    pData->setTransform(proxyDataMove());
    WzUInt8Array bytes;
    {
        common_data_test::KindDwgFiler w(WzDbFiler::FileFiler, 33, m_pDb.get());
        w.openWrite(bytes);
        pData->writeDwgFields(&w);
        w.closeWrite();
    }
    // The cuts leave nothing, a few bytes, half the record, and all but nine bytes, which is more
    // than one whole double takes. The lengths are unsigned, so the record must be longer than
    // nine bytes for the last one to make sense.
    for (std::uint32_t keep : {0u, 3u, bytes.length() / 2, bytes.length() - 9})
    {
        SCOPED_TRACE(keep);
        WzUInt8Array cut;
        for (std::uint32_t i = 0; i < keep; ++i) cut.append(bytes[i]);
        WzDbProxyEntityDataPtr pBack = WzDbProxyEntityData::createObject();
        m_pDb->addObject(pBack.get());
        common_data_test::KindDwgFiler r(WzDbFiler::FileFiler, 33, m_pDb.get());
        r.openRead(cut);
        WzResult got = eOk;
        // The damage may come back as a result or as an exception, and both count. When the call
        // throws, got keeps its eOk, which is why the thrown code is looked at first.
        const WzResult thrown = wztest::thrownCode([&] { got = pBack->readDwgFields(&r); });
        EXPECT_NE(thrown != eOk ? thrown : got, eOk);
    }
}

TEST_F(ProxyEntityDataTest, AppliedMoveTakesTheRecordAndTheEmptiedDictionaryAway)
{
    WzDbLinePtr pLine = WzDbLine::createObject();
    pLine->setStartPoint(WzGePoint3d(1.0, 1.0, 0.0));
    pLine->setEndPoint(WzGePoint3d(4.0, 5.0, 0.0));
    modelSpaceAppend(pLine.get());
    keepMove(pLine.get(), proxyDataMove());
    WzDbProxyEntityData::applyProxyEntityData(pLine.get());
    // The expected ends are moved here from the plain coordinates, so they do not depend on what
    // the entity did with its own points.
    WzGePoint3d start(1.0, 1.0, 0.0), end(4.0, 5.0, 0.0);
    start.transformBy(proxyDataMove());
    end.transformBy(proxyDataMove());
    EXPECT_LT(pLine->startPoint().distanceTo(start), 1e-12);
    EXPECT_LT(pLine->endPoint().distanceTo(end), 1e-12);
    EXPECT_TRUE(pLine->extensionDictionaryId().isNull());

    // Another entry keeps the dictionary; applying again moves nothing more.
    WzDbLinePtr pKept = WzDbLine::createObject();
    modelSpaceAppend(pKept.get());
    keepMove(pKept.get(), proxyDataMove());
    {
        WzDbObjectPtr pOpened;
        ASSERT_EQ(pKept->extensionDictionary().openObject(pOpened, WzDb::kForWrite, false), eOk);
        const WzDbXrecordPtr pOther = WzDbXrecord::createObject();
        checkedCast<WzDbDictionary>(pOpened.get())->setAt(WzString(u"OTHER"), pOther.get());
    }
    WzDbProxyEntityData::applyProxyEntityData(pKept.get());
    // The first call took the record away, so this one has nothing to apply. The line starts at
    // the origin and must end at z = 3.5; a second move would bring it to 7.
    WzDbProxyEntityData::applyProxyEntityData(pKept.get());
    EXPECT_FALSE(hasProxyData(pKept.get()));
    EXPECT_FALSE(pKept->extensionDictionaryId().isNull());
    WzGePoint3d origin;
    origin.transformBy(proxyDataMove());
    EXPECT_LT(pKept->startPoint().distanceTo(origin), 1e-12);

    // A matrix that is not all numbers moves nothing; its record still goes.
    WzDbLinePtr pNan = WzDbLine::createObject();
    modelSpaceAppend(pNan.get());
    WzGeMatrix3d bad;
    // One entry that is not a number is enough to refuse the whole matrix. It sits in the x shift,
    // so it would reach both ends of the line if it were applied.
    bad(0, 3) = std::numeric_limits<double>::quiet_NaN();
    keepMove(pNan.get(), bad);
    WzDbProxyEntityData::applyProxyEntityData(pNan.get());
    EXPECT_TRUE(pNan->startPoint().isEqualTo(WzGePoint3d()));
    EXPECT_TRUE(pNan->extensionDictionaryId().isNull());

    // An entry of another class under the key is refused.
    WzDbLinePtr pWrong = WzDbLine::createObject();
    modelSpaceAppend(pWrong.get());
    pWrong->ensureExtensionDictionary();
    {
        WzDbObjectPtr pOpened;
        ASSERT_EQ(pWrong->extensionDictionary().openObject(pOpened, WzDb::kForWrite, false), eOk);
        const WzDbXrecordPtr pOther = WzDbXrecord::createObject();
        checkedCast<WzDbDictionary>(pOpened.get())->setAt(WzString(u"ACAD_PROXY_DATA"), pOther.get());
    }
    // The refusal comes as an exception, which thrownCode turns into its result code.
    EXPECT_EQ(wztest::thrownCode([&] { WzDbProxyEntityData::applyProxyEntityData(pWrong.get()); }),
              eNotThatKindOfClass);
}

TEST_F(ProxyEntityDataTest, AProxyKeepsItsRecord)
{
    // As long as the entity is still a proxy, applying leaves the record in place, so the move is
    // not lost before an entity of the real class can take it.
    WzDbProxyEntityPtr pProxy = WzDbProxyEntity::createObject();
    modelSpaceAppend(pProxy.get());
    keepMove(pProxy.get(), proxyDataMove());
    WzDbProxyEntityData::applyProxyEntityData(pProxy.get());
    EXPECT_TRUE(hasProxyData(pProxy.get()));
}

TEST_F(ProxyEntityDataTest, OwnedEntitiesOfApplicationClassesTakeTheirMoveAtLoad)
{
    // Has to run before the first ReviewAppVertex is made. The inner block below makes sure that
    // the polyline and all pointers to the vertices are gone before rxUninit takes the class away.
    ReviewAppVertex::rxInit();
    {
        WzDb2dPolylinePtr pPolyline = WzDb2dPolyline::createObject();
        modelSpaceAppend(pPolyline.get());
        WzDb2dVertexPtr pPlain = WzDb2dVertex::createObject();
        WzSmartPtr<ReviewAppVertex> pApp(new ReviewAppVertex(), kWzAttach);
        // Both vertices get the same position and the same record, so their class is the only
        // thing that can make the results differ.
        pPlain->setPosition(WzGePoint3d(1.0, 2.0, 0.0));
        pApp->setPosition(WzGePoint3d(1.0, 2.0, 0.0));
        pPolyline->appendVertex(pPlain.get());
        pPolyline->appendVertex(pApp.get());
        keepMove(pPlain.get(), proxyDataMove());
        keepMove(pApp.get(), proxyDataMove());
        // The ids are taken while the pointers are still valid. The pointers are then dropped, so
        // the load step can open the vertices for itself.
        const WzDbObjectId plainId = pPlain->objectId(), appId = pApp->objectId();
        pPlain = nullptr;
        pApp = nullptr;

        // Runs the step that follows a file read directly on the container, without a file. It
        // goes through the owned vertices and decides for each whether its record is applied.
        WzDbObjectImpl::getImpl(pPolyline.get())->entityContainer()->composeSubentitiesForLoad(0, 33);

        WzDbObjectPtr pOpened;
        ASSERT_EQ(appId.openObject(pOpened, WzDb::kForRead, false), eOk);
        WzGePoint3d moved(1.0, 2.0, 0.0);
        moved.transformBy(proxyDataMove());
        EXPECT_LT(checkedCast<WzDb2dVertex>(pOpened.get())->position().distanceTo(moved), 1e-12);
        EXPECT_TRUE(pOpened->extensionDictionaryId().isNull());
        // The module's own vertex class never was a proxy: left as it is.
        ASSERT_EQ(plainId.openObject(pOpened, WzDb::kForRead, false), eOk);
        EXPECT_TRUE(checkedCast<WzDb2dVertex>(pOpened.get())->position().isEqualTo(WzGePoint3d(1.0, 2.0, 0.0)));
        EXPECT_TRUE(hasProxyData(pOpened.get()));
    }
    ReviewAppVertex::rxUninit();
}

TEST_F(ProxyEntityDataTest, LoadedEntitiesOfApplicationClassesInABlockTakeTheirMoveOnce)
{
    // Text along an arc is an application's class; a circle is built into the format.
    {
        WzDbArcAlignedTextPtr pText = WzDbArcAlignedText::createObject();
        pText->setArcGeometry(WzGePoint3d(1.0, 2.0, 0.0), 5.0, 0.0, 1.0, WzGeVector3d(0.0, 0.0, 1.0));
        // The id outlives the pointer: the text is released before the block composes its entities
        // and is opened again by id for the checks.
        const WzDbObjectId textId = modelSpaceAppend(pText.get());
        keepMove(pText.get(), proxyDataMove());
        pText = nullptr;
        WzDbCirclePtr pCircle = WzDbCircle::createObject();
        pCircle->setCenter(WzGePoint3d(1.0, 2.0, 0.0));
        const WzDbObjectId circleId = modelSpaceAppend(pCircle.get());
        keepMove(pCircle.get(), proxyDataMove());
        pCircle = nullptr;

        WzDbObjectPtr pOpened;
        ASSERT_EQ(m_pDb->modelSpaceBlockId().openObject(pOpened, WzDb::kForWrite, false), eOk);
        checkedCast<WzDbBlockTableRecord>(pOpened.get())->composeEntitiesForLoad(0, 33);
        // The block is released before its entities are opened, and the one pointer is used again
        // for each of them in turn.
        pOpened = nullptr;

        WzGePoint3d moved(1.0, 2.0, 0.0);
        moved.transformBy(proxyDataMove());
        ASSERT_EQ(textId.openObject(pOpened, WzDb::kForRead, false), eOk);
        EXPECT_LT(checkedCast<WzDbArcAlignedText>(pOpened.get())->center().distanceTo(moved), 1e-12);
        EXPECT_TRUE(pOpened->extensionDictionaryId().isNull());
        pOpened = nullptr;
        ASSERT_EQ(circleId.openObject(pOpened, WzDb::kForRead, false), eOk);
        EXPECT_TRUE(checkedCast<WzDbCircle>(pOpened.get())->center().isEqualTo(WzGePoint3d(1.0, 2.0, 0.0)));
        EXPECT_TRUE(hasProxyData(pOpened.get()));
        pOpened = nullptr;

        // A second pass finds no record left: the text is not moved twice.
        ASSERT_EQ(m_pDb->modelSpaceBlockId().openObject(pOpened, WzDb::kForWrite, false), eOk);
        // The circle's record is still there in this pass, as its class is passed over each time,
        // while the text has lost its own. Its centre must still be at the place of a single move,
        // with z at 3.5.
        checkedCast<WzDbBlockTableRecord>(pOpened.get())->composeEntitiesForLoad(0, 33);
        pOpened = nullptr;
        ASSERT_EQ(textId.openObject(pOpened, WzDb::kForRead, false), eOk);
        EXPECT_LT(checkedCast<WzDbArcAlignedText>(pOpened.get())->center().distanceTo(moved), 1e-12);
    }
}
} // namespace
} // namespace proxy_entity_data_test
