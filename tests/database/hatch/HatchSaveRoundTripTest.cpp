// Hatches saved for older releases: the gradient's round-trip xrecord (short
// and long forms, read back by the load step), the entity colour an older
// release draws with, and before R14 the block reference whose extended
// data rebuild the hatch on a later load, with its boundary objects' groups.

#include "../annotation/PerClassDataFixture.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbLine.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/values/WzResBuf.h"

namespace hatch_save_round_trip_test
{
using per_class_data_test::PerClassDataTest;

// Joins four bytes, lowest first, into a signed number, whatever the byte order of the machine
// running the test: 7B 00 00 00 gives 123. Each byte is widened to 32 unsigned bits before its
// shift, so a byte of 0x80 or more in the top place does not overflow a signed int. The caller
// must make sure that at + 3 lies inside the array.
std::int32_t int32At(const WzArray<std::uint8_t>& bytes, std::uint32_t at)
{
    std::uint32_t v = 0;
    for (unsigned i = 0; i < 4; ++i) v |= std::uint32_t(bytes[at + i]) << (8 * i);
    return std::int32_t(v);
}

// Gathers eight bytes, lowest first, and copies their bits into a double. Nothing is rounded on
// the way, so the tests may compare the result with EXPECT_EQ.
double realAt(const WzArray<std::uint8_t>& bytes, std::uint32_t at)
{
    std::uint64_t v = 0;
    for (unsigned i = 0; i < 8; ++i) v |= std::uint64_t(bytes[at + i]) << (8 * i);
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

// Serves both to fill a gradient and, through color(), to give the packed value expected in the
// record, so the tests need no packed constant of their own.
WzCmColor indexColor(std::uint16_t index)
{
    WzCmColor c;
    c.setColorIndex(index);
    return c;
}

// Gives the tests direct access to the hatch's record, a ready gradient hatch and the data of its
// round-trip xrecord. The tests set and clear fields in the record itself where they want a state
// without going through the hatch's setters.
class HatchSaveRoundTripTest : public PerClassDataTest
{
protected:
    // The cast is unchecked, so the object must be a hatch. A const object still yields a record
    // that can be written.
    static WzDbHatchImpl* rec(const WzDbObject* p) { return static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(p)); }
    // Runs the record's own save step. Format 0 is DWG and 1 is DXF; version 23 is R2000 and 25 is
    // R2004.
    static void decompose(WzDbHatch* p, int format, int version)
    {
        rec(p)->decomposeForSave(p, format, version);
    }
    // Builds a gradient over a 4 by 3 rectangle with colour 5 at 0.0 and colour 2 at 1.0. Angle
    // 0.75, shift 0.25 and tint 0.5 all differ, so two fields swapped in the saved record would
    // show, and each is exact in binary, so equality checks hold.
    WzSmartPtr<WzDbHatch> gradient(const char16_t* name)
    {
        WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
        p->setHatchObjectType(1);
        p->setGradientName(WzString(name));
        const WzCmColor colors[2] = {indexColor(5), indexColor(2)};
        const double values[2] = {0.0, 1.0};
        p->setGradientColors(2, colors, values);
        p->setGradientAngle(0.75);
        rec(p.get())->m_gradientShift = 0.25;
        rec(p.get())->m_gradientTint = 0.5;
        WzArray<WzGePoint2d> square;
        // The first element names std::pair so that the type of the list can be deduced; the bare
        // braces after it could not give it.
        for (const auto& xy : {std::pair{0.0, 0.0}, {4.0, 0.0}, {4.0, 3.0}, {0.0, 3.0}})
            square.append(WzGePoint2d(xy.first, xy.second));
        p->appendLoop(WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline, square, WzArray<double>());
        return p;
    }
    // The data chain of the hatch's "ACAD_XREC_ROUNDTRIP" xrecord; null
    // without one.
    WzResBufPtr roundTripChain(const WzDbHatch* p)
    {
        // A missing extension dictionary is a normal result, not a failure: it gives null just
        // like a dictionary without the entry, where the cast below of a null pointer yields null
        // too.
        if (p->extensionDictionary().isNull()) return nullptr;
        const WzDbObjectPtr pDictObject = p->extensionDictionary().openOrThrow(WzDb::kForRead);
        const auto* pDict = dynamic_cast<const WzDbDictionary*>(pDictObject.get());
        if (!pDict) return nullptr;
        const WzDbObjectPtr pRecord = pDict->openAt(WzString(u"ACAD_XREC_ROUNDTRIP"), WzDb::kForRead);
        const auto* pXrecord = dynamic_cast<const WzDbXrecord*>(pRecord.get());
        return pXrecord ? pXrecord->dataChain() : nullptr;
    }
};

// A gradient saved for R2000 writes its record, takes its first colour, and
// the load step gives back every field. "LINEAR" fits one 123-byte chunk; a
// name of 11 characters or more goes into a second chunk after "Gradient4".
TEST_F(HatchSaveRoundTripTest, GradientRecordInShortAndLongFormReadsBack)
{
    // The names sit on both sides of the limit. INVSPHERIC has 10 letters and takes 116 + 11 = 127
    // bytes, still one chunk; the two names of 11 letters would take 128 and are split.
    struct Case
    {
        const char16_t* name;
        bool longForm;
    };
    for (const Case& c : {Case{u"LINEAR", false}, Case{u"INVCYLINDER", true}, Case{u"INVSPHERICA", true},
                          Case{u"INVSPHERIC", false}})
    {
        SCOPED_TRACE(wztest::narrow(WzString(c.name)));
        WzSmartPtr<WzDbHatch> p = gradient(c.name);
        decompose(p.get(), 0, 23);
        WzDbObjectId replacement;
        // Starts as true so that the check below proves the call wrote false. For R2000 no object
        // is returned either: the hatch itself is saved.
        bool exchange = true;
        EXPECT_FALSE(p->subDecomposeForSave(23, replacement, exchange));
        EXPECT_FALSE(exchange);
        // The hatch was given no colour of its own here; 5 is the first gradient colour.
        EXPECT_EQ(p->colorIndex(), 5);
        const WzResBufPtr pChain = roundTripChain(p.get());
        ASSERT_TRUE(pChain);
        EXPECT_EQ(pChain->typeCode(), 102);
        EXPECT_EQ(wztest::narrow(pChain->stringValue()), "Gradient1");
        ASSERT_TRUE(pChain->next());
        const WzArray<std::uint8_t>& first = pChain->next()->binaryChunkValue();
        // One byte for each letter plus the closing null, so LINEAR counts 7.
        const std::uint32_t nameBytes = std::uint32_t(WzString(c.name).getLength()) + 1;
        if (!c.longForm)
        {
            // In the short form the count of name bytes stands at 112 and the name follows at 116;
            // the first number is the length of the whole chunk, 116 + 7 = 123 for LINEAR.
            ASSERT_EQ(first.length(), 116 + nameBytes);
            EXPECT_EQ(int32At(first, 0), std::int32_t(116 + nameBytes));
            EXPECT_EQ(int32At(first, 4), 2);
            EXPECT_EQ(int32At(first, 112), std::int32_t(nameBytes));
            EXPECT_FALSE(pChain->next()->next());
        }
        else
        {
            // The first chunk of the long form stops at 112, just where the short form has its
            // name count. Its leading number is 88 and not the chunk's length, unlike in the short
            // form and in the second chunk.
            ASSERT_EQ(first.length(), 112u);
            EXPECT_EQ(int32At(first, 0), 88);
            EXPECT_EQ(int32At(first, 4), 3);
            const WzResBufPtr pKey4 = pChain->next()->next();
            ASSERT_TRUE(pKey4 && pKey4->next());
            EXPECT_EQ(wztest::narrow(pKey4->stringValue()), "Gradient4");
            const WzArray<std::uint8_t>& second = pKey4->next()->binaryChunkValue();
            // Three 4-byte numbers come before the name: the chunk's length, 4, and the count of
            // name bytes. INVCYLINDER gives 12 + 12 = 24 bytes, the last of them the closing null.
            ASSERT_EQ(second.length(), 12 + nameBytes);
            EXPECT_EQ(int32At(second, 0), std::int32_t(12 + nameBytes));
            EXPECT_EQ(int32At(second, 4), 4);
            EXPECT_EQ(int32At(second, 8), std::int32_t(nameBytes));
            EXPECT_EQ(second[second.length() - 1], 0u);
        }
        // These offsets hold for both forms, as the split falls behind them. The tint is not
        // looked up by offset; only the read-back further down covers it.
        EXPECT_EQ(realAt(first, 16), 0.75);
        EXPECT_EQ(realAt(first, 24), 0.25);
        EXPECT_EQ(int32At(first, 44), 2);
        EXPECT_EQ(int32At(first, 56), 24);
        // The two colours lie 32 bytes apart, at 64 and 96.
        EXPECT_EQ(std::uint32_t(int32At(first, 64)), indexColor(5).color());
        EXPECT_EQ(std::uint32_t(int32At(first, 96)), indexColor(2).color());

        // Read back by a hatch that lost its gradient.
        WzDbHatchImpl* r = rec(p.get());
        // Each field checked after the restore is cleared first; otherwise a restore that did
        // nothing would pass. The gradient's angle lives in m_patternAngle, so that field is
        // cleared as well.
        r->m_gradientFill = 0;
        r->m_gradientName = WzString();
        r->m_patternAngle = 0.0;
        r->m_gradientShift = r->m_gradientTint = 0.0;
        r->m_gradientColors.setLogicalLength(0);
        r->m_gradientValues.setLogicalLength(0);
        r->restoreGradientFromXrecord(p.get());
        EXPECT_EQ(r->m_gradientFill, 1);
        EXPECT_EQ(wztest::narrow(r->m_gradientName), wztest::narrow(WzString(c.name)));
        EXPECT_EQ(r->m_patternAngle, 0.75);
        EXPECT_EQ(r->m_gradientShift, 0.25);
        EXPECT_EQ(r->m_gradientTint, 0.5);
        // The length is asserted, not just expected, because the next line indexes the array.
        ASSERT_EQ(r->m_gradientColors.length(), 2u);
        EXPECT_EQ(r->m_gradientColors[1].color(), indexColor(2).color());
        ASSERT_EQ(r->m_gradientValues.length(), 2u);
        EXPECT_EQ(r->m_gradientValues[1], 1.0);
    }
}

// Up to R2000 a true colour is saved as its nearest index in a DWG with
// SAVEROUNDTRIP on; with it off, in DXF, and from R2004 on it stays. A
// gradient without colours cannot be saved for R2000.
TEST_F(HatchSaveRoundTripTest, TrueColourGoesToItsNearestIndexForOlderDwg)
{
    // One save: the target format and version, the SAVEROUNDTRIP setting, and whether the colour
    // should end up as an index.
    struct Case
    {
        int format;
        int version;
        bool roundTrip;
        bool indexed;
    };
    // The first case is the base, and the next three each change one thing from it: the setting,
    // the format, the version. The last goes to an older version, where the index is used again.
    for (const Case& c : {Case{0, 23, true, true}, Case{0, 23, false, false}, Case{1, 23, true, false},
                          Case{0, 25, true, false}, Case{0, 19, true, true}})
    {
        SCOPED_TRACE(c.version * 10 + c.format);
        m_services.setSAVEROUNDTRIP(c.roundTrip);
        WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
        p->setPattern(WzDbHatch::kPreDefined, WzString(u"SOLID"));
        WzCmColor red;
        // Close to pure red but not equal to it, so index 1 can come only from a search for the
        // nearest colour, not from an exact match.
        red.setRGB(250, 2, 3);
        p->setColor(red);
        decompose(p.get(), c.format, c.version);
        EXPECT_EQ(p->color().colorMethod(), c.indexed ? WzCmEntityColor::kByACI : WzCmEntityColor::kByColor);
        if (c.indexed)
        {
            EXPECT_EQ(p->colorIndex(), 1);
        }
    }
    // The last case already left the setting on; setting it here keeps the next part independent
    // of the order of the cases.
    m_services.setSAVEROUNDTRIP(true);
    WzSmartPtr<WzDbHatch> p = gradient(u"LINEAR");
    // Only the colours are emptied; the two values stay in place.
    rec(p.get())->m_gradientColors.setLogicalLength(0);
    EXPECT_EQ(wztest::thrownCode([&] { decompose(p.get(), 0, 23); }), eInvalidIndex);
    // With a single colour the gradient is still refused, this time through subDecomposeForSave
    // called directly.
    rec(p.get())->m_gradientColors.append(indexColor(1));
    WzDbObjectId replacement;
    bool exchange = true;
    EXPECT_EQ(wztest::thrownCode([&] { p->subDecomposeForSave(23, replacement, exchange); }), eInvalidIndex);
}

// Before R14 a block reference in a new anonymous block stands for the
// hatch; its extended data rebuild a hatch equal to the one saved. The
// boundary lines name the hatch in their "ASC_BOUNDS" groups (one already
// had a group: only the handle is added) and no longer hold it as reactor.
TEST_F(HatchSaveRoundTripTest, OlderThanR14AReferenceStandsForTheHatchAndRebuildsIt)
{
    // The left line starts without extended data and the right one with a group already in place,
    // so the save has to create a group for one and extend the other.
    WzSmartPtr<WzDbLine> pLeft = resident<WzDbLine>();
    WzSmartPtr<WzDbLine> pRight = resident<WzDbLine>();
    {
        // A group from another hatch, and an unrelated block after it.
        const WzResBufPtr pData = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
        // The end of the chain. It is a bare pointer, so add relies on the chain keeping each node
        // once the temporary pointer is gone.
        WzResBuf* pLast = pData.get();
        auto add = [&](const WzResBufPtr& p) {
            pLast->setNextBuffer(p.get());
            pLast = p.get();
        };
        add(WzResBuf::newStringBuffer(1000, WzString(u"ASC_BOUNDS")));
        add(WzResBuf::newStringBuffer(1002, WzString(u"{")));
        add(WzResBuf::newInt16Buffer(1070, 19));
        WzResBufPtr pOther = WzResBuf::newBuffer(1005);
        // Stands for the other hatch. It must still come first in the group after the save, before
        // the new handle.
        pOther->setHandleValue(0x77);
        add(pOther);
        add(WzResBuf::newStringBuffer(1002, WzString(u"}")));
        // An item behind the closing brace shows that the new handle goes inside the group and
        // that what follows is kept.
        add(WzResBuf::newStringBuffer(1000, WzString(u"OTHER")));
        pRight->setXData(pData.get());
    }
    WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
    p->setPattern(WzDbHatch::kUserDefined, WzString(u"_USER"));
    p->setPatternAngle(0.5);
    p->setPatternScale(2.0);
    p->setPatternDouble(true);
    // A closed outline. For the arc m_start is the centre: from (10, 5) with radius 5, the angle
    // -pi/2 gives (10, 0), where the first line ends, and pi/2 gives (10, 10), where the last line
    // begins.
    std::vector<WzDbHatchEdge> edges(3);
    edges[0].m_type = WzDbHatchEdge::kLine;
    edges[0].m_start = WzGePoint2d(0, 0);
    edges[0].m_end = WzGePoint2d(10, 0);
    edges[1].m_type = WzDbHatchEdge::kCircularArc;
    edges[1].m_start = WzGePoint2d(10, 5);
    edges[1].m_radius = 5;
    edges[1].m_startAngle = -std::numbers::pi / 2;
    edges[1].m_endAngle = std::numbers::pi / 2;
    edges[1].m_ccw = true;
    edges[2].m_type = WzDbHatchEdge::kLine;
    edges[2].m_start = WzGePoint2d(10, 10);
    edges[2].m_end = WzGePoint2d(0, 0);
    p->appendLoop(WzDbHatchLoop::kExternal, edges);
    WzArray<WzGePoint2d> island;
    for (const auto& xy : {std::pair{2.0, 1.0}, {4.0, 1.0}, {4.0, 2.0}})
        island.append(WzGePoint2d(xy.first, xy.second));
    WzArray<double> bulges;
    // Only the middle vertex has a bulge, so a shift by one place in the list would be noticed.
    for (double b : {0.0, 0.25, 0.0}) bulges.append(b);
    p->appendLoop(WzDbHatchLoop::kPolyline | WzDbHatchLoop::kDerived, island, bulges);
    WzDbHatchImpl* r = rec(p.get());
    // Associativity and the source ids are written straight into the record, so the matching
    // reactors are added by hand below. Without them the later check that the save removed them
    // would prove nothing.
    r->m_associative = 1;
    r->m_loops[0].m_sourceIds.append(pLeft->objectId());
    r->m_loops[0].m_sourceIds.append(pRight->objectId());
    r->m_pixelSize = 0.125;
    r->m_seedPoints.append(WzGePoint2d(3, 4));
    r->m_seedPoints.append(WzGePoint2d(-1, 2));
    pLeft->addPersistentReactor(p->objectId());
    pRight->addPersistentReactor(p->objectId());
    // Taken as a number because the lines' groups hold the handle as a 1005 item, while the
    // hatch's own data hold it as hex text.
    const std::uint64_t hatchHandle = p->objectId().handleRef().value();
    // The lines are let go before the save, which changes their data and reactors itself. From
    // here on only their ids are used, read from the loop since the pointers are now null.
    pLeft = nullptr;
    pRight = nullptr;
    const WzDbObjectId leftId = r->m_loops[0].m_sourceIds[0], rightId = r->m_loops[0].m_sourceIds[1];

    WzDbObjectId replacement;
    bool exchange = true;
    // The reference comes back as the return value and the replacement id stays null: it is not
    // yet in the database and is added further down.
    const WzDbObjectPtr pMade = p->subDecomposeForSave(16, replacement, exchange);
    EXPECT_FALSE(exchange);
    EXPECT_TRUE(replacement.isNull());
    const auto* pReference = dynamic_cast<WzDbBlockReference*>(pMade.get());
    ASSERT_TRUE(pReference);
    {
        const WzDbObjectPtr pBlock = pReference->blockTableRecord().openOrThrow(WzDb::kForRead);
        const auto* pRecord = dynamic_cast<const WzDbBlockTableRecord*>(pBlock.get());
        ASSERT_TRUE(pRecord);
        // Only the prefix is compared, as the rest of an anonymous block's name is not fixed.
        EXPECT_EQ(wztest::narrow(pRecord->getName()).substr(0, 2), "*X");
    }
    const WzResBufPtr pData = pReference->xData(WzString(u"ACAD"));
    ASSERT_TRUE(pData);
    // The pattern group, then the record; a user-defined pattern writes 1
    // as its kind in the record's head and 0 after the loops.
    ASSERT_TRUE(pData->next());
    EXPECT_EQ(wztest::narrow(pData->next()->stringValue()), "HATCH");
    WzResBufPtr pAt = pData;
    while (pAt && !(pAt->typeCode() == 1000 && pAt->stringValue() == WzString(u"R14_HATCH_DATA"))) pAt = pAt->next();
    ASSERT_TRUE(pAt);
    EXPECT_EQ(pAt->next()->stringValue(), p->objectId().handleRef().toHexString());
    WzResBufPtr pKind = pAt;
    // The kind is the ninth item after the R14_HATCH_DATA marker; the first one is the hatch's
    // handle. A new item in the head would move it, and this count would have to follow.
    for (int i = 0; i < 9; ++i) pKind = pKind->next();
    EXPECT_EQ(pKind->typeCode(), 1070);
    EXPECT_EQ(pKind->int16Value(), 1);

    // The boundary lines: the hatch's handle in their groups, no reactor.
    for (const WzDbObjectId& id : {leftId, rightId})
    {
        const WzDbObjectPtr pLine = id.openOrThrow(WzDb::kForRead);
        EXPECT_FALSE(pLine->hasPersistentReactor(p->objectId()));
        // Collects every handle in the line's data in order, and counts the group headings to show
        // that an existing group is reused and not doubled.
        std::vector<std::uint64_t> handles;
        int groups = 0;
        bool otherAfter = false;
        for (WzResBufPtr q = pLine->xData(WzString(u"ACAD")); q; q = q->next())
        {
            if (q->typeCode() == 1005) handles.push_back(q->handleValue());
            if (q->typeCode() == 1000 && q->stringValue() == WzString(u"ASC_BOUNDS")) ++groups;
            if (q->typeCode() == 1000 && q->stringValue() == WzString(u"OTHER")) otherAfter = true;
        }
        EXPECT_EQ(groups, 1);
        if (id == rightId)
        {
            EXPECT_EQ(handles, (std::vector<std::uint64_t>{0x77, hatchHandle}));
            EXPECT_TRUE(otherAfter);
        }
        else
            EXPECT_EQ(handles, (std::vector<std::uint64_t>{hatchHandle}));
    }

    // A later load rebuilds the hatch from the reference.
    const WzDbObjectId referenceId = m_pDb->addObject(pMade.get(), m_pDb->modelSpaceBlockId());
    // The restore gets the reference as an object of the database, opened for write, along with
    // the data read from it before it was added.
    const WzSmartPtr<WzDbBlockReference> pResident =
        checkedCast<WzDbBlockReference>(referenceId.openOrThrow(WzDb::kForWrite).get());
    const WzSmartPtr<WzDbHatch> pBack = WzDbHatch::createObject();
    ASSERT_TRUE(rec(pBack.get())->restoreFromBlockReference(pBack.get(), pData.get(), pResident.get()));
    const WzDbHatchImpl* b = rec(pBack.get());
    // The rebuilt values are compared with the record of the hatch that was saved, which therefore
    // also must have come through the save unchanged.
    EXPECT_EQ(b->m_patternName, r->m_patternName);
    EXPECT_EQ(b->m_patternType, r->m_patternType);
    EXPECT_EQ(b->m_patternAngle, r->m_patternAngle);
    EXPECT_EQ(b->m_patternScale, r->m_patternScale);
    EXPECT_EQ(b->m_patternDouble, 1);
    EXPECT_EQ(b->m_hatchStyle, r->m_hatchStyle);
    EXPECT_EQ(b->m_associative, 1);
    EXPECT_EQ(b->m_pixelSize, 0.125);
    ASSERT_EQ(b->m_patternLines.size(), r->m_patternLines.size());
    for (std::size_t i = 0; i < b->m_patternLines.size(); ++i)
    {
        // Exact equality is meant: the numbers travel as full doubles and are not computed anew.
        EXPECT_EQ(b->m_patternLines[i].angle, r->m_patternLines[i].angle);
        EXPECT_EQ(b->m_patternLines[i].offset.y, r->m_patternLines[i].offset.y);
    }
    ASSERT_EQ(b->m_loops.size(), 2u);
    ASSERT_EQ(b->m_loops[0].m_edges.size(), 3u);
    EXPECT_EQ(b->m_loops[0].m_edges[1].m_type, WzDbHatchEdge::kCircularArc);
    EXPECT_TRUE(b->m_loops[0].m_edges[1].m_start.isEqualTo(WzGePoint2d(10, 5)));
    EXPECT_EQ(b->m_loops[0].m_edges[1].m_radius, 5.0);
    EXPECT_EQ(b->m_loops[0].m_edges[1].m_endAngle, std::numbers::pi / 2);
    EXPECT_TRUE(b->m_loops[0].m_edges[2].m_start.isEqualTo(WzGePoint2d(10, 10)));
    ASSERT_EQ(b->m_loops[0].m_sourceIds.length(), 2u);
    // The boundary objects come back as ids and in their old order, the right line second.
    EXPECT_EQ(b->m_loops[0].m_sourceIds[1], rightId);
    EXPECT_TRUE(b->m_loops[1].isPolyline());
    ASSERT_EQ(b->m_loops[1].m_bulges.length(), 3u);
    EXPECT_EQ(b->m_loops[1].m_bulges[1], 0.25);
    EXPECT_TRUE(b->m_loops[1].m_vertices[2].isEqualTo(WzGePoint2d(4, 2)));
    ASSERT_EQ(b->m_seedPoints.length(), 2u);
    EXPECT_TRUE(b->m_seedPoints[1].isEqualTo(WzGePoint2d(-1, 2)));
}

// Every edge kind comes back from the reference's data, with the hatch's
// plane and a custom pattern (2 in the record's head and after the loops);
// an edge of no known kind is written as -1 without data and dropped.
TEST_F(HatchSaveRoundTripTest, EveryEdgeKindAndThePlaneComeBackFromTheReference)
{
    WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
    p->setPattern(WzDbHatch::kPreDefined, WzString(u"ANSI31"));
    WzDbHatchImpl* r = rec(p.get());
    // Set after setPattern, which would otherwise leave the kind as predefined; the hatch keeps
    // the pattern's name but counts as custom.
    r->m_patternType = WzDbHatch::kCustomDefined;
    r->m_hatchStyle = 1;
    // Already of unit length, 0.36 + 0.64 = 1, so scaling it to a unit vector would not change it
    // beyond the tolerance of isEqualTo.
    r->m_normal = WzGeVector3d(0.0, 0.6, 0.8);
    r->m_elevation = -3.5;
    std::vector<WzDbHatchEdge> edges(4);
    edges[0].m_type = WzDbHatchEdge::kEllipticalArc;
    edges[0].m_start = WzGePoint2d(1.5, -2.0);
    edges[0].m_majorAxis = WzGeVector2d(3.0, 4.0);
    edges[0].m_radius = 0.375;
    edges[0].m_startAngle = 0.25;
    edges[0].m_endAngle = 4.5;
    edges[0].m_ccw = false;
    // No known kind. It stands in the middle so that the edges behind it show whether reading goes
    // on at the right place after the -1.
    edges[1].m_type = 7;
    edges[2].m_type = WzDbHatchEdge::kSpline;
    edges[2].m_degree = 3;
    edges[2].m_rational = true;
    // A spline of degree 3 with 4 control points needs 4 + 3 + 1 = 8 knots, and being rational it
    // has one weight for each control point.
    for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) edges[2].m_knots.append(k);
    for (const auto& xy : {std::pair{-1.0, 2.0}, {0.5, 7.0}, {3.0, -1.0}, {6.0, 2.5}})
        edges[2].m_controlPoints.append(WzGePoint2d(xy.first, xy.second));
    for (double w : {1.0, 0.5, 2.0, 1.0}) edges[2].m_weights.append(w);
    edges[3].m_type = WzDbHatchEdge::kLine;
    edges[3].m_start = WzGePoint2d(6.0, 2.5);
    edges[3].m_end = WzGePoint2d(1.5, -2.0);
    p->appendLoop(WzDbHatchLoop::kExternal, edges);
    r = rec(p.get());

