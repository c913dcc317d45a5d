// Extended data, common object data and common entity data: xdata layouts and
// limits, DWG round trips over version codes and filer kinds, hand-checked
// bits of the file form, DXF groups through the in-memory group filer, and
// result buffers through DWG filers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "ObjectModelFixture.h"
#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzXDataBuffer.h"
#include "database/objectmodel/WzXDataIterator.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/values/WzResBuf.h"

#include "CommonDataFixture.h"

namespace common_data_test
{
// --- extended data ---------------------------------------------------------------------

TEST_F(CommonDataTest, XDataValueKindsSurviveEveryLayout)
{
    WzDbEntityPtr p = newEntity(m_otherOwner);
    // One item for each xdata value kind, with inputs that a stored form could lose. The string
    // holds letters outside ASCII, "x" under 1002 is neither brace, and the layer is named in
    // lower case although its record is "Walls". The items share the single 1001 group "ACAD", so
    // one lookup brings the whole list back.
    const WzResBufPtr items = chain({WzResBuf::newStringBuffer(1001, WzString(u"ACAD")),
                                     WzResBuf::newStringBuffer(1000, WzString(u"Gr\u00FC\u00DFe")),
                                     WzResBuf::newStringBuffer(1002, WzString(u"}")),
                                     WzResBuf::newStringBuffer(1002, WzString(u"x")),
                                     WzResBuf::newStringBuffer(1003, WzString(u"walls")),
                                     binaryBuffer(1004, 5), handleBuffer(1005, 0x1A2B),
                                     WzResBuf::newPointBuffer(1011, 1.5, -2.25, 1e-3),
                                     WzResBuf::newDoubleBuffer(1041, -0.125),
                                     WzResBuf::newInt16Buffer(1070, -7), WzResBuf::newInt32Buffer(1071, 123456789)});
    p->setXData(items.get());
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(p.get());
    // The buffer starts from what setXData left and goes to the wide layout, to the classic one
    // and back. The second pass shows that the narrow form can hold the values, the third that
    // nothing was lost in it, since each conversion works on the result of the one before.
    for (bool classic : {false, true, false})
    {
        pImpl->xdataBuffer()->convertLayout(classic, m_pDb.get());
        // The name is asked for in lower case while the group was stored as "ACAD", so the lookup
        // has to ignore case.
        const WzResBufPtr back = p->xData(WzString(u"acad"));
        // An assertion, not an expectation: the steps below follow next() without testing for the
        // end, and a shorter chain would lead them to a null pointer.
        ASSERT_EQ(codesOf(back), (std::vector<int>{1001, 1000, 1002, 1002, 1003, 1004, 1005, 1011, 1041, 1070, 1071}));
        WzResBufPtr q = back->next();
        EXPECT_EQ(q->stringValue(), WzString(u"Gr\u00FC\u00DFe")) << classic;
        q = q->next();
        EXPECT_EQ(q->stringValue(), WzString(u"}"));
        q = q->next();
        EXPECT_EQ(q->stringValue(), WzString(u"{"));  // any other control text reads as "{"
        q = q->next();
        EXPECT_EQ(q->stringValue(), WzString(u"Walls"));  // the layer by its handle
        q = q->next();
        EXPECT_EQ(q->binaryChunkValue().length(), 5u);
        // Length and last byte together show that the chunk kept its end; a copy one byte short
        // would fail one of the two.
        EXPECT_EQ(q->binaryChunkValue()[4], 28);
        q = q->next();
        // The handle 0x1A2B reads back as hexadecimal text, in upper case and without a prefix.
        EXPECT_EQ(q->stringValue(), WzString(u"1A2B"));
        q = q->next();
        EXPECT_EQ(q->point3dValue<WzGePoint3d>().y, -2.25);
        // The comparison is exact on purpose. -2.25 would survive even a pass through single
        // precision, but 1e-3 has no finite binary form and compares equal only if the full double
        // was kept.
        EXPECT_EQ(q->point3dValue<WzGePoint3d>().z, 1e-3);
        q = q->next();
        EXPECT_EQ(q->doubleValue(), -0.125);
        // From here q stays on the 1041 item, and the last two values are reached relative to it.
        EXPECT_EQ(q->next()->int16Value(), -7);
        EXPECT_EQ(q->next()->next()->int32Value(), 123456789);
    }
}

TEST_F(CommonDataTest, SetXDataChecksTheWholeChainFirst)
{
    WzDbEntityPtr p = newEntity(m_otherOwner);
    // The application must have its record before the chain names it; the end of this test shows
    // what a name without a record gets.
    registerRegApp(m_pDb.get(), WzString(u"APP2"));
    p->setXData(chain({WzResBuf::newStringBuffer(1001, WzString(u"ACAD")), WzResBuf::newInt16Buffer(1070, 1),
                       WzResBuf::newStringBuffer(1001, WzString(u"APP2")), WzResBuf::newInt16Buffer(1070, 2)})
                    .get());
    // An empty name asks for the groups of every application, and they come in the order in which
    // the chain gave them.
    EXPECT_EQ(codesOf(p->xData(WzString())), (std::vector<int>{1001, 1070, 1001, 1070}));

    // A group reaching 16384 bytes: 123, and nothing changes (the other
    // group of the chain is not stored either).
    std::vector<WzResBufPtr> big = {WzResBuf::newStringBuffer(1001, WzString(u"APP2")),
                                    WzResBuf::newInt16Buffer(1070, 9),
                                    WzResBuf::newStringBuffer(1001, WzString(u"ACAD"))};
    // The oversized chain puts a valid APP2 group with the value 9 ahead of the ACAD group that is
    // too large. If groups were stored as they were checked, APP2 would already hold 9 when the
    // second group is refused.
    WzResBufPtr head = WzResBuf::newStringBuffer(1001, WzString(u"APP2"));
    head->setNextBuffer(WzResBuf::newInt16Buffer(1070, 9).get());
    WzResBufPtr tail = head->next();
    tail->setNextBuffer(WzResBuf::newStringBuffer(1001, WzString(u"ACAD")).get());
    tail = tail->next();
    // A 1040 item takes 9 bytes, one for the code and eight for the double. 16384 / 9 is 1820 in
    // integers, and 1820 items make 16380 bytes, still below the limit; the added one brings the
    // group to 1821 items and 16389 bytes.
    for (int i = 0; i < 16384 / 9 + 1; ++i)
    {
        tail->setNextBuffer(WzResBuf::newDoubleBuffer(1040, i).get());
        tail = tail->next();
    }
    EXPECT_EQ(thrownCode([&] { p->setXData(head.get()); }), eXDataSizeExceeded);
    // The 2 stored at the start is still there, so the 9 from the refused chain never reached the
    // buffer.
    EXPECT_EQ(p->xData(WzString(u"APP2"))->next()->int16Value(), 2);
    EXPECT_EQ(codesOf(p->xData(WzString(u"ACAD"))), (std::vector<int>{1001, 1070}));

    // Not a group start: 68, unchanged.
    EXPECT_EQ(thrownCode([&] { p->setXData(WzResBuf::newInt16Buffer(1070, 1).get()); }), eInvalidResBuf);
    // A binary chunk over 255 bytes cannot be held: refused (5), never wrapped.
    EXPECT_EQ(thrownCode([&] {
                  // The length 300 cut to one byte would be 300 - 256 = 44, and the chunk would
                  // silently come back shorter; the call has to throw instead.
                  p->setXData(chain({WzResBuf::newStringBuffer(1001, WzString(u"ACAD")), binaryBuffer(1004, 300)})
                                  .get());
              }),
              eInvalidInput);
    // Three refused calls in a row have left both groups as the first setXData stored them.
    EXPECT_EQ(codesOf(p->xData(WzString())), (std::vector<int>{1001, 1070, 1001, 1070}));

    // A lone 1001 removes that application and keeps the others.
    p->setXData(WzResBuf::newStringBuffer(1001, WzString(u"acad")).get());
    // The lone group start said "acad", so removal matches names without regard to case, as the
    // lookup does.
    EXPECT_FALSE(p->xData(WzString(u"ACAD")));
    EXPECT_EQ(codesOf(p->xData(WzString())), (std::vector<int>{1001, 1070}));
    // An application without record: 126.
    EXPECT_EQ(thrownCode([&] {
                  // The value item matters here: a 1001 without items is the form that removes an
                  // application, while this chain really tries to store something under an unknown
                  // name.
                  p->setXData(chain({WzResBuf::newStringBuffer(1001, WzString(u"NOAPP")),
                                     WzResBuf::newInt16Buffer(1070, 1)})
                                  .get());
              }),
              eInvalidRegApp);
}

TEST_F(CommonDataTest, DwgXDataBlockTakesTheLayoutOfTheVersion)
{
    WzDbEntityPtr p = newEntity(m_otherOwner);
    p->setXData(
        chain({WzResBuf::newStringBuffer(1001, WzString(u"ACAD")), WzResBuf::newStringBuffer(1000, WzString(u"ab"))})
            .get());
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(p.get());
    // A version below 26 stores the classic layout and a later one the wide layout; 25 and 27 lie
    // on the two sides of that limit.
    struct Case
    {
        int version;
        // The first byte is the group code less 1000, so 0 for a 1000 item, and the next two are
        // the length 2, low byte first. Version 25 then has one byte per character and version 27
        // two. 0xFF marks a byte that the comparison below skips, so it cannot be used as an
        // expected value.
        std::vector<std::uint8_t> item;  // the 1000 item as stored
    };
    const Case cases[] = {{25, {0, 2, 0, 0xFF, 'a', 'b'}}, {27, {0, 2, 0, 'a', 0, 'b', 0}}};
    for (const Case& c : cases)
    {
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::CopyFiler, c.version, m_pDb.get());
        w.openWrite(bytes);
        // Writing converts the entity's own buffer to the layout of the filer's version, which is
        // why the buffer can be examined after the write. The same entity serves both cases, so
        // the second write starts from the classic layout the first one left.
        pImpl->writeXDataDwg(&w);
        w.closeWrite();
        const WzXDataBuffer* pBuffer = pImpl->xdataBuffer();
        EXPECT_EQ(pBuffer->classicLayout(), c.version < 26);
        WzXDataGroup group;
        ASSERT_TRUE(pBuffer->findGroup(WzString(u"ACAD"), group));
        // The sizes are 6 and 7 bytes. The loop below indexes the buffer by the expected length,
        // so a different size has to stop the test here.
        ASSERT_EQ(group.m_dataSize, c.item.size());
        for (std::size_t i = 0; i < c.item.size(); ++i)
            if (c.item[i] != 0xFF)
            {
                EXPECT_EQ(pBuffer->bytes()[group.m_dataPos + i], c.item[i]) << c.version << i;
            }

        // Back into another entity; the block ends with a zero size.
        WzDbEntityPtr q = newEntity(m_otherOwner);
        // The reader must have the kind and version of the writer, because the stream does not say
        // which form it has.
        KindDwgFiler r(WzDbFiler::CopyFiler, c.version, m_pDb.get());
        r.openRead(bytes);
        WzDbObjectImpl::getImpl(q.get())->readXDataDwg(q.get(), &r);
        // Fewer than eight bits left means that the read took the whole block with its end mark
        // and that nothing but the filling up to a byte edge remains.
        EXPECT_EQ(r.bitsLeft() < 8, true);
        EXPECT_EQ(q->xData(WzString(u"ACAD"))->next()->stringValue(), WzString(u"ab"));
    }
}

