// The classes that file every field through their table's rows, written to
// DXF and read back into a new object: the copy must hold what the original
// holds, field for field. The DWG record is the measure, since it carries
// every field: a group a row writes that no row reads (or one read that is
// never written, or read in another coding than written) leaves the copy's
// DWG record different from the original's. One case row per class, each
// with its fields away from their defaults and past the signed ranges.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "../annotation/PerClassDataFixture.h"
#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/annotation/WzDbHatchContextData.h"
#include "database/annotation/WzDbMLeaderObjectContextData.h"
#include "database/annotation/WzDbMTextObjectContextData.h"
#include "database/blockref/WzDbOle2Frame.h"
#include "database/blockref/WzDbSpatialFilter.h"
#include "database/dimensions/kinds/WzDb2LineAngularDimension.h"
#include "database/dimensions/kinds/WzDbDimensionKindsImpl.h"
#include "database/dimensions/kinds/WzDbRadialDimensionLarge.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/entities/WzDbEntity.h"
#include "database/entities/WzDbGeoPositionMarker.h"
#include "database/entities/WzDbGeoPositionMarkerImpl.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/hatch/WzDbMPolygon.h"
#include "database/hatch/WzDbMPolygonImpl.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbPlotSettings.h"
#include "database/leaders/WzDbDimAssoc.h"
#include "database/leaders/WzDbMlineStyle.h"
#include "database/leaders/WzDbMlineStyleImpl.h"
#include "database/misc/WzDbCellStyleMap.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderAnnotContextImpl.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/proxies/WzDbProxyEntityData.h"
#include "database/raster/WzDbRasterImageDef.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/scene/WzDbMLeaderStyleImpl.h"
#include "database/text/WzDbArcAlignedText.h"
#include "database/scene/WzDbCurvePath.h"
#include "database/scene/WzDbGradientBackground.h"
#include "database/scene/WzDbIBLBackground.h"
#include "database/scene/WzDbMaterial.h"
#include "database/scene/WzDbMotionPath.h"
#include "database/scene/WzDbPointPath.h"
#include "database/scene/WzDbTableStyle.h"
#include "database/scene/WzDbTableStyleImpl.h"
#include "database/text/WzDbArcAlignedText.h"
#include "database/tablevalues/tabledata/WzDbDataLink.h"
#include "database/tablevalues/tabledata/WzDbLinkedData.h"
#include "database/text/WzDbArcAlignedTextImpl.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/streams/WzStreamBuf.h"

namespace field_table_dxf_round_trip_test
{
using per_class_data_test::PerClassDataTest;
using wztest::thrownCode;

// The cast is unchecked: T must be the record class the object really has, or a base of it, or the
// behaviour is undefined. It takes a const object and still hands back a writable record, which
// lets the cases below set fields directly, with none of the checks a setter may make.
template <class T> T* recordOf(const WzDbObject* p) { return static_cast<T*>(WzDbObjectImpl::getImpl(p)); }

// A spatial filter of three points off the axes, both planes, a disabled
// clip and a block transform of its own.
WzDbObjectPtr oddSpatialFilter()
{
    // Shared by both tests' case tables, so a change here alters the round trip and the damaged
    // records alike. Every call builds a new filter.
    const WzSmartPtr<WzDbSpatialFilter> p = WzDbSpatialFilter::createObject();
    WzArray<WzGePoint2d> points;
    points.append(WzGePoint2d(-1.5, 0.25)), points.append(WzGePoint2d(8.0, -3.0));
    points.append(WzGePoint2d(6.5, 7.75));
    WzGeMatrix3d clip;
    // Three different values in the last column and one entry off the diagonal, so a matrix filed
    // with rows and columns exchanged, or with an entry skipped, comes back different.
    clip(0, 3) = 12.5, clip(1, 3) = -4.0, clip(2, 3) = 0.75, clip(0, 1) = 0.5;
    p->setDefinition(points, clip, 2.5, -1.25, false);
    WzGeMatrix3d block;
    // Not the same values as the clip matrix: were the two matrices read into each other's place,
    // the records would differ.
    block(0, 0) = 2.0, block(1, 3) = -7.5;
    p->setInverseBlockTransform(block);
    return WzDbObjectPtr(p);
}

// Adds nothing to its base. Each use sets the stream, the version and the database on an instance
// first, and only then hands it to a filer.
class StreamController : public WzDbFilerController
{
};

// Holds what the round trip needs: dwgRecord turns an object into a comparable string, throughDxf
// carries one object's fields into another, and Case describes how to make the object. The
// database m_pDb and resident() come from the base fixture.
class FieldTableDxfRoundTripTest : public PerClassDataTest
{
protected:
    // Selects the path in throughDxf: kGroups keeps the groups in a filer and never makes a file,
    // while the other two go through a memory stream with a separate writer and reader.
    enum class Form
    {
        kGroups,
        kAscii,
        kBinary
    };

    // The bits of the object's DWG record (a copy-kind stream: what every
    // filer kind shares) as 0 and 1, from the first bit after the entity's
    // common part when the object is an entity (a DXF read gives an entity's
    // common part values of its own).
    std::string dwgRecord(const WzDbObject* p, int version)
    {
        // Each call opens a filer of its own, so the returned bits always start at the first bit
        // the given function writes. That is what lets the common part, written alone, be compared
        // with the start of the whole record.
        auto bitsOf = [&](const std::function<void(WzDbDwgFiler*)>& write) {
            WzUInt8Array bytes;
            common_data_test::KindDwgFiler w(WzDbFiler::CopyFiler, version, m_pDb.get());
            w.openWrite(bytes);
            EXPECT_EQ(thrownCode([&] { write(&w); }), eOk);
            // The position is counted in bits, as the loop below uses it. A record of 13 bits
            // takes two bytes, and the three unused bits of the second are left out of the string.
            const std::int64_t count = w.tell();
            w.closeWrite();
            std::string bits;
            // Bits are taken from the highest of each byte down: bit 10 is in byte 1, shifted
            // right by 7 - 2 = 5. The second condition keeps the index inside the array should the
            // count be larger than the bytes hold.
            for (std::int64_t i = 0; i < count && std::size_t(i / 8) < bytes.length(); ++i)
                bits += (bytes[std::uint32_t(i / 8)] >> (7 - i % 8)) & 1 ? '1' : '0';
            return bits;
        };
        const std::string record = bitsOf([&](WzDbDwgFiler* pFiler) { p->writeDwgFields(pFiler); });
        // Null for anything that is not an entity, and then the whole record is compared.
        const WzDbEntity* pEntity = tryCast<WzDbEntity>(p).get();
        if (!pEntity) return record;
        // The qualified name switches off the virtual call, so only the entity base's own part is
        // written. Calling it through the pointer alone would write the full record again and
        // leave nothing to compare.
        const std::string common = bitsOf([&](WzDbDwgFiler* pFiler) { pEntity->WzDbEntity::writeDwgFields(pFiler); });
        // The record begins with the common part.
        EXPECT_EQ(record.substr(0, common.size()), common);
        // substr throws when the start is past the end, so the start is held to the record's size.
        // With a common part of 40 bits and a record of 100, the last 60 are compared.
        return record.substr(std::min(common.size(), record.size()));
    }

