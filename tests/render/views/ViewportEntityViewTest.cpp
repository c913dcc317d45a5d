// The view protocol of viewport entities: the camera against the VIEWPORT
// groups of real drawings' twins, field size rules, the first viewport of a
// layout, refused cameras, render modes and the UCS a viewport follows.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "database/annotation/WzDbObjectContext.h"
#include "database/annotation/WzDbScale.h"
#include "database/dbcontext/WzDbViewportViewportData.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"
#include "support/WzTestSupport.h"
#include "tests/render/dbcontext/DbContextFixture.h"

namespace vpentity_test
{
using wztest::thrownCode;

// A full turn in radians. Dividing by 360 turns the degrees of a DXF twist into radians: 90 gives
// about 1.5708.
constexpr double kTwoPiVp = 6.283185307179586;

// The tolerance is relative for large values and absolute near zero, because the scale never drops
// below 1. With tol 1e-9, values near 5000 may differ by 5e-6, while 0 and 1e-10 still count as
// close. A NaN on either side compares as not close.
bool closeTo(double a, double b, double tol)
{
    return std::fabs(a - b) <= tol * std::max({1.0, std::fabs(a), std::fabs(b)});
}

bool closePoint(const WzGePoint3d& a, const WzGePoint3d& b, double tol)
{
    return closeTo(a.x, b.x, tol) && closeTo(a.y, b.y, tol) && closeTo(a.z, b.z, tol);
}

// Compares unit vectors, so lengths do not matter: (0,0,1) and (0,0,5) are the same direction.
// Both vectors must have a length other than zero.
bool closeDirection(const WzGeVector3d& a, const WzGeVector3d& b, double tol)
{
    return ((a / a.length()) - (b / b.length())).length() <= tol;
}

// Every VIEWPORT entity of an ASCII DXF, by handle.
std::map<std::string, std::multimap<int, std::string>> viewportEntities(const std::string& path)
{
    // Keyed by the handle text exactly as the file writes it. The inner container is a multimap
    // because a group code may occur more than once in one entity.
    std::map<std::string, std::multimap<int, std::string>> out;
    std::ifstream in(path);
    std::string code, value;
    bool inViewport = false;
    std::multimap<int, std::string> current;
    // Stores the entity collected so far under its group 5 handle. Entities of other types, and
    // viewports without a handle, are dropped.
    const auto flush = [&] {
        auto h = current.find(5);
        if (inViewport && h != current.end()) out[h->second] = current;
    };
    // A DXF is a sequence of line pairs, a group code and then its value, so both lines are read
    // in one step. A file that cannot be opened gives an empty map, which the caller asserts
    // against.
    while (std::getline(in, code) && std::getline(in, value))
    {
        // Files with CRLF line ends leave a carriage return that would spoil the comparison with
        // VIEWPORT and the handle keys. The code line needs no such step, since stoi stops at the
        // first character that is not a digit.
        if (!value.empty() && value.back() == '\r') value.pop_back();
        const int c = std::stoi(code);
        if (c == 0)
        {
            // Group 0 starts the next entity and so ends the current one. The flush must come
            // before inViewport and current are reset, since it reads both. The last viewport is
            // stored only because another group 0, at the latest the one of EOF, follows it.
            flush();
            inViewport = value == "VIEWPORT";
            current.clear();
            continue;
        }
        if (inViewport) current.emplace(c, value);
    }
    return out;
}

// Gives the graphics view a device rectangle in which its own part of the screen has the
// proportions width to height. The size is first divided by the fraction of the screen the view
// covers, then scaled so that the longer side is 1e6. A 4 by 3 field in a view covering the whole
// screen gives w 4, h 3, k 250000 and a rectangle of 1000000 by 750000.
void fitGsAspect(WzGsViewImpl* gs, double width, double height)
{
    WzGePoint2d lowerLeft, upperRight;
    gs->viewport(lowerLeft, upperRight);
    const double w = width / (upperRight.x - lowerLeft.x), h = height / (upperRight.y - lowerLeft.y);
    const double k = 1e6 / std::max(w, h);
    // The first corner has the larger y, so device y runs downwards.
    gs->setViewport(WzGsDCRectDouble{{0.0, h * k}, {w * k, 0.0}});
}

class ViewportEntityViewTest : public DbContextEngineTest
{
protected:
    // A new viewport in the paper space block (the first one made is the
    // layout's overall viewport).
    WzDbObjectId addViewport(WzDbDatabase* db, const WzGePoint3d& centre, double width, double height)
    {
        WzSmartPtr<WzDbViewport> p = WzDbViewport::createObject();
        p->setCenterPoint(centre);
        p->setWidth(width);
        p->setHeight(height);
        // The block stays open for write only until this function returns, so a second call can
        // open it again.
        WzDbObjectPtr block = db->paperSpaceBlockId().openOrThrow(WzDb::kForWrite);
        return static_cast<WzDbBlockTableRecord*>(block.get())->appendEntity(p.get());
    }
};

// Derives the expected camera from the raw DXF groups on its own and compares it with what the
// view protocol reports for the same handle in the DWG. The camera then goes into a graphics view
// and back, and must come out unchanged within the tolerances.
TEST_F(ViewportEntityViewTest, ViewportsOfRealDrawingsMatchTheirTwins)
{
    for (const char* base : {"drawings/2004/material", "drawings/2013/gh109_1"})
    {
        SCOPED_TRACE(base);
        const auto twins = viewportEntities(std::string(WZ_TESTDATA) + "/" + base + ".dxf");
        ASSERT_FALSE(twins.empty());
        const WzDbDatabasePtr db = readDrawing(std::string(base) + ".dwg");
        ASSERT_TRUE(db);
        int checked = 0;
        for (const auto& entry : twins)
        {
            const std::string& handle = entry.first;
            const std::multimap<int, std::string>& g = entry.second;
            SCOPED_TRACE(handle);
            // A group the file leaves out reads as 0.
            const auto num = [&g](int code) {
                auto it = g.find(code);
                return it == g.end() ? 0.0 : std::stod(it->second);
            };
            // DXF handles are hexadecimal text, hence base 16.
            const WzDbObjectId id = db->objectIdForHandle(WzDbHandle(std::stoull(handle, nullptr, 16)), false);
            WzDbObjectPtr object = id.open(WzDb::kForWrite);
            ASSERT_TRUE(object);
            const WzSmartPtr<WzAbstractViewPE> pe = abstractViewOf(object.get());
            ASSERT_TRUE(pe);
            EXPECT_EQ(pe.get(), wzViewportEntityViewportData());
            const WzGeVector3d dir(num(16), num(26), num(36));
            const double twist = num(51) * kTwoPiVp / 360.0;
            // The arbitrary frame of the direction, turned by the twist.
            const WzGeVector3d n = dir / dir.length();
            // The arbitrary axis rule of DXF. Close to the world Z axis, the product of Z with the
            // normal would be nearly zero and useless as an axis, so world Y takes its place. For
            // n (0,0,1) this gives ax (1,0,0) and, below, ay (0,1,0); for n (1,0,0) it gives ax
            // (0,1,0) and ay (0,0,1).
            WzGeVector3d ax = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64)
                                  ? WzGeVector3d(0, 1, 0).crossProduct(n)
                                  : WzGeVector3d(0, 0, 1).crossProduct(n);
            ax = ax / ax.length();
            const WzGeVector3d ay = n.crossProduct(ax);
            // In a plan view, a twist of 0 leaves up at (0,1,0) and x at (1,0,0). A twist of 90
            // degrees turns up to (1,0,0) and x to (0,-1,0).
            const WzGeVector3d up = ay * std::cos(twist) + ax * std::sin(twist);
            const WzGeVector3d x = up.crossProduct(n);
            // Groups 12 and 22 hold the view centre in the plane of the view, measured from the
            // stored target of groups 17, 27 and 37. The protocol reports the point in the middle
            // of the field, so the centre is added along x and up.
            const WzGePoint3d target = WzGePoint3d(num(17), num(27), num(37)) + x * num(12) + up * num(22);
            // Only the height of the field is stored, in group 45. The width follows from the
            // paper shape in groups 40 and 41: a view height of 10 in a 4 by 2 viewport makes a
            // field 20 wide.
            const double fieldHeight = num(45), fieldWidth = num(45) * num(40) / num(41);
            EXPECT_TRUE(closePoint(pe->target(object.get()), target, 1e-9));
            EXPECT_TRUE(closeDirection(pe->direction(object.get()), dir, 1e-9));
            EXPECT_TRUE(closeDirection(pe->upVector(object.get()), up, 1e-9));
            EXPECT_TRUE(closeTo(pe->fieldHeight(object.get()), fieldHeight, 1e-9));
            EXPECT_TRUE(closeTo(pe->fieldWidth(object.get()), fieldWidth, 1e-9));
            EXPECT_NEAR(pe->viewTwist(object.get()), twist, 1e-12);

            // Into a graphics view and back: unchanged.
            const WzSmartPtr<WzGsViewImpl> gs = WzRxObjectImpl<WzGsViewImpl>::createObject();
            const WzSmartPtr<WzAbstractViewPE> gsPE = abstractViewOf(gs.get());
            gsPE->setView(gs.get(), object.get());
            // The graphics view must have the proportions of the field before its camera is copied
            // back, because the field width is compared again after the round trip.
            fitGsAspect(gs.get(), fieldWidth, fieldHeight);
            EXPECT_TRUE(closePoint(gsPE->target(gs.get()), target, 1e-9));
            EXPECT_TRUE(closeTo(gsPE->fieldHeight(gs.get()), fieldHeight, 1e-9));
            pe->setView(object.get(), gs.get());
            EXPECT_TRUE(closePoint(pe->target(object.get()), target, 1e-9));
            EXPECT_TRUE(closeDirection(pe->upVector(object.get()), up, 1e-9));
            EXPECT_TRUE(closeTo(pe->fieldHeight(object.get()), fieldHeight, 1e-9));
            EXPECT_TRUE(closeTo(pe->fieldWidth(object.get()), fieldWidth, 1e-9));
            ++checked;
        }
        // Keeps the test from passing on a drawing that offers fewer than two viewports to
        // compare.
        EXPECT_GE(checked, 2);
    }
}