TEST_F(CommonDataTest, FileXDataGroupsKeyedByIdKeepTheirOrderAndTheLastOfARepeatedApplication)
{
    // A block naming ACAD, another application and ACAD again: the groups are
    // kept by id (no record is looked up by name), the repeated one replaced
    // in its place, and read back under their records' names.
    const WzDbObjectId other = registerRegApp(m_pDb.get(), WzString(u"OtherApp"));
    ASSERT_FALSE(other.isNull());
    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::FileFiler, 23, m_pDb.get());
    w.openWrite(bytes);
    // Raw items in stored form: 70 stands for 1070 and the next two bytes are the value, low byte
    // first. The first two groups hold 1 and 2, the third holds two items, 3 and 4, so its size
    // differs from that of the group it replaces.
    const std::uint8_t first[] = {70, 1, 0}, second[] = {70, 2, 0}, third[] = {70, 3, 0, 70, 4, 0};
    const std::pair<const WzDbObjectId*, std::pair<const std::uint8_t*, int>> groups[] = {
        {&m_regAppAcad, {first, 3}}, {&other, {second, 3}}, {&m_regAppAcad, {third, 6}}};
    for (const auto& g : groups)
    {
        // In a file stream each group is a 16-bit size, the application's handle and then that
        // many bytes. The size counts the item bytes alone, 3, 3 and 6 here, without the handle.
        w.writeInt16(std::int16_t(g.second.second));
        w.writeHandle(g.first->handleRef().value());
        w.writeBytes(g.second.first, std::uint32_t(g.second.second));
    }
    // A size of zero ends the block; without it the reader would take whatever follows as another
    // group.
    w.writeInt16(0);
    w.closeWrite();

    WzDbEntityPtr q = newEntity(m_otherOwner);
    KindDwgFiler r(WzDbFiler::FileFiler, 23, m_pDb.get());
    r.openRead(bytes);
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(q.get());
    pImpl->readXDataDwg(q.get(), &r);
    const WzXDataBuffer* pBuffer = pImpl->xdataBuffer();
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_TRUE(pBuffer->keyedById());
    const WzArray<WzXDataGroup> stored = pBuffer->groups();
    // Three groups went in and two are stored: the second ACAD group took the place of the first
    // instead of being added at the end.
    ASSERT_EQ(stored.length(), 2u);
    EXPECT_EQ(stored[0].m_appId, m_regAppAcad);
    EXPECT_EQ(stored[0].m_appName, WzString(u"ACAD"));
    // Six bytes are the two items of the last ACAD group; the first one had three.
    EXPECT_EQ(stored[0].m_dataSize, 6u);
    EXPECT_EQ(stored[1].m_appId, other);
    EXPECT_EQ(stored[1].m_appName, WzString(u"OtherApp"));
    // Without names the same groups, their names left out.
    const WzArray<WzXDataGroup> unnamed = pBuffer->groups(false);
    // Leaving the names out must change nothing else. Offsets, positions and sizes have to agree
    // with the named list, so a caller can take the cheaper form and still find the same bytes.
    ASSERT_EQ(unnamed.length(), 2u);
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(unnamed[i].m_appId, stored[i].m_appId);
        EXPECT_EQ(unnamed[i].m_offset, stored[i].m_offset);
        EXPECT_EQ(unnamed[i].m_dataPos, stored[i].m_dataPos);
        EXPECT_EQ(unnamed[i].m_dataSize, stored[i].m_dataSize);
        EXPECT_TRUE(unnamed[i].m_appName.isEmpty());
    }
    const WzResBufPtr all = q->xData(WzString());
    std::vector<std::pair<int, int>> items;
    for (const WzResBuf* p = all.get(); p; p = p->next().get())
        items.emplace_back(p->typeCode(), p->typeCode() == 1001 ? 0 : p->int16Value());
    // ACAD comes first with 3 and 4, then the other application with 2. The value 1 is gone with
    // the replaced group. The 0 beside each 1001 is a filler, since that item has a string and no
    // integer.
    const std::vector<std::pair<int, int>> expected = {{1001, 0}, {1070, 3}, {1070, 4}, {1001, 0}, {1070, 2}};
    EXPECT_EQ(items, expected);
    EXPECT_EQ(q->xData(WzString(u"otherapp"))->next()->int16Value(), 2);
}

TEST_F(CommonDataTest, FileXDataOfAnUnknownApplicationHandleMakesAnAppRecord)
{
    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::FileFiler, 23, m_pDb.get());
    w.openWrite(bytes);
    w.writeInt16(3);
    // No application record is made for this handle, so the reader cannot resolve it. Rather than
    // lose the data it makes a record named "_APP" followed by the handle in hexadecimal, here
    // "_APP1F".
    w.writeHandle(0x1F);
    const std::uint8_t item[] = {70, 5, 0};
    w.writeBytes(item, 3);
    w.writeInt16(0);
    w.closeWrite();

    WzDbEntityPtr q = newEntity(m_otherOwner);
    KindDwgFiler r(WzDbFiler::FileFiler, 23, m_pDb.get());
    r.openRead(bytes);
    WzDbObjectImpl::getImpl(q.get())->readXDataDwg(q.get(), &r);
    EXPECT_FALSE(findSymbolRecord(m_pDb->regAppTableId(), WzString(u"_APP1F")).isNull());
    const WzResBufPtr back = q->xData(WzString(u"_APP1F"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->next()->int16Value(), 5);

    // A block that runs past its record fails the object with 83.
    WzUInt8Array cut;
    // The copy kind names the application by an id where the file kind above wrote a handle, so
    // the block is put together with writeHardPointerId.
    KindDwgFiler w2(WzDbFiler::CopyFiler, 23, m_pDb.get());
    w2.openWrite(cut);
    // The size promises 200 bytes and three follow. The reader has to notice this against the end
    // of the data and not hand out a group with a made-up tail.
    w2.writeInt16(200);
    w2.writeHardPointerId(m_regAppAcad);
    w2.writeBytes(item, 3);
    w2.closeWrite();
    KindDwgFiler r2(WzDbFiler::CopyFiler, 23, m_pDb.get());
    r2.openRead(cut);
    EXPECT_EQ(thrownCode([&] { WzDbObjectImpl::getImpl(q.get())->readXDataDwg(q.get(), &r2); }),
              eObjectImproperlyRead);
}

