// The annotation objects filed from their field tables: every field away from
// its default, through DWG streams of several releases and every filer kind,
// DXF group filers of file and bag kind, ASCII and binary DXF, read back into
// a new object and compared field by field.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "PerClassDataFixture.h"
#include "database/annotation/WzDbBlkRefObjectContextData.h"
#include "database/annotation/WzDbFcfObjectContextData.h"
#include "database/annotation/WzDbMLeaderObjectContextData.h"
#include "database/annotation/WzDbMTextObjectContextData.h"
#include "database/annotation/WzDbScale.h"
#include "database/annotation/WzDbTextObjectContextData.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/scene/WzDbMLeaderStyleImpl.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/versions/WzDwgVersion.h"

namespace annotation_field_tables_test
{
using common_data_test::KindDwgFiler;
using per_class_data_test::PerClassDataTest;
using wztest::thrownCode;

// One row of the filer table. The form picks the branch of fileThrough that runs, and the version
// reaches the filer or its controller. The same row is later handed to the state functions, which
// work out from it what a read must give back.
struct FilerCase
{
    const char* name;
    enum Form
    {
        kDwg,
        kGroups,
        kAscii,
        kBinary
    } form;
    WzDbFiler::Kind kind;
    int version;
    // True for the group, ASCII and binary forms. The state functions ask this before the release,
    // because a DXF write changes some fields whatever filer carries the groups.
    bool dxf() const { return form != kDwg; }
};

// The kind is handed to a filer only for the DWG and group forms; the ASCII and binary rows pass
// just their version. A row added here runs for each class whose test does not filter it out, so
// the state functions must be able to predict its result, or the filter must refuse it.
const FilerCase kCases[] = {
    {"R14 file stream", FilerCase::kDwg, WzDbFiler::FileFiler, 21},
    {"2000 file stream", FilerCase::kDwg, WzDbFiler::FileFiler, 23},
    {"2007 file stream", FilerCase::kDwg, WzDbFiler::FileFiler, 27},
    {"2013 file stream", FilerCase::kDwg, WzDbFiler::FileFiler, 31},
    {"2018 file stream", FilerCase::kDwg, WzDbFiler::FileFiler, 33},
    {"copy-kind stream", FilerCase::kDwg, WzDbFiler::CopyFiler, 33},
    {"undo-kind stream", FilerCase::kDwg, WzDbFiler::UndoFiler, 33},
    {"id-kind stream", FilerCase::kDwg, WzDbFiler::IdFiler, 33},
    {"page-kind stream", FilerCase::kDwg, WzDbFiler::PageFiler, 23},
    {"2007 DXF groups", FilerCase::kGroups, WzDbFiler::FileFiler, 27},
    {"2018 DXF groups", FilerCase::kGroups, WzDbFiler::FileFiler, 33},
    {"bag groups", FilerCase::kGroups, WzDbFiler::BagFiler, 33},
    {"2007 ASCII DXF", FilerCase::kAscii, WzDbFiler::FileFiler, 27},
    {"2018 ASCII DXF", FilerCase::kAscii, WzDbFiler::FileFiler, 33},
    {"2018 binary DXF", FilerCase::kBinary, WzDbFiler::FileFiler, 33},
};

// Adds nothing to its base, so stream, version and database handling are those of
// WzDbFilerController. One instance serves the writer and another the reader, each held on the
// stack by WzStaticRxObject.
class DxfStreamController : public WzDbFilerController
{
};

// The cast is unchecked: T must be the object's implementation class or a base of it. It also
// drops constness, giving a writable pointer even for a const object, so the state functions bind
// the result to const themselves.
template <class T> T* implOf(const WzDbObject* p) { return static_cast<T*>(WzDbObjectImpl::getImpl(p)); }

// Prints each value with twelve significant digits and a comma, so numbers({1.25, -3.5}) gives
// "1.25,-3.5,". Differences past the twelfth digit do not show, while a lost sign or a swapped
// value does. The closing comma keeps the last value apart from whatever text is added next.
std::string numbers(std::initializer_list<double> values)
{
    std::string text;
    char one[40];
    for (double v : values)
    {
        std::snprintf(one, sizeof one, "%.12g,", v);
        text += one;
    }
    return text;
}
std::string pointText(const WzGePoint3d& p) { return numbers({p.x, p.y, p.z}); }
std::string pointText(const WzGePoint2d& p) { return numbers({p.x, p.y}); }
std::string vectorText(const WzGeVector3d& v) { return numbers({v.x, v.y, v.z}); }

// The base fields as a read through the case leaves them: a DXF write gives
// version 4 from 2010 on and at most 3 before.
std::string baseState(const WzDbObject* p, const FilerCase* c)
{
    // With a null case the stored version is printed as it stands. The objects made by based()
    // carry version 5, so a DWG row expects 5, a 2018 DXF row expects 4 and a 2007 DXF row expects
    // min(5, 3) = 3. The scale is compared by its handle, or as "null" when no scale is set.
    const auto* r = implOf<WzDbObjectContextDataImpl>(p);
    int version = r->m_version;
    if (c && c->dxf()) version = since(c->version, WzDwgVersion::R2010) ? 4 : std::min(version, 3);
    return std::to_string(version) + "," + std::to_string(r->m_isDefault) + "," +
           (r->m_scaleId.isNull() ? std::string("null") : std::to_string(r->m_scaleId.handleRef().value())) + ";";
}

// A test describes a class by a function that makes a filled object and one that turns an object
// into text. checkThroughEveryFiler joins them: it predicts the text for a row, files the object
// with fileThrough and compares the prediction with the text of the object read back. A new field
// therefore needs a value in make and a place in state, or it goes unchecked.
class AnnotationFieldTablesTest : public PerClassDataTest
{
protected:
    // Files pFrom through the case's filer and reads it into pTo.
    void fileThrough(const FilerCase& c, const WzDbObject* pFrom, WzDbObject* pTo)
    {
        WzDbDatabase* pDb = m_pDb.get();
        // Starts as eOk and is overwritten only by a read. A failed write is reported by its own
        // assertion and not by this value.
        WzResult result = eOk;
        if (c.form == FilerCase::kDwg)
        {
            WzUInt8Array bytes;
            KindDwgFiler w(c.kind, c.version, pDb);
            w.openWrite(bytes);
            ASSERT_EQ(thrownCode([&] { pFrom->writeDwgFields(&w); }), eOk);
            const std::int64_t written = w.tell();
            w.closeWrite();
            // The reader is a second filer with the writer's kind and version. Both decide which
            // fields a record holds, so a reader set up otherwise would take the bytes for other
            // fields.
            KindDwgFiler r(c.kind, c.version, pDb);
            r.openRead(bytes);
            ASSERT_EQ(thrownCode([&] { result = pTo->readDwgFields(&r); }), eOk);
            // The read must stop exactly where the write stopped. This catches a field that is
            // written but not read, or read too often, even when the fields compared later happen
            // to agree.
            EXPECT_EQ(r.tell(), written);
        }
        else if (c.form == FilerCase::kGroups)
        {
            // One filer plays both parts here: it collects the groups of the write and then hands
            // them out again. Without the rewind in between, the read would begin behind the last
            // group and find nothing.
            WzDxfGroupFiler f;
            f.setDatabase(pDb);
            f.setKind(c.kind);
            f.setFileVersion(c.version);
            ASSERT_EQ(thrownCode([&] { pFrom->writeDxfFields(&f); }), eOk);
            f.rewind();
            ASSERT_EQ(thrownCode([&] { result = pTo->readDxfFields(&f); }), eOk);
        }
        else
        {
            // Gives a memory stream that already holds the text and stands at its start. The
            // rewind is needed because writing the bytes leaves the position at their end. An
            // empty text gives an empty stream for the writer to fill.
            auto stream = [](const std::string& text) {
                WzStreamBufPtr s(static_cast<WzStreamBuf*>(newMemoryStream().get()));
                if (!text.empty()) s->writeBytes(text.data(), std::uint32_t(text.size()));
                s->rewind();
                return s;
            };
            // Generic over the filer pair, since the ASCII and binary filers are different classes
            // used in the same way. An ASSERT in here leaves only this lambda: fileThrough goes on
            // to its last check and the caller still compares the objects, so one failed write can
            // be followed by further messages.
            auto run = [&](auto* pWriter, auto* pReader) {
                WzStaticRxObject<DxfStreamController> out;
                out.setStream(stream("").get());
                out.setVersion(c.version, 0);
                out.setDatabase(pDb);
                pWriter->setController(&out);
                ASSERT_EQ(thrownCode([&] { pFrom->writeDxfFields(pWriter); }), eOk);
                // In DXF a group of code 0 begins the next object, so this one closes the object's
                // own fields and gives the reader a group to stop at.
                pWriter->writeInt16(0, 0);
                WzStreamBuf* s = out.stream();
                // The string serves as a plain byte buffer. Its length comes from the stream's
                // size, so the zero bytes of binary DXF are kept. The stream has to be rewound
                // before it is copied, as the write left it at the end.
                std::string text(std::size_t(s->size()), '\0');
                s->rewind();
                if (!text.empty()) s->readBytes(text.data(), std::uint32_t(text.size()));
                WzStaticRxObject<DxfStreamController> in;
                // Only the ASCII text gets the closing EOF lines; as plain text they would not
                // form a group in a binary stream. The reader works on a fresh stream with its own
                // controller, so nothing but the bytes passes from the write to the read.
                in.setStream(stream(text + (c.form == FilerCase::kAscii ? "0\nEOF\n" : "")).get());
                in.setVersion(c.version, 0);
                in.setDatabase(pDb);
                pReader->setController(&in);
                ASSERT_EQ(thrownCode([&] { result = pTo->readDxfFields(pReader); }), eOk);
            };
            if (c.form == FilerCase::kAscii)
            {
                WzStaticRxObject<WzDbAsciiDxfFilerImpl> w, r;
                run(&w, &r);
            }
            else
            {
                WzStaticRxObject<WzDbBinaryDxfFilerImpl> w, r;
                run(&w, &r);
            }
        }
        // A read can fail in two ways: by throwing, which thrownCode catches above, or by
        // returning a status, which is checked here for all the forms at once.
        EXPECT_EQ(result, eOk);
    }