    WzDbObjectId replacement;
    bool exchange = true;
    const WzDbObjectPtr pMade = p->subDecomposeForSave(16, replacement, exchange);
    const auto* pReference = dynamic_cast<WzDbBlockReference*>(pMade.get());
    ASSERT_TRUE(pReference);
    const WzResBufPtr pData = pReference->xData(WzString(u"ACAD"));
    ASSERT_TRUE(pData);
    WzResBufPtr pAt = pData;
    while (pAt && !(pAt->typeCode() == 1000 && pAt->stringValue() == WzString(u"R14_HATCH_DATA"))) pAt = pAt->next();
    ASSERT_TRUE(pAt);
    WzResBufPtr pKind = pAt;
    for (int i = 0; i < 9; ++i) pKind = pKind->next();
    EXPECT_EQ(pKind->int16Value(), 2);

    const WzDbObjectId referenceId = m_pDb->addObject(pMade.get(), m_pDb->modelSpaceBlockId());
    const WzSmartPtr<WzDbBlockReference> pResident =
        checkedCast<WzDbBlockReference>(referenceId.openOrThrow(WzDb::kForWrite).get());
    const WzSmartPtr<WzDbHatch> pBack = WzDbHatch::createObject();
    ASSERT_TRUE(rec(pBack.get())->restoreFromBlockReference(pBack.get(), pData.get(), pResident.get()));
    const WzDbHatchImpl* b = rec(pBack.get());
    EXPECT_TRUE(b->m_normal.isEqualTo(r->m_normal));
    EXPECT_EQ(b->m_elevation, -3.5);
    EXPECT_EQ(b->m_patternType, WzDbHatch::kCustomDefined);
    EXPECT_EQ(b->m_hatchStyle, 1);
    ASSERT_EQ(b->m_loops.size(), 1u);
    const std::vector<WzDbHatchEdge>& back = b->m_loops[0].m_edges;
    // With the unknown edge gone the later ones move up: edges[2] is now back[1] and edges[3] is
    // back[2].
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].m_type, WzDbHatchEdge::kEllipticalArc);
    EXPECT_TRUE(back[0].m_start.isEqualTo(edges[0].m_start));
    EXPECT_TRUE(back[0].m_majorAxis.isEqualTo(edges[0].m_majorAxis));
    EXPECT_EQ(back[0].m_radius, 0.375);
    EXPECT_EQ(back[0].m_startAngle, 0.25);
    EXPECT_EQ(back[0].m_endAngle, 4.5);
    EXPECT_FALSE(back[0].m_ccw);
    ASSERT_EQ(back[1].m_type, WzDbHatchEdge::kSpline);
    EXPECT_EQ(back[1].m_degree, 3);
    EXPECT_TRUE(back[1].m_rational);
    ASSERT_EQ(back[1].m_knots.length(), 8u);
    EXPECT_EQ(back[1].m_knots[4], 1.0);
    ASSERT_EQ(back[1].m_controlPoints.length(), 4u);
    EXPECT_TRUE(back[1].m_controlPoints[1].isEqualTo(WzGePoint2d(0.5, 7.0)));
    ASSERT_EQ(back[1].m_weights.length(), 4u);
    EXPECT_EQ(back[1].m_weights[2], 2.0);
    EXPECT_EQ(back[2].m_type, WzDbHatchEdge::kLine);
    EXPECT_TRUE(back[2].m_end.isEqualTo(WzGePoint2d(1.5, -2.0)));
}