TEST_F(CommonDataTest, DxfXDataDropsInvalidCodesAndOversizedGroups)
{
    WzDbEntityPtr p = newEntity(m_otherOwner);
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    f.append(WzResBuf::newStringBuffer(1001, WzString(u"NEWAPP")));  // registered with a warning
    f.append(WzResBuf::newInt16Buffer(1070, 4));
    f.append(WzResBuf::newBuffer(1050));  // no xdata kind: dropped
    f.append(WzResBuf::newInt32Buffer(1071, 8));
    // The limit for data read from DXF is twice the one setXData has, and going over it drops the
    // group without an error. 32768 / 9 is 3640 in integers, which gives 32760 bytes; the loop
    // appends 3641 items, or 32769 bytes.
    f.append(WzResBuf::newStringBuffer(1001, WzString(u"ACAD")));
    // 32768 bytes or more: the group is dropped.
    for (int i = 0; i < 32768 / 9 + 1; ++i) f.append(WzResBuf::newDoubleBuffer(1040, i));
    // A group 0 starts the next record and so ends the extended data. The reader may look at it
    // but must not consume it.
    f.append(WzResBuf::newStringBuffer(0, WzString(u"LINE")));
    WzDbObjectImpl::getImpl(p.get())->readXDataDxf(p.get(), &f, true);
    // NEWAPP keeps its two valid items although one between them was dropped, and the ACAD group
    // is missing with its 1001 as well, so no empty group is left behind.
    EXPECT_EQ(codesOf(p->xData(WzString())), (std::vector<int>{1001, 1070, 1071}));
    EXPECT_FALSE(findSymbolRecord(m_pDb->regAppTableId(), WzString(u"NEWAPP")).isNull());
    EXPECT_EQ(f.nextGroupCode(), 0);  // the next record's start is left to its reader

    // Written back: the items of the group under its 1001.
    WzDxfGroupFiler out;
    out.setDatabase(m_pDb.get());
    WzDbObjectImpl::getImpl(p.get())->writeXDataDxf(p.get(), &out);
    // The length is asserted because the lines below index the list directly.
    ASSERT_EQ(out.groups().length(), 3u);
    EXPECT_EQ(out.groups()[0]->stringValue(), WzString(u"NEWAPP"));
    EXPECT_EQ(out.groups()[2]->int32Value(), 8);
}

// --- result buffers ---------------------------------------------------------------------

TEST_F(CommonDataTest, ResultBuffersRoundTripThroughDwgFilers)
{
    // The values test the width of each kind: -70000 does not fit 16 bits, the chunks are empty
    // and far longer than 255 bytes, and the last buffer has a code but no value to store.
    std::vector<WzResBufPtr> items = {WzResBuf::newStringBuffer(1, WzString(u"text")),
                                      WzResBuf::newInt16Buffer(70, -3),
                                      WzResBuf::newInt32Buffer(90, -70000),
                                      WzResBuf::newDoubleBuffer(40, 2.5),
                                      WzResBuf::newPointBuffer(10, 1, 2, 3),
                                      binaryBuffer(310, 0),
                                      binaryBuffer(310, 1000),
                                      WzResBuf::newBuffer(-3)};
    WzResBufPtr b8 = WzResBuf::newBuffer(280);
    b8->setInt8Value(-5);
    items.push_back(b8);
    WzResBufPtr b64 = WzResBuf::newBuffer(160);
    // -2^40 has 32 zero bits at its low end, so a value cut to 32 bits would come back as 0 and
    // not as something close.
    b64->setInt64Value(-(std::int64_t(1) << 40));
    items.push_back(b64);
    WzResBufPtr colour = WzResBuf::newBuffer(WzResBuf::kRtColor);
    WzCmColor c;
    c.setRGB(1, 2, 3);
    colour->setColorValue(c);
    items.push_back(colour);
    WzResBufPtr ref = WzResBuf::newBuffer(340);
    ref->setObjectId(m_layerA);
    items.push_back(ref);

    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::CopyFiler, 33, m_pDb.get());
    w.openWrite(bytes);
    // The buffers follow one another without a separator. Each read must take exactly what its
    // write produced, otherwise the next type code comes from the middle of a value and the check
    // on it fails.
    for (const WzResBufPtr& p : items) writeResBuf(&w, p.get());
    w.closeWrite();
    KindDwgFiler r(WzDbFiler::CopyFiler, 33, m_pDb.get());
    r.openRead(bytes);
    for (const WzResBufPtr& p : items)
    {
        WzResBufPtr back;
        readResBufDwg(back, &r);
        // The switch picks the accessor by the expected code, so a different code read back has to
        // stop the test before the value is examined.
        ASSERT_EQ(back->typeCode(), p->typeCode());
        // Sorted by value type and not by code. An item of a new type added to the list needs its
        // own case, since the default reports a failure.
        switch (dxfValueTypeOfGroupCode(p->typeCode()))
        {
        case 2: EXPECT_EQ(back->stringValue(), p->stringValue()); break;
        case 4: EXPECT_EQ(back->int8Value(), -5); break;
        case 5: EXPECT_EQ(back->int16Value(), -3); break;
        case 6: EXPECT_EQ(back->int32Value(), -70000); break;
        case 7: EXPECT_EQ(back->doubleValue(), 2.5); break;
        case 9: EXPECT_EQ(back->point3dValue<WzGePoint3d>().z, 3.0); break;
        case 10: EXPECT_EQ(back->binaryChunkValue(), p->binaryChunkValue()); break;
        case 15: EXPECT_EQ(back->objectId(m_pDb.get()), m_layerA); break;
        case 18: EXPECT_EQ(back->int64Value(), -(std::int64_t(1) << 40)); break;
        case 0:
            // Value type 0 covers both the colour buffer and the code -3, and the latter has
            // nothing to compare.
            if (p->typeCode() == WzResBuf::kRtColor)
            {
                EXPECT_EQ(back->colorValue().color(), c.color());
            }
            break;
        default: ADD_FAILURE() << p->typeCode();
        }
    }
    // A stream ending after the code, a binary length beyond the data and a
    // code without value.
    auto readFrom = [&](auto write) {
        // Builds a stream from whatever the callback writes and returns the error that reading one
        // buffer from it throws. Each damaged form below is then a few writes long.
        WzUInt8Array data;
        KindDwgFiler ww(WzDbFiler::CopyFiler, 33, m_pDb.get());
        ww.openWrite(data);
        write(ww);
        ww.closeWrite();
        KindDwgFiler rr(WzDbFiler::CopyFiler, 33, m_pDb.get());
        rr.openRead(data);
        WzResBufPtr back;
        return thrownCode([&] { readResBufDwg(back, &rr); });
    };
    // Code 40 calls for a double, but the data ends right after the code.
    EXPECT_EQ(readFrom([](KindDwgFiler& s) { s.writeInt16(40); }), eObjectImproperlyRead);
    EXPECT_EQ(readFrom([](KindDwgFiler& s) {
                  s.writeInt16(310);
                  // The length claims almost 2 GB and one small integer follows. The reader has to
                  // compare the claim with the data instead of believing it.
                  s.writeInt32(0x7FFFFFF0);
                  s.writeInt32(1);
              }),
              eObjectImproperlyRead);
    EXPECT_EQ(readFrom([](KindDwgFiler& s) { s.writeInt16(1050); }), eInvalidGroupCode);
}

// --- common object and entity data in DWG -----------------------------------------------

struct Props
{
    WzDbObjectId owner;
    WzDbObjectId layer;
    WzDbObjectId linetype;
    std::uint32_t color;
    std::uint32_t transparency;
    double scale;
    int lineweightIndex;
    int plotType;
    bool invisible;
    std::uint8_t shadows;
};