TEST_F(ViewportEntityViewTest, FieldSizeFollowsTheViewportsShape)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    // Added first so that it becomes the overall viewport. The 2 by 1 viewport after it is then an
    // ordinary floating one, which the field size cases need.
    const WzDbObjectId overallId = addViewport(db.get(), WzGePoint3d(5, 4, 0), 10, 8);
    const WzDbObjectId floatingId = addViewport(db.get(), WzGePoint3d(1, 1, 0), 2, 1);
    WzDbObjectPtr floating = floatingId.openOrThrow(WzDb::kForWrite);
    auto* vp = static_cast<WzDbViewport*>(floating.get());
    ASSERT_FALSE(vp->isOverallViewport());
    const WzSmartPtr<WzAbstractViewPE> pe = abstractViewOf(vp);
    ASSERT_TRUE(pe);
    struct Case
    {
        double w, h, stored;
    };
    // The viewport is twice as wide as high, so the stored height is the larger of h and w / 2,
    // which lets the whole requested field fit. 10 by 2 needs 5, 10 by 8 keeps 8 and shows a width
    // of 16, and a height of 0 is accepted because the width alone gives 5.
    const Case cases[] = {{10, 2, 5}, {10, 8, 8}, {10, 0, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.h);
        pe->setView(vp, WzGePoint3d(3, 2, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(0, 1, 0), c.w, c.h, false,
                    WzGeVector2d(0, 0));
        EXPECT_DOUBLE_EQ(vp->viewHeight(), c.stored);
        EXPECT_DOUBLE_EQ(pe->fieldWidth(vp), c.stored * 2);
    }
    // An offset within 1e-10 is none: the target itself is stored.
    pe->setView(vp, WzGePoint3d(3, 2, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(0, 1, 0), 4, 2, false,
                WzGeVector2d(1e-11, 0));
    EXPECT_TRUE(vp->viewTarget().isEqualTo(WzGePoint3d(3, 2, 0)));
    EXPECT_TRUE(vp->viewCenter().isEqualTo(WzGePoint2d(0, 0)));
    // A refused camera changes nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Taken after the last accepted camera, so the checks below can tell whether a refused one
    // left anything behind.
    const WzGePoint3d targetBefore = pe->target(vp);
    EXPECT_EQ(thrownCode([&] { pe->setView(vp, WzGePoint3d(nan, 0, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(0, 1, 0),
                                           4, 2, false, WzGeVector2d(0, 0)); }),
              eInvalidInput);
    EXPECT_EQ(thrownCode([&] { pe->setView(vp, WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(0, 1, 0),
                                           0, 0, false, WzGeVector2d(0, 0)); }),
              eInvalidInput);
    // Finite values whose stored target would overflow.
    EXPECT_EQ(thrownCode([&] { pe->setView(vp, WzGePoint3d(1e308, -1e308, 0), WzGeVector3d(1, 1, 1),
                                           WzGeVector3d(-1, -1, 2), 4, 2, false, WzGeVector2d(1e308, 1e308)); }),
              eInvalidInput);
    // In the last refused case the x axis is about (-0.71, 0.71, 0) and up about (-0.41, -0.41,
    // 0.82). Taking the offset out of the target gives an x of about 1e308 + 1.1e308, beyond the
    // largest double of about 1.8e308, although every input is finite.
    EXPECT_TRUE(pe->target(vp).isEqualTo(targetBefore));
    EXPECT_TRUE(std::isfinite(pe->target(vp).z));
    // Still the height from the accepted 4 by 2 camera, where h and w / 2 are both 2.
    EXPECT_DOUBLE_EQ(vp->viewHeight(), 2);
    // Render modes above 6 are stored as 0.
    pe->setRenderMode(vp, 7);
    EXPECT_EQ(pe->renderMode(vp), 0);
    pe->setRenderMode(vp, 6);
    EXPECT_EQ(pe->renderMode(vp), 6);
    // Gives up the open viewport. The raw pointer vp must not be used after this.
    floating = nullptr;
    (void)overallId;

    // The layout's first viewport (of a real drawing) keeps its target at the
    // origin and the visible centre as view centre; its paper size is the
    // field.
    const WzDbDatabasePtr paper = readDrawing("drawings/2004/material.dwg");
    ASSERT_TRUE(paper);
    const WzDbObjectId firstId = paper->objectIdForHandle(WzDbHandle(0x2C2), false);
    WzDbObjectPtr overall = firstId.openOrThrow(WzDb::kForRead);
    auto* ov = static_cast<WzDbViewport*>(overall.get());
    // The expectations below hold for the overall viewport only, so the test makes sure that this
    // handle is one.
    ASSERT_EQ(ov->number(), 1);
    ASSERT_TRUE(ov->isOverallViewport());
    pe->setView(ov, WzGePoint3d(7, 6, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(0, 1, 0), 12, 9, false,
                WzGeVector2d(0, 0));
    // The viewport was opened for read. The setter took write access for the change and gave it
    // back.
    EXPECT_FALSE(ov->isWriteEnabled());
    EXPECT_TRUE(ov->viewTarget().isEqualTo(WzGePoint3d(0, 0, 0)));
    EXPECT_TRUE(ov->viewCenter().isEqualTo(WzGePoint2d(7, 6)));
    EXPECT_TRUE(ov->centerPoint().isEqualTo(WzGePoint3d(0, 0, 0)));
    EXPECT_DOUBLE_EQ(ov->width(), 12);
    EXPECT_DOUBLE_EQ(ov->height(), 9);
    // The protocol joins the origin and the view centre (7, 6) again, so the caller gets back the
    // target it passed in.
    EXPECT_TRUE(pe->target(ov).isEqualTo(WzGePoint3d(7, 6, 0)));
}

TEST_F(ViewportEntityViewTest, UcsFollowsTheDrawingUnlessTheViewportKeepsItsOwn)
{
    const WzDbDatabasePtr db = newDatabase();
    addViewport(db.get(), WzGePoint3d(5, 4, 0), 10, 8);
    const WzDbObjectId floatingId = addViewport(db.get(), WzGePoint3d(1, 1, 0), 2, 1);
    WzDbObjectPtr object = floatingId.openOrThrow(WzDb::kForWrite);
    auto* vp = static_cast<WzDbViewport*>(object.get());
    const WzSmartPtr<WzDbAbstractViewportData> pe = tryCast<WzDbAbstractViewportData>(vp);
    ASSERT_TRUE(pe);
    pe->setUcs(vp, WzGePoint3d(1, 2, 3), WzGeVector3d(0, 1, 0), WzGeVector3d(-1, 0, 0));
    // The flag selects which UCS getUcs reports. With false it is the one of the drawing, although
    // the viewport has just been given its own.
    pe->setUcsPerViewport(vp, false);
    WzGePoint3d o;
    WzGeVector3d x, y;
    pe->getUcs(vp, o, x, y);
    EXPECT_TRUE(o.isEqualTo(db->getUCSORG()));
    EXPECT_TRUE(x.isEqualTo(db->getUCSXDIR()));
    EXPECT_EQ(pe->orthoUcsType(vp, nullptr), 0);
    // The viewport's own UCS was kept while the flag was off, so it comes back without being set
    // again.
    pe->setUcsPerViewport(vp, true);
    pe->getUcs(vp, o, x, y);
    EXPECT_TRUE(o.isEqualTo(WzGePoint3d(1, 2, 3)));
    EXPECT_TRUE(x.isEqualTo(WzGeVector3d(0, 1, 0)));
    // Axes that are not perpendicular are refused.
    EXPECT_EQ(thrownCode([&] { pe->setUcs(vp, WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(1, 1, 0)); }),
              eInvalidAxis);
    // Snap increments below 1e-13 are ignored.
    pe->setSnapIncrement(vp, WzGeVector2d(2, 3));
    // One component that is too small rejects the pair as a whole, so x stays 2 and does not
    // become 1e-14.
    pe->setSnapIncrement(vp, WzGeVector2d(1e-14, 3));
    EXPECT_TRUE(pe->snapIncrement(vp).isEqualTo(WzGeVector2d(2, 3)));
    // Viewports only, on a viewport that is not the overall one: the flag
    // comes back and the extents stay.
    WzGeBoundBlock3d extents(WzGePoint3d(1, 1, 1), WzGePoint3d(2, 2, 2));
    EXPECT_TRUE(pe->extentsWithViewports(vp, extents, true, true, nullptr));
    EXPECT_FALSE(pe->extentsWithViewports(vp, extents, true, false, nullptr));
    EXPECT_TRUE(extents.minPoint().isEqualTo(WzGePoint3d(1, 1, 1)));
    // A transient graphics view link needs read access only.
    object = nullptr;
    // The write access was released first, so the viewport is now open for read alone.
    WzDbObjectPtr read = floatingId.openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzGsViewImpl> gs = WzRxObjectImpl<WzGsViewImpl>::createObject();
    pe->setGsView(read.get(), gs.get());
    EXPECT_EQ(pe->gsView(read.get()), gs.get());
    // Removes the link before the graphics view goes out of scope, since the viewport itself lives
    // on in the database.
    pe->setGsView(read.get(), nullptr);
}

TEST_F(ViewportEntityViewTest, NamedAndOrthographicUcsAndTheAnnotationScale)
{
    const WzDbDatabasePtr db = newDatabase();
    addViewport(db.get(), WzGePoint3d(5, 4, 0), 10, 8);
    const WzDbObjectId floatingId = addViewport(db.get(), WzGePoint3d(1, 1, 0), 2, 1);
    // A named UCS of arbitrary axes: x (0.6, 0, 0.8), y (0, 1, 0).
    WzDbObjectId ucsId;
    {
        const WzRxObjectPtr pObject = createObjectOfClass(WzString(u"AcDbUCSTableRecord"));
        auto* pRecord = dynamic_cast<WzDbSymbolTableRecord*>(pObject.get());
        ASSERT_TRUE(pRecord);
        // The axes go straight into the implementation object. The cast relies on the record
        // having been created as AcDbUCSTableRecord above.
        auto* pUcs = static_cast<WzDbUCSTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord));
        // The axes are unit length and perpendicular: 0.36 + 0.64 is 1, and the product of x and y
        // is 0.
        const double origin[3] = {-3, 2.5, 7}, x[3] = {0.6, 0, 0.8}, y[3] = {0, 1, 0};
        std::copy(origin, origin + 3, pUcs->m_origin);
        std::copy(x, x + 3, pUcs->m_xAxis);
        std::copy(y, y + 3, pUcs->m_yAxis);
        ucsId = addSymbolRecord(db->ucsTableId(), pRecord, WzString(u"Tilted"));
    }
    // Read access only: the setters take write access for the change.
    WzDbObjectPtr object = floatingId.openOrThrow(WzDb::kForRead);
    auto* vp = static_cast<WzDbViewport*>(object.get());
    const WzSmartPtr<WzDbAbstractViewportData> pe = tryCast<WzDbAbstractViewportData>(vp);
    ASSERT_TRUE(pe);
    // Needed for the getUcs checks below, which would otherwise see the UCS of the drawing.
    pe->setUcsPerViewport(vp, true);
    EXPECT_TRUE(pe->setUcs(vp, ucsId));
    EXPECT_EQ(pe->ucsName(vp), ucsId);
    WzGePoint3d o;
    WzGeVector3d x, y;
    pe->getUcs(vp, o, x, y);
    EXPECT_TRUE(o.isEqualTo(WzGePoint3d(-3, 2.5, 7)));
    EXPECT_TRUE(x.isEqualTo(WzGeVector3d(0.6, 0, 0.8)));
    EXPECT_TRUE(y.isEqualTo(WzGeVector3d(0, 1, 0)));
    EXPECT_EQ(pe->orthoUcsType(vp, nullptr), 0);
    // A record of another class is refused and changes nothing.
    EXPECT_EQ(thrownCode([&] { pe->setUcs(vp, db->layerZeroId()); }), eNotThatKindOfClass);
    // The refused id was that of layer 0, a symbol table record too, but not of a UCS.
    EXPECT_EQ(pe->ucsName(vp), ucsId);

    // Orthographic types against the world base UCS of a new drawing:
    // {type, x axis, y axis}.
    const struct
    {
        // The cross product of x and y shows where each type faces: 1 is top (0,0,1), 2 bottom
        // (0,0,-1), 3 front (0,-1,0), 4 back (0,1,0), 5 left (-1,0,0) and 6 right (1,0,0).
        int type;
        WzGeVector3d x, y;
    } orthos[] = {
        {1, {1, 0, 0}, {0, 1, 0}},  {2, {-1, 0, 0}, {0, 1, 0}}, {3, {1, 0, 0}, {0, 0, 1}},
        {4, {-1, 0, 0}, {0, 0, 1}}, {5, {0, -1, 0}, {0, 0, 1}}, {6, {0, 1, 0}, {0, 0, 1}},
    };
    for (const auto& c : orthos)
    {
        SCOPED_TRACE(c.type);
        EXPECT_TRUE(pe->setUcs(vp, c.type, nullptr));
        EXPECT_EQ(pe->orthoUcsType(vp, db.get()), c.type);
        // An orthographic UCS replaces the named one, so the id of Tilted is gone after the first
        // pass.
        EXPECT_TRUE(pe->ucsName(vp).isNull());
        pe->getUcs(vp, o, x, y);
        EXPECT_TRUE(x.isEqualTo(c.x));
        EXPECT_TRUE(y.isEqualTo(c.y));
    }
    // No orthographic type, also one past the 16-bit field that would wrap
    // round to one (65537 to 1): refused, nothing changes.
    for (const int type : {0, 7, -1, 65537})
    {
        EXPECT_EQ(thrownCode([&] { pe->setUcs(vp, type, nullptr); }), eInvalidInput) << type;
        // The loop above ended with type 6, which must survive each refusal.
        EXPECT_EQ(pe->orthoUcsType(vp, db.get()), 6) << type;
    }

    // The annotation scale the viewport remembers, of the drawing's list.
    EXPECT_TRUE(pe->annotationScaleId(vp).isNull());
    WzDbAnnotationScaleCollection* pCollection = annotationScaleCollection(db.get());
    ASSERT_TRUE(pCollection);
    const WzDbObjectContextPtr pHalf = pCollection->getContext(WzString(u"1:2"));
    ASSERT_TRUE(pHalf);
    // The read access has to end before the same viewport is opened for write below.
    object = nullptr;
    {
        const WzDbObjectPtr pWrite = floatingId.openOrThrow(WzDb::kForWrite);
        ASSERT_EQ(static_cast<WzDbViewport*>(pWrite.get())->setAnnotationScale(checkedCast<WzDbAnnotationScale>(pHalf.get()).get()), eOk);
    }
    object = floatingId.openOrThrow(WzDb::kForRead);
    // vp came from the earlier open and has to be fetched again from the new one.
    vp = static_cast<WzDbViewport*>(object.get());
    const WzDbObjectId scaleId = pe->annotationScaleId(vp);
    ASSERT_FALSE(scaleId.isNull());
    const WzDbObjectPtr pScale = scaleId.openOrThrow();
    // The id leads to the scale object in the drawing, whose name shows that it is the scale set
    // above.
    EXPECT_EQ(wztest::narrow(checkedCast<WzDbScale>(pScale.get())->scaleName()), "1:2");
    // A viewport of no database remembers none.
    const WzSmartPtr<WzDbViewport> pLoose = WzDbViewport::createObject();
    EXPECT_TRUE(pe->annotationScaleId(pLoose.get()).isNull());
}
} // namespace vpentity_test
