// The DXF form of proxy data: groups coded into a proxy's data, strings and
// id list and served back, the proxy-to-proxy filer that drops ids, and
// hostile data (chunks longer than the data, missing values, extra ids).

#include <gtest/gtest.h>

#include <vector>

#include "../SysVarsFixture.h"
#include "database/filing/WzDwgStream.h"
#include "database/filing/helpers/WzProxyDxfFilers.h"
#include "runtime/errors/WzError.h"

namespace proxy_dxf_filers_test
{
using wztest::thrownCode;

// Stores DXF groups in a WzDbProxyData through WzProxy2OrigDxfFiler and checks them from two
// sides: raw with a WzDwgStream, which pins the stored layout, and through a filer again, which
// pins how codes and values are handed out. m_fileVersion decides the layout: from 26 on texts go
// to m_strings, below that they sit in m_data between the codes. An object id leaves only its
// group code in m_data and goes itself to m_references. Reading runs code first, then at most one
// value for that code.
class ProxyDxfFilersTest : public SysVarsFixture
{
protected:
    void SetUp() override
    {
        SysVarsFixture::SetUp();
        // Has to follow the base SetUp, since it works on m_pDb; id() afterwards expects the
        // database to have a block table id.
        m_pDb->createDefaultObjects(0);
    }
    // The sample groups: a subclass marker, 70 = 3, an owner id, a point and a text.
    void writeSample(WzDbProxyData& data, int version)
    {
        // Set before the filer opens on the data, because the version settles where the texts are
        // put: 27 sends them to m_strings, 25 keeps them in m_data.
        data.m_fileVersion = version;
        WzProxy2OrigDxfFiler out;
        out.openForWriting(m_pDb.get(), data);
        out.writeSubclassMarker(WzString(u"AcDbAcmeThing"));
        out.writeInt16(70, 3);
        out.writeObjectId(330, id());
        out.writePoint3d(10, WzGePoint3d(1, 2, 3));
        out.writeString(1, WzString(u"text"));
        out.close();
    }
    // Any id that is not null would serve here; the block table's is at hand without adding an
    // object. The check is an EXPECT because a gtest ASSERT cannot be used in a function that
    // returns a value.
    WzDbObjectId id() const
    {
        const WzDbObjectId id = m_pDb->blockTableId();
        EXPECT_FALSE(id.isNull());
        return id;
    }
};

TEST_F(ProxyDxfFilersTest, GroupsAreCodedIntoDataStringsAndIds)
{
    // One version on each side of the limit at 26, so both text layouts are covered.
    for (int version : {27, 25})
    {
        SCOPED_TRACE(version);
        WzDbProxyData data;
        writeSample(data, version);
        // An ASSERT, as the next lines index element 0.
        ASSERT_EQ(data.m_references.length(), 1u);
        EXPECT_EQ(data.m_references[0].m_id, id());
        // The kind of reference follows from the group code: 330 is stored as a soft pointer,
        // while 360 in a later test becomes a hard ownership reference.
        EXPECT_EQ(data.m_references[0].m_type, WzDb::kSoftPointerRef);
        // The byte array is exactly as long as the bits need, rounded up: 13 bits would take (13 +
        // 7) / 8 = 2 bytes.
        EXPECT_EQ(data.m_data.bytes().length(), (data.m_data.bitCount() + 7) / 8);

        // The data read as plain DWG values, the texts where the version puts them.
        WzDwgStream d;
        d.openRead(data.m_data);
        WzDwgR21Stream s;
        const bool separate = version >= 26;
        EXPECT_EQ(data.m_strings.bitCount() > 0, separate);
        if (separate) s.openRead(data.m_strings);
        // For version 25 this is d itself, so reading a text also moves d on to the next code. For
        // 27 the texts come from s, and d steps from code 100 straight to code 70.
        WzDwgStream& texts = separate ? static_cast<WzDwgStream&>(s) : d;
        EXPECT_EQ(d.readInt16(), 100);
        EXPECT_EQ(wztest::narrow(texts.readString()), "AcDbAcmeThing");
        EXPECT_EQ(d.readInt16(), 70);
        EXPECT_EQ(d.readInt16(), 3);
        EXPECT_EQ(d.readInt16(), 330);  // the id is in the list only
        EXPECT_EQ(d.readInt16(), 10);
        const WzGePoint3d p = d.readPoint3d();
        EXPECT_EQ(p.z, 3.0);
        EXPECT_EQ(d.readInt16(), 1);
        EXPECT_EQ(wztest::narrow(texts.readString()), "text");
        // writeSample asks for no such group: the filer adds code 0 itself to end the data, and no
        // bits may follow it.
        EXPECT_EQ(d.readInt16(), 0);
        EXPECT_EQ(d.bitsLeft(), 0u);
    }
}

TEST_F(ProxyDxfFilersTest, StoredGroupsReadBack)
{
    for (int version : {27, 25})
    {
        SCOPED_TRACE(version);
        WzDbProxyData data;
        writeSample(data, version);
        WzProxy2OrigDxfFiler in;
        in.openForReading(m_pDb.get(), data);
        EXPECT_EQ(in.fileVersion(), version);
        // Asking for the end must not use up the group: the marker is still there for the next two
        // calls.
        EXPECT_FALSE(in.atEndOfObject());
        EXPECT_FALSE(in.atSubclassData(WzString(u"AcDbOther")));
        EXPECT_EQ(in.state(), WzProxyDxfFiler::kCodeRead);  // the marker stays pending
        // A matching name consumes the marker, which is why the next code is 70 and not 100 again.
        EXPECT_TRUE(in.atSubclassData(WzString(u"AcDbAcmeThing")));
        EXPECT_EQ(in.nextGroupCode(), 70);
        // The 3 is never read: the next code skips it.
        EXPECT_EQ(in.nextGroupCode(), 330);
        EXPECT_EQ(in.readObjectId(), id());
        EXPECT_EQ(in.nextGroupCode(), 10);
        // Makes the code just read available once more; the point behind it is untouched and reads
        // normally after the second 10.
        in.pushBackGroup();
        EXPECT_EQ(in.nextGroupCode(), 10);
        EXPECT_EQ(in.readPoint3d().y, 2.0);
        EXPECT_EQ(in.nextGroupCode(), 1);
        EXPECT_EQ(wztest::narrow(in.readStringValue()), "text");
        EXPECT_TRUE(in.atEndOfObject());
        in.close();
    }
}

TEST_F(ProxyDxfFilersTest, ValuesOfEveryKindRoundTrip)
{
    WzDbProxyData data;
    data.m_fileVersion = 27;
    // 40000 lies above 32767, so a length kept in sixteen bits comes back right only when it is
    // read as unsigned.
    std::vector<std::uint8_t> big(40000);
    // The pattern runs 3, 10, 17 and so on modulo 256. Neighbouring bytes differ, so a chunk
    // shifted by a byte does not compare equal.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = std::uint8_t(i * 7 + 3);
    WzProxy2OrigDxfFiler out;
    out.openForWriting(m_pDb.get(), data);
    out.writePoint2d(10, WzGePoint2d(4, 5));
    out.writeInt8(280, -2);
    // 200 does not fit a signed byte, where it would read as -56; together with the -2 above this
    // separates the signed and unsigned forms.
    out.writeUInt8(281, 200);
    out.writeBool(290, true);
    // -70000 needs more than sixteen bits and the next value more than thirty-two, so a narrowed
    // write or read would show.
    out.writeInt32(90, -70000);
    out.writeInt64(160, 1ll << 40);
    out.writeDouble(40, -0.125);
    out.writeHandle(105, 0xABC);
    out.writeBinaryChunk(310, big.data(), std::uint32_t(big.size()));
    out.writeObjectId(360, id());
    // 65536 is one more than sixteen bits can count. The array holds only 40000 bytes, so the
    // length has to be refused before any are read. Nothing of the refused group may stay behind
    // either: below, 360 is followed directly by the closing 0.
    EXPECT_EQ(thrownCode([&] { out.writeBinaryChunk(310, big.data(), 65536); }), eInvalidInput);
    out.close();
    EXPECT_EQ(data.m_references[0].m_type, WzDb::kHardOwnershipRef);

    WzProxy2OrigDxfFiler in;
    in.openForReading(m_pDb.get(), data);
    EXPECT_EQ(in.nextGroupCode(), 10);
    // Written as a 2D point under the same code 10; it reads back as a 3D point with z filled in
    // as 0.
    const WzGePoint3d p = in.readPoint3d();
    EXPECT_EQ(p.x, 4.0);
    EXPECT_EQ(p.y, 5.0);
    EXPECT_EQ(p.z, 0.0);
    EXPECT_EQ(in.nextGroupCode(), 280);
    EXPECT_EQ(in.readInt8(), -2);
    EXPECT_EQ(in.nextGroupCode(), 281);
    EXPECT_EQ(in.readUInt8(), 200);
    EXPECT_EQ(in.nextGroupCode(), 290);
    EXPECT_TRUE(in.readBool());
    EXPECT_EQ(in.nextGroupCode(), 90);
    EXPECT_EQ(in.readInt32(), -70000);
    EXPECT_EQ(in.nextGroupCode(), 160);
    EXPECT_EQ(in.readInt64(), 1ll << 40);
    EXPECT_EQ(in.nextGroupCode(), 40);
    EXPECT_EQ(in.readDouble(), -0.125);
    EXPECT_EQ(in.nextGroupCode(), 105);
    EXPECT_EQ(in.readHandle(), 0xABCu);
    EXPECT_EQ(in.nextGroupCode(), 310);
    const WzArray<std::uint8_t> chunk = in.readBinaryChunk();
    // Must stop the test on failure, because the comparison below reads 40000 bytes from the
    // chunk.
    ASSERT_EQ(chunk.length(), 40000u);
    EXPECT_TRUE(std::equal(big.begin(), big.end(), chunk.asArrayPtr()));
    EXPECT_EQ(in.nextGroupCode(), 360);
    EXPECT_EQ(in.readObjectId(), id());
    // The closing code is handed out like any other and does not throw.
    EXPECT_EQ(in.nextGroupCode(), 0);
}

TEST_F(ProxyDxfFilersTest, ReadingMisuseAndHostileData)
{
    WzDbProxyData data;
    writeSample(data, 27);
    // The same filer is closed and reopened for each set of data below, so no state may carry over
    // from one to the next.
    WzProxy2OrigDxfFiler in;
    in.openForReading(m_pDb.get(), data);
    // No value pending before the first code.
    EXPECT_EQ(thrownCode([&] { in.readInt16(); }), eBadDxfSequence);
    EXPECT_EQ(thrownCode([&] { in.seek(0, 0); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { in.tell(); }), eNotApplicable);
    EXPECT_EQ(in.nextGroupCode(), 100);
    EXPECT_EQ(wztest::narrow(in.readStringValue()), "AcDbAcmeThing");
    // A value can be taken once per code; after that nothing is pending until the next
    // nextGroupCode().
    EXPECT_EQ(thrownCode([&] { in.readStringValue(); }), eBadDxfSequence);
    in.close();

    // More ids than stored.
    data.m_references.setLogicalLength(0);
    in.openForReading(m_pDb.get(), data);
    EXPECT_EQ(in.nextGroupCode(), 100);
    EXPECT_EQ(in.nextGroupCode(), 70);
    EXPECT_EQ(in.nextGroupCode(), 330);
    // Code 330 is still in the data and is returned as usual. Only fetching the id goes to the
    // emptied list and fails.
    EXPECT_EQ(thrownCode([&] { in.readObjectId(); }), eInvalidIndex);
    in.close();

    // A chunk claiming more bytes than the data holds: refused before sizing.
    WzDbProxyData hostile;
    hostile.m_fileVersion = 25;
    {
        WzDwgStream w;
        w.openWrite(hostile.m_data.bytes());
        w.writeInt16(310);
        // The cast keeps the sixteen bits, so the stored value is -5536 as signed and 60000 as an
        // unsigned length, with only the small value 7 behind it.
        w.writeInt16(std::int16_t(60000));
        w.writeInt16(7);
        // The byte array alone does not tell how many bits of its last byte are used, so the end
        // is taken from the stream while it is still open.
        hostile.m_data.setBitCount(w.endBit());
        w.closeWrite();
    }
    in.openForReading(m_pDb.get(), hostile);
    EXPECT_EQ(in.nextGroupCode(), 310);
    EXPECT_EQ(thrownCode([&] { in.readBinaryChunk(); }), eObjectImproperlyRead);
    in.close();

    // Data that ends without its closing code: the end counts as the end.
    WzDbProxyData cut;
    cut.m_fileVersion = 25;
    in.openForReading(m_pDb.get(), cut);
    EXPECT_TRUE(in.atEndOfObject());
    EXPECT_TRUE(in.atEndOfSubclass());
    EXPECT_FALSE(in.atExtendedData());
    // The questions about the end answer true on empty data, but asking for a code where there is
    // none is an error.
    EXPECT_EQ(thrownCode([&] { in.nextGroupCode(); }), eObjectImproperlyRead);
    in.close();
}

TEST_F(ProxyDxfFilersTest, ProxyToProxyFilerDropsIds)
{
    WzDbProxyData data;
    // Version 25 keeps codes and texts in one stream, the same form the sink below receives.
    writeSample(data, 25);

    // Copied group by group from the stored data into an outgoing stream.
    WzUInt8Array bytes;
    WzDwgStream sink;
    sink.openWrite(bytes);
    WzProxy2OrigDxfFiler in;
    in.openForReading(m_pDb.get(), data);
    WzProxy2ProxyDxfFiler out;
    out.attachStream(&sink);
    EXPECT_EQ(out.readObjectId(), WzDbObjectId());  // nothing consumed, no state check
    EXPECT_EQ(out.state(), WzProxyDxfFiler::kWriting);
    while (!in.atEndOfObject()) out.copyGroup(&in);
    // Writes the closing 0, so it has to come before endBit() is taken for the buffer.
    out.finishAttached();
    in.close();
    WzBitBuffer written(bytes, sink.endBit());
    sink.closeWrite();

    // The same groups, the id reduced to its code.
    WzDwgStream d;
    d.openRead(written);
    EXPECT_EQ(d.readInt16(), 100);
    EXPECT_EQ(wztest::narrow(d.readString()), "AcDbAcmeThing");
    EXPECT_EQ(d.readInt16(), 70);
    EXPECT_EQ(d.readInt16(), 3);
    // Followed at once by code 10: a reader of this form learns that an id was there but not which
    // one.
    EXPECT_EQ(d.readInt16(), 330);
    EXPECT_EQ(d.readInt16(), 10);
    EXPECT_EQ(d.readPoint3d().x, 1.0);
    EXPECT_EQ(d.readInt16(), 1);
    EXPECT_EQ(wztest::narrow(d.readString()), "text");
    EXPECT_EQ(d.readInt16(), 0);
    EXPECT_EQ(d.bitsLeft(), 0u);

    // Copied between two proxies the id travels with its kind.
    WzDbProxyData copy;
    // The source is version 25 and the target 27, so copying also moves the texts out of the data
    // and into m_strings, checked at the end.
    copy.m_fileVersion = 27;
    WzProxy2OrigDxfFiler from, to;
    from.openForReading(m_pDb.get(), data);
    to.openForWriting(m_pDb.get(), copy);
    while (!from.atEndOfObject()) to.copyGroup(&from);
    from.close();
    to.close();
    ASSERT_EQ(copy.m_references.length(), 1u);
    EXPECT_EQ(copy.m_references[0].m_id, id());
    EXPECT_GT(copy.m_strings.bitCount(), 0u);
}
} // namespace proxy_dxf_filers_test
