#pragma once
// The DXF groups an object writes as comparable items (code, text or
// numbers), for tests that compare an object with its twin read from another
// file or with its copy read back from what it wrote.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CommonDataFixture.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/registry/WzDbDatabase.h"
#include "database/objectmodel/WzDbObject.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "support/WzTestSupport.h"

namespace dxf_items
{
// One written group: its code, a text (names, handles) or its numbers.
struct Item
{
    int code = 0;
    std::string text;
    std::vector<double> numbers;
};

inline Item itemOf(const WzResBuf& g)
{
    Item item;
    item.code = g.typeCode();
    try
    {
        switch (dxfValueTypeOfGroupCode(item.code))
        {
        case 1:
        case 2:
        case 11: item.text = wztest::narrow(g.stringValue()); break;
        case 3: item.numbers = {g.boolValue() ? 1.0 : 0.0}; break;
        case 4: item.numbers = {double(g.int8Value())}; break;
        case 5: item.numbers = {double(g.int16Value())}; break;
        case 6: item.numbers = {double(g.int32Value())}; break;
        case 18: item.numbers = {double(g.int64Value())}; break;
        case 7:
        case 8: item.numbers = {g.doubleValue()}; break;
        case 9:
        {
            double x = 0, y = 0, z = 0;
            g.point3dValue(x, y, z);
            item.numbers = {x, y, z};
            break;
        }
        default: item.text = wztest::narrow(handleToHexText(g.handleValue())); break;
        }
    }
    catch (const WzError&)
    {
        item.text = "?";
    }
    return item;
}

inline std::vector<Item> dxfItems(const WzDbObject* p, bool ownGroupsOnly = false)
{
    WzDxfGroupFiler out;
    out.setDatabase(p->database());
    p->writeDxfFields(&out);
    std::vector<Item> items;
    bool own = !ownGroupsOnly;
    for (const WzResBufPtr& g : out.groups())
    {
        own = own || g->typeCode() == 100;
        if (own) items.push_back(itemOf(*g));
    }
    return items;
}

// The items agree, numbers within a relative tolerance (0: a copy, whose
// first group, its own handle, differs).
inline void expectSameItems(const std::vector<Item>& got, const std::vector<Item>& want, double tolerance)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        SCOPED_TRACE("group " + std::to_string(want[i].code) + " at " + std::to_string(i));
        ASSERT_EQ(got[i].code, want[i].code);
        // A copy has a handle of its own.
        if (i == 0 && want[i].code == 5 && tolerance == 0.0) continue;
        // Names and file names are compared without regard to case.
        EXPECT_EQ(WzString(std::u16string(got[i].text.begin(), got[i].text.end()).c_str())
                      .compareNoCase(WzString(std::u16string(want[i].text.begin(), want[i].text.end()).c_str())),
                  0)
            << got[i].text << " / " << want[i].text;
        ASSERT_EQ(got[i].numbers.size(), want[i].numbers.size());
        for (std::size_t k = 0; k < got[i].numbers.size(); ++k)
            EXPECT_NEAR(got[i].numbers[k], want[i].numbers[k], tolerance * std::max(1.0, std::fabs(want[i].numbers[k])));
    }
}


// A new object of p's class in p's drawing (p's owner its owner), read from
// what p writes to the copy filer of the version (file records keep their ids
// in a stream of their own, which this filer does not split off); with
// wholeRecord, the read must take exactly the bits written.
inline WzDbObjectPtr copyThroughDwg(const WzDbObject* p, WzDbDatabase* pDb, int version, bool wholeRecord = false)
{
    WzUInt8Array bytes;
    common_data_test::KindDwgFiler w(WzDbFiler::CopyFiler, version, pDb);
    w.openWrite(bytes);
    p->writeDwgFields(&w);
    const std::int64_t written = w.tell();
    w.closeWrite();
    const WzDbObjectPtr pCopy = checkedCast<WzDbObject>(p->dynamicClass()->createObject().get());
    pDb->addObject(pCopy.get(), p->ownerId());
    common_data_test::KindDwgFiler r(WzDbFiler::CopyFiler, version, pDb);
    r.openRead(bytes);
    EXPECT_EQ(pCopy->readDwgFields(&r), eOk);
    if (wholeRecord)
    {
        EXPECT_EQ(r.tell(), written);
    }
    return pCopy;
}
} // namespace dxf_items
