// The view parameters shared by view records, viewport records and
// viewports: the audit's findings and fixes, the DWG fields by version (no
// render mode before 2000, the rendering context from 2007 on, the sun only
// handed to the filer in between) and the visual style an older drawing's
// view gets after loading.

#include "../SysVarsFixture.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "database/audit/WzAuditInfo.h"
#include "database/filing/WzDwgStream.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/proxies/WzViInfo.h"

namespace view_parameters_test
{
// A DWG stream of a chosen version that keeps the references handed to it.
class ViewStream : public WzDwgStream
{
public:
    // The database is held as a plain pointer and not owned, so it must outlive the stream.
    ViewStream(int version, WzDbDatabase* pDb) : m_version(version), m_pDb(pDb) {}
    // The version given here decides which fields a view writes or reads; pMaint may be null when
    // the caller does not want the maintenance number.
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 0;
        return m_version;
    }
    WzDbDatabase* database() const override { return m_pDb; }
    using WzDwgStream::addReference;
    // Records the reference without passing it on to the base class, so a handed reference adds no
    // bytes to the stream.
    void addReference(const WzDbObjectId& id, WzDb::ReferenceType type) override { m_handed.push_back({id, type}); }
    std::vector<std::pair<WzDbObjectId, WzDb::ReferenceType>> m_handed;

private:
    int m_version;
    WzDbDatabase* m_pDb;
};

class ViewParametersTest : public SysVarsFixture
{
protected:
    // Each test gets a new drawing with its default objects. m_pImpl is taken after m_pDb is
    // replaced, so that the two belong to the same database.
    void SetUp() override
    {
        SysVarsFixture::SetUp();
        m_pDb = WzDbDatabase::createObject();
        m_pDb->createDefaultObjects(0);
        m_pImpl = m_pDb->impl();
    }
};

TEST_F(ViewParametersTest, AuditFindsAndFixesEachField)
{
    // One damaged field per case. The line joins the report's value, validation and default with
    // bars. The fixed predicate must be false for the damaged value too, since it is checked
    // without fixing as well.
    struct Case
    {
        const char* what;
        void (*damage)(WzViInfo&);
        const char* line;
        bool (*fixed)(const WzViInfo&);
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The damage functions are plain function pointers, so their lambdas cannot capture; the NaN
    // reaches them through a static. NaN fails every ordered comparison, so the audit has to ask
    // whether the height is not above 0: a test for height <= 0 would let it through.
    static double s_nan;
    s_nan = nan;
    const Case cases[] = {
        {"height", [](WzViInfo& v) { v.m_height = 0.0; }, "View height 0|Not >0|Set to 1",
         [](const WzViInfo& v) { return v.m_height == 1.0; }},
        {"height NaN", [](WzViInfo& v) { v.m_height = s_nan; }, "View height nan|Not >0|Set to 1",
         [](const WzViInfo& v) { return v.m_height == 1.0; }},
        {"lens", [](WzViInfo& v) { v.m_lensLength = -3.0; }, "Lens length -3|Not >0|Set to 50",
         [](const WzViInfo& v) { return v.m_lensLength == 50.0; }},
        {"direction", [](WzViInfo& v) { v.m_viewDirection = WzGeVector3d(0.0005, 0, 0); },
         "View direction|Invalid|Set to (0 0 1)", [](const WzViInfo& v) { return v.m_viewDirection.z == 1.0; }},
        {"huge direction", [](WzViInfo& v) { v.m_viewDirection = WzGeVector3d(0, 2e100, 1); },
         "View direction|Invalid|Set to (0 0 1)", [](const WzViInfo& v) { return v.m_viewDirection.y == 0.0; }},
        {"view mode", [](WzViInfo& v) { v.m_viewMode = 40; }, "View mode 40|Invalid|Set to 0x8",
         [](const WzViInfo& v) { return v.m_viewMode == 8; }},
        {"render mode", [](WzViInfo& v) { v.m_renderMode = 7; }, "Render mode 7|Not 0..6|Set to 0",
         [](const WzViInfo& v) { return v.m_renderMode == 0; }},
        {"twist", [](WzViInfo& v) { v.m_twist = -1e101; }, "Twist angle -1e+101|Invalid|Set to 0",
         [](const WzViInfo& v) { return v.m_twist == 0.0; }},
    };
    // Without fixing, the finding is still counted and reported, but the fix count stays 0 and the
    // field keeps its damaged value.
    for (const Case& c : cases)
        for (bool fix : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (fix ? " fixing" : ""));
            // A new view for each pass, so no damage carries over. Its other fields must pass the
            // audit by default, or the single expected error would not hold.
            WzViInfo view;
            c.damage(view);
            WzAuditInfo audit;
            audit.setFixErrors(fix);
            view.audit(nullptr, &audit);
            EXPECT_EQ(audit.errorCount(), 1);
            EXPECT_EQ(audit.fixCount(), fix ? 1 : 0);
            ASSERT_EQ(audit.reportLines().size(), 1u);
            const auto& line = audit.reportLines()[0];
            EXPECT_EQ(wztest::narrow(line.value) + "|" + wztest::narrow(line.validation) + "|" +
                          wztest::narrow(line.defaultValue),
                      c.line);
            EXPECT_EQ(c.fixed(view), fix);
        }
    // Lens length 0 and view mode 40: two findings, 50 and 8 when fixing.
    WzViInfo view;
    // Two fields damaged at once show that the first finding does not end the audit. Mode 40 is 32
    // + 8, and 8 is what remains.
    view.m_lensLength = 0.0;
    view.m_viewMode = 40;
    WzAuditInfo audit;
    audit.setFixErrors(true);
    view.audit(nullptr, &audit);
    EXPECT_EQ(audit.errorCount(), 2);
    EXPECT_EQ(view.m_lensLength, 50.0);
    EXPECT_EQ(view.m_viewMode, 8);
    // Audits the repaired view again without fixing: the values put in must themselves pass.
    WzAuditInfo clean;
    view.audit(nullptr, &clean);
    EXPECT_EQ(clean.errorCount(), 0);
}

