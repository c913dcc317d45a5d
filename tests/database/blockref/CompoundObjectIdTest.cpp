// Compound object ids as block-reference paths: top, leaf and containers,
// the database flag and equality, the DWG record (hostile counts refused)
// and the one DXF sequence, and the transform's refusal of a container
// that is no block reference.

#include "../curves/CurveFixture.h"

#include "database/blockref/WzDbCompoundObjectId.h"
#include "database/blockref/WzDbImpBlockRefPathObjectId.h"

namespace compound_object_id_test
{
using common_data_test::KindDwgFiler;
using curve_test::CurveTest;
using wztest::thrownCode;

class CompoundObjectIdTest : public CurveTest
{
protected:
    static WzDbObjectIdArray ids(std::initializer_list<WzDbObjectId> list)
    {
        WzDbObjectIdArray out;
        for (const WzDbObjectId& id : list) out.append(id);
        return out;
    }
    // A path read from DXF groups (the text as a DXF filer gives it).
    WzResult readPathDxf(WzDbImpBlockRefPathObjectId& path, const std::string& groups)
    {
        WzStaticRxObject<DxfController> controller;
        controller.setStream(streamOf(groups + "0\nEOF\n").get());
        controller.setVersion(23, 0);
        controller.setDatabase(m_pDb.get());
        WzStaticRxObject<WzDbAsciiDxfFilerImpl> filer;
        filer.setController(&controller);
        return path.dxfInFields(&filer);
    }
};

TEST_F(CompoundObjectIdTest, PathsAnswerTopLeafContainersAndCompareTheirFlags)
{
    const WzDbObjectId a = addClosed(), b = addClosed(), leaf = addClosed();
    const WzSmartPtr<WzDbImpBlockRefPathObjectId> single = WzDbImpBlockRefPathObjectId::createObject();
    EXPECT_EQ(thrownCode([&] { single->leafId(); }), eInvalidIndex);
    EXPECT_TRUE(single->topId().isNull());
    single->setId(leaf);
    EXPECT_EQ(single->topId(), leaf);
    EXPECT_EQ(single->leafId(), leaf);
    EXPECT_TRUE(single->isSimple());

    const WzSmartPtr<WzDbImpBlockRefPathObjectId> path = WzDbImpBlockRefPathObjectId::createObject();
    path->setPath(leaf, ids({a, b}), nullptr);
    EXPECT_EQ(path->topId(), a);
    EXPECT_EQ(path->leafId(), leaf);
    EXPECT_FALSE(path->isSimple());
    WzDbObjectIdArray got;
    path->getPath(got);
    EXPECT_EQ(got, ids({a, b}));
    path->getFullPath(got);
    EXPECT_EQ(got, ids({a, b, leaf}));
    for (const WzDbBlockRefPathEntry& e : path->entries()) EXPECT_EQ(e.databaseFlag, 1);

    // A container of no database of the path's gets flag 2, and the paths no
    // longer compare equal.
    const WzSmartPtr<WzDbImpBlockRefPathObjectId> other = WzDbImpBlockRefPathObjectId::createObject();
    other->setFullPath(ids({a, b, leaf}), m_pDb.get());
    EXPECT_TRUE(other->isEqualTo(path.get()));
    other->setPath(leaf, ids({a, WzDbObjectId()}), m_pDb.get());
    EXPECT_EQ(other->entries()[1].databaseFlag, 2);
    const WzSmartPtr<WzDbImpBlockRefPathObjectId> same = WzDbImpBlockRefPathObjectId::createObject();
    same->setPath(leaf, ids({a, WzDbObjectId()}), m_pDb.get());
    EXPECT_TRUE(same->isEqualTo(other.get()));
    same->setPath(leaf, ids({a, b}), m_pDb.get());
    EXPECT_FALSE(same->isEqualTo(other.get()));

    // The transform opens its containers as block references.
    WzGeMatrix3d m;
    EXPECT_NE(thrownCode([&] { path->getTransform(m); }), eOk);
    EXPECT_EQ(WzDbCompoundObjectId::empty().impl(), nullptr);
}

TEST_F(CompoundObjectIdTest, FiledPathsComeBackAndHostileInputIsRefused)
{
    const WzDbObjectId a = addClosed(), leaf = addClosed();
    const WzSmartPtr<WzDbImpBlockRefPathObjectId> path = WzDbImpBlockRefPathObjectId::createObject();
    path->setPath(leaf, ids({a}), nullptr);
    WzUInt8Array bytes;
    {
        KindDwgFiler w(WzDbFiler::CopyFiler, 31, m_pDb.get());
        w.openWrite(bytes);
        path->dwgOutFields(&w);
        w.closeWrite();
    }
    const WzSmartPtr<WzDbImpBlockRefPathObjectId> back = WzDbImpBlockRefPathObjectId::createObject();
    {
        KindDwgFiler r(WzDbFiler::CopyFiler, 31, m_pDb.get());
        r.openRead(bytes);
        back->dwgInFields(&r);
    }
    EXPECT_TRUE(back->isEqualTo(path.get()));

    // A count the record cannot hold.
    WzUInt8Array hostile;
    {
        KindDwgFiler w(WzDbFiler::CopyFiler, 31, m_pDb.get());
        w.openWrite(hostile);
        w.writeInt16(0);
        w.writeInt32(0x7fffffff);
        w.closeWrite();
    }
    const WzSmartPtr<WzDbImpBlockRefPathObjectId> bad = WzDbImpBlockRefPathObjectId::createObject();
    KindDwgFiler r(WzDbFiler::CopyFiler, 31, m_pDb.get());
    r.openRead(hostile);
    EXPECT_EQ(thrownCode([&] { bad->dwgInFields(&r); }), eObjectImproperlyRead);
    EXPECT_TRUE(bad->entries().isEmpty());

    // DXF: the one sequence; 280 before 281 is refused, the entries read kept.
    const struct
    {
        const char* groups;
        WzResult result;
        std::uint32_t entries;
    } cases[] = {
        {"90\n0\n91\n2\n281\n0\n280\n1\n332\n0\n281\n0\n280\n2\n332\n0\n", eOk, 2},
        {"90\n0\n91\n2\n281\n0\n280\n1\n332\n0\n280\n1\n281\n0\n332\n0\n", eBadDxfSequence, 1},
        {"91\n2\n", eBadDxfSequence, 0},
        {"90\n0\n91\n2147483647\n281\n0\n", eBadDxfSequence, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.groups);
        WzStaticRxObject<WzDbImpBlockRefPathObjectId> read;
        EXPECT_EQ(readPathDxf(read, c.groups), c.result);
        EXPECT_EQ(read.entries().length(), c.entries);
    }
}
} // namespace compound_object_id_test