TEST_F(CommonDataTest, EntityDataRoundTripsOverVersionsAndFilerKinds)
{
    // The versions lie on both sides of each limit tested below: 22 for lineweight and plot style,
    // 24 for full colour and transparency, 26 for shadows and 29 for visual styles.
    const int versions[] = {19, 21, 22, 23, 25, 26, 27, 29, 31, 33};
    const WzDbFiler::Kind kinds[] = {WzDbFiler::FileFiler,        WzDbFiler::CopyFiler,   WzDbFiler::UndoFiler,
                                     WzDbFiler::BagFiler,         WzDbFiler::IdTranslationFiler,
                                     WzDbFiler::PageFiler,        WzDbFiler::DeepCloneFiler,
                                     WzDbFiler::IdFiler,          WzDbFiler::PurgeFiler,
                                     WzDbFiler::WblockCloneFiler};
    const WzDbObjectId owners[] = {m_pDb->impl()->m_modelSpaceId, m_pDb->impl()->m_filedPaperSpaceBlockId,
                                   m_otherOwner};
    int n = 0;
    for (int version : versions)
        for (WzDbFiler::Kind kind : kinds)
        {
            // Owner and linetype rotate with periods of three and two, so neighbouring
            // combinations differ and a value left over from a default does not pass every time.
            // They use n before it is raised; colour and scale use it after, so they run from 1 to
            // 100.
            const WzDbObjectId owner = owners[n % 3];
            const WzDbObjectId linetype = (n % 2) ? m_dashed : m_pDb->impl()->m_linetypeContinuousId;
            ++n;
            WzDbEntityPtr src = newEntity(owner);
            src->setLayer(m_layerA);
            src->setLinetype(linetype);
            WzCmColor colour;
            colour.setRGB(200, 100, std::uint8_t(n));
            src->setColor(colour);
            src->setTransparency(0x02000040);
            // Multiples of a quarter are exact in binary, which allows the read value to be
            // compared with plain equality.
            src->setLinetypeScale(0.25 * n);
            src->setLineWeight(53);
            src->setPlotStyleName(2, WzDbObjectId());
            src->setCastShadows(false);
            src->setVisibility(1);
            src->setVisualStyle(m_layerA, 1);  // any id of the database
            src->setXData(chain({WzResBuf::newStringBuffer(1001, WzString(u"ACAD")),
                                 WzResBuf::newStringBuffer(1000, WzString(u"rt"))})
                              .get());

            WzUInt8Array bytes;
            KindDwgFiler w(kind, version, m_pDb.get());
            w.openWrite(bytes);
            // The full write is used here, not the fields alone, since the extended data set above
            // is expected back at the end of the loop.
            src->writeDwg(&w);
            w.closeWrite();

            // The target starts under another owner than two of the three sources, so an owner
            // that was not read shows up.
            WzDbEntityPtr dst = newEntity(m_otherOwner);
            KindDwgFiler r(kind, version, m_pDb.get());
            r.openRead(bytes);
            ASSERT_EQ(dst->readDwg(&r), eOk);
            const std::string where = "version " + std::to_string(version) + " kind " + std::to_string(kind);
            EXPECT_LT(r.bitsLeft(), 8u) << where;

            // The copy kind is not held to handing over the owner, so its target is left out of
            // this comparison.
            if (kind != WzDbFiler::CopyFiler)
            {
                EXPECT_EQ(dst->ownerId(), owner) << where;
            }
            EXPECT_EQ(dst->layerId(), m_layerA) << where;
            EXPECT_EQ(dst->linetypeId(), linetype) << where;
            EXPECT_EQ(dst->linetypeScale(), 0.25 * n) << where;
            EXPECT_EQ(dst->visibility(), 1) << where;
            const bool file = kind == WzDbFiler::FileFiler;
            // In-memory kinds keep the full colour at any version, since nothing but this program
            // reads them back. Files do so from version 24, and an older file is left with the
            // index, which the else branch compares.
            const bool trueColour = !file || version >= 24;
            if (trueColour)
            {
                EXPECT_EQ(dst->color().color(), colour.color()) << where;
            }
            else
            {
                EXPECT_EQ(dst->colorIndex(), colour.colorIndex()) << where;
            }
            if (!file || version >= 22)
            {
                EXPECT_EQ(dst->lineWeight(), 53) << where;
                EXPECT_EQ(dst->plotStyleNameType(), 2) << where;
            }
            if (!file || version >= 24)
            {
                EXPECT_EQ(dst->transparency(), 0x02000040u) << where;
            }
            if (!file || version >= 26)
            {
                EXPECT_FALSE(dst->castShadows()) << where;
            }
            if (!file || version >= 29)
            {
                EXPECT_EQ(dst->visualStyleId(1), m_layerA) << where;
            }
            // Extended data is not expected through the id translation kind; for the others it
            // must come back, whatever the version.
            if (kind != WzDbFiler::IdTranslationFiler)
            {
                const WzResBufPtr x = dst->xData(WzString(u"ACAD"));
                ASSERT_TRUE(x) << where;
                EXPECT_EQ(x->next()->stringValue(), WzString(u"rt")) << where;
            }
        }
}

// The file form bit by bit for one entity of model space at R2000 and at 2004.
TEST_F(CommonDataTest, FileFormBitsOfEntityModeColourLinetypeAndPlotStyle)
{
    // These two versions differ in three places of the stream: how a missing extension dictionary
    // is told, whether links to neighbouring entities are stored, and how the colour is written.
    for (int version : {23, 25})
    {
        WzDbEntityPtr src = newEntity(m_pDb->impl()->m_modelSpaceId);
        src->setLayer(m_layerA);
        src->setLinetype(m_pDb->impl()->m_linetypeByBlockId);
        WzCmColor colour;
        colour.setRGB(1, 2, 3);
        src->setColor(colour);
        src->setPlotStyleName(1, WzDbObjectId());
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, version, m_pDb.get());
        w.openWrite(bytes);
        // Writing the fields alone makes the stream begin with the entity mode. The reads below
        // have to follow the writer's order exactly, as one wrong step shifts everything after it.
        src->writeDwgFields(&w);
        w.closeWrite();

        KindDwgFiler r(WzDbFiler::FileFiler, version, m_pDb.get());
        r.openRead(bytes);
        EXPECT_TRUE(r.readBool());   // entity mode: model space
        EXPECT_FALSE(r.readBool());
        EXPECT_EQ(r.readInt32(), 0);  // no reactors
        // From version 24 a single flag says that there is no dictionary. Before that a null
        // handle is written in its place, so the older form has no flag to read.
        if (version >= 24)
        {
            EXPECT_TRUE(r.readBool());  // no extension dictionary
        }
        else
        {
            EXPECT_TRUE(r.readHardOwnershipId().isNull());
        }
        if (version <= 23)
        {
            EXPECT_FALSE(r.readBool());  // neighbours are not handle +-1
            // Both links have to be read although their values are not tested, because the colour
            // comes right after them.
            r.readSoftPointerId();
            r.readSoftPointerId();
            EXPECT_EQ(r.readInt16(), colour.colorIndex());  // the index alone
        }
        else
        {
            const std::uint16_t word = std::uint16_t(r.readInt16());
            // The mask keeps the top three bits. Of these only 0x8000 may be set, which announces
            // the 32-bit colour value read next.
            EXPECT_EQ(word & 0xE000, 0x8000);  // a colour value, no book, no transparency
            EXPECT_EQ(std::uint32_t(r.readInt32()), colour.color());
        }
        EXPECT_EQ(r.readDouble(), 1.0);
        EXPECT_EQ(r.readHardPointerId(), m_layerA);
        // The two bits alone stand for ByBlock and no handle follows, so the next bits already
        // belong to the plot style.
        EXPECT_FALSE(r.readBool());  // linetype ByBlock: false, true
        EXPECT_TRUE(r.readBool());
        EXPECT_TRUE(r.readBool());   // plot style type 1: true, false
        EXPECT_FALSE(r.readBool());
        EXPECT_EQ(r.readInt16(), 0);  // visible
        // One byte holds the index of the lineweight and not its value; the table test further
        // down has the same pair, -1 and 29.
        EXPECT_EQ(r.readUInt8(), 29);  // lineweight ByLayer
    }
}

TEST_F(CommonDataTest, FileReadReportsAndReplacesMissingLayerAndLinetype)
{
    WzDbEntityPtr src = newEntity(m_pDb->impl()->m_filedPaperSpaceBlockId);
    src->setLayer(m_layerA);
    src->setLinetype(m_dashed);
    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::FileFiler, 23, m_pDb.get());
    w.openWrite(bytes);
    src->writeDwgFields(&w);
    w.closeWrite();
    // The records go away before the read.
    WzDbObjectPtr pLayer = m_layerA.openOrThrow(WzDb::kForWrite);
    pLayer->erase();
    // Letting go of the layer ends its opening for write before the read looks it up. The linetype
    // below is held by a temporary that goes at the end of its own statement.
    pLayer.release();
    m_dashed.openOrThrow(WzDb::kForWrite)->erase();

    WzSmartPtr<AuditController> pController = WzRxObjectImpl<AuditController>::createObject();
    WzDbAuditInfo audit;
    pController->setAuditInfo(&audit);
    WzDbEntityPtr dst = newEntity(m_otherOwner);
    KindDwgFiler r(WzDbFiler::FileFiler, 23, m_pDb.get());
    // The audit reaches the read through the filer's controller, so it has to be attached before
    // readDwgFields for the two errors to be counted.
    r.m_pController = pController.get();
    r.openRead(bytes);
    ASSERT_EQ(dst->readDwgFields(&r), eOk);
    // The owner comes from the stream, although the target was created under another one; losing
    // layer and linetype does not disturb the other fields.
    EXPECT_EQ(dst->ownerId(), m_pDb->impl()->m_filedPaperSpaceBlockId);
    EXPECT_EQ(dst->layerId(), m_pDb->impl()->m_layerZeroId);
    EXPECT_EQ(dst->linetypeId(), m_pDb->byLayerLinetypeId());
    // One error for the layer and one for the linetype, each counted as repaired because a
    // replacement was put in: layer "0" and ByLayer.
    EXPECT_EQ(audit.errorCount(), 2);
    EXPECT_EQ(audit.fixCount(), 2);
}