TEST_F(ViewParametersTest, DwgFieldsByVersion)
{
    // The ids are made from bare handles and no object is opened through them; the test compares
    // ids only.
    const WzDbObjectId sun = m_pDb->objectIdForHandle(WzDbHandle(0x7001), true);
    const WzDbObjectId style = m_pDb->objectIdForHandle(WzDbHandle(0x7002), true);
    // 21 has no render mode; 24 has one but no rendering context; 27 and 32 have both.
    for (int version : {21, 24, 27, 32})
    {
        SCOPED_TRACE(version);
        // The lighting and brightness values differ from what a new view holds (on, type 1,
        // brightness 0), so a field that was not filed can be told from one that was.
        WzViInfo out;
        out.m_center = WzGePoint2d(3, -4);
        out.m_target = WzGePoint3d(1, 2, 3);
        out.m_viewDirection = WzGeVector3d(0, -1, 1);
        out.m_twist = 0.25;
        out.m_lensLength = 35.0;
        out.m_frontClip = -2.0;
        out.m_backClip = 9.0;
        out.m_viewMode = WzViInfo::kPerspective | WzViInfo::kBackClip | WzViInfo::kUcsFollow;
        out.m_renderMode = 4;
        out.m_visualStyleId = style;
        out.m_defaultLightingOn = false;
        out.m_defaultLightingType = 2;
        out.m_brightness = 0.5;
        out.m_sunId = sun;
        WzUInt8Array bytes;
        ViewStream w(version, m_pDb.get());
        w.openWrite(bytes);
        out.writeDwgFields(&w);
        w.closeWrite();
        // The sun is handed to the filer without being written in between.
        const bool handed = version >= 17 && version <= 25;
        ASSERT_EQ(w.m_handed.size(), handed ? 1u : 0u);
        if (handed)
        {
            EXPECT_EQ(w.m_handed[0].first, sun);
            EXPECT_EQ(w.m_handed[0].second, WzDb::kHardOwnershipRef);
        }
        WzViInfo in;
        // Starting from 6 shows that reading version 21 clears the field; were it just skipped,
        // the 6 would remain.
        in.m_renderMode = 6;  // an older file has no render mode: it reads as 0
        // The reader must have the writer's version: the version picks the fields, and another one
        // would read them out of step.
        ViewStream r(version, m_pDb.get());
        r.openRead(bytes);
        in.readDwgFields(&r, nullptr);
        EXPECT_EQ(in.m_center.y, -4.0);
        EXPECT_EQ(in.m_target.z, 3.0);
        EXPECT_EQ(in.m_twist, 0.25);
        EXPECT_EQ(in.m_lensLength, 35.0);
        EXPECT_EQ(in.m_backClip, 9.0);
        // The UCS-follow bit is the owners' to file; the others come back.
        EXPECT_EQ(in.m_viewMode & 0x17, WzViInfo::kPerspective | WzViInfo::kBackClip);
        EXPECT_EQ(in.m_renderMode, version > 21 ? 4 : 0);
        // Below 26 the style and sun ids stay null and the lighting keeps the defaults of a new
        // view.
        const bool context = version >= 26;
        EXPECT_EQ(in.m_visualStyleId, context ? style : WzDbObjectId());
        EXPECT_EQ(in.m_sunId, context ? sun : WzDbObjectId());
        EXPECT_EQ(in.m_defaultLightingOn, !context);
        EXPECT_EQ(in.m_defaultLightingType, context ? 2 : 1);
        EXPECT_EQ(in.m_brightness, context ? 0.5 : 0.0);
    }
}