// Data past the extended-data limit: the host is told (124) and the
// reference stands for the hatch without them.
TEST_F(HatchSaveRoundTripTest, RecordPastTheDataLimitIsToldAndLeftOut)
{
    // Keeps the text of each warning so that the test can count them. The using line keeps the
    // base class's other overloads visible, which the override would hide.
    class Recorder : public HvHostAppServices
    {
    public:
        using HvHostAppServices::warning;
        void warning(const void*, const WzString& text) override { m_texts.push_back(text); }
        std::vector<WzString> m_texts;
    };
    // A local object that the database refers to while the save runs, so the fixture's own
    // services are put back before it goes out of scope.
    WzStaticRxObject<Recorder> recorder;
    m_pDb->setAppServices(&recorder);
    WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
    p->setPattern(WzDbHatch::kPreDefined, WzString(u"SOLID"));
    WzArray<WzGePoint2d> ring;
    // The coordinates alone take 8000 * 16 = 128,000 bytes, many times the 16 KB of extended data
    // an object may carry.
    for (int i = 0; i < 8000; ++i)
    {
        const double t = 2 * std::numbers::pi * i / 8000;
        ring.append(WzGePoint2d(std::cos(t), std::sin(t)));
    }
    p->appendLoop(WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline, ring, WzArray<double>());
    WzDbObjectId replacement;
    bool exchange = true;
    WzDbObjectPtr pMade;
    // eOk stands for nothing thrown. The result is assigned inside the lambda to a variable
    // outside it, so it is still there for the checks.
    EXPECT_EQ(wztest::thrownCode([&] { pMade = p->subDecomposeForSave(16, replacement, exchange); }), eOk);
    m_pDb->setAppServices(&m_services);
    const auto* pReference = dynamic_cast<WzDbBlockReference*>(pMade.get());
    ASSERT_TRUE(pReference);
    // The data are left out as a whole and not cut short: no part of them is on the reference.
    EXPECT_FALSE(pReference->xData(WzString(u"ACAD")));
    ASSERT_EQ(recorder.m_texts.size(), 1u);
    EXPECT_FALSE(recorder.m_texts[0].isEmpty());
}