    // Describes one class to checkThroughEveryFiler. Both functions see plain WzDbObject pointers,
    // so state must cast to the same implementation class that make produced.
    struct Class
    {
        const char* name;
        std::function<WzDbObjectPtr()> make;
        // The fields as they are (null case), or as a read through the case
        // leaves a new object.
        std::function<std::string(const WzDbObject*, const FilerCase*)> state;
        // Whether the object read back is in the database (an entity's read
        // needs it there).
        bool inDatabase = false;
    };

    // Each class made anew for each case (a DXF write stores its version
    // back), read into a new object of its class and compared.
    void checkThroughEveryFiler(const Class& k, std::function<bool(const FilerCase&)> carries = nullptr)
    {
        for (const FilerCase& c : kCases)
        {
            // An empty filter lets every row run. A given one returns false for the rows whose
            // result the state function does not describe.
            if (carries && !carries(c)) continue;
            SCOPED_TRACE(std::string(k.name) + " through " + c.name);
            const WzDbObjectPtr pFrom = k.make();
            // Taken before the filing, so nothing the write changes in pFrom can find its way into
            // the expectation.
            const std::string expected = k.state(pFrom.get(), &c);
            // Created through the runtime class of the source, so this loop needs no knowledge of
            // the type. The new object starts with its defaults, which is why make moves the
            // fields away from them: a field lost on the way then shows up as its default.
            WzDbObjectPtr pTo = checkedCast<WzDbObject>(pFrom->dynamicClass()->createObject().get());
            // From here on pTo is the object opened for write through the id it got from the
            // database, because the read has to change it.
            if (k.inDatabase)
                pTo = m_pDb->addObject(pTo.get(), m_pDb->modelSpaceBlockId()).openOrThrow(WzDb::kForWrite);
            fileThrough(c, pFrom.get(), pTo.get());
            // The null case asks for the fields exactly as they are. Adjusting this side for the
            // row as well would hide a read that ignores the release.
            EXPECT_EQ(k.state(pTo.get(), nullptr), expected);
        }
    }