TEST_F(ViewParametersTest, OlderDrawingsGetTheVisualStyleOfTheirRenderMode)
{
    // The styles by name in the drawing's visual-style dictionary (entries
    // made here when the new drawing lacks them).
    WzDbObjectPtr pDictObject = m_pDb->visualStyleDictionaryId(true).openOrThrow(WzDb::kForWrite);
    const WzSmartPtr<WzDbDictionary> pDict = tryCast<WzDbDictionary>(pDictObject.get());
    ASSERT_TRUE(pDict);
    // Returns the entry's id, adding an Xrecord under the name when there is none. Any object will
    // do as the entry, since the test compares ids; adding one needs the dictionary open for
    // write.
    auto styleNamed = [&](const char16_t* name) {
        WzDbObjectId id;
        if (!pDict->getAt(WzString(name), id))
        {
            WzDbXrecordPtr pEntry = WzDbXrecord::createObject();
            id = pDict->setAt(WzString(name), pEntry.get());
        }
        return id;
    };
    // The order matters: the index of a name is the render mode it belongs to, 0 to 6.
    const char16_t* names[] = {u"2dWireframe", u"Wireframe", u"Hidden", u"Flat", u"Gouraud", u"FlatWithEdges",
                               u"GouraudWithEdges"};
    std::vector<WzDbObjectId> ids;
    for (const char16_t* name : names) ids.push_back(styleNamed(name));
    pDictObject = nullptr;
    WzDbXrecordPtr pOwner = WzDbXrecord::createObject();
    // Being in the drawing is what lets the view find the dictionary through this object; pLoose
    // below lacks that.
    m_pDb->addObject(pOwner.get());
    struct Case
    {
        int version, renderMode;
        std::size_t style;  // index into names
        int renderAfter;
    };
    // Version 25 with mode 4 takes the fifth name, Gouraud, and keeps its mode. Mode 9 is outside
    // 0..6, so it takes 2dWireframe, yet the 9 stays. From 26 on the mode is not used to choose:
    // mode 3 gives 2dWireframe and is reset to 0.
    for (const Case& c : {Case{21, 0, 0, 0}, Case{25, 4, 4, 4}, Case{25, 6, 6, 6}, Case{25, 9, 0, 9},
                          Case{26, 3, 0, 0}, Case{32, 0, 0, 0}})
    {
        // Version and mode in one number, such as 2504 for version 25 with mode 4, which names the
        // failing case.
        SCOPED_TRACE(c.version * 100 + c.renderMode);
        WzViInfo view;
        view.m_renderMode = std::uint8_t(c.renderMode);
        view.assignVisualStyle(pOwner.get(), c.version);
        EXPECT_EQ(view.m_visualStyleId, ids[c.style]);
        EXPECT_EQ(view.m_renderMode, c.renderAfter);
    }
    // A view that has its style keeps it; an object without a drawing gets none.
    WzViInfo styled;
    styled.m_visualStyleId = ids[2];
    // Version 21 gives a style to a view without one, as the first case shows, so the kept id
    // proves that a style already set is respected.
    styled.assignVisualStyle(pOwner.get(), 21);
    EXPECT_EQ(styled.m_visualStyleId, ids[2]);
    WzDbXrecordPtr pLoose = WzDbXrecord::createObject();
    WzViInfo loose;
    loose.assignVisualStyle(pLoose.get(), 21);
    EXPECT_TRUE(loose.m_visualStyleId.isNull());
}

} // namespace view_parameters_test