// A boundary object whose own data is near the limit cannot take the
// hatch's back-reference: the save goes on, the host is told once, and the
// object keeps its data as it was.
TEST_F(HatchSaveRoundTripTest, BoundaryObjectPastItsDataLimitKeepsItsDataAndIsTold)
{
    class Recorder : public HvHostAppServices
    {
    public:
        using HvHostAppServices::warning;
        void warning(const void*, const WzString& text) override { m_texts.push_back(text); }
        std::vector<WzString> m_texts;
    };
    WzSmartPtr<WzDbLine> pLine = resident<WzDbLine>();
    {
        // Filled up to the last item the limit takes: long items, then
        // one-character ones, so that no back-reference group fits.
        const WzResBufPtr pData = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
        WzResBuf* pLast = pData.get();
        // Each round links one more item and offers the whole chain to the line. The pass with 250
        // letters stops when no further long item fits, and the pass with 1 letter then uses up
        // what is left.
        for (const int length : {250, 1})
            for (;;)
            {
                const std::u16string text(std::size_t(length), u'x');
                const WzResBufPtr pItem = WzResBuf::newStringBuffer(1000, WzString(text.c_str()));
                pLast->setNextBuffer(pItem.get());
                if (wztest::thrownCode([&] { pLine->setXData(pData.get()); }) != eOk)
                {
                    // The refused item is unlinked, so the chain again ends at the last one
                    // accepted and the next length goes on from there. pLast moves only after a
                    // success.
                    pLast->setNextBuffer(nullptr);
                    break;
                }
                pLast = pItem.get();
            }
        // The last attempt of the loop was refused, so the accepted chain is set once more to
        // leave the line in a known state.
        pLine->setXData(pData.get());
    }
    WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
    p->setPattern(WzDbHatch::kUserDefined, WzString(u"_USER"));
    WzArray<WzGePoint2d> square;
    for (const auto& xy : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}})
        square.append(WzGePoint2d(xy.first, xy.second));
    p->appendLoop(WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline, square, WzArray<double>());
    WzDbHatchImpl* r = rec(p.get());
    r->m_associative = 1;
    r->m_loops[0].m_sourceIds.append(pLine->objectId());
    const WzDbObjectId lineId = pLine->objectId();
    auto chainLength = [](const WzResBufPtr& pChain) {
        int n = 0;
        for (WzResBufPtr q = pChain; q; q = q->next()) ++n;
        return n;
    };
    // The count before the save, with the leading 1001 item included. It is taken while the line
    // is still at hand.
    const int before = chainLength(pLine->xData(WzString(u"ACAD")));
    pLine = nullptr;

    WzStaticRxObject<Recorder> recorder;
    m_pDb->setAppServices(&recorder);
    WzDbObjectId replacement;
    bool exchange = true;
    WzDbObjectPtr pMade;
    const WzResult thrown = wztest::thrownCode([&] { pMade = p->subDecomposeForSave(16, replacement, exchange); });
    // Put back before any check, so that the database no longer refers to the local recorder
    // whatever the checks find.
    m_pDb->setAppServices(&m_services);
    EXPECT_EQ(thrown, eOk);
    EXPECT_TRUE(dynamic_cast<WzDbBlockReference*>(pMade.get()));
    // The hatch's own four-point record fits its reference, so the one warning comes from the
    // line.
    EXPECT_EQ(recorder.m_texts.size(), 1u);
    const WzDbObjectPtr pAgain = lineId.openOrThrow(WzDb::kForRead);
    EXPECT_EQ(chainLength(pAgain->xData(WzString(u"ACAD"))), before);
}