    // Writes pFrom in the form and reads what it wrote into pTo.
    void throughDxf(Form form, int version, const WzDbObject* pFrom, WzDbObject* pTo)
    {
        // Filled by the read in either branch. A read can fail by throwing or by returning a code,
        // so the two are checked separately.
        WzResult result = eOk;
        if (form == Form::kGroups)
        {
            // One filer does both halves: the write fills it and the read takes the groups from it
            // again, with no text or binary coding in between. A fault seen here too therefore
            // lies in the rows and not in a file filer.
            WzDxfGroupFiler f;
            f.setDatabase(m_pDb.get());
            f.setFileVersion(version);
            ASSERT_EQ(thrownCode([&] { pFrom->writeDxfFields(&f); }), eOk);
            // After writing, the position is behind the last group; without this the read would
            // find none of them.
            f.rewind();
            ASSERT_EQ(thrownCode([&] { result = pTo->readDxfFields(&f); }), eOk);
            // Catches a group that is written and never read even when its value is the default,
            // which the comparison of DWG records could not show.
            EXPECT_EQ(f.groupsPassedOver(), 0u);
            EXPECT_EQ(result, eOk);
            return;
        }
        // Gives the writer an empty stream when called with "" and the reader a filled one. The
        // rewind matters for the second: writing leaves the position at the end.
        auto stream = [](const std::string& text) {
            WzStreamBufPtr s(static_cast<WzStreamBuf*>(newMemoryStream().get()));
            if (!text.empty()) s->writeBytes(text.data(), std::uint32_t(text.size()));
            s->rewind();
            return s;
        };
        // A generic lambda, since the ASCII and the binary filers are different classes that are
        // used in the same way. An ASSERT that fails inside it leaves only the lambda, and the
        // code after the call still runs.
        auto run = [&](auto* pWriter, auto* pReader) {
            WzStaticRxObject<StreamController> out;
            out.setStream(stream("").get());
            out.setVersion(version, 0);
            out.setDatabase(m_pDb.get());
            pWriter->setController(&out);
            ASSERT_EQ(thrownCode([&] { pFrom->writeDxfFields(pWriter); }), eOk);
            // A group of code 0 begins the next record in DXF, so this one marks where the
            // object's groups end. It is written by the filer itself and so has the right coding
            // in the binary form as well.
            pWriter->writeInt16(0, 0);
            WzStreamBuf* s = out.stream();
            // The string serves as a byte buffer. In the binary form it may hold zero bytes, so
            // its size comes from the stream and never from a terminator.
            std::string text(std::size_t(s->size()), '\0');
            s->rewind();
            if (!text.empty()) s->readBytes(text.data(), std::uint32_t(text.size()));
            WzStaticRxObject<StreamController> in;
            // Only the ASCII form gets a text end mark; the same characters would not be valid
            // groups in a binary stream.
            in.setStream(stream(text + (form == Form::kAscii ? "0\nEOF\n" : "")).get());
            in.setVersion(version, 0);
            in.setDatabase(m_pDb.get());
            pReader->setController(&in);
            ASSERT_EQ(thrownCode([&] { result = pTo->readDxfFields(pReader); }), eOk);
            EXPECT_EQ(pReader->groupsPassedOver(), 0u);
        };
        if (form == Form::kAscii)
        {
            // Writer and reader are separate objects, so whatever the reader knows has come
            // through the stream or its controller.
            WzStaticRxObject<WzDbAsciiDxfFilerImpl> w, r;
            run(&w, &r);
        }
        else
        {
            WzStaticRxObject<WzDbBinaryDxfFilerImpl> w, r;
            run(&w, &r);
        }
        EXPECT_EQ(result, eOk);
    }