// A stream of one part (no handle part of its own) of each kind: the file
// kind writes the live ids only, and their count before them, so that the
// reader, which takes the count first, reads them back (duplicates dropped);
// the other kinds keep every id.
TEST_F(CommonDataTest, ReactorArraysByFilerKind)
{
    WzDbEntityPtr src = newEntity(m_otherOwner);
    const WzDbObjectId r1 = addClosed(), r2 = addClosed(), gone = addClosed();
    src->addPersistentReactor(r1);
    src->addPersistentReactor(r2);
    // A reference to the entity's own array. Appending to it directly puts in a duplicate, a null
    // id and an id erased afterwards, without passing through addPersistentReactor.
    WzDbObjectIdArray& reactors = WzDbObjectImpl::getImpl(src.get())->m_persistentReactors;
    reactors.append(r1);  // a duplicate
    reactors.append(WzDbObjectId());
    reactors.append(gone);
    gone.openOrThrow(WzDb::kForWrite)->erase();
    for (WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::UndoFiler})
    {
        WzUInt8Array bytes;
        KindDwgFiler w(kind, 33, m_pDb.get());
        w.openWrite(bytes);
        w.writeSoftPointerIdArray(reactors);
        w.writeInt32(77);  // what follows the array stays in place
        w.closeWrite();
        KindDwgFiler r(kind, 33, m_pDb.get());
        r.openRead(bytes);
        WzDbObjectIdArray ids;
        r.readSoftPointerIdArray(ids, true);
        if (kind == WzDbFiler::FileFiler)
        {
            // Of the five entries r1, r2, r1, null and gone, three are live and get written;
            // dropping the repeated r1 on reading leaves two, in their first order.
            ASSERT_EQ(ids.length(), 2u);
            EXPECT_EQ(ids[0], r1);
            EXPECT_EQ(ids[1], r2);
        }
        else
        {
            EXPECT_EQ(ids.length(), 5u);
        }
        // This value is found only if the count written agrees with the ids that follow it. A
        // count of five before three ids would make the reader take 77 for part of an id.
        EXPECT_EQ(r.readInt32(), 77);
    }
    // A count the data cannot hold fails instead of claiming memory.
    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::FileFiler, 33, m_pDb.get());
    w.openWrite(bytes);
    // Taken as unsigned, -1 would be more than four thousand million ids.
    w.writeInt32(-1);
    w.closeWrite();
    KindDwgFiler r(WzDbFiler::FileFiler, 33, m_pDb.get());
    r.openRead(bytes);
    WzDbObjectIdArray ids;
    EXPECT_EQ(thrownCode([&] { r.readSoftPointerIdArray(ids, true); }), eObjectImproperlyRead);
}

// The common object data (owner, reactors, extension dictionary, the stored-
// file flag and an undo record's state) through DWG streams of every kind and
// of the releases where the form changes, and DXF group filers of file and
// bag kind: read back, field by field, as far as each filer carries it.
TEST_F(CommonDataTest, ObjectBaseFieldsThroughEveryFilerKind)
{
    struct Case
    {
        const char* name;
        bool dwg;
        WzDbFiler::Kind kind;
        int version;
    };
    const Case cases[] = {
        {"R14 file stream", true, WzDbFiler::FileFiler, 21},
        {"2004 file stream", true, WzDbFiler::FileFiler, 25},
        {"2013 file stream", true, WzDbFiler::FileFiler, 31},
        {"2018 file stream", true, WzDbFiler::FileFiler, 33},
        {"copy-kind stream", true, WzDbFiler::CopyFiler, 33},
        {"undo-kind stream", true, WzDbFiler::UndoFiler, 33},
        {"page-kind stream", true, WzDbFiler::PageFiler, 21},
        {"deep-clone stream", true, WzDbFiler::DeepCloneFiler, 33},
        {"wblock-clone stream", true, WzDbFiler::WblockCloneFiler, 33},
        {"id-filer stream", true, WzDbFiler::IdFiler, 33},
        {"2018 DXF groups", false, WzDbFiler::FileFiler, 33},
        {"bag groups", false, WzDbFiler::BagFiler, 33},
    };
    auto idText = [](const WzDbObjectId& id) {
        return id.isNull() ? std::string("null") : std::to_string(id.handleRef().value());
    };
    const WzDbObjectId reactorA = addClosed(), reactorB = addClosed();
    // Puts the compared fields into one string, with "-" for a field that the filer does not
    // carry. Source and target then agree where a difference is expected, and a mismatch prints
    // all fields at once.
    auto state = [&](const WzDbObject* p, const Case& c) {
        const WzDbObjectImpl* q = WzDbObjectImpl::getImpl(p);
        std::string s = c.kind == WzDbFiler::CopyFiler ? "-" : idText(p->ownerId());
        for (const WzDbObjectId& id : q->m_persistentReactors) s += "," + idText(id);
        s += "," + idText(q->m_extDictId);
        // The stored-file flag goes by release, for every kind.
        s += c.dwg && c.version >= 31
                 ? std::to_string(q->isSet(WzDbObjectImpl::kStoredFileFlag))
                 : std::string("-");
        s += c.kind == WzDbFiler::UndoFiler ? std::to_string(q->isSet(WzDbObjectImpl::kAppendUndo)) : std::string("-");
        return s;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzDbEntityPtr src = newEntity(m_otherOwner);
        // Reactors in every kind: a file stream of one part reads them back
        // too (their count comes before them).
        src->addPersistentReactor(reactorA);
        src->addPersistentReactor(reactorB);
        WzDbObjectImpl* pSrc = WzDbObjectImpl::getImpl(src.get());
        // The id is stored directly, so neither a dictionary object nor its usual creation is
        // involved.
        pSrc->m_extDictId = addClosed();  // any object stands for the dictionary
        pSrc->setFlags(WzDbObjectImpl::kStoredFileFlag | WzDbObjectImpl::kAppendUndo);

        // The target begins under model space and without reactors, dictionary or flags set by
        // this test, so what agrees afterwards came through the filer.
        WzDbEntityPtr dst = newEntity(m_pDb->impl()->m_modelSpaceId);
        WzResult result = eOk;
        if (c.dwg)
        {
            WzUInt8Array bytes;
            KindDwgFiler w(c.kind, c.version, m_pDb.get());
            w.openWrite(bytes);
            // The qualified name switches off virtual dispatch. The entity's own override does not
            // run, and the stream holds the data of the base class alone; the read below must be
            // qualified in the same way.
            src->WzDbObject::writeDwgFields(&w);
            w.closeWrite();
            KindDwgFiler r(c.kind, c.version, m_pDb.get());
            r.openRead(bytes);
            result = dst->WzDbObject::readDwgFields(&r);
            EXPECT_LT(r.bitsLeft(), 8u);
        }
        else
        {
            WzDxfGroupFiler f;
            f.setDatabase(m_pDb.get());
            f.setKind(c.kind);
            f.setFileVersion(c.version);
            src->WzDbObject::writeDxfFields(&f);
            ASSERT_FALSE(f.codes().isEmpty());
            EXPECT_EQ(f.codes()[0], 5);  // the handle first
            // Writing and reading use the same filer, so it has to go back to the first group
            // before the read.
            f.rewind();
            result = dst->WzDbObject::readDxfFields(&f);
        }
        EXPECT_EQ(result, eOk);
        EXPECT_EQ(state(dst.get(), c), state(src.get(), c));
    }
}

// --- DXF ----------------------------------------------------------------------------------

TEST_F(CommonDataTest, DxfGroupsOfTheCommonEntityData)
{
    WzDbEntityPtr src = newEntity(m_pDb->impl()->m_filedPaperSpaceBlockId);
    src->setLayer(m_layerA);
    src->setLinetype(m_pDb->impl()->m_linetypeContinuousId);
    src->setColorIndex(3);
    src->setLinetypeScale(2.0);
    src->setLineWeight(211);
    src->setPlotStyleName(1, WzDbObjectId());
    src->setVisibility(1);
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    src->writeDxfFields(&f);
    std::vector<int> codes;
    // Copied into a standard vector so that the comparison below can be made in one step and
    // prints both lists when it fails.
    for (int c : f.codes()) codes.push_back(c);
    // The order counts as well as the content: handle, owner, subclass marker, paper space flag,
    // layer, linetype, colour, visibility, linetype scale, lineweight and plot style type. No 420
    // appears because the colour was given as an index.
    EXPECT_EQ(codes, (std::vector<int>{5, 330, 100, 67, 8, 6, 62, 60, 48, 370, 380}));

    // Read back into an entity of model space: 67 moves it to paper space.
    WzDbEntityPtr dst = newEntity(m_pDb->impl()->m_modelSpaceId);
    f.rewind();
    ASSERT_EQ(dst->readDxfFields(&f), eOk);
    EXPECT_EQ(dst->ownerId(), m_pDb->impl()->m_filedPaperSpaceBlockId);
    EXPECT_EQ(dst->layerId(), m_layerA);
    EXPECT_EQ(dst->linetypeId(), m_pDb->impl()->m_linetypeContinuousId);
    EXPECT_EQ(dst->colorIndex(), 3);
    EXPECT_EQ(dst->linetypeScale(), 2.0);
    EXPECT_EQ(dst->lineWeight(), 211);
    EXPECT_EQ(dst->plotStyleNameType(), 1);
    EXPECT_EQ(dst->visibility(), 1);

    // R12 form and versions before R2000: upper-case names, no 370.
    WzDxfGroupFiler r12;
    r12.setDatabase(m_pDb.get());
    r12.setFileVersion(16);
    src->writeDxfFieldsR12(&r12);
    ASSERT_EQ(r12.codes().length(), 5u);
    EXPECT_EQ(r12.groups()[3]->stringValue(), WzString(u"CONTINUOUS"));
}