// A solid fill: block "*U", its record without the pattern group; with
// SAVEROUNDTRIP off the reference carries no extended data; from R14 on no
// reference is made.
TEST_F(HatchSaveRoundTripTest, SolidFillFormAndWithoutRoundTripData)
{
    // A gradient is used as the solid fill, which also lets the test see whether its xrecord
    // follows the same setting.
    for (const bool roundTrip : {true, false})
    {
        m_services.setSAVEROUNDTRIP(roundTrip);
        WzSmartPtr<WzDbHatch> p = gradient(u"LINEAR");
        WzDbObjectId replacement;
        bool exchange = true;
        // 21 is R14, the first version that takes the hatch itself; 19 on the next line is still
        // below it and gets a reference.
        EXPECT_FALSE(p->subDecomposeForSave(21, replacement, exchange));
        const WzDbObjectPtr pMade = p->subDecomposeForSave(19, replacement, exchange);
        const auto* pReference = dynamic_cast<WzDbBlockReference*>(pMade.get());
        ASSERT_TRUE(pReference);
        const WzDbObjectPtr pBlock = pReference->blockTableRecord().openOrThrow(WzDb::kForRead);
        EXPECT_EQ(wztest::narrow(checkedCast<WzDbBlockTableRecord>(pBlock.get())->getName()).substr(0, 2), "*U");
        const WzResBufPtr pData = pReference->xData(WzString(u"ACAD"));
        // The save step of the record is not called here, so the xrecord is written by
        // subDecomposeForSave, and only with the setting on.
        EXPECT_EQ(bool(roundTripChain(p.get())), roundTrip);
        if (!roundTrip)
        {
            EXPECT_FALSE(pData);
            continue;
        }
        ASSERT_TRUE(pData && pData->next() && pData->next()->next());
        // Without a pattern group the record's opening brace follows the application name
        // directly; in the user-defined case above, "HATCH" stands in that place.
        EXPECT_EQ(wztest::narrow(pData->next()->stringValue()), "{");
        EXPECT_EQ(wztest::narrow(pData->next()->next()->stringValue()), "R14_HATCH_DATA");
    }
    // The loop ends with the setting off, so it is turned on again.
    m_services.setSAVEROUNDTRIP(true);
}
} // namespace hatch_save_round_trip_test
