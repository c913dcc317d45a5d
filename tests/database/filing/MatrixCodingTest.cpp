// The M44 coding: a 4 x 4 matrix as 16 doubles in DWG and as up to 16 groups
// of one code in DXF. A DXF matrix that ends early leaves the entries it did
// not reach and hands the group that ended it to the next row; a value that
// is not finite keeps its entry in DXF and refuses the record in DWG.

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/DwgLoadFixture.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/WzFlatFiler.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "support/WzTestSupport.h"

namespace matrix_coding_test
{
using wztest::thrownCode;

struct MatrixRecord
{
    static constexpr bool kChecksItsNumbers = true;
    WzGeMatrix3d m_matrix;
    double m_after = 0.0;
    const WzDbObjectImpl* filedObject() const noexcept { return nullptr; }
};

#define WZ_ROWS MatrixRows
#define WZ_ROWS_TABLE "database/filing/MatrixCodingTest.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The entries 1, 2, ... 16 row by row, scaled.
WzGeMatrix3d numbered(double scale)
{
    WzGeMatrix3d m;
    for (unsigned i = 0; i < 16; ++i) m(i / 4, i % 4) = scale * double(i + 1);
    return m;
}

using Copy = WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>>;

// The engine set up: the DXF groups are result buffers of a registered class.
class MatrixCodingTest : public DwgLoadFixture
{
};

WzStreamBufPtr emptyStream() { return WzStreamBufPtr(static_cast<WzStreamBuf*>(newMemoryStream().get())); }

TEST_F(MatrixCodingTest, DwgHoldsSixteenDoublesRowByRowAndRefusesOneThatIsNotFinite)
{
    const MatrixRecord written{numbered(-0.25), 7.5};
    WzStreamBufPtr s = emptyStream();
    {
        Copy w(s.get());
        wzfields::writeDwgTable(&w, written, MatrixRows{});
    }
    EXPECT_EQ(s->size(), 17u * sizeof(double));
    s->rewind();
    {
        Copy r(s.get());
        MatrixRecord read;
        EXPECT_EQ(wzfields::readDwgTable(&r, read, MatrixRows{}), eOk);
        EXPECT_TRUE(read.m_matrix == written.m_matrix);
        EXPECT_EQ(read.m_after, 7.5);
    }
    // The tenth value not finite: the read fails and the matrix stays whole.
    WzStreamBufPtr bad = emptyStream();
    {
        Copy w(bad.get());
        for (unsigned i = 0; i < 16; ++i) w.writeDouble(i == 9 ? std::nan("") : 1.0);
        w.writeDouble(2.0);
    }
    bad->rewind();
    Copy r(bad.get());
    MatrixRecord read{numbered(3.0), 1.0};
    EXPECT_EQ(thrownCode([&] { wzfields::readDwgTable(&r, read, MatrixRows{}); }), eObjectImproperlyRead);
    EXPECT_TRUE(read.m_matrix == numbered(3.0));
}

TEST_F(MatrixCodingTest, DxfTakesTheGroupsOfItsCodeThatFollow)
{
    struct Case
    {
        int count;         // groups of 40 in the record
        int notFiniteAt;   // the group whose value is not finite, or -1
        bool written41;    // a 41 follows
    };
    const Case cases[] = {{16, -1, true}, {16, -1, false}, {5, -1, true}, {1, -1, true}, {16, 6, true}, {3, 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " groups, not finite at " << c.notFiniteAt);
        WzStaticRxObject<WzDxfGroupFiler> filer;
        for (int i = 0; i < c.count; ++i)
            filer.append(WzResBuf::newDoubleBuffer(40, i == c.notFiniteAt ? std::numeric_limits<double>::infinity()
                                                                   : 100.0 + i));
        if (c.written41) filer.append(WzResBuf::newDoubleBuffer(41, -3.5));
        filer.rewind();
        MatrixRecord read{numbered(1.0), 0.0};
        EXPECT_EQ(wzfields::readDxfTable(&filer, read, MatrixRows{}, [](int) { ADD_FAILURE() << "a group went past the rows"; }),
                  eOk);
        for (unsigned i = 0; i < 16; ++i)
        {
            const bool reached = int(i) < c.count && int(i) != c.notFiniteAt;
            EXPECT_EQ(read.m_matrix(i / 4, i % 4), reached ? 100.0 + i : double(i + 1)) << "entry " << i;
        }
        EXPECT_EQ(read.m_after, c.written41 ? -3.5 : 0.0);
    }
}

TEST_F(MatrixCodingTest, DxfWritesSixteenGroupsOfItsCode)
{
    WzStaticRxObject<WzDxfGroupFiler> filer;
    const MatrixRecord written{numbered(0.5), 9.0};
    EXPECT_EQ(thrownCode([&] { wzfields::writeDxfTable(&filer, written, MatrixRows{}); }), eOk);
    filer.rewind();
    std::vector<int> codes;
    MatrixRecord read;
    EXPECT_EQ(wzfields::readDxfTable(&filer, read, MatrixRows{}, [&](int code) { codes.push_back(code); }), eOk);
    EXPECT_TRUE(codes.empty());
    EXPECT_TRUE(read.m_matrix == written.m_matrix);
    EXPECT_EQ(read.m_after, 9.0);
}
} // namespace matrix_coding_test