// Every field of the common entity data away from its default, filed through
// DWG streams of every kind and of the releases where the file form changes,
// DXF group filers of file and bag kind across releases, and the R12 writer:
// the entity read back holds, field by field, what that filer carries, and
// what it does not carry as a read leaves it.
TEST_F(CommonDataTest, EntityBaseFieldsThroughEveryFilerKind)
{
    enum Form { kDwg, kDxf, kR12 };
    struct Case
    {
        const char* name;
        Form form;
        WzDbFiler::Kind kind;
        int version;
    };
    // Some in-memory kinds run at old versions on purpose, the undo kind at 21 and the deep clone
    // kind at 23. They have to keep fields that a file of the same version would lose.
    const Case cases[] = {
        {"R13 file stream", kDwg, WzDbFiler::FileFiler, 19},
        {"R14 file stream", kDwg, WzDbFiler::FileFiler, 21},
        {"2000 file stream", kDwg, WzDbFiler::FileFiler, 23},
        {"2004 file stream", kDwg, WzDbFiler::FileFiler, 25},
        {"2007 file stream", kDwg, WzDbFiler::FileFiler, 27},
        {"2010 file stream", kDwg, WzDbFiler::FileFiler, 29},
        {"2018 file stream", kDwg, WzDbFiler::FileFiler, 33},
        {"copy-kind stream", kDwg, WzDbFiler::CopyFiler, 33},
        {"undo-kind stream", kDwg, WzDbFiler::UndoFiler, 21},
        {"page-kind stream", kDwg, WzDbFiler::PageFiler, 33},
        {"deep-clone stream", kDwg, WzDbFiler::DeepCloneFiler, 23},
        {"id-filer stream", kDwg, WzDbFiler::IdFiler, 33},
        {"R14 DXF groups", kDxf, WzDbFiler::FileFiler, 21},
        {"2000 DXF groups", kDxf, WzDbFiler::FileFiler, 23},
        {"2004 DXF groups", kDxf, WzDbFiler::FileFiler, 25},
        {"2018 DXF groups", kDxf, WzDbFiler::FileFiler, 33},
        {"bag groups", kDxf, WzDbFiler::BagFiler, 33},
        {"R12 groups", kR12, WzDbFiler::FileFiler, 16},
    };
    WzDbDatabaseImpl* pDbImpl = m_pDb->impl();
    const WzDbObjectId paperSpace = pDbImpl->m_filedPaperSpaceBlockId, modelSpace = pDbImpl->m_modelSpaceId;
    WzCmColor colour;
    colour.setRGB(200, 100, 7);
    auto idText = [](const WzDbObjectId& id) {
        return id.isNull() ? std::string("null") : std::to_string(id.handleRef().value());
    };
    // The fields as they are (null case), or as a read through the case
    // leaves an entity of model space on layer "0".
    auto state = [&](const WzDbEntity* p, const Case* c) {
        const WzDbEntityImpl* q = implOf(p);
        const bool dwg = !c || c->form == kDwg, file = !c || c->kind == WzDbFiler::FileFiler;
        const bool r12 = c && c->form == kR12;
        const int v = c ? c->version : 33;
        // Since when a form carries a field: files by release, the
        // in-memory kinds always; R12 only space, layer, linetype and index.
        auto carries = [&](int since, bool inDxf = true) {
            return !r12 && (dwg ? !file || v >= since : inDxf && v >= since);
        };
        std::string s;
        s += c && c->kind == WzDbFiler::CopyFiler ? "-" : p->ownerId() == paperSpace ? "paper" : "other";
        s += "," + idText(p->layerId()) + "," + idText(p->linetypeId());
        char text[96];
        // Seventeen significant digits are enough to tell any two doubles apart, so comparing the
        // text is as strict as comparing the values.
        std::snprintf(text, sizeof text, ",%.17g,%d,", carries(0) ? q->m_linetypeScale : 1.0,
                      r12 ? 0 : p->visibility());
        s += text;
        // The colour: its index alone before 2004 and in R12.
        const bool trueColour = carries(25);
        std::snprintf(text, sizeof text, "%08x,%08x,%d,", trueColour ? p->color().color() : 0u,
                      trueColour ? p->transparency() : 0u, p->colorIndex());
        s += text;
        s += carries(23) ? std::to_string(p->lineWeight()) + "," + std::to_string(q->m_plotStyleNameType) + "," +
                               idText(q->m_plotStyleNameId)
                         : std::string("-");
        s += carries(27) ? "," + std::to_string(p->castShadows()) + std::to_string(p->receiveShadows()) + "," +
                               idText(q->m_materialId)
                         : std::string(",-");
        // DXF reads 348 but writes no visual style.
        s += carries(29, false) ? "," + idText(q->visualStyleId(1)) : std::string(",-");
        return s;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzDbEntityPtr src = newEntity(paperSpace);
        src->setLayer(m_layerA);
        src->setLinetype(m_dashed);
        src->setColor(colour);
        src->setTransparency(0x02000040);
        src->setLinetypeScale(0.375);
        src->setLineWeight(53);
        src->setCastShadows(false);
        src->setVisibility(1);
        // Plot style, material and visual style are set on the implementation, past the public
        // setters, so any id can serve as a value without being an object of the right class.
        WzDbEntityImpl* pSrc = implOf(src.get());
        pSrc->m_plotStyleNameType = 3;
        pSrc->m_plotStyleNameId = m_otherOwner;  // any id of the database
        pSrc->m_materialId = m_hidden;
        pSrc->setVisualStyleId(1, m_layerA);

        WzDbEntityPtr dst = newEntity(modelSpace);
        WzResult result = eOk;
        if (c.form == kDwg)
        {
            WzUInt8Array bytes;
            KindDwgFiler w(c.kind, c.version, m_pDb.get());
            w.openWrite(bytes);
            src->writeDwgFields(&w);
            w.closeWrite();
            KindDwgFiler r(c.kind, c.version, m_pDb.get());
            r.openRead(bytes);
            result = dst->readDwgFields(&r);
            EXPECT_LT(r.bitsLeft(), 8u);
        }
        else
        {
            WzDxfGroupFiler f;
            f.setDatabase(m_pDb.get());
            f.setKind(c.kind);
            f.setFileVersion(c.version);
            if (c.form == kR12)
                src->writeDxfFieldsR12(&f);
            else
                src->writeDxfFields(&f);
            f.rewind();
            result = c.form == kR12 ? dst->readDxfFieldsR12(&f) : dst->readDxfFields(&f);
        }
        EXPECT_EQ(result, eOk);
        EXPECT_EQ(state(dst.get(), &c), state(src.get(), &c));
    }
}

TEST_F(CommonDataTest, DxfLayerNamesTrimmedOrResolvedLater)
{
    struct Case
    {
        const char16_t* name;
        const char16_t* expected;  // layer name after the read
    };
    // Surrounding blanks are trimmed and an empty name falls back to "0". "NewLayer" has no record
    // yet and gets one, "*Hidden" names an existing record and is taken.
    const Case cases[] = {{u" Walls ", u"Walls"}, {u"", u"0"}, {u"NewLayer", u"NewLayer"}, {u"*Hidden", u"*Hidden"},
                          {u"*Missing", u"0"}};  // made by the resolver, refused as hidden
    for (const Case& c : cases)
    {
        WzDbEntityPtr dst = newEntity(m_otherOwner);
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.writeString(8, WzString(c.name));
        f.writeInt16(370, 0);
        f.writeString(0, WzString(u"LINE"));
        WzDbEntityImpl* pImpl = implOf(dst.get());
        // Each group is handed to the reader one at a time, the closing group 0 included, so the
        // reader also has to cope with a code that is not its own.
        while (!f.isAtEndOfData())
        {
            const int code = f.nextGroupCode();
            pImpl->readDxfGroup(dst.get(), &f, code, nullptr);
        }
        EXPECT_EQ(dst->layerName(), WzString(c.expected)) << WzString(c.name).ansiChars();
        // The lineweight follows the layer name in the stream; reading it correctly shows that a
        // name still to be resolved does not hold up the groups behind it.
        EXPECT_EQ(dst->lineWeight(), 0);
    }
    // The missing layer was made once.
    EXPECT_FALSE(findSymbolRecord(m_pDb->layerTableId(), WzString(u"NewLayer")).isNull());
}

TEST_F(CommonDataTest, LineweightTableOfDxf)
{
    struct Case
    {
        int value;
        int index;
    };
    // Positive values are hundredths of a millimetre, and 211 is the last one at index 23.
    // ByLayer, ByBlock and the default, -1 to -3, come after a gap at 29 to 31. A width such as 12
    // that is not in the table gives 255 rather than its nearest neighbour.
    const Case cases[] = {{0, 0}, {211, 23}, {-1, 29}, {-2, 30}, {-3, 31}, {12, 255}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(indexFromLineweight(c.value), c.index) << c.value;
    }
}