    // The base fields away from their defaults.
    template <class T> WzSmartPtr<T> based(const WzSmartPtr<T>& p)
    {
        // Works on the object it is given and returns the same pointer, so the calls in make can
        // be wrapped in it. Version 5 lies above both values a DXF row can expect, 3 and 4, so a
        // version that was not adjusted cannot pass unnoticed there.
        p->setContext(scale(u"1:2").get());
        auto* r = implOf<WzDbObjectContextDataImpl>(p.get());
        r->m_version = 5;
        r->m_isDefault = true;
        return p;
    }
};

TEST_F(AnnotationFieldTablesTest, ScaleTextBlockAndFrameDataThroughEveryFilerKind)
{
    // The annotation-scale data is checked through the base fields alone, so baseState itself
    // serves as its state function. The other three put their own fields behind that text.
    const Class classes[] = {
        {"annotation-scale data", [&] { return WzDbObjectPtr(based(WzDbAnnotScaleObjectContextData::createObject())); },
         baseState},
        {"text data",
         [&] {
             const auto p = based(WzDbTextObjectContextData::createInstance());
             p->setHorizontalMode(4);
             p->setRotation(0.75);
             p->setPosition(WzGePoint2d(1.25, -3.5));
             p->setAlignmentPoint(WzGePoint2d(-7.0, 2.125));
             return WzDbObjectPtr(p);
         },
         [](const WzDbObject* p, const FilerCase* c) {
             // For the object made above, a DWG row expects "5,1," and the scale's handle, then
             // ";4,0.75,1.25,-3.5,-7,2.125,". In the DXF rows only the leading version differs.
             const auto* r = implOf<WzDbTextObjectContextDataImpl>(p);
             return baseState(p, c) + std::to_string(r->m_horizontalMode) + "," + numbers({r->m_rotation}) +
                    pointText(r->m_position) + pointText(r->m_alignmentPoint);
         }},
        {"block reference data",
         [&] {
             const auto p = based(WzDbBlkRefObjectContextData::createInstance());
             p->setRotation(2.5);
             p->setPosition(WzGePoint3d(4.0, -5.5, 6.25));
             // Three different factors, one of them negative, so that a swapped axis or a dropped
             // sign changes the text.
             p->setScaleFactors(WzGeScale3d(2.0, -0.5, 3.0));
             return WzDbObjectPtr(p);
         },
         [](const WzDbObject* p, const FilerCase* c) {
             const auto* r = implOf<WzDbBlkRefObjectContextDataImpl>(p);
             return baseState(p, c) + numbers({r->m_rotation, r->m_scale.sx, r->m_scale.sy, r->m_scale.sz}) +
                    pointText(r->m_position);
         }},
        {"tolerance frame data",
         [&] {
             const auto p = based(WzDbFcfObjectContextData::createInstance());
             p->setLocation(WzGePoint3d(-1.0, 8.0, 0.5));
             // The vector has length 1 (0.36 + 0.64), so normalising it on the way would leave the
             // expected text unchanged.
             p->setDirection(WzGeVector3d(0.6, 0.8, 0.0));
             return WzDbObjectPtr(p);
         },
         [](const WzDbObject* p, const FilerCase* c) {
             const auto* r = implOf<WzDbFcfObjectContextDataImpl>(p);
             return baseState(p, c) + pointText(r->m_location) + vectorText(r->m_direction);
         }},
    };
    for (const Class& k : classes) checkThroughEveryFiler(k);
}

// Multiline text data of each column kind: nothing after the column type when
// it is 0; heights in DWG only for dynamic columns of manual height, in DXF
// for every kind of manual height (fitted to the count after a read).
TEST_F(AnnotationFieldTablesTest, MultilineTextDataThroughEveryFilerKind)
{
    struct Columns
    {
        std::int32_t type;
        bool autoHeight;
    };
    // The four pairs cover the cases of the height rule: no columns, manual heights with type 1
    // and with type 2, and type 2 with automatic height.
    const Columns kinds[] = {{0, false}, {1, false}, {2, false}, {2, true}};
    for (const Columns& kind : kinds)
    {
        const Class k{
            "multiline text data",
            [&] {
                const auto p = based(WzDbMTextObjectContextData::createInstance());
                p->setAttachment(7);
                p->setLocation(WzGePoint3d(1.5, -2.0, 0.25));
                p->setDefinedWidth(12.0);
                p->setDefinedHeight(7.0);
                p->setActualWidth(11.0);
                p->setActualHeight(6.5);
                implOf<WzDbMTextObjectContextDataImpl>(p.get())->m_direction = WzGeVector3d(0.0, 1.0, 0.0);
                // The column fields must keep their defaults for type 0. The state function prints
                // count, width, gutter and both flags for every type, so values set here would be
                // expected back although a record of type 0 does not carry them.
                if (kind.type == 0) return WzDbObjectPtr(p);
                p->setColumnType(kind.type);
                p->setColumnCount(3);
                // The heights become 1, 2 and 3, different from each other so that their order is
                // checked too. The count is set first, as the index refers to one of its three
                // columns.
                for (std::int32_t i = 0; i < 3; ++i) p->setColumnHeight(i, 1.0 + i);
                auto* r = implOf<WzDbMTextObjectContextDataImpl>(p.get());
                r->m_columnWidth = 4.5;
                r->m_columnGutter = 0.75;
                r->m_columnAutoHeight = kind.autoHeight;
                r->m_columnFlowReversed = true;
                return WzDbObjectPtr(p);
            },
            [kind](const WzDbObject* p, const FilerCase* c) {
                const auto* r = implOf<WzDbMTextObjectContextDataImpl>(p);
                std::string text = baseState(p, c) + std::to_string(r->m_attachment) + "," +
                                   vectorText(r->m_direction) + pointText(r->m_location) +
                                   numbers({r->m_definedWidth, r->m_definedHeight, r->m_actualWidth,
                                            r->m_actualHeight}) +
                                   std::to_string(r->m_columnType) + "," + std::to_string(r->m_columnCount) + "," +
                                   numbers({r->m_columnWidth, r->m_columnGutter}) +
                                   std::to_string(r->m_columnAutoHeight) + std::to_string(r->m_columnFlowReversed);
                // A DWG record files the heights of dynamic manual columns
                // alone; a DXF read keeps those of every kind of manual height.
                const bool heights =
                    !kind.autoHeight && kind.type != 0 && (!c || c->dxf() || kind.type == 2);
                text += ":";
                // With a row, the heights appear only where that row carries them: for type 1 a
                // DXF row expects "1,2,3," and a DWG row nothing, while type 2 with manual height
                // expects them in both. Without a row, whatever the read object holds is listed,
                // so heights that should not have come back show as a difference.
                if (!c || heights)
                    for (double h : r->m_columnHeights) text += numbers({h});
                return text;
            }};
        // Makes one number of the pair for the failure message: 0, 10 and 20 are the manual kinds
        // and 21 is type 2 with automatic height.
        SCOPED_TRACE(kind.type * 10 + kind.autoHeight);
        checkThroughEveryFiler(k);
    }
}

// The scale: its temporary flag is written 0, so a read leaves it off.
TEST_F(AnnotationFieldTablesTest, ScaleThroughEveryFilerKind)
{
    const Class k{"scale",
                  [] {
                      const WzSmartPtr<WzDbScale> p = WzDbScale::createObject();
                      WzDbAnnotationScaleData& s = implOf<WzDbScaleImpl>(p.get())->m_scale;
                      s.m_name = WzString(u"3:7 detail");
                      // The unit flag is set although 3:7 is not a ratio of one to one, so a read
                      // that worked the flag out from the two units instead of taking the filed
                      // value would fail.
                      s.m_paperUnits = 3.0, s.m_drawingUnits = 7.0, s.m_isUnitScale = true, s.m_isTemporary = true;
                      return WzDbObjectPtr(p);
                  },
                  [](const WzDbObject* p, const FilerCase* c) {
                      // Each row expects "3:7 detail,3,7,10": the last two digits are the unit
                      // flag and the temporary flag. The source itself would print 11 there, and
                      // the row's presence turns the second digit to 0.
                      const WzDbAnnotationScaleData& s = implOf<WzDbScaleImpl>(p)->m_scale;
                      return wztest::narrow(s.m_name) + "," + numbers({s.m_paperUnits, s.m_drawingUnits}) +
                             std::to_string(s.m_isUnitScale) + std::to_string(c ? false : s.m_isTemporary);
                  }};
    checkThroughEveryFiler(k);
}

// The multileader style: the 2010 and 2013 fields only where the release has
// them; a DXF read and a file's DWG read mark the style changed. (Below 2010
// a DWG record reads the two later 2007 fields only beside the version
// marker, so those releases are left out here.)
TEST_F(AnnotationFieldTablesTest, MultileaderStyleThroughEveryFilerKind)
{
    // One id that the database really holds stands for all the references of the style. The
    // comparison looks only at handles, so it does not matter that a block record is named where a
    // line type or text style would be.
    const WzDbObjectId someId = m_pDb->modelSpaceBlockId();
    const Class k{
        "multileader style",
        [&] {
            const WzSmartPtr<WzDbMLeaderStyle> p = WzDbMLeaderStyle::createObject();
            WzDbMLeaderStyleImpl& s = *implOf<WzDbMLeaderStyleImpl>(p.get());
            s.m_description = WzString(u"callouts"), s.m_defaultMTextContents = WzString(u"TBD");
            s.m_drawMLeaderOrderType = 0, s.m_drawLeaderOrderType = 1, s.m_contentType = 1;
            s.m_textLeftAttachmentType = 3, s.m_textRightAttachmentType = 4, s.m_textAngleType = 2;
            s.m_textAlignmentType = 2, s.m_blockConnectionType = 1, s.m_leaderLineType = 2;
            s.m_firstSegmentAngleConstraint = 0.25, s.m_secondSegmentAngleConstraint = 0.5;
            s.m_maxLeaderSegmentPoints = 5, s.m_leaderLineWeight = 30;
            s.m_leaderLineTypeId = s.m_arrowSymbolId = s.m_textStyleId = s.m_blockId = someId;
            // The three colours use three different methods, an RGB value, a colour index and by
            // block, so each way of storing a colour is filed at least once.
            s.m_leaderLineColor.setRGB(10, 20, 30);
            s.m_textColor.setColorIndex(3);
            s.m_blockColor.setColorMethod(WzCmEntityColor::kByBlock);
            s.m_enableDogleg = false, s.m_enableLanding = false, s.m_landingGap = 0.7, s.m_doglegLength = 3.5;
            s.m_arrowSize = 0.3, s.m_textAlignAlwaysLeft = true, s.m_textHeight = 0.45, s.m_enableFrameText = true;
            s.m_alignSpace = 6.5, s.m_blockScale = WzGeScale3d(2.0, 3.0, 4.0), s.m_enableBlockScale = false;
            s.m_blockRotation = 1.25, s.m_enableBlockRotation = false, s.m_scaleFactor = 2.0;
            s.m_overwritePropertyValue = true, s.m_annotative = true, s.m_breakGapSize = 0.2;
            s.m_textAttachmentDirection = 1, s.m_topTextAttachmentType = 5, s.m_bottomTextAttachmentType = 6;
            // The changed mark is cleared on the source, so a true found after the read has been
            // set by the read itself.
            s.m_group298Flag = true, s.m_changed = false;
            return WzDbObjectPtr(p);
        },
        [](const WzDbObject* p, const FilerCase* c) {
            const WzDbMLeaderStyleImpl& s = *implOf<WzDbMLeaderStyleImpl>(p);
            auto id = [](const WzDbObjectId& i) {
                return i.isNull() ? std::string("null;") : std::to_string(i.handleRef().value()) + ";";
            };
            const bool since2010 = !c || since(c->version, WzDwgVersion::R2010);
            const bool since2013 = !c || since(c->version, WzDwgVersion::R2013);
            // For a row this does not look at the object at all: DXF rows and DWG rows of file
            // kind expect true, the copy, undo and id kinds expect false. Without a row it is the
            // mark as found.
            const bool changed = c ? c->dxf() || c->kind == WzDbFiler::FileFiler : s.m_changed;
            std::string text = wztest::narrow(s.m_description) + "," + wztest::narrow(s.m_defaultMTextContents) + ",";
            for (std::int16_t v : {s.m_drawMLeaderOrderType, s.m_drawLeaderOrderType, s.m_contentType,
                                   s.m_textLeftAttachmentType, s.m_textRightAttachmentType, s.m_textAngleType,
                                   s.m_textAlignmentType, s.m_blockConnectionType, s.m_leaderLineType})
                text += std::to_string(v) + ",";
            text += numbers({s.m_firstSegmentAngleConstraint, s.m_secondSegmentAngleConstraint, s.m_landingGap,
                             s.m_doglegLength, s.m_arrowSize, s.m_textHeight, s.m_alignSpace, s.m_blockScale.sx,
                             s.m_blockScale.sy, s.m_blockScale.sz, s.m_blockRotation, s.m_scaleFactor,
                             s.m_breakGapSize});
            text += std::to_string(s.m_maxLeaderSegmentPoints) + "," + std::to_string(s.m_leaderLineWeight) + ",";
            text += id(s.m_leaderLineTypeId) + id(s.m_arrowSymbolId) + id(s.m_textStyleId) + id(s.m_blockId);
            text += std::to_string(s.m_leaderLineColor.color()) + "," + std::to_string(s.m_textColor.color()) + "," +
                    std::to_string(s.m_blockColor.color()) + ",";
            for (bool b : {s.m_enableDogleg, s.m_enableLanding, s.m_textAlignAlwaysLeft, s.m_enableFrameText,
                           s.m_enableBlockScale, s.m_enableBlockRotation, s.m_overwritePropertyValue, s.m_annotative})
                text += b ? "1" : "0";
            // Where the release lacks a field, the value of a new style is expected. A 2018 DXF
            // row ends in "1,5,6,11" and the 2007 one in "0,9,9,01"; the last digit is the changed
            // mark, so a copy-kind row ends in 10.
            text += "," + std::to_string(since2010 ? s.m_textAttachmentDirection : 0) + "," +
                    std::to_string(since2010 ? s.m_topTextAttachmentType : 9) + "," +
                    std::to_string(since2010 ? s.m_bottomTextAttachmentType : 9) + "," +
                    std::to_string(since2013 && s.m_group298Flag) + std::to_string(changed);
            return text;
        }};
    // Leaves out the R14, 2000 and 2007 file streams and the page kind, which runs at 2000. The
    // DXF rows all stay, the 2007 ones included.
    checkThroughEveryFiler(k, [](const FilerCase& c) { return c.dxf() || since(c.version, WzDwgVersion::R2010); });
}

// The multileader's own fields (its context record files as before): the
// arrowhead list only before 2010, the 2010 and 2013 fields by release,
// unsigned 16-bit values above 32767, and a reference DXF leaves out when it
// is not set.
TEST_F(AnnotationFieldTablesTest, MultileaderThroughEveryFilerKind)
{
    const WzDbObjectId someId = m_pDb->modelSpaceBlockId();
    const Class k{
        "multileader",
        [&] {
            const WzSmartPtr<WzDbMLeader> p = resident<WzDbMLeader>();
            WzDbMLeaderImpl& m = *implOf<WzDbMLeaderImpl>(p.get());
            m.m_styleId = m.m_leaderLineTypeId = m.m_textStyleId = someId;
            // Values with the top bit set: 40000 read as a signed 16-bit number is -25536, and the
            // flags are negative as a signed 32-bit number. The state function prints them
            // unsigned, so a value that was clamped or widened with its sign on the way would
            // differ.
            m.m_overrideFlags = 0xF0000001u, m.m_leaderType = 40000, m.m_contentType = 2;
            m.m_leaderLineColor.setRGB(1, 2, 3), m.m_textColor.setColorIndex(5);
            m.m_blockContentColor.setColorMethod(WzCmEntityColor::kByBlock);
            m.m_leaderLineWeight = 50, m.m_enableLanding = false, m.m_enableDogleg = false, m.m_doglegLength = 1.75;
            // The arrowhead reference stays null on purpose of the comparison: DXF then writes no
            // group for it, and the read object must still print "null;".
            m.m_arrowheadId = WzDbObjectId(), m.m_arrowheadSize = 0.3, m.m_blockContentId = someId;
            m.m_defaultContext.m_textLeftAttachment = 3, m.m_defaultContext.m_textRightAttachment = 40001;
            m.m_textAngleType = 2, m.m_textAlignmentType = 1, m.m_enableFrameText = true;
            m.m_blockContentScale = WzGeScale3d(2.0, 3.0, 4.0), m.m_blockContentRotation = 0.5;
            m.m_blockContentConnectionType = 1, m.m_textDirectionNegative = true, m.m_textAlignInIpe = 50000;
            m.m_textAttachmentPoint = 2, m.m_scale = 2.5, m.m_textAttachmentDirection = 1;
            m.m_defaultContext.m_textTopAttachment = 4, m.m_defaultContext.m_textBottomAttachment = 6;
            m.m_extendLeaderToText = true;
            WzMLeaderArrowheadEntry arrowhead;
            // A single entry is enough to tell whether a row carries the list. Rows from 2010 on
            // must bring back none, although the source holds one.
            arrowhead.m_isDefault = true;
            arrowhead.m_arrowheadId = someId;
            m.m_arrowheads.append(arrowhead);
            WzMLeaderBlockAttribute attribute;
            attribute.m_attributeDefinitionId = someId;
            attribute.m_text = WzString(u"A1"), attribute.m_index = 3, attribute.m_width = 1.5;
            m.m_blockAttributes.append(attribute);
            return WzDbObjectPtr(p);
        },
        [](const WzDbObject* p, const FilerCase* c) {
            const WzDbMLeaderImpl& m = *implOf<WzDbMLeaderImpl>(p);
            auto id = [](const WzDbObjectId& i) {
                return i.isNull() ? std::string("null;") : std::to_string(i.handleRef().value()) + ";";
            };
            // The page kind is the one DWG row below 2010 that this test runs. It expects the
            // default colours, the arrowhead entry and none of the later fields, so it takes the
            // other side of nearly all the conditions below.
            const bool since2010 = !c || since(c->version, WzDwgVersion::R2010);
            const bool since2013 = !c || since(c->version, WzDwgVersion::R2013);
            std::string text = id(m.m_styleId) + id(m.m_leaderLineTypeId) + id(m.m_textStyleId) + id(m.m_arrowheadId) +
                               id(m.m_blockContentId) + std::to_string(m.m_overrideFlags) + ",";
            for (std::uint16_t v : {m.m_leaderType, m.m_contentType, m.m_defaultContext.m_textLeftAttachment,
                                    m.m_defaultContext.m_textRightAttachment, m.m_textAngleType, m.m_textAlignmentType,
                                    m.m_blockContentConnectionType, m.m_textAlignInIpe, m.m_textAttachmentPoint})
                text += std::to_string(v) + ",";
            // Before 2004 only a file's record keeps a colour (the colour's
            // own rule): a read leaves a new multileader's colours by block.
            if (!c || c->dxf() || since(c->version, WzDwgVersion::R2004))
                text += std::to_string(m.m_leaderLineColor.color()) + "," + std::to_string(m.m_textColor.color()) +
                        "," + std::to_string(m.m_blockContentColor.color()) + ",";
            else
                for (int i = 0; i < 3; ++i) text += std::to_string(0xC1000000u) + ",";
            text += std::to_string(m.m_leaderLineWeight) + ",";
            // The annotative flag is the only one of these five that make leaves alone; it is
            // compared at its default.
            for (bool b : {m.m_enableLanding, m.m_enableDogleg, m.m_enableFrameText, m.m_textDirectionNegative,
                           m.m_isAnnotative})
                text += b ? "1" : "0";
            text += numbers({m.m_doglegLength, m.m_arrowheadSize, m.m_blockContentScale.sx, m.m_blockContentScale.sy,
                             m.m_blockContentScale.sz, m.m_blockContentRotation, m.m_scale});
            // A 2018 row gives "1,4,6,1:" and then no arrowheads. The rows before 2010 give
            // "0,9,9,0:" followed by "1" and the handle of the single entry.
            text += std::to_string(since2010 ? m.m_textAttachmentDirection : 0) + "," +
                    std::to_string(since2010 ? m.m_defaultContext.m_textTopAttachment : 9) + "," +
                    std::to_string(since2010 ? m.m_defaultContext.m_textBottomAttachment : 9) + "," +
                    std::to_string(since2013 && m.m_extendLeaderToText) + ":";
            // The arrowhead list is in files before 2010 only.
            if (!c || !since2010)
                for (const WzMLeaderArrowheadEntry& e : m.m_arrowheads)
                    text += std::to_string(e.m_isDefault) + id(e.m_arrowheadId);
            // The colon keeps the two lists apart, so an entry missing from one cannot be made up
            // for by text of the other.
            text += ":";
            // The attribute made above gives its definition's handle and ";A1,3,1.5,".
            for (const WzMLeaderBlockAttribute& a : m.m_blockAttributes)
                text += id(a.m_attributeDefinitionId) + wztest::narrow(a.m_text) + "," + std::to_string(a.m_index) +
                        "," + numbers({a.m_width});
            return text;
        },
        true};
    // The entity base reads a file's record only in a file's context: the
    // in-memory kinds carry the same fields (the page kind at 2000, so with
    // the arrowhead list).
    checkThroughEveryFiler(k, [](const FilerCase& c) { return c.dxf() || c.kind != WzDbFiler::FileFiler; });
}
// The per-scale multileader data with every field of its context record set:
// roots with break points and lines, a line with every property of its own
// and one with none, and a text or a block content.
void fillContextRecord(WzDbMLeaderAnnotContextImpl& r, bool block, const WzDbObjectId& someId)
{
    r.m_contextScale = 2.5, r.m_contentBasePoint = WzGePoint3d(1, -2, 3), r.m_textHeight = 0.7;
    r.m_arrowheadSize = 0.4, r.m_landingGap = 0.3, r.m_textLeftAttachment = 40001, r.m_textRightAttachment = 2;
    r.m_textAlignment = 3, r.m_blockConnectionType = 1, r.m_planeOrigin = WzGePoint3d(4, 5, 6);
    r.m_planeXAxis = WzGeVector3d(0, 1, 0), r.m_planeYAxis = WzGeVector3d(-1, 0, 0), r.m_planeNormalReversed = true;
    r.m_textTopAttachment = 4, r.m_textBottomAttachment = 40002;
    // The origin, axes and reversed flag must be in place before this call, which brings m_plane
    // in line with them. The state function prints that plane's normal, so without the call the
    // expected text would hold the normal of the old axes.
    r.rebuildPlane();
    for (int k = 0; k < 2; ++k)
    {
        // The reference points into the array of roots, so it is used only until the next
        // appendRoot, which may move the elements. The same goes for line and the array of leader
        // lines below.
        WzMLeaderRoot& root = appendRoot(r.m_leaderRoots);
        // The two roots differ in landing flag and index, and one index is negative, so the index
        // has to survive as a signed number.
        root.m_leaderStateFlag = true, root.m_landingFlag = k == 0, root.m_connectionPoint = WzGePoint3d(k, 2, 0);
        root.m_doglegDirection = WzGeVector3d(1, 0, 0), root.m_index = k == 0 ? -3 : 7, root.m_landingDistance = 1.5;
        root.m_attachmentDirection = 1;
        if (k == 1) continue;  // a root without lines or breaks
        // Starts and ends of breaks belong together by position. Both arrays need the same length,
        // because the state function walks them with a single index.
        root.m_breakStartPoints.append(WzGePoint3d(1, 1, 0)), root.m_breakEndPoints.append(WzGePoint3d(2, 1, 0));
        for (int n = 0; n < 2; ++n)
        {
            WzMLeaderLine& line = appendLeaderLine(root.m_leaderLines);
            line.m_vertices.append(WzGePoint3d(n, 3, 0)), line.m_vertices.append(WzGePoint3d(n, 4, 0));
            line.m_index = n + 10, line.m_rootIndex = root.m_index;
            WzMLeaderLineBreak b;
            // Above the largest signed 32-bit value, so the segment index must be carried as
            // unsigned: it prints as 2147483649.
            b.m_segmentIndex = 0x80000001u;
            b.m_startPoints.append(WzGePoint3d(0, 3.5, 0)), b.m_endPoints.append(WzGePoint3d(0, 3.75, 0));
            line.m_breaks.append(b);
            // The second line keeps the properties of a new line, so a line without overrides is
            // filed next to one that has them all.
            if (n == 1) continue;
            line.m_leaderType = 40000, line.m_lineColor.setColorIndex(3), line.m_lineTypeId = someId;
            line.m_lineWeight = 30, line.m_arrowheadSize = 0.25, line.m_arrowheadId = someId;
            line.m_overrideFlags = 0xF0000003u;
        }
    }
    // Drops any content the new object came with, so that the record ends up with just the kind
    // chosen below.
    r.clearContent();
    if (block)
    {
        // The number passed and the class cast to must agree: 1 goes with the block content and 2
        // with the text content. Nothing checks the cast. The flag that says which content is
        // present is a field of its own and is printed by the state function.
        auto* b = static_cast<MLContent_Block*>(r.setContentType(1));
        r.m_hasBlockContent = true;
        b->m_blockRecordId = someId, b->m_normal = WzGeVector3d(0, 1, 0), b->m_location = WzGePoint3d(3, 2, 1);
        b->m_scale = WzGeScale3d(2, -3, 4), b->m_rotation = 0.5, b->m_color.setColorIndex(7);
        // Fills the matrix row by row with sixteen different values, from -3 in entry[0][0] to 4.5
        // in entry[3][3], so a transposed or shifted matrix is noticed.
        for (int i = 0; i < 16; ++i) b->m_transform.entry[i / 4][i % 4] = i * 0.5 - 3;
        return;
    }
    auto* t = static_cast<MLContent_Text*>(r.setContentType(2));
    r.m_hasTextContent = true;
    t->m_contents = WzString(u"per-scale text"), t->m_normal = WzGeVector3d(0, 0, -1), t->m_textStyleId = someId;
    t->m_location = WzGePoint3d(7, 8, 9), t->m_direction = WzGeVector3d(0, 1, 0), t->m_rotation = 0.25;
    t->m_width = 5, t->m_height = 1.5, t->m_lineSpacingFactor = 1.25, t->m_lineSpacingStyle = 2;
    t->m_color.setColorIndex(2), t->m_attachment = 40003, t->m_flowDirection = 1;
    t->m_backgroundColor.setColorIndex(4), t->m_backgroundScaleFactor = 1.5, t->m_backgroundTransparency = 0xF1000000u;
    t->m_backgroundEnabled = t->m_backgroundMaskFill = t->m_autoHeight = t->m_columnFlowReversed = true;
    t->m_columnType = 2, t->m_columnWidth = 4.5, t->m_columnGutter = 0.75, t->m_wordBreak = true, t->m_textFlag = true;
    t->m_columnSizes.append(1.25), t->m_columnSizes.append(2.5);
}

// The context record as a read through the case leaves a new one: the
// properties of lines and roots and the top and bottom attachments only from
// 2010 on; the text flag has no DXF group.
std::string contextRecordState(const WzDbMLeaderAnnotContextImpl& r, const FilerCase* c)
{
    auto id = [](const WzDbObjectId& i) {
        return i.isNull() ? std::string("null;") : std::to_string(i.handleRef().value()) + ";";
    };
    // Stands for the releases that carry the properties of lines and roots. The null case counts
    // as one of them, so an object read back is printed in full and shows anything it should not
    // have received.
    const bool later = !c || since(c->version, WzDwgVersion::R2010);
    auto colour = [](const WzCmColor& k) { return std::to_string(k.color()) + ","; };
    std::string text = numbers({r.m_contextScale, r.m_textHeight, r.m_arrowheadSize, r.m_landingGap}) +
                       pointText(r.m_contentBasePoint) + pointText(r.m_planeOrigin) + vectorText(r.m_planeXAxis) +
                       vectorText(r.m_planeYAxis) + vectorText(r.m_plane.normal());
    for (std::uint16_t v : {r.m_textLeftAttachment, r.m_textRightAttachment, r.m_textAlignment, r.m_blockConnectionType})
        text += std::to_string(v) + ",";
    text += std::to_string(later ? r.m_textTopAttachment : 9) + "," + std::to_string(later ? r.m_textBottomAttachment : 9);
    text += std::to_string(r.m_planeNormalReversed) + std::to_string(r.m_hasTextContent) +
            std::to_string(r.m_hasBlockContent) + ":";
    for (const WzMLeaderRoot& root : r.m_leaderRoots)
    {
        text += "root " + std::to_string(root.m_leaderStateFlag) + std::to_string(root.m_landingFlag) +
                pointText(root.m_connectionPoint) + vectorText(root.m_doglegDirection) +
                std::to_string(root.m_index) + "," + numbers({root.m_landingDistance}) +
                std::to_string(later ? root.m_attachmentDirection : 0) + ",";
        for (std::uint32_t i = 0; i < root.m_breakStartPoints.length(); ++i)
            text += pointText(root.m_breakStartPoints[i]) + pointText(root.m_breakEndPoints[i]);
        for (const WzMLeaderLine& line : root.m_leaderLines)
        {
            text += " line " + std::to_string(line.m_index) + "," + std::to_string(line.m_rootIndex) + ",";
            for (const WzGePoint3d& v : line.m_vertices) text += pointText(v);
            for (const WzMLeaderLineBreak& b : line.m_breaks)
            {
                text += std::to_string(b.m_segmentIndex) + ",";
                for (std::uint32_t k = 0; k < b.m_startPoints.length(); ++k)
                    text += pointText(b.m_startPoints[k]) + pointText(b.m_endPoints[k]);
            }
            // For a row before 2010 the properties are taken from a new line instead of the
            // source's. The expectation thus follows the defaults of WzMLeaderLine without listing
            // them here. Index, vertices and breaks above still come from the real line.
            const WzMLeaderLine fresh;
            const WzMLeaderLine& l = later ? line : fresh;
            text += std::to_string(l.m_leaderType) + "," + colour(l.m_lineColor) + id(l.m_lineTypeId) +
                    std::to_string(l.m_lineWeight) + "," + numbers({l.m_arrowheadSize}) + id(l.m_arrowheadId) +
                    std::to_string(l.m_overrideFlags);
        }
    }
    // Text and block are each printed only if present, so a record that came back with the wrong
    // kind of content, or with both, differs as a whole.
    if (const MLContent_Text* t = r.textContent())
    {
        text += " text " + wztest::narrow(t->m_contents) + ";" + vectorText(t->m_normal) + id(t->m_textStyleId) +
                pointText(t->m_location) + vectorText(t->m_direction) +
                numbers({t->m_rotation, t->m_width, t->m_height, t->m_lineSpacingFactor, t->m_backgroundScaleFactor,
                         t->m_columnWidth, t->m_columnGutter}) +
                colour(t->m_color) + colour(t->m_backgroundColor) + std::to_string(t->m_backgroundTransparency) + ",";
        for (std::uint16_t v : {t->m_lineSpacingStyle, t->m_attachment, t->m_flowDirection, t->m_columnType})
            text += std::to_string(v) + ",";
        // For the text made by fillContextRecord a DWG row expects 111111 and a DXF row 111110, as
        // the last flag is masked out there.
        for (bool b : {t->m_backgroundEnabled, t->m_backgroundMaskFill, t->m_autoHeight, t->m_columnFlowReversed,
                       t->m_wordBreak, t->m_textFlag && !(c && c->dxf())})
            text += b ? "1" : "0";
        // Unlike the heights of the multiline text data, these sizes are expected in every row,
        // even though the column type is 2 and the automatic height is on.
        for (double v : t->m_columnSizes) text += numbers({v});
    }
    if (const MLContent_Block* b = r.blockContent())
    {
        text += " block " + id(b->m_blockRecordId) + vectorText(b->m_normal) + pointText(b->m_location) +
                numbers({b->m_scale.sx, b->m_scale.sy, b->m_scale.sz, b->m_rotation}) + colour(b->m_color);
        for (const auto& row : b->m_transform.entry)
            for (double v : row) text += numbers({v});
    }
    return text;
}

TEST_F(AnnotationFieldTablesTest, MultileaderDataThroughEveryFilerKind)
{
    const WzDbObjectId someId = m_pDb->modelSpaceBlockId();
    for (bool block : {false, true})
    {
        const Class k{
            block ? "multileader data with a block" : "multileader data with a text",
            [&] {
                const auto p = based(WzDbMLeaderObjectContextData::createInstance());
                fillContextRecord(*implOf<WzDbMLeaderObjectContextDataImpl>(p.get()), block, someId);
                return WzDbObjectPtr(p);
            },
            [](const WzDbObject* p, const FilerCase* c) {
                return baseState(p, c) + contextRecordState(*implOf<WzDbMLeaderObjectContextDataImpl>(p), c);
            }};
        // Before 2004 only a file's record keeps a colour (the colour's own
        // rule), so the page kind at 2000 is left out.
        checkThroughEveryFiler(k, [](const FilerCase& c) {
            // Of the whole table only the page kind at 2000 fails this test. The R14 and 2000
            // streams stay in because they are of file kind, which keeps the colours.
            return c.dxf() || c.kind == WzDbFiler::FileFiler || since(c.version, WzDwgVersion::R2004);
        });
    }
}

TEST_F(AnnotationFieldTablesTest, MultilineAttributeDataThroughEveryFilerKind)
{
    for (bool embedded : {false, true})
    {
        const Class k{
            embedded ? "multiline attribute data with its text data" : "multiline attribute data alone",
            [&] {
                const auto p = based(WzDbMTextAttributeObjectContextData::createInstance());
                // The attribute data is reached here through the implementation class of the text
                // data, whose fields it shares. The alignment point is neither set nor compared in
                // this test.
                auto* r = implOf<WzDbTextObjectContextDataImpl>(p.get());
                r->m_horizontalMode = 2, r->m_rotation = 1.5, r->m_position = WzGePoint2d(5, 6);
                if (embedded)
                {
                    // The embedded object is complete, with a scale, version and default flag of
                    // its own from based(), and is filled before it is handed to the attribute
                    // data.
                    const auto m = based(WzDbMTextObjectContextData::createInstance());
                    auto* q = implOf<WzDbMTextObjectContextDataImpl>(m.get());
                    q->m_attachment = 3, q->m_definedWidth = 9, q->m_location = WzGePoint3d(1, 2, 3);
                    p->setMTextContextData(m.get());
                }
                return WzDbObjectPtr(p);
            },
            [](const WzDbObject* p, const FilerCase* c) {
                const auto* r = implOf<WzDbMTextAttributeObjectContextDataImpl>(p);
                std::string text = baseState(p, c) + std::to_string(r->m_horizontalMode) +
                                   numbers({r->m_rotation}) + pointText(r->m_position);
                // The word "alone" or "embedded" makes the presence of the inner object part of
                // the comparison, so one lost in the filing, or one that appears from nowhere,
                // fails.
                if (!r->m_pMTextData) return text + "alone";
                // The inner object's base fields are predicted with the same row, so its version
                // too becomes 4 or 3 in the DXF rows.
                const auto* q = implOf<WzDbMTextObjectContextDataImpl>(r->m_pMTextData.get());
                return text + "embedded " + baseState(r->m_pMTextData.get(), c) + std::to_string(q->m_attachment) +
                       numbers({q->m_definedWidth}) + pointText(q->m_location);
            }};
        checkThroughEveryFiler(k);
    }
}

} // namespace annotation_field_tables_test