    // One row of either test's table. It holds a function and not an object, because each form or
    // damaged record needs new objects that no earlier read has touched.
    struct Case
    {
        const char* name;
        // The object, every field of its table set; resident when an entity.
        std::function<WzDbObjectPtr()> make;
        // Set for entities: the object read into must then be added to model space before the
        // read, as resident() does for the one written. Rows that leave it out get false.
        bool inDatabase = false;
    };
};

// Every case runs through every form, so a new class needs only one more row. Fields left at their
// default prove little: a group lost on the way would leave the same default in the copy. Give
// each field a value of its own.
TEST_F(FieldTableDxfRoundTripTest, EveryRowsGroupComesBackThroughEachDxfForm)
{
    // An id that exists in the database, used wherever a field needs a reference. The fields store
    // it as an id, so it need not name an object of the kind the field is meant for.
    const WzDbObjectId someId = m_pDb->modelSpaceBlockId();
    const Case cases[] = {
        {"multileader",
         [&] {
             const WzSmartPtr<WzDbMLeader> p = resident<WzDbMLeader>();
             WzDbMLeaderImpl& m = *recordOf<WzDbMLeaderImpl>(p.get());
             // These references share one id, so a missing one shows but two exchanged ones do
             // not.
             m.m_styleId = m.m_leaderLineTypeId = m.m_textStyleId = m.m_blockContentId = someId;
             // Both numbers have the top bit of their width set. Read back as signed, 40000 in 16
             // bits becomes 40000 - 65536 = -25536 and 0xF0000001 becomes -268435455, so a row
             // that widens with the wrong sign changes the record.
             m.m_overrideFlags = 0xF0000001u, m.m_leaderType = 40000, m.m_contentType = 2;
             // An RGB colour and an indexed one, so both ways a colour can be filed are used in
             // one object.
             m.m_leaderLineColor.setRGB(1, 2, 3), m.m_textColor.setColorIndex(5);
             m.m_blockContentColor.setRGB(200, 100, 50);
             m.m_leaderLineWeight = 50, m.m_enableLanding = false, m.m_enableDogleg = false;
             m.m_arrowheadId = someId, m.m_arrowheadSize = 0.3, m.m_doglegLength = 1.75;
             // The attachments live in the default context and not in the leader's own fields.
             // 40001 is again past the signed 16-bit range, as is the 50000 below.
             m.m_defaultContext.m_textLeftAttachment = 3, m.m_defaultContext.m_textRightAttachment = 40001;
             m.m_textAngleType = 2, m.m_textAlignmentType = 1, m.m_blockContentConnectionType = 1;
             m.m_textAlignInIpe = 50000, m.m_textAttachmentPoint = 2, m.m_scale = 2.5;
             m.m_defaultContext.m_textTopAttachment = 4, m.m_defaultContext.m_textBottomAttachment = 6;
             return WzDbObjectPtr(p);
         },
         true},
        {"multileader style",
         [&] {
             const WzSmartPtr<WzDbMLeaderStyle> p = WzDbMLeaderStyle::createObject();
             WzDbMLeaderStyleImpl& s = *recordOf<WzDbMLeaderStyleImpl>(p.get());
             s.m_leaderLineColor.setRGB(10, 20, 30);
             s.m_textColor.setColorIndex(3);
             // The third way of giving a colour: RGB, index and by-block are each held by one of
             // the three fields.
             s.m_blockColor.setColorMethod(WzCmEntityColor::kByBlock);
             s.m_contentType = 1, s.m_textLeftAttachmentType = 3, s.m_textRightAttachmentType = 4;
             s.m_leaderLineTypeId = s.m_arrowSymbolId = s.m_textStyleId = s.m_blockId = someId;
             // A DXF read marks the style changed.
             s.m_changed = true;
             return WzDbObjectPtr(p);
         }},
        {"multileader data",
         [&] {
             const auto p = WzDbMLeaderObjectContextData::createInstance();
             // The record is taken as its own class and then bound to the context base, which
             // leaves any shift of the pointer between the two to the compiler.
             WzDbMLeaderAnnotContextImpl& r = *recordOf<WzDbMLeaderObjectContextDataImpl>(p.get());
             recordOf<WzDbObjectContextDataImpl>(p.get())->m_version = 4;
             r.m_textLeftAttachment = 40001, r.m_textRightAttachment = 2, r.m_textAlignment = 3;
             r.m_blockConnectionType = 1, r.m_textTopAttachment = 4, r.m_textBottomAttachment = 40002;
             // The leader tree is built from the outside in: the root is appended to the record
             // and the line to that root, and each is then filled through the reference returned.
             // Take care when adding a second root or line, since the first reference may not
             // survive the append.
             WzMLeaderRoot& root = appendRoot(r.m_leaderRoots);
             root.m_index = -3, root.m_attachmentDirection = 1;
             WzMLeaderLine& line = appendLeaderLine(root.m_leaderLines);
             line.m_vertices.append(WzGePoint3d(1, 3, 0));
             // The line names its root by the root's own index, -3, so the two stay in agreement.
             // A negative index also shows whether the sign is kept.
             line.m_index = 10, line.m_rootIndex = root.m_index;
             line.m_leaderType = 40000, line.m_lineColor.setColorIndex(3), line.m_overrideFlags = 0xF0000003u;
             r.clearContent();
             // The pointer belongs to the content just set, so it must be fetched after
             // clearContent and after the type is chosen. The cast holds only because type 2 gives
             // text content; another number here needs another class.
             auto* t = static_cast<MLContent_Text*>(r.setContentType(2));
             r.m_hasTextContent = true;
             t->m_lineSpacingStyle = 2, t->m_attachment = 40003, t->m_flowDirection = 1, t->m_columnType = 2;
             t->m_color.setColorIndex(2), t->m_backgroundColor.setRGB(9, 8, 7);
             // Past the signed 32-bit range: read as signed it would be -251658240.
             t->m_backgroundTransparency = 0xF1000000u;
             return WzDbObjectPtr(p);
         }},
        {"dimension data",
         [&] {
             const auto p = WzDbAlignedDimensionObjectContextData::createInstance();
             // The object is of the aligned kind, but the fields set here belong to the record all
             // dimension context data share.
             auto* r = recordOf<WzDbDimensionObjectContextDataImpl>(p.get());
             r->m_version = 4;
             r->m_dimatfit = 1, r->m_dimtmove = 1, r->m_dimtix = true, r->m_overrideFlags = 0x14;
             return WzDbObjectPtr(p);
         }},
        {"multiline text data",
         [&] {
             const auto p = WzDbMTextObjectContextData::createInstance();
             recordOf<WzDbObjectContextDataImpl>(p.get())->m_version = 4;
             p->setColumnType(1);
             p->setColumnCount(2);
             auto* r = recordOf<WzDbMTextObjectContextDataImpl>(p.get());
             r->m_columnAutoHeight = true, r->m_columnFlowReversed = true, r->m_columnWidth = 4.5;
             return WzDbObjectPtr(p);
         }},
        {"arc-aligned text",
         [&] {
             const WzSmartPtr<WzDbArcAlignedText> p = resident<WzDbArcAlignedText>();
             auto* r = recordOf<WzDbArcAlignedTextImpl>(p.get());
             // Five different numbers, one of them negative, so two distances read from each
             // other's group cannot go unnoticed.
             r->m_textHeight = 0.35, r->m_charSpacing = 0.125, r->m_offsetFromArc = -0.5;
             r->m_rightOffset = 1.75, r->m_leftOffset = 2.25;
             return WzDbObjectPtr(p);
         },
         true},
        {"table style",
         [&] {
             const WzSmartPtr<WzDbTableStyle> p = WzDbTableStyle::createObject();
             auto* r = recordOf<WzDbTableStyleImpl>(p.get());
             r->m_titleSuppressed = true, r->m_headerSuppressed = true;
             return WzDbObjectPtr(p);
         }},
        {"material",
         [&] {
             const WzSmartPtr<WzDbMaterial> p = WzDbMaterial::createObject();
             auto* r = recordOf<WzDbMaterialImpl>(p.get());
             // Each colour part is given a different mix: the ambient one has method, factor and
             // colour, the diffuse one no factor, the specular one only a factor. A group read
             // into the neighbouring part shows up.
             r->m_ambient.m_method = 1, r->m_ambient.m_factor = 0.25;
             r->m_ambient.m_color = WzCmEntityColor(0xC2102030u);
             // Above the signed 32-bit range; as a signed number it is -1023410171, the same 32
             // bits.
             r->m_diffuse.m_method = 1, r->m_diffuse.m_color = WzCmEntityColor(0xC3000005u);
             r->m_specular.m_factor = 0.75;
             return WzDbObjectPtr(p);
         }},
        {"image definition",
         [&] {
             const WzSmartPtr<WzDbRasterImageDef> p = WzDbRasterImageDef::createObject();
             auto* r = recordOf<WzDbRasterImageDefImpl>(p.get());
             r->m_imageSize[0] = 640.0, r->m_imageSize[1] = 0.5;
             // 1/640 has no exact binary value, and the records are compared bit by bit. The ASCII
             // form must therefore print enough digits for the very same double to be read back.
             r->m_pixelSize[0] = 1.0 / 640.0, r->m_pixelSize[1] = -2.0;
             r->m_loaded = false, r->m_resolutionUnits = 2;
             r->m_sourceFile.setTrackedFileName(WzString(u"pictures/plan.png"), nullptr, false);
             return WzDbObjectPtr(p);
         }},
        {"patterned hatch",
         [&] {
             const WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
             auto* r = recordOf<WzDbHatchImpl>(p.get());
             // The normal points down, away from the usual upward one, and the elevation is
             // negative, so neither can be mistaken for a value left unset.
             r->m_elevation = -2.5, r->m_normal = WzGeVector3d(0.0, 0.0, -1.0);
             r->m_patternName = WzString(u"_USER"), r->m_associative = 0, r->m_hatchStyle = 2;
             r->m_patternAngle = 0.5, r->m_patternScale = 3.25, r->m_patternDouble = 1, r->m_pixelSize = 0.125;
             WzDbHatchLoop loop;
             // A polyline loop keeps its corners in m_vertices, so m_hasGeometry goes with it. The
             // three corners are all different, which makes their order and their count visible in
             // the record.
             loop.m_loopType = WzDbHatchLoop::kPolyline | WzDbHatchLoop::kDerived, loop.m_hasGeometry = true;
             loop.m_vertices.append(WzGePoint2d(-1.5, 2.0)), loop.m_vertices.append(WzGePoint2d(7.0, 2.0));
             loop.m_vertices.append(WzGePoint2d(7.0, -3.25));
             r->m_loops.push_back(loop);
             WzHatchPatternLine line;
             line.angle = 0.5, line.basePoint = WzGePoint2d(0.25, -0.5), line.offset = WzGeVector2d(-0.125, 2.0);
             // One positive and one negative length. The list has its own count in the file, and a
             // wrong count would make the groups after it be read as dashes or the reverse.
             line.dashes.append(1.5), line.dashes.append(-0.75);
             r->m_patternLines.push_back(line);
             r->m_seedPoints.append(WzGePoint2d(3.0, -1.0));
             return WzDbObjectPtr(p);
         },
         true},
        {"gradient hatch",
         [&] {
             const WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
             auto* r = recordOf<WzDbHatchImpl>(p.get());
             // The other side of the hatch: solid and gradient, with no loops and no pattern
             // lines, where the case above has both and no gradient.
             r->m_solidFill = 1, r->m_patternType = WzDbHatchImpl::kPreDefined, r->m_patternName = WzString(u"SOLID");
             r->m_gradientFill = 1, r->m_gradientOneColorMode = 0, r->m_patternAngle = 1.25;
             r->m_gradientShift = 0.375, r->m_gradientTint = 0.75, r->m_gradientName = WzString(u"CYLINDER");
             WzCmColor first, second;
             first.setRGB(200, 10, 40), second.setColorIndex(5);
             // Values and colours are parallel lists: entry i of one belongs to entry i of the
             // other, so always append to both.
             r->m_gradientValues.append(0.0), r->m_gradientValues.append(1.0);
             r->m_gradientColors.append(first), r->m_gradientColors.append(second);
             r->m_seedPoints.append(WzGePoint2d(-4.5, 0.5));
             return WzDbObjectPtr(p);
         },
         true},
        {"polygon",
         [&] {
             const WzSmartPtr<WzDbMPolygon> p = resident<WzDbMPolygon>();
             WzArray<WzGePoint2d> square, lens;
             // A square of side 10 with its lower left corner at (-1, 0.5).
             square.append(WzGePoint2d(-1.0, 0.5)), square.append(WzGePoint2d(9.0, 0.5));
             square.append(WzGePoint2d(9.0, 10.5)), square.append(WzGePoint2d(-1.0, 10.5));
             lens.append(WzGePoint2d(2.0, 2.0)), lens.append(WzGePoint2d(4.0, 2.0));
             WzArray<double> bulges;
             // A bulge is the tangent of a quarter of the arc's angle, so 1.0 gives a half circle
             // and 0.5 about 106 degrees. On a chord of length 2 the arcs reach 1 and 0.5 from it,
             // and the lens stays inside the square.
             bulges.append(1.0), bulges.append(0.5);
             // The empty bulge array makes a loop of straight sides only, so loops with and
             // without bulges are both filed. EXPECT is used since a failing ASSERT returns no
             // value, which a lambda that returns an object does not allow.
             EXPECT_EQ(p->appendLoop(square, WzArray<double>()), eOk);
             EXPECT_EQ(p->appendLoop(lens, bulges), eOk);
             auto* m = recordOf<WzDbMPolygonImpl>(p.get());
             // The polygon keeps a hatch object of its own, and the pattern and gradient fields
             // are set in that hatch's record. The polygon's record holds only the few fields set
             // through m.
             auto* h = recordOf<WzDbHatchImpl>(m->m_hatch.get());
             h->m_patternName = WzString(u"USER"), h->m_patternAngle = 0.25, h->m_patternScale = 1.75;
             h->m_patternDouble = 1, h->m_elevation = -2.5, h->m_normal = WzGeVector3d(0.0, 0.0, -1.0);
             h->m_gradientFill = 1, h->m_gradientShift = 0.125, h->m_gradientTint = 0.5;
             h->m_gradientOneColorMode = 0, h->m_gradientName = WzString(u"SPHERICAL");
             WzCmColor stop;
             stop.setColorIndex(6);
             // A single stop, where the gradient hatch has two, so the count cannot be taken as
             // fixed.
             h->m_gradientValues.append(0.75), h->m_gradientColors.append(stop);
             WzHatchPatternLine line;
             line.angle = 0.25, line.basePoint = WzGePoint2d(0.5, -0.5), line.offset = WzGeVector2d(0.125, 1.75);
             line.dashes.append(0.5), line.dashes.append(-0.25);
             h->m_patternLines.push_back(line);
             m->m_offset = WzGeVector2d(2.0, -3.0), m->m_degenerateLoops = 3, m->m_version = 2;
             // Set on the inner hatch and not on the polygon: this colour is no part of the
             // polygon's own entity data.
             m->m_hatch->setColorIndex(4);
             return WzDbObjectPtr(p);
         },
         true},
        {"position marker",
         [&] {
             const WzSmartPtr<WzDbGeoPositionMarker> p = resident<WzDbGeoPositionMarker>();
             auto* r = recordOf<WzDbGeoPositionMarkerImpl>(p.get());
             // -70000 does not fit in 16 bits, so a row that files this field too narrowly alters
             // it.
             r->m_filedLong = -70000, r->m_markerPosition = WzGePoint3d(-12.5, 3.25, 0.75);
             r->m_markerRadius = 2.5, r->m_notes = WzString(u"well 7"), r->m_landingGap = 0.375;
             // The flag is added to those already set, which stay as they were. 200 is past the
             // signed byte range and would come back as 200 - 256 = -56 if the sign were taken
             // from its top bit.
             r->m_markerFlags |= WzDbGeoPositionMarkerImpl::kFrameText, r->m_filedByte = 200;
             return WzDbObjectPtr(p);
         },
         true},
        {"linked data",
         [&] {
             const WzSmartPtr<WzDbLinkedData> p = WzDbLinkedData::createObject();
             p->setName(WzString(u"prices"));
             p->setDescription(WzString(u"from the 2026 list"));
             return WzDbObjectPtr(p);
         }},
        {"data link",
         [&] {
             const WzSmartPtr<WzDbDataLink> p = WzDbDataLink::createObject();
             auto* r = recordOf<WzDbDataLinkImpl>(p.get());
             r->m_text1 = WzString(u"prices.xlsx"), r->m_text304 = WzString(u"Sheet2!A1:C9");
             r->m_optionFlags = 0x8 | 0x2, r->m_value92 = -17;
             // Gives -4, -1, 2, 5, 8, 11, 14, 17: all different and the first two negative, so a
             // value that is lost, moved or read without its sign is seen.
             for (int i = 0; i < 8; ++i) r->m_values170[i] = std::int16_t(i * 3 - 4);
             // The same id twice: the list must come back with two entries, so a read that drops
             // duplicates fails.
             r->m_objectIds.append(someId), r->m_objectIds.append(someId);
             WzCustomDataItem item;
             item.m_key = WzString(u"ADAPTER"), item.m_value.setString(WzString(u"csv"));
             r->m_customDataItems.append(item);
             return WzDbObjectPtr(p);
         }},
        {"gradient background",
         [&] {
             const WzSmartPtr<WzDbGradientBackground> p = WzDbGradientBackground::createObject();
             auto* r = recordOf<WzDbGradientBackgroundImpl>(p.get());
             r->m_color1 = WzCmEntityColor(0xC2102030u), r->m_color3 = WzCmEntityColor(0xC3000007u);
             // 1e-9 would turn into zero if the text form wrote a fixed small number of decimals.
             r->m_value1 = -0.25, r->m_value2 = 1.5, r->m_value3 = 1e-9;
             return WzDbObjectPtr(p);
         }},
        {"image-based background",
         [&] {
             const WzSmartPtr<WzDbIBLBackground> p = WzDbIBLBackground::createObject();
             p->setSwitch1(true);
             p->setImageFileName(WzString(u"sky/dusk.hdr"));
             p->setRotation(-37.5);
             p->setShowImage(true);
             p->setSecondaryBackground(someId);
             return WzDbObjectPtr(p);
         }},
        {"hatch data",
         [&] {
             const auto p = WzDbHatchScaleContextData::createInstance();
             recordOf<WzDbObjectContextDataImpl>(p.get())->m_version = 4;
             auto* r = recordOf<WzDbHatchScaleContextDataImpl>(p.get());
             // A vector of length one, 0.36 + 0.64 = 1, so a read that normalizes directions has
             // nothing to change in it.
             r->m_patternScale = 2.75, r->m_patternDirection = WzGeVector3d(0.6, -0.8, 0.0);
             WzHatchPatternLine line;
             line.angle = -0.75, line.basePoint = WzGePoint2d(1.5, -0.25), line.offset = WzGeVector2d(0.5, 3.0);
             line.dashes.append(0.25), line.dashes.append(-1.5);
             r->m_patternLines.push_back(line);
             return WzDbObjectPtr(p);
         }},
        {"hatch view data",
         [&] {
             const auto p = WzDbHatchViewContextData::createInstance();
             recordOf<WzDbObjectContextDataImpl>(p.get())->m_version = 4;
             auto* r = recordOf<WzDbHatchViewContextDataImpl>(p.get());
             r->m_patternScale = 0.125, r->m_viewObjectId = someId;
             r->m_viewDirection = WzGeVector3d(0.0, 0.6, -0.8), r->m_viewAngle = -1.25, r->m_viewFlag = true;
             return WzDbObjectPtr(p);
         }},
        {"dictionary with default",
         [&] {
             const WzSmartPtr<WzDbDictionaryWithDefault> p = WzDbDictionaryWithDefault::createObject();
             // The dictionary itself has no entries; only the default id tells this record from
             // that of a new object.
             p->setDefaultId(someId);
             return WzDbObjectPtr(p);
         }},
        {"2-line angular dimension",
         [&] {
             const WzSmartPtr<WzDb2LineAngularDimension> p = resident<WzDb2LineAngularDimension>();
             auto* r = recordOf<WzDb2LineAngularDimensionImpl>(p.get());
             // All five points differ in every coordinate group, so an exchange of any two of them
             // is visible.
             r->m_extLine1Origin = WzGePoint3d(1.5, -2.0, 0.25), r->m_extLine2Origin = WzGePoint3d(-7.0, 3.0, 1.0);
             r->m_angleVertex = WzGePoint3d(4.0, 4.5, -0.5), r->m_definitionPoint = WzGePoint3d(-1.0, -9.0, 2.0);
             r->m_arcPoint = WzGePoint3d(0.5, 6.25, -3.0);
             return WzDbObjectPtr(p);
         },
         true},
        {"rotated dimension",
         [&] {
             const WzSmartPtr<WzDbRotatedDimension> p = resident<WzDbRotatedDimension>();
             auto* r = recordOf<WzDbRotatedDimensionImpl>(p.get());
             r->m_extLine1Origin = WzGePoint3d(-3.5, 2.0, 0.0), r->m_extLine2Origin = WzGePoint3d(6.0, -1.25, 0.0);
             r->m_definitionPoint = WzGePoint3d(1.0, 7.5, 0.0);
             return WzDbObjectPtr(p);
         },
         true},
        {"jogged radial dimension",
         [&] {
             const WzSmartPtr<WzDbRadialDimensionLarge> p = resident<WzDbRadialDimensionLarge>();
             auto* r = recordOf<WzDbRadialDimensionLargeImpl>(p.get());
             // The centre and the definition point hold one and the same point here. Keep them
             // equal when changing the numbers; the chord point, the override and the jog point
             // are each different from it.
             r->m_center = r->m_definitionPoint = WzGePoint3d(3.0, -4.0, 0.5);
             r->m_chordPoint = WzGePoint3d(8.0, 1.0, 0.5), r->m_centerOverride = WzGePoint3d(-2.5, 0.75, 0.5);
             r->m_jogPoint = WzGePoint3d(5.5, -1.25, 0.5);
             return WzDbObjectPtr(p);
         },
         true},
        {"plot settings",
         [&] {
             const WzSmartPtr<WzDbPlotSettings> p = WzDbPlotSettings::createObject();
             auto* r = recordOf<WzDbPlotSettingsImpl>(p.get());
             r->m_pageSetupName = WzString(u"A3 sheet"), r->m_mediaName = WzString(u"ISO_A3");
             r->m_leftMargin = 7.5, r->m_topMargin = -0.25, r->m_paperWidth = 420.0, r->m_paperHeight = 297.0;
             // Of each pair only one coordinate is set, x in the offset and y in the window corner
             // and the image origin, so a row that exchanges x and y gives another record.
             r->m_plotOffset.x = -12.5, r->m_windowMax.y = 1e5, r->m_paperUnits = 1, r->m_rotation = 3;
             r->m_customNumerator = 0.5, r->m_standardScaleType = 16, r->m_imageOrigin.y = 2.75;
             r->m_shadePlotMode = 2, r->m_shadePlotResLevel = 5, r->m_shadePlotCustomDpi = 600;
             return WzDbObjectPtr(p);
         }},
        {"multiline style",
         [&] {
             const WzSmartPtr<WzDbMlineStyle> p = WzDbMlineStyle::createObject();
             auto* r = recordOf<WzDbMlineStyleImpl>(p.get());
             r->m_name = WzString(u"WALLS"), r->m_description = WzString(u"two leaves");
             r->m_fillColor.setRGB(12, 200, 7);
             return WzDbObjectPtr(p);
         }},
        {"dimension association",
         [&] {
             const WzSmartPtr<WzDbDimAssoc> p = WzDbDimAssoc::createObject();
             p->setDimension(someId);
             auto ref = std::make_shared<WzDbOsnapPointRef>();
             // An intersection reference uses both paths, so each gets an id. The partner below is
             // a complete reference nested in this one, which makes the read go one level down and
             // return to the outer one.
             ref->osnapMode = WzDbOsnapPointRef::kInt;
             ref->geomParam = -0.375, ref->point = WzGePoint3d(2.5, -1e4, 0.125);
             ref->mainPath.ids.append(someId), ref->intersectPath.ids.append(someId);
             auto partner = std::make_shared<WzDbOsnapPointRef>();
             partner->osnapMode = WzDbOsnapPointRef::kMid, partner->point = WzGePoint3d(-3, 4, 5);
             ref->partner = partner;
             // Put in slot 2 and not in the first, so the read must also restore which slot the
             // reference was in.
             p->setPointRef(2, ref);
             return WzDbObjectPtr(p);
         }},
        {"cell style map",
         [&] {
             const WzSmartPtr<WzDbCellStyleMap> p = WzDbCellStyleMap::createObject();
             // The three standard styles alike: DXF files them title, header,
             // data first and a read keeps the file's order.
             WzCellStyleArray styles;
             for (int i = 0; i < 4; ++i)
             {
                 WzCellStyle style;
                 // The first three styles get id 7 and class 1, the fourth id 101 and class 2. If
                 // the first three are ever made different, their order after the read must be
                 // considered.
                 style.m_styleId = i == 3 ? 101u : 7u, style.m_styleClass = i == 3 ? 2u : 1u;
                 style.m_name = WzString(i == 3 ? u"_NOTES" : u"_STANDARD");
                 styles.append(style);
             }
             p->setCellStyles(styles);
             return WzDbObjectPtr(p);
         }},
        {"curve path",
         [&] {
             const WzSmartPtr<WzDbCurvePath> p = WzDbCurvePath::createObject();
             recordOf<WzDbCurvePathImpl>(p.get())->m_entityId = someId;
             return WzDbObjectPtr(p);
         }},
        {"point path",
         [&] {
             const WzSmartPtr<WzDbPointPath> p = WzDbPointPath::createObject();
             // A very small and a large coordinate side by side: the text form must keep 1e-7 as
             // it is and not round it off beside 3e5.
             recordOf<WzDbPointPathImpl>(p.get())->m_point = WzGePoint3d(-7.25, 1e-7, 3e5);
             return WzDbObjectPtr(p);
         }},
        {"spatial filter", oddSpatialFilter},
        {"motion path",
         [&] {
             const WzSmartPtr<WzDbMotionPath> p = WzDbMotionPath::createObject();
             // The two ids set below are different, so a third reference that slid into the second
             // place, or was exchanged with the first, would be noticed.
             auto* r = recordOf<WzDbMotionPathImpl>(p.get());
             // The middle reference null: the third group must still reach the third.
             r->m_refs[0] = someId, r->m_refs[2] = m_pDb->layerTableId();
             // The lowest 32-bit integer. It is written as a difference since 2147483648 does not
             // fit in an int, and so the minus sign would be applied to a wider type.
             r->m_counts[0] = -2147483647 - 1, r->m_counts[1] = 7, r->m_bFlag = true;
             return WzDbObjectPtr(p);
         }},
    };
    struct FormCase
    {
        const char* name;
        Form form;
        int version;
    };
    // The version goes to the DXF filers and to the DWG record used for comparing, so both sides
    // are judged by the rules of the same version.
    const FormCase forms[] = {
        {"2018 DXF groups", Form::kGroups, 33},
        {"2007 ASCII DXF", Form::kAscii, 27},
        {"2018 ASCII DXF", Form::kAscii, 33},
        {"2018 binary DXF", Form::kBinary, 33},
    };
    for (const Case& k : cases)
        for (const FormCase& f : forms)
        {
            SCOPED_TRACE(std::string(k.name) + " through " + f.name);
            const WzDbObjectPtr pFrom = k.make();
            // A new object of the same class with everything at its default. It gets nothing from
            // pFrom but what the DXF carries.
            WzDbObjectPtr pTo = checkedCast<WzDbObject>(pFrom->dynamicClass()->createObject().get());
            if (k.inDatabase)
                pTo = m_pDb->addObject(pTo.get(), m_pDb->modelSpaceBlockId()).openOrThrow(WzDb::kForWrite);
            // The direction matters only here: pFrom is written and pTo is read into. The
            // comparison that follows runs even if an ASSERT inside failed, so one fault may be
            // reported twice.
            throughDxf(f.form, f.version, pFrom.get(), pTo.get());
            EXPECT_EQ(dwgRecord(pTo.get(), f.version), dwgRecord(pFrom.get(), f.version));
        }
}

// Damaged DXF records of the classes whose own part has no drawing to show
// it: each record is the object's own groups cut after each group, with
// each group dropped or repeated (its subclass marker missing or doubled),
// a group no row takes put before each, and the groups reversed; and the
// DWG record cut at every byte. Each read must end (an error thrown or
// answered is an answer) and leave an object that writes itself whole (and,
// from DXF, reads that back). With WZ_HOSTILE_DXF_DIGEST naming a file, a
// line per read gives the answer, the object's DWG record and its DXF text
// after it, for comparing two trees.
TEST_F(FieldTableDxfRoundTripTest, DamagedRecordsOfTheMovedClassesEnd)
{
    const WzDbObjectId someId = m_pDb->modelSpaceBlockId();
    // Most objects keep their defaults here, since the subject is how a read ends and not which
    // values it brings back. A few get some values so that groups written only for non-default
    // fields can be damaged too.
    const Case cases[] = {
        {"hatch data", [&] { return WzDbObjectPtr(WzDbHatchScaleContextData::createInstance()); }},
        {"hatch view data", [&] { return WzDbObjectPtr(WzDbHatchViewContextData::createInstance()); }},
        {"dictionary with default",
         [&] {
             const WzSmartPtr<WzDbDictionaryWithDefault> p = WzDbDictionaryWithDefault::createObject();
             p->setDefaultId(someId);
             return WzDbObjectPtr(p);
         }},
        {"proxy entity data", [&] { return WzDbObjectPtr(WzDbProxyEntityData::createObject()); }},
        {"multiline attribute data",
         [&] { return WzDbObjectPtr(WzDbMTextAttributeObjectContextData::createInstance()); }},
        {"multileader data", [&] { return WzDbObjectPtr(WzDbMLeaderObjectContextData::createInstance()); }},
        {"plot settings", [&] { return WzDbObjectPtr(WzDbPlotSettings::createObject()); }},
        {"layout", [&] { return WzDbObjectPtr(WzDbLayout::createObject()); }},
        {"2-line angular dimension", [&] { return WzDbObjectPtr(resident<WzDb2LineAngularDimension>()); }, true},
        {"rotated dimension", [&] { return WzDbObjectPtr(resident<WzDbRotatedDimension>()); }, true},
        {"jogged radial dimension", [&] { return WzDbObjectPtr(resident<WzDbRadialDimensionLarge>()); }, true},
        {"arc-aligned text",
         [&] {
             const WzSmartPtr<WzDbArcAlignedText> p = resident<WzDbArcAlignedText>();
             // Gives the text a content, so its groups are not all those of an empty object.
             p->setTextString(WzString(u"arc"));
             return WzDbObjectPtr(p);
         },
         true},
        {"OLE frame", [&] { return WzDbObjectPtr(resident<WzDbOle2Frame>()); }, true},
        {"material",
         [&] {
             const WzSmartPtr<WzDbMaterial> p = WzDbMaterial::createObject();
             auto* r = recordOf<WzDbMaterialImpl>(p.get());
             r->m_diffuse.m_method = 1, r->m_diffuse.m_color = WzCmEntityColor(0xC3000005u);
             r->m_specular.m_factor = 0.75;
             return WzDbObjectPtr(p);
         }},
        {"spatial filter", oddSpatialFilter},
        {"multiline style",
         [&] {
             const WzSmartPtr<WzDbMlineStyle> p = WzDbMlineStyle::createObject();
             auto* r = recordOf<WzDbMlineStyleImpl>(p.get());
             r->m_name = WzString(u"WALLS"), r->m_fillColor.setRGB(12, 200, 7);
             return WzDbObjectPtr(p);
         }},
        {"motion path",
         [&] {
             const WzSmartPtr<WzDbMotionPath> p = WzDbMotionPath::createObject();
             auto* r = recordOf<WzDbMotionPathImpl>(p.get());
             // The opposite of the round-trip case: only the middle reference is set and the first
             // and third are null.
             r->m_refs[1] = someId, r->m_counts[1] = -3, r->m_bFlag = true;
             return WzDbObjectPtr(p);
         }},
    };
    const char* pOut = std::getenv("WZ_HOSTILE_DXF_DIGEST");
    std::ofstream out;
    if (pOut) out.open(pOut);
    // Returns the object's ASCII DXF text, or "thrown" and the code if the write failed. The two
    // cannot be confused, since DXF text begins with a group code, which is a number. What was
    // written before an error is dropped.
    auto textOf = [&](const WzDbObject* p) {
        WzStaticRxObject<StreamController> c;
        WzStreamBufPtr s(static_cast<WzStreamBuf*>(newMemoryStream().get()));
        c.setStream(s.get());
        c.setVersion(33, 0);
        c.setDatabase(m_pDb.get());
        WzStaticRxObject<WzDbAsciiDxfFilerImpl> w;
        w.setController(&c);
        const int thrown = thrownCode([&] { p->writeDxfFields(&w); });
        std::string text(std::size_t(c.stream()->size()), '\0');
        c.stream()->rewind();
        if (!text.empty()) c.stream()->readBytes(text.data(), std::uint32_t(text.size()));
        return thrown == 0 ? text : "thrown " + std::to_string(thrown);
    };
    // Reads the text into p and answers with one string: "thrown" and the code for an exception,
    // otherwise the returned result as a number. "0" therefore means the read succeeded. The end
    // mark is added here, so callers pass only the object's groups.
    auto readText = [&](WzDbObject* p, const std::string& text) {
        WzStaticRxObject<StreamController> c;
        WzStreamBufPtr s(static_cast<WzStreamBuf*>(newMemoryStream().get()));
        const std::string all = text + "0\nEOF\n";
        s->writeBytes(all.data(), std::uint32_t(all.size()));
        s->rewind();
        c.setStream(s.get());
        c.setVersion(33, 0);
        c.setDatabase(m_pDb.get());
        WzStaticRxObject<WzDbAsciiDxfFilerImpl> r;
        r.setController(&c);
        WzResult result = eOk;
        const int thrown = thrownCode([&] { result = p->readDxfFields(&r); });
        return thrown != 0 ? "thrown " + std::to_string(thrown) : std::to_string(int(result));
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        const WzDbObjectPtr pFrom = k.make();
        const std::string written = textOf(pFrom.get());
        std::vector<std::string> groups;
        for (std::size_t from = 0; from < written.size();)
        {
            // A group is two lines, its code and its value, so the end is the second line break
            // from here. For " 40\n1.5\n" at position 0 the breaks are at 3 and 7, the piece is 8
            // characters long and the next group starts at 8.
            std::size_t end = written.find('\n', from);
            end = written.find('\n', end + 1);
            if (end == std::string::npos) break;
            groups.push_back(written.substr(from, end + 1 - from));
            from = end + 1;
        }
        // With hardly any groups the loops below would pass without having tested anything. This
        // is in the test's own body, so a failure ends the whole test.
        ASSERT_GT(groups.size(), 2u);
        auto join = [](const std::vector<std::string>& g) {
            std::string t;
            for (const std::string& s : g) t += s;
            return t;
        };
        // Name and text of each damaged record: four for every group and one reversed, so 41 for
        // an object of 10 groups. All are built before the first read.
        std::vector<std::pair<std::string, std::string>> records;
        for (std::size_t i = 0; i < groups.size(); ++i)
        {
            // Keeps the first i groups, so "cut 0" is an empty record and the uncut text is not
            // among them.
            records.emplace_back("cut " + std::to_string(i),
                                 join(std::vector<std::string>(groups.begin(), groups.begin() + std::ptrdiff_t(i))));
            std::vector<std::string> g = groups;
            g.erase(g.begin() + std::ptrdiff_t(i));
            records.emplace_back("drop " + std::to_string(i), join(g));
            // Start again from the whole record each time; without this the damages would add up.
            g = groups;
            // Puts a copy of group i directly before the original, so the two stand next to each
            // other. The value comes from groups and not from g, the list being changed.
            g.insert(g.begin() + std::ptrdiff_t(i), groups[i]);
            records.emplace_back("repeat " + std::to_string(i), join(g));
            g = groups;
            // The code is valid and the value readable, so the read has to deal with a foreign
            // group and not with broken text.
            g.insert(g.begin() + std::ptrdiff_t(i), " 94\n7\n");
            records.emplace_back("other " + std::to_string(i), join(g));
        }
        records.emplace_back("reversed", join(std::vector<std::string>(groups.rbegin(), groups.rend())));
        for (const auto& [name, text] : records)
        {
            SCOPED_TRACE(name);
            // A new target for each record: anything left by an earlier damaged read would hide
            // what this one does.
            WzDbObjectPtr pTo = checkedCast<WzDbObject>(pFrom->dynamicClass()->createObject().get());
            if (k.inDatabase)
                pTo = m_pDb->addObject(pTo.get(), m_pDb->modelSpaceBlockId()).openOrThrow(WzDb::kForWrite);
            // The answer is not checked, since a damaged record may be refused or accepted. It is
            // kept for the messages and the digest.
            const std::string answer = readText(pTo.get(), text);
            // What it holds now writes and reads back into another object.
            const std::string again = textOf(pTo.get());
            // rfind with position 0 looks only at the start of the string, so this asks whether
            // the text begins with "thrown". If it does there is nothing to read back, and the
            // test ends.
            ASSERT_EQ(again.rfind("thrown", 0), std::string::npos) << answer;
            WzDbObjectPtr pCopy = checkedCast<WzDbObject>(pFrom->dynamicClass()->createObject().get());
            if (k.inDatabase)
                pCopy = m_pDb->addObject(pCopy.get(), m_pDb->modelSpaceBlockId()).openOrThrow(WzDb::kForWrite);
            // The text just written is whole again, whatever the damage was, so now only success
            // will do.
            EXPECT_EQ(readText(pCopy.get(), again), "0") << answer;
            // The fields are the case, the damage, the answer and two hashes. The standard does
            // not fix the values of std::hash, so digests can be compared only between builds that
            // use the same standard library.
            if (out)
                out << k.name << " | " << name << " | " << answer << " | "
                    << std::hash<std::string>{}(dwgRecord(pTo.get(), 33)) << " | " << std::hash<std::string>{}(again)
                    << "\n";
        }
        // The DWG record (the copy kind) cut at every byte.
        WzUInt8Array bytes;
        {
            // The block closes the write before the bytes are used below. Kind and version must
            // match the reader further down, since both decide how fields are laid out.
            common_data_test::KindDwgFiler w(WzDbFiler::CopyFiler, 33, m_pDb.get());
            w.openWrite(bytes);
            ASSERT_EQ(thrownCode([&] { pFrom->writeDwgFields(&w); }), eOk);
            w.closeWrite();
        }
        // From the empty record up to one byte short of the whole; the whole one is not tried.
        for (std::uint32_t n = 0; n < bytes.length(); ++n)
        {
            SCOPED_TRACE("DWG cut at " + std::to_string(n));
            // Shorten a copy, since the next round needs the full bytes again.
            WzUInt8Array cut = bytes;
            cut.setLogicalLength(n);
            WzDbObjectPtr pTo = checkedCast<WzDbObject>(pFrom->dynamicClass()->createObject().get());
            if (k.inDatabase)
                pTo = m_pDb->addObject(pTo.get(), m_pDb->modelSpaceBlockId()).openOrThrow(WzDb::kForWrite);
            common_data_test::KindDwgFiler r(WzDbFiler::CopyFiler, 33, m_pDb.get());
            r.openRead(cut);
            WzResult result = eOk;
            // A read that runs out of bytes may throw or return a code, and either is accepted.
            // What is demanded is that it comes back and that the object can still be written.
            const int thrown = thrownCode([&] { result = pTo->readDwgFields(&r); });
            const std::string again = textOf(pTo.get());
            ASSERT_EQ(again.rfind("thrown", 0), std::string::npos) << thrown;
            // Here the thrown code and the returned result stay two numbers: after an exception
            // the result is still the eOk it was set to.
            if (out)
                out << k.name << " | dwg " << n << " | " << thrown << " " << int(result) << " | "
                    << std::hash<std::string>{}(dwgRecord(pTo.get(), 33)) << " | " << std::hash<std::string>{}(again)
                    << "\n";
        }
    }
}

// The multiline style reads a group no row takes as a value: a value its
// code cannot hold fails the read, where a passed-over group would not; and
// the group after it is still its own (the name is not lost).
TEST_F(FieldTableDxfRoundTripTest, MultilineStyleReadsTheGroupsNoRowTakes)
{
    const WzSmartPtr<WzDbMlineStyle> pFrom = WzDbMlineStyle::createObject();
    pFrom->setName(WzString(u"WALLS"));
    // Writes pFrom, puts one extra group of code 40 with the given value into the text and reads
    // that into a new style. Returns the error code, whether thrown or returned, together with the
    // name the style then has.
    auto read = [&](const std::string& other) {
        WzStaticRxObject<StreamController> c;
        const WzStreamBufPtr out(static_cast<WzStreamBuf*>(newMemoryStream().get()));
        c.setStream(out.get());
        c.setVersion(33, 0);
        c.setDatabase(m_pDb.get());
        WzStaticRxObject<WzDbAsciiDxfFilerImpl> w;
        w.setController(&c);
        // Not wrapped in thrownCode: an exception while writing is no part of what is tested and
        // fails the test by itself.
        pFrom->writeDxfFields(&w);
        std::string text(std::size_t(c.stream()->size()), '\0');
        c.stream()->rewind();
        if (!text.empty()) c.stream()->readBytes(text.data(), std::uint32_t(text.size()));
        // Before the name: the name must still be read.
        const std::size_t marker = text.find('\n', text.find("AcDbMlineStyle"));
        EXPECT_NE(marker, std::string::npos) << text;
        // The position is just after the line with the subclass marker, so the new group becomes
        // the first of the class's own groups. Code 40 holds a real number in DXF, which makes
        // "1.5" a proper value and "x1" an unreadable one.
        text.insert(marker + 1, " 40\n" + other + "\n");
        text += "0\nEOF\n";
        WzStaticRxObject<StreamController> in;
        WzStreamBufPtr s(static_cast<WzStreamBuf*>(newMemoryStream().get()));
        s->writeBytes(text.data(), std::uint32_t(text.size()));
        s->rewind();
        in.setStream(s.get());
        in.setVersion(33, 0);
        in.setDatabase(m_pDb.get());
        WzStaticRxObject<WzDbAsciiDxfFilerImpl> r;
        r.setController(&in);
        const WzSmartPtr<WzDbMlineStyle> pTo = WzDbMlineStyle::createObject();
        WzResult result = eOk;
        const int thrown = thrownCode([&] { result = pTo->readDxfFields(&r); });
        // The thrown code wins, because the result still says eOk when the read did not return.
        return std::make_pair(thrown != 0 ? thrown : int(result), wztest::narrow(pTo->name()));
    };
    // The extra value is read and dropped, and the name that follows arrives unharmed. Had the
    // read swallowed one group too many, the name would be missing.
    EXPECT_EQ(read("1.5"), std::make_pair(int(eOk), std::string("WALLS")));
    // Only the code is compared; what name the style holds after a failed read is left open.
    EXPECT_EQ(read("x1").first, int(eBadDxfFile));
}
} // namespace field_table_dxf_round_trip_test