TEST_F(CommonDataTest, PropertyRulesOfTheEntityRecord)
{
    WzDbEntityPtr p = newEntity(m_otherOwner);
    // Unset values read back through the database.
    EXPECT_EQ(p->layerName(), WzString(u"0"));
    EXPECT_EQ(p->linetypeName(), WzString(u"ByLayer"));
    EXPECT_EQ(p->lineWeight(), -1);
    EXPECT_TRUE(p->castShadows());
    EXPECT_EQ(p->visibility(), 0);
    // Index 1 is accepted elsewhere in these tests; 3 is past the range and is answered with a
    // returned code, not an exception.
    EXPECT_EQ(p->setVisualStyle(m_layerA, 3), eInvalidIndex);
    // A hidden layer is turned down and the entity stays on its old layer. With both flags set the
    // same id is accepted.
    EXPECT_EQ(p->setLayer(m_hidden), 448);
    EXPECT_EQ(p->layerName(), WzString(u"0"));
    EXPECT_EQ(p->setLayer(m_hidden, true, true), eOk);
    EXPECT_EQ(p->setLayer(WzString(u"nothing")), eKeyNotFound);
    // Unknown names are reported in two ways: setLayer returns its error, while setLinetype
    // throws, so a caller has to be ready for both.
    EXPECT_EQ(thrownCode([&] { p->setLinetype(WzString(u"nothing")); }), eInvalidSymbolTableName);
    EXPECT_EQ(thrownCode([&] { p->setColorIndex(258); }), eInvalidInput);
    // A colour-book id that opens no colour object leaves the entity colour.
    p->setColorIndex(5);
    // The id is put in directly and belongs to a layer. color() has to notice that it does not
    // open as a colour and fall back to the index 5.
    implOf(p.get())->m_colorBookColorId = m_layerA;
    EXPECT_EQ(p->color().colorIndex(), 5);
}
} // namespace common_data_test

namespace common_data_test
{
TEST_F(CommonDataTest, ValidateNormalScalesNormalisesOrReplaces)
{
    struct Case
    {
        WzGeVector3d given;
        WzGeVector3d expected;
        int errors;  // with an id and an audit
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Zero and NaN vectors become the z axis, as they have no direction. (3, 4, 0) has length 5
    // and gives (0.6, 0.8, 0). The x of 1e-9 changes the length by about 5e-19, so that vector
    // counts as a unit vector and stays. Squaring 1e300 overflows a double, so that case passes
    // only if the length is not taken from plain squares.
    const Case cases[] = {
        {WzGeVector3d(0, 0, 2), WzGeVector3d(0, 0, 1), 1},
        {WzGeVector3d(0, 0, 0), WzGeVector3d(0, 0, 1), 1},
        {WzGeVector3d(0, 0, 1), WzGeVector3d(0, 0, 1), 0},
        {WzGeVector3d(1e-9, 0, 1), WzGeVector3d(1e-9, 0, 1), 0},
        {WzGeVector3d(3, 4, 0), WzGeVector3d(0.6, 0.8, 0), 1},
        {WzGeVector3d(-0.3, 0.2, -0.1), WzGeVector3d(-0.3, 0.2, -0.1) / std::sqrt(0.14), 1},
        {WzGeVector3d(nan, 0, 1), WzGeVector3d(0, 0, 1), 1},
        {WzGeVector3d(1e300, -1e300, 0), WzGeVector3d(1 / std::sqrt(2.0), -1 / std::sqrt(2.0), 0), 1},
    };
    const WzDbObjectId id = addClosed();
    for (const Case& c : cases)
    {
        WzDbAuditInfo audit;
        audit.setFixErrors(true);
        WzGeVector3d out;
        validateNormal(out, c.given, &audit, &id);
        // The tolerance is well below 1e-9, so a small x that was rounded away would still be
        // noticed.
        EXPECT_NEAR(out.x, c.expected.x, 1e-12);
        EXPECT_NEAR(out.y, c.expected.y, 1e-12);
        EXPECT_NEAR(out.z, c.expected.z, 1e-12);
        EXPECT_EQ(audit.errorCount(), c.errors);
        EXPECT_EQ(audit.fixCount(), c.errors);
        // Without an id nothing is reported.
        WzDbAuditInfo silent;
        // The same inputs, valid or not, must leave the audit at zero when there is no object to
        // name in a report.
        validateNormal(out, c.given, &silent, nullptr);
        EXPECT_EQ(silent.errorCount(), 0);
    }
}
} // namespace common_data_test

namespace common_data_test
{
TEST_F(CommonDataTest, ApplyDatabaseDefaultsTakesTheCurrentValues)
{
    WzDbDatabaseImpl* pDbImpl = m_pDb->impl();
    pDbImpl->m_CLAYER = m_layerA;
    pDbImpl->m_CELTYPE = m_dashed;
    pDbImpl->m_CECOLOR.setColorIndex(4);
    pDbImpl->m_CELTSCALE = 3.0;
    pDbImpl->m_CELWEIGHT = 211;
    // The value 2 leaves receiving on and turns casting off, as the two checks below show.
    pDbImpl->m_CSHADOW = 2;
    pDbImpl->m_CETRANSPARENCY = 0x02000010;
    WzDbEntityPtr p = newEntity(m_otherOwner);
    p->setColorIndex(1);  // given explicitly: kept
    // Visibility is treated differently from the colour: this explicit 1 is overwritten, and the
    // entity is visible again after the call.
    p->setVisibility(1);
    p->applyDatabaseDefaults();
    EXPECT_EQ(p->layerId(), m_layerA);
    EXPECT_EQ(p->linetypeId(), m_dashed);
    EXPECT_EQ(p->colorIndex(), 1);
    EXPECT_EQ(p->linetypeScale(), 3.0);
    EXPECT_EQ(p->lineWeight(), 211);
    EXPECT_EQ(p->visibility(), 0);
    EXPECT_FALSE(p->castShadows());
    EXPECT_TRUE(p->receiveShadows());
    EXPECT_EQ(p->transparency(), 0x02000010u);
    // A colour not given takes CECOLOR.
    WzDbEntityPtr q = newEntity(m_otherOwner);
    // Here the database is passed in, while the call above took it from the entity itself.
    q->applyDatabaseDefaults(m_pDb.get());
    EXPECT_EQ(q->colorIndex(), 4);

    // This entity was never added to a database, so without an argument there is nothing to take
    // the values from.
    WzDbEntityPtr loose(new WzDbEntity(), kWzAttach);
    EXPECT_EQ(thrownCode([&] { loose->applyDatabaseDefaults(); }), eNoDatabase);
    WzDbDatabasePtr other = WzDbDatabase::createObject();
    // An entity that already belongs to a database must not take ids such as the current layer
    // from another one, so the call throws.
    EXPECT_EQ(thrownCode([&] { p->applyDatabaseDefaults(other.get()); }), eWrongDatabase);
}
// The common entity data cut at every byte and with bits flipped, at each
// release of the file form and for the in-memory kinds: every read ends
// with eOk or a WzError, never a crash, a hang or a runaway allocation.
TEST_F(CommonDataTest, EntityBaseRecordsCutOrDamagedAreRefusedCleanly)
{
    struct Case
    {
        WzDbFiler::Kind kind;
        int version;
    };
    const Case cases[] = {
        {WzDbFiler::FileFiler, 19}, {WzDbFiler::FileFiler, 21}, {WzDbFiler::FileFiler, 23},
        {WzDbFiler::FileFiler, 25}, {WzDbFiler::FileFiler, 27}, {WzDbFiler::FileFiler, 29},
        {WzDbFiler::FileFiler, 31}, {WzDbFiler::FileFiler, 33}, {WzDbFiler::CopyFiler, 33},
        {WzDbFiler::UndoFiler, 33}, {WzDbFiler::PageFiler, 33}, {WzDbFiler::DeepCloneFiler, 33},
    };
    WzCmColor colour;
    colour.setRGB(200, 100, 7);
    // One fully filled source serves all cases. The more fields differ from their defaults, the
    // more branches of the reader the cuts and flipped bits can reach.
    WzDbEntityPtr src = newEntity(m_pDb->impl()->m_filedPaperSpaceBlockId);
    src->setLayer(m_layerA);
    src->setLinetype(m_dashed);
    src->setColor(colour);
    src->setTransparency(0x02000040);
    src->setLinetypeScale(0.375);
    src->setLineWeight(53);
    src->setVisibility(1);
    WzDbEntityImpl* pSrc = implOf(src.get());
    pSrc->m_plotStyleNameType = 3;
    pSrc->m_plotStyleNameId = m_otherOwner;
    pSrc->m_materialId = m_hidden;
    pSrc->setVisualStyleId(1, m_layerA);
    // A single byte of graphics is enough to bring the length and the data of that part into the
    // stream.
    pSrc->editRare().m_graphicsData.append(std::uint8_t(7));
    std::uint32_t seed = 1;
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same sequence on
    // every run, so a failure can be repeated. The first value is 1103527590.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    int refused = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " version " << c.version);
        WzUInt8Array bytes;
        KindDwgFiler w(c.kind, c.version, m_pDb.get());
        w.openWrite(bytes);
        src->writeDwgFields(&w);
        w.closeWrite();
        auto readBack = [&](const WzUInt8Array& in) {
            WzDbEntityPtr dst = newEntity(m_pDb->impl()->m_modelSpaceId);
            KindDwgFiler r(c.kind, c.version, m_pDb.get());
            r.openRead(in);
            // Damaged data may still form a valid record, so a normal return is accepted and its
            // code ignored. Catching WzError alone lets any other exception escape and fail the
            // test.
            try
            {
                dst->readDwgFields(&r);
            }
            catch (const WzError&)
            {
                ++refused;
            }
            // The target is in the shared database and each stream creates a new one; erasing it
            // keeps half-read entities from staying behind as live objects.
            dst->erase();
        };
        // Starts with an empty stream and ends one byte short of the full record.
        for (std::uint32_t n = 0; n < bytes.length(); ++n)
        {
            WzUInt8Array cut;
            cut.insertRange(cut.end(), bytes.asArrayPtr(), bytes.asArrayPtr() + n);
            readBack(cut);
        }
        for (int i = 0; i < 200; ++i)
        {
            WzUInt8Array damaged = bytes;
            for (int f = 0; f < 3; ++f)
            {
                const std::uint32_t bit = next() % (damaged.length() * 8);
                // Bits count from the high end of each byte: bit 10 is in byte 1 with the mask
                // 0x20. If the same bit is drawn twice in a round, the second flip undoes the
                // first.
                damaged[bit / 8] = std::uint8_t(damaged[bit / 8] ^ (0x80u >> (bit % 8)));
            }
            readBack(damaged);
        }
    }
    // Guards the test itself: if no stream were refused, the cuts would not be reaching the
    // reader.
    EXPECT_GT(refused, 0);
}

// DXF groups of the common data repeated, out of order and with values of
// the wrong type or out of range: the read takes them without a crash and
// the last of a repeated group wins.
TEST_F(CommonDataTest, EntityBaseDxfGroupsRepeatedOrHostile)
{
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    f.setKind(WzDbFiler::FileFiler);
    f.setFileVersion(33);
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbEntity")));
    // Both lineweights are outside the table. Their result is not compared; they are here to show
    // that the read goes on.
    f.append(WzResBuf::newInt16Buffer(370, 32767));
    f.append(WzResBuf::newInt16Buffer(370, -32768));
    f.append(WzResBuf::newInt32Buffer(420, -1));
    f.append(WzResBuf::newStringBuffer(430, WzString(u"")));
    f.append(WzResBuf::newStringBuffer(430, WzString(u"$")));
    f.append(WzResBuf::newInt16Buffer(62, -32768));
    // This index comes after the extreme one and also after a 420 and two 430 groups, and it is
    // the one the entity reports.
    f.append(WzResBuf::newInt16Buffer(62, 3));
    f.append(WzResBuf::newStringBuffer(8, WzString(u"")));
    f.append(WzResBuf::newStringBuffer(8, WzString(u"Walls")));
    f.append(WzResBuf::newStringBuffer(6, WzString(u"")));
    // No linetype has a name of 5000 characters, so the entity ends up with ByLayer.
    f.append(WzResBuf::newStringBuffer(6, WzString(std::u16string(5000, u'x').c_str())));
    f.append(WzResBuf::newDoubleBuffer(48, std::numeric_limits<double>::infinity()));
    // Neither infinity nor NaN is usable as a scale, so the last value does not win here and the
    // default 1.0 stays.
    f.append(WzResBuf::newDoubleBuffer(48, std::numeric_limits<double>::quiet_NaN()));
    f.append(WzResBuf::newInt32Buffer(440, -1));
    // A byte count for graphics of almost 2 GB with no data group behind it; the read must not
    // reserve that much on its word.
    f.append(WzResBuf::newInt32Buffer(92, 0x7FFFFFFF));
    f.append(WzResBuf::newInt16Buffer(380, -1));
    // Any value other than 0 is outside the usual pair, and 7 reads as 1, invisible.
    f.append(WzResBuf::newInt16Buffer(60, 7));
    f.append(WzResBuf::newInt16Buffer(67, 1));
    f.append(WzResBuf::newInt16Buffer(67, 0));
    WzDbEntityPtr dst = newEntity(m_pDb->impl()->m_modelSpaceId);
    f.rewind();
    EXPECT_EQ(dst->readDxfFields(&f), eOk);
    EXPECT_EQ(dst->layerId(), m_layerA);
    EXPECT_EQ(dst->colorIndex(), 3);
    EXPECT_EQ(dst->linetypeScale(), 1.0);
    EXPECT_EQ(dst->linetypeId(), m_pDb->byLayerLinetypeId());
    EXPECT_EQ(dst->visibility(), 1);
    EXPECT_EQ(dst->ownerId(), m_pDb->impl()->m_modelSpaceId);
    // The transparency is kept as the raw 32 bits of -1, without being checked for meaning.
    EXPECT_EQ(implOf(dst.get())->m_transparency, 0xFFFFFFFFu);
}


// The R12 writer finds the space through the owner chain: an entity under
// another entity of paper space hears 67, one whose chain loops or ends
// without a space block hears none, and the walk ends.
TEST_F(CommonDataTest, R12SpaceThroughOwnerChains)
{
    const WzDbObjectId paperSpace = m_pDb->impl()->m_filedPaperSpaceBlockId;
    // Returns the value of the first 67 group, or -1 if there is none, which keeps a missing group
    // apart from one that holds 0.
    auto spaceGroup = [&](const WzDbEntityPtr& p) {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(16);
        p->writeDxfFieldsR12(&f);
        for (const WzResBufPtr& g : f.groups())
            if (g->typeCode() == 67) return int(g->int16Value());
        return -1;
    };
    WzDbEntityPtr outer = newEntity(paperSpace);
    // Paper space is two steps up: the direct owner is an entity and not a block, so looking at
    // one owner would not find it.
    WzDbEntityPtr inner = newEntity(outer->objectId());
    EXPECT_EQ(spaceGroup(inner), 1);
    // A loop of two owners, and an entity that owns itself.
    const WzDbObjectId a = addClosed(), b = addClosed(a);
    a.openOrThrow(WzDb::kForWrite)->setOwnerId(b);
    // This entity hangs on the loop without being part of it. The walk goes a, b, a, b and never
    // returns to its start, so comparing with the starting object would not end it. The self-owned
    // entity below is the case where that would do.
    WzDbEntityPtr looped = newEntity(a);
    EXPECT_EQ(spaceGroup(looped), -1);
    WzDbEntityPtr self = newEntity(m_otherOwner);
    self->setOwnerId(self->objectId());
    EXPECT_EQ(spaceGroup(self), -1);
}

// The in-memory form's graphics count claims more bytes than the stream
// holds (up to 2^32 - 1): the read fails at the end of the data instead of
// sizing a buffer to the count.
TEST_F(CommonDataTest, InMemoryGraphicsCountBeyondTheData)
{
    // 4 is the number of bytes really written and 5 is one more. The two large counts are the
    // highest signed value and the one that turns into -1 when stored as a signed integer.
    for (const std::uint32_t count : {4u, 5u, 0x7FFFFFFFu, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(count);
        WzDbEntityPtr src = newEntity(m_otherOwner);
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::CopyFiler, 33, m_pDb.get());
        w.openWrite(bytes);
        // The base class data comes from the real writer; the entity's own fields are then written
        // by hand in the order of the in-memory form, mostly null ids and zeros, with the scale
        // 1.0 and the lineweight index 29 between them. A change to that form has to be repeated
        // here.
        src->WzDbObject::writeDwgFields(&w);
        w.writeHardPointerId(WzDbObjectId());
        w.writeInt32(0);
        w.writeInt32(0);
        w.writeDouble(1.0);
        for (int i = 0; i < 2; ++i) w.writeHardPointerId(WzDbObjectId());
        w.writeUInt8(0);
        for (int i = 0; i < 5; ++i) w.writeHardPointerId(WzDbObjectId());
        w.writeInt16(0);
        w.writeUInt8(29);
        w.writeUInt8(0);
        w.writeInt32(std::int32_t(count));
        const std::uint8_t some[4] = {1, 2, 3, 4};
        w.writeBytes(some, 4);
        // With the count 5 the reader takes this flag's byte as graphics at best and then has
        // nothing left for the flag itself, so the read still fails.
        w.writeBool(false);  // no context data
        w.closeWrite();
        WzDbEntityPtr dst = newEntity(m_otherOwner);
        KindDwgFiler r(WzDbFiler::CopyFiler, 33, m_pDb.get());
        r.openRead(bytes);
        // The honest count has to succeed. Without this case the other three could fail merely
        // because the hand-written fields do not match the reader.
        if (count == 4)
        {
            EXPECT_EQ(dst->readDwgFields(&r), eOk);
            EXPECT_EQ(implOf(dst.get())->graphicsBytes().length(), 4u);
        }
        else
            EXPECT_NE(thrownCode([&] { dst->readDwgFields(&r); }), eOk);
    }
}
} // namespace common_data_test
