// The symbol-table records filed from field tables (the UCS record, the
// registered application, the layer, the linetype and the text style): written and read back through each kind of filer
// and compared field by field with what was written.

#include "database/SymbolTableFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/WzFlatFiler.h"
#include "database/objectmodel/WzDbCloneFilers.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecordImpl.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/symboltables/WzDbTextStyleTableRecordImpl.h"
#include "database/symboltables/WzDbUCSTableRecord.h"

namespace symbol_record_field_table_test
{
using namespace symbol_table_test;

WzDbUCSTableRecordImpl* ucsOf(const WzDbObject* p)
{
    return static_cast<WzDbUCSTableRecordImpl*>(WzDbObjectImpl::getImpl(p));
}

struct FilerCase
{
    const char* name;
    // The release written, and whether the release has the fields of 2000 on.
    int version;
    bool hasLaterFields;
    WzResult (*copy)(WzDbDatabase* pDb, const WzDbObject* pFrom, WzDbObject* pTo, int version);
};

template <WzDbFiler::Kind K>
WzResult copyByStream(WzDbDatabase* pDb, const WzDbObject* pFrom, WzDbObject* pTo, int version)
{
    KindDwgFiler w(K, version, pDb);
    WzUInt8Array bytes;
    w.openWrite(bytes);
    pFrom->writeDwgFields(&w);
    w.closeWrite();
    KindDwgFiler r(K, version, pDb);
    r.openRead(bytes);
    const WzResult result = pTo->readDwgFields(&r);
    // Every bit written is read again.
    if (result == eOk && r.bitsLeft() >= 8) return eInvalidInput;
    return result;
}

WzResult copyByCopyFiler(WzDbDatabase* pDb, const WzDbObject* pFrom, WzDbObject* pTo, int)
{
    WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> filer(nullptr, pDb);
    pFrom->writeDwgFields(&filer);
    filer.seek(0, 0);
    return pTo->readDwgFields(&filer);
}

WzResult copyByDxf(WzDbDatabase* pDb, const WzDbObject* pFrom, WzDbObject* pTo, int version)
{
    WzDxfGroupFiler f;
    f.setDatabase(pDb);
    f.setFileVersion(version);
    pFrom->writeDxfFields(&f);
    f.seek(0, 0);
    return pTo->readDxfFields(&f);
}

const FilerCase kFilers[] = {
    {"R14 file stream", 21, false, copyByStream<WzDbFiler::FileFiler>},
    {"2000 file stream", 23, true, copyByStream<WzDbFiler::FileFiler>},
    {"2018 file stream", 33, true, copyByStream<WzDbFiler::FileFiler>},
    {"copy-kind stream", 33, true, copyByStream<WzDbFiler::CopyFiler>},
    {"copy filer", 33, true, copyByCopyFiler},
    {"R14 DXF", 21, true, copyByDxf},
    {"2018 DXF", 33, true, copyByDxf},
};

class SymbolRecordFieldTableTest : public SymbolTableTest
{
};

// Values of no special kind: slanted axes, an elevation, a base UCS, an
// orthographic type and two orthographic origins (one at the origin).
WzDbUCSTableRecordPtr makeUcs(WzDbDatabase* pDb, bool empty)
{
    const WzDbUCSTableRecordPtr p = checkedCast<WzDbUCSTableRecord>(wzDbCreate_AcDbUCSTableRecord().get());
    p->setName(WzString(u"Slanted"));
    if (empty) return p;
    WzDbUCSTableRecordImpl* r = ucsOf(p.get());
    const double origin[3] = {12.5, -3.0e4, 0.0625};
    const double x[3] = {0.36, -0.48, 0.8};
    const double y[3] = {0.8, 0.6, 0.0};
    std::copy(std::begin(origin), std::end(origin), r->m_origin);
    std::copy(std::begin(x), std::end(x), r->m_xAxis);
    std::copy(std::begin(y), std::end(y), r->m_yAxis);
    r->m_elevation = -7.25;
    r->m_baseUcsId = pDb->layerTableId();
    r->m_orthographicType = 3;
    for (const auto& [type, z] : {std::pair{1, 0.0}, std::pair{5, -2.5}})
    {
        WzDbUCSTableRecordImpl::OrthographicOrigin entry;
        entry.m_type = std::int16_t(type);
        entry.m_origin[0] = 1.0 / 3.0;
        entry.m_origin[2] = z;
        r->m_orthographicOrigins.append(entry);
    }
    return p;
}

TEST_F(SymbolRecordFieldTableTest, EveryFilerKindGivesTheUcsFieldsBack)
{
    for (const FilerCase& filer : kFilers)
    {
        SCOPED_TRACE(filer.name);
        const WzDbUCSTableRecordPtr pFrom = makeUcs(m_pDb.get(), false);
        const WzDbUCSTableRecordPtr pTo = makeUcs(m_pDb.get(), true);
        WzResult result = eOk;
        const WzResult thrown = codeOf([&] { result = filer.copy(m_pDb.get(), pFrom.get(), pTo.get(), filer.version); });
        ASSERT_EQ(thrown, eOk);
        ASSERT_EQ(result, eOk);
        const WzDbUCSTableRecordImpl* a = ucsOf(pFrom.get());
        const WzDbUCSTableRecordImpl* b = ucsOf(pTo.get());
        // What a file of an older release does not have stays the default.
        const WzDbUCSTableRecordPtr pDefaults = makeUcs(m_pDb.get(), true);
        const WzDbUCSTableRecordImpl* want = filer.hasLaterFields ? a : ucsOf(pDefaults.get());
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(b->m_origin[k], a->m_origin[k]);
            EXPECT_EQ(b->m_xAxis[k], a->m_xAxis[k]);
            EXPECT_EQ(b->m_yAxis[k], a->m_yAxis[k]);
        }
        EXPECT_EQ(b->m_elevation, want->m_elevation);
        EXPECT_EQ(b->m_baseUcsId, want->m_baseUcsId);
        EXPECT_EQ(b->m_orthographicType, want->m_orthographicType);
        ASSERT_EQ(b->m_orthographicOrigins.length(), want->m_orthographicOrigins.length());
        for (std::uint32_t i = 0; i < want->m_orthographicOrigins.length(); ++i)
        {
            EXPECT_EQ(b->m_orthographicOrigins[i].m_type, want->m_orthographicOrigins[i].m_type);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(b->m_orthographicOrigins[i].m_origin[k], want->m_orthographicOrigins[i].m_origin[k]);
        }
    }
}

// R14 DXF leaves out a zero orthographic type and elevation (and so the base
// UCS); 2000 on writes them; a bag write always does.
TEST_F(SymbolRecordFieldTableTest, UcsDxfGroupsOfZeroValuesByRelease)
{
    struct Case
    {
        int version;
        bool defaults;
        bool written;
    };
    const Case cases[] = {{21, false, false}, {20, false, false}, {21, true, true}, {23, false, true}, {33, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        const WzDbUCSTableRecordPtr p = makeUcs(m_pDb.get(), true);
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(c.version);
        f.setWantsDefaultValues(c.defaults);
        p->writeDxfFields(&f);
        int count79 = 0, count146 = 0, count346 = 0;
        for (const WzResBufPtr& g : f.groups())
        {
            count79 += g->typeCode() == 79;
            count146 += g->typeCode() == 146;
            count346 += g->typeCode() == 346;
        }
        EXPECT_EQ(count79, c.written ? 1 : 0);
        EXPECT_EQ(count146, c.written ? 1 : 0);
        EXPECT_EQ(count346, 0);
    }
}

// A DXF read, R12 or later, gives the orthographic origins whole (a record
// read into keeps none of its own), and R12 DXF keeps the origin and the axes.
TEST_F(SymbolRecordFieldTableTest, UcsDxfReadsGiveTheOriginsWholeAndR12KeepsTheAxes)
{
    for (int version : {12, 21, 33})
    {
        SCOPED_TRACE(version);
        const WzDbUCSTableRecordPtr pFrom = makeUcs(m_pDb.get(), false);
        const WzDbUCSTableRecordPtr pTo = makeUcs(m_pDb.get(), true);
        WzDbUCSTableRecordImpl::OrthographicOrigin stale;
        stale.m_type = 6;
        ucsOf(pTo.get())->m_orthographicOrigins.append(stale);
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(version);
        if (version <= 16)
            pFrom->writeDxfFieldsR12(&f);
        else
            pFrom->writeDxfFields(&f);
        f.seek(0, 0);
        ASSERT_EQ(version <= 16 ? pTo->readDxfFieldsR12(&f) : pTo->readDxfFields(&f), eOk);
        const WzDbUCSTableRecordImpl* a = ucsOf(pFrom.get());
        const WzDbUCSTableRecordImpl* b = ucsOf(pTo.get());
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(b->m_origin[k], a->m_origin[k]);
            EXPECT_EQ(b->m_xAxis[k], a->m_xAxis[k]);
            EXPECT_EQ(b->m_yAxis[k], a->m_yAxis[k]);
        }
        const std::uint32_t entries = version <= 16 ? 0u : a->m_orthographicOrigins.length();
        ASSERT_EQ(b->m_orthographicOrigins.length(), entries);
        for (std::uint32_t i = 0; i < entries; ++i)
            EXPECT_EQ(b->m_orthographicOrigins[i].m_type, a->m_orthographicOrigins[i].m_type);
    }
}

// The registered application's trailing byte goes through every DWG filer;
// DXF files do not have it.
TEST_F(SymbolRecordFieldTableTest, TheApplicationsTrailingByteGoesThroughEveryDwgFiler)
{
    for (const FilerCase& filer : kFilers)
    {
        SCOPED_TRACE(filer.name);
        const WzDbRegAppTableRecordPtr pFrom =
            checkedCast<WzDbRegAppTableRecord>(wzDbCreate_AcDbRegAppTableRecord().get());
        pFrom->setName(WzString(u"APP"));
        static_cast<WzDbRegAppTableRecordImpl*>(WzDbObjectImpl::getImpl(pFrom.get()))->m_trailingByte = 0xA5;
        const WzDbRegAppTableRecordPtr pTo =
            checkedCast<WzDbRegAppTableRecord>(wzDbCreate_AcDbRegAppTableRecord().get());
        WzResult result = eOk;
        ASSERT_EQ(codeOf([&] { result = filer.copy(m_pDb.get(), pFrom.get(), pTo.get(), filer.version); }), eOk);
        ASSERT_EQ(result, eOk);
        const bool dxf = std::string(filer.name).find("DXF") != std::string::npos;
        EXPECT_EQ(static_cast<WzDbRegAppTableRecordImpl*>(WzDbObjectImpl::getImpl(pTo.get()))->m_trailingByte,
                  dxf ? 0 : 0xA5);
        EXPECT_EQ(pTo->getName(), WzString(u"APP"));
    }
}
WzDbLayerTableRecordImpl* layerOf(const WzDbObject* p)
{
    return static_cast<WzDbLayerTableRecordImpl*>(WzDbObjectImpl::getImpl(p));
}

// A layer whose every own field is away from its default: frozen, locked,
// frozen in new viewports, off, colour 30, lineweight index 12, not
// plottable, a material, a plot style name and an extra reference.
WzDbLayerTableRecordPtr makeLayer(WzDbDatabase* pDb, bool empty)
{
    const WzDbLayerTableRecordPtr p = WzDbLayerTableRecord::createObject();
    p->setName(WzString(u"Walls"));
    if (empty) return p;
    WzDbLayerTableRecordImpl* r = layerOf(p.get());
    r->m_flags = std::uint8_t(r->m_flags | WzDbLayerTableRecordImpl::kFrozen | WzDbLayerTableRecordImpl::kLocked |
                              WzDbLayerTableRecordImpl::kFrozenInNewViewports);
    r->m_bOff = true;
    r->m_color.setColorIndex(30);
    r->m_lineweightIndex = 12;
    r->m_bPlottable = false;
    r->m_materialId = pDb->linetypeTableId();
    r->m_plotStyleNameId = pDb->textStyleTableId();
    r->m_extraReferenceId = pDb->layerTableId();
    return p;
}

// Every filer gives the layer's own fields back; what a release does not
// file stays the default: the word's lineweight and plottability and the
// plot style from 2000 on, the material from 2007 on, the extra reference
// from 2013 on.
TEST_F(SymbolRecordFieldTableTest, EveryFilerKindGivesTheLayerFieldsBack)
{
    for (const FilerCase& filer : kFilers)
    {
        SCOPED_TRACE(filer.name);
        const WzDbLayerTableRecordPtr pFrom = makeLayer(m_pDb.get(), false);
        const WzDbLayerTableRecordPtr pTo = makeLayer(m_pDb.get(), true);
        WzResult result = eOk;
        ASSERT_EQ(codeOf([&] { result = filer.copy(m_pDb.get(), pFrom.get(), pTo.get(), filer.version); }), eOk);
        ASSERT_EQ(result, eOk);
        const WzDbLayerTableRecordImpl* a = layerOf(pFrom.get());
        const WzDbLayerTableRecordImpl* b = layerOf(pTo.get());
        const WzDbLayerTableRecordPtr pDefaults = makeLayer(m_pDb.get(), true);
        const WzDbLayerTableRecordImpl* d = layerOf(pDefaults.get());
        const WzDbLayerTableRecordImpl* since2000 = filer.version >= 23 ? a : d;
        const WzDbLayerTableRecordImpl* since2007 = filer.version >= 26 ? a : d;
        const WzDbLayerTableRecordImpl* since2013 = filer.version >= 30 ? a : d;
        EXPECT_EQ(b->m_flags & 0x07, a->m_flags & 0x07);
        EXPECT_TRUE(b->m_bOff);
        EXPECT_TRUE(b->m_color.isByACI());
        EXPECT_EQ(b->m_color.colorIndex(), 30);
        EXPECT_EQ(b->m_lineweightIndex, since2000->m_lineweightIndex);
        EXPECT_EQ(b->m_bPlottable, since2000->m_bPlottable);
        EXPECT_EQ(b->m_plotStyleNameId, since2000->m_plotStyleNameId);
        EXPECT_EQ(b->m_materialId, since2007->m_materialId);
        EXPECT_EQ(b->m_extraReferenceId, since2013->m_extraReferenceId);
    }
}

// R12 DXF has the colour (its sign the off state) and the linetype only; a
// later DXF names its groups in their own order, the extra reference (348)
// from 2013 on.
TEST_F(SymbolRecordFieldTableTest, LayerDxfGroupsByRelease)
{
    struct Case
    {
        int version;
        bool r12;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {12, true, {62, 6}},
        {21, false, {62, 6}},
        {23, false, {62, 6, 290, 370, 390}},
        {27, false, {62, 6, 290, 370, 390, 347}},
        {33, false, {62, 6, 290, 370, 390, 347, 348}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        const WzDbLayerTableRecordPtr pFrom = makeLayer(m_pDb.get(), false);
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(c.version);
        if (c.r12)
            pFrom->writeDxfFieldsR12(&f);
        else
            pFrom->writeDxfFields(&f);
        // The layer's own groups in the order written.
        const int own[] = {62, 6, 290, 370, 390, 347, 348};
        std::vector<int> codes;
        for (const WzResBufPtr& g : f.groups())
            if (std::find(std::begin(own), std::end(own), g->typeCode()) != std::end(own))
                codes.push_back(g->typeCode());
        EXPECT_EQ(codes, c.codes);
        if (!c.r12) continue;
        const WzDbLayerTableRecordPtr pTo = makeLayer(m_pDb.get(), true);
        f.seek(0, 0);
        ASSERT_EQ(pTo->readDxfFieldsR12(&f), eOk);
        EXPECT_TRUE(layerOf(pTo.get())->m_bOff);
        EXPECT_EQ(layerOf(pTo.get())->m_color.colorIndex(), 30);
    }
}
WzDbLinetypeTableRecordImpl* linetypeOf(const WzDbObject* p)
{
    return static_cast<WzDbLinetypeTableRecordImpl*>(WzDbObjectImpl::getImpl(p));
}

// A linetype of three dashes: a plain one, a shape (number 135, offsets,
// scale and an absolute rotation) and a text with a character outside
// ASCII, all naming a text style; a description, alignment 'A' and a pattern
// length that is not the sum of the dashes.
WzSmartPtr<WzDbLinetypeTableRecord> makeLinetype(WzDbDatabase* pDb, bool empty)
{
    const WzSmartPtr<WzDbLinetypeTableRecord> p = WzDbLinetypeTableRecord::createObject();
    p->setName(WzString(u"Fence"));
    if (empty) return p;
    WzDbLinetypeTableRecordImpl* r = linetypeOf(p.get());
    r->m_description = WzString(u"Fence ---X---\u00c4---");
    r->m_alignment = 'A';
    r->m_dashes.assign(3, WzLinetypeDash());
    r->m_dashes[0].m_length = 0.75;
    WzLinetypeDash& shape = r->m_dashes[1];
    shape.m_length = -0.125;
    shape.m_flags = WzLinetypeDash::kShape | WzLinetypeDash::kAbsoluteRotation;
    shape.m_shapeNumber = 135;
    shape.m_offsetX = -0.0625;
    shape.m_offsetY = 0.03125;
    shape.m_shapeScale = 0.5;
    shape.m_rotation = 0.25;
    shape.m_pStyleId = pDb->standardTextStyleId().stub();
    WzLinetypeDash& text = r->m_dashes[2];
    text.m_length = -0.5;
    text.m_flags = WzLinetypeDash::kText;
    text.m_text = WzString(u"\u00c4X");
    text.m_offsetX = 0.1;
    text.m_shapeScale = 0.2;
    text.m_pStyleId = pDb->standardTextStyleId().stub();
    r->setPatternLength(2.0);
    return p;
}

// Every filer gives the linetype's own fields back: the description, the
// alignment, the pattern length and each dash whole (a text's place in the
// text area is no shape number once read).
TEST_F(SymbolRecordFieldTableTest, EveryFilerKindGivesTheLinetypeFieldsBack)
{
    for (const FilerCase& filer : kFilers)
    {
        SCOPED_TRACE(filer.name);
        const WzSmartPtr<WzDbLinetypeTableRecord> pFrom = makeLinetype(m_pDb.get(), false);
        const WzSmartPtr<WzDbLinetypeTableRecord> pTo = makeLinetype(m_pDb.get(), true);
        WzResult result = eOk;
        ASSERT_EQ(codeOf([&] { result = filer.copy(m_pDb.get(), pFrom.get(), pTo.get(), filer.version); }), eOk);
        ASSERT_EQ(result, eOk);
        WzDbLinetypeTableRecordImpl* a = linetypeOf(pFrom.get());
        WzDbLinetypeTableRecordImpl* b = linetypeOf(pTo.get());
        EXPECT_EQ(b->m_description, a->m_description);
        EXPECT_EQ(b->m_alignment, a->m_alignment);
        EXPECT_DOUBLE_EQ(b->patternLength(), 2.0);
        ASSERT_EQ(b->m_dashes.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            const WzLinetypeDash& x = a->m_dashes[i];
            const WzLinetypeDash& y = b->m_dashes[i];
            EXPECT_EQ(y.m_length, x.m_length);
            EXPECT_EQ(y.m_flags, x.m_flags);
            if (!x.m_flags) continue;
            EXPECT_EQ(y.m_shapeNumber, x.m_shapeNumber);
            EXPECT_EQ(y.m_offsetX, x.m_offsetX);
            EXPECT_EQ(y.m_offsetY, x.m_offsetY);
            EXPECT_EQ(y.m_shapeScale, x.m_shapeScale);
            EXPECT_NEAR(y.m_rotation, x.m_rotation, 1e-12);
            EXPECT_EQ(y.m_text, x.m_text);
            EXPECT_EQ(y.m_pStyleId, x.m_pStyleId);
        }
    }
}

// DXF writes the description, alignment, count and length before the dashes;
// R12 DXF gives each dash its length alone.
TEST_F(SymbolRecordFieldTableTest, LinetypeDxfGroupsByRelease)
{
    const std::vector<int> head = {3, 72, 73, 40};
    std::vector<int> later = head;
    for (int c : {49, 74, 49, 74, 75, 340, 46, 50, 44, 45, 49, 74, 75, 340, 46, 50, 44, 45, 9}) later.push_back(c);
    std::vector<int> r12 = head;
    for (int i = 0; i < 3; ++i) r12.push_back(49);
    for (bool isR12 : {true, false})
    {
        SCOPED_TRACE(isR12);
        const WzSmartPtr<WzDbLinetypeTableRecord> pFrom = makeLinetype(m_pDb.get(), false);
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(isR12 ? 12 : 33);
        if (isR12)
            pFrom->writeDxfFieldsR12(&f);
        else
            pFrom->writeDxfFields(&f);
        const int own[] = {3, 72, 73, 40, 49, 74, 75, 340, 46, 50, 44, 45, 9};
        std::vector<int> codes;
        for (const WzResBufPtr& g : f.groups())
            if (std::find(std::begin(own), std::end(own), g->typeCode()) != std::end(own)) codes.push_back(g->typeCode());
        EXPECT_EQ(codes, isR12 ? r12 : later);
        if (!isR12) continue;
        const WzSmartPtr<WzDbLinetypeTableRecord> pTo = makeLinetype(m_pDb.get(), true);
        f.seek(0, 0);
        ASSERT_EQ(pTo->readDxfFieldsR12(&f), eOk);
        const WzDbLinetypeTableRecordImpl* b = linetypeOf(pTo.get());
        ASSERT_EQ(b->m_dashes.size(), 3u);
        EXPECT_EQ(b->m_dashes[1].m_length, -0.125);
        EXPECT_EQ(b->m_dashes[1].m_flags, 0);
        EXPECT_EQ(b->m_description, linetypeOf(pFrom.get())->m_description);
    }
}
WzDbTextStyleTableRecordImpl* styleOf(const WzDbObject* p)
{
    return static_cast<WzDbTextStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(p));
}

// A vertical style of fixed height, narrow, slanted, backward and upside
// down, with font and big-font files and a TrueType description.
WzDbTextStyleTableRecordPtr makeTextStyle(bool empty)
{
    const WzDbTextStyleTableRecordPtr p =
        checkedCast<WzDbTextStyleTableRecord>(wzDbCreate_AcDbTextStyleTableRecord().get());
    p->setName(WzString(u"Notes"));
    if (empty) return p;
    WzDbTextStyleTableRecordImpl* r = styleOf(p.get());
    WzGiTextStyle& s = r->m_style;
    s.setFileName(WzString(u"romans.shx"));
    s.setBigFontFileName(WzString(u"bigfont.shx"));
    s.setTrueTypeDescription(WzString(u"Arial"), 0x02000122u);
    s.setVertical(true);
    s.setTextSize(2.5);
    s.setXScale(0.75);
    s.setObliquingAngle(0.25);
    s.setBackward(true);
    s.setUpsideDown(true);
    r->m_priorSize = 3.25;
    return p;
}

// Every filer gives the style's own fields back. The TrueType description
// goes through the filers of the copy kind; a file carries it in extended
// data and a DXF read's font file name clears it.
TEST_F(SymbolRecordFieldTableTest, EveryFilerKindGivesTheTextStyleFieldsBack)
{
    for (const FilerCase& filer : kFilers)
    {
        SCOPED_TRACE(filer.name);
        const WzDbTextStyleTableRecordPtr pFrom = makeTextStyle(false);
        const WzDbTextStyleTableRecordPtr pTo = makeTextStyle(true);
        WzResult result = eOk;
        ASSERT_EQ(codeOf([&] { result = filer.copy(m_pDb.get(), pFrom.get(), pTo.get(), filer.version); }), eOk);
        ASSERT_EQ(result, eOk);
        const WzGiTextStyle& a = styleOf(pFrom.get())->m_style;
        const WzGiTextStyle& b = styleOf(pTo.get())->m_style;
        EXPECT_FALSE(styleOf(pTo.get())->isShapeFile());
        EXPECT_TRUE(b.isVertical());
        EXPECT_EQ(b.textSize(), a.textSize());
        EXPECT_EQ(b.xScale(), a.xScale());
        EXPECT_NEAR(b.obliquingAngle(), a.obliquingAngle(), 1e-12);
        EXPECT_TRUE(b.isBackward());
        EXPECT_TRUE(b.isUpsideDown());
        EXPECT_EQ(styleOf(pTo.get())->m_priorSize, 3.25);
        EXPECT_EQ(b.fileName(), a.fileName());
        EXPECT_EQ(b.bigFontFileName(), a.bigFontFileName());
        const std::string name = filer.name;
        const bool copyKind = name.find("copy") != std::string::npos;
        EXPECT_EQ(b.typeface(), copyKind ? WzString(u"Arial") : WzString());
        EXPECT_EQ(b.fontDescriptor(), copyKind ? 0x02000122u : 0u);
    }
}

// A shape-file style keeps its bit through DWG and through DXF's flags.
TEST_F(SymbolRecordFieldTableTest, EveryFilerKindKeepsTheShapeFileBit)
{
    for (const FilerCase& filer : kFilers)
    {
        SCOPED_TRACE(filer.name);
        const WzDbTextStyleTableRecordPtr pFrom = makeTextStyle(false);
        styleOf(pFrom.get())->setShapeFile(true);
        styleOf(pFrom.get())->m_style.setVertical(false);
        const WzDbTextStyleTableRecordPtr pTo = makeTextStyle(true);
        WzResult result = eOk;
        ASSERT_EQ(codeOf([&] { result = filer.copy(m_pDb.get(), pFrom.get(), pTo.get(), filer.version); }), eOk);
        ASSERT_EQ(result, eOk);
        EXPECT_TRUE(styleOf(pTo.get())->isShapeFile());
        EXPECT_FALSE(styleOf(pTo.get())->m_style.isVertical());
    }
}

// A number that is no finite number reads as the field's default, through
// the copy filer and DXF alike; a bit stream reads it as 0 itself (which a
// width factor not above 0 turns into 1).
TEST_F(SymbolRecordFieldTableTest, TextStyleNumbersThatAreNotFiniteReadAsTheirDefaults)
{
    struct Case
    {
        const char* name;
        void (*spoil)(WzDbTextStyleTableRecordImpl& r);
        double (*value)(const WzDbTextStyleTableRecordImpl& r);
        double fallback;
        double fromStream;
    };
    const Case cases[] = {
        {"text size", [](WzDbTextStyleTableRecordImpl& r) { r.m_style.setTextSize(NAN); },
         [](const WzDbTextStyleTableRecordImpl& r) { return r.m_style.textSize(); }, 0.0, 0.0},
        {"width factor", [](WzDbTextStyleTableRecordImpl& r) { r.m_style.setXScale(INFINITY); },
         [](const WzDbTextStyleTableRecordImpl& r) { return r.m_style.xScale(); }, 1.0, 1.0},
        {"last height", [](WzDbTextStyleTableRecordImpl& r) { r.m_priorSize = -INFINITY; },
         [](const WzDbTextStyleTableRecordImpl& r) { return r.m_priorSize; }, 0.2, 0.0},
    };
    for (const FilerCase& filer : kFilers)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + " through " + filer.name);
            const WzDbTextStyleTableRecordPtr pFrom = makeTextStyle(false);
            c.spoil(*styleOf(pFrom.get()));
            ASSERT_FALSE(std::isfinite(c.value(*styleOf(pFrom.get()))));
            const WzDbTextStyleTableRecordPtr pTo = makeTextStyle(false);
            WzResult result = eOk;
            ASSERT_EQ(codeOf([&] { result = filer.copy(m_pDb.get(), pFrom.get(), pTo.get(), filer.version); }), eOk);
            ASSERT_EQ(result, eOk);
            const bool stream = std::string(filer.name).find("stream") != std::string::npos;
            EXPECT_EQ(c.value(*styleOf(pTo.get())), stream ? c.fromStream : c.fallback);
            EXPECT_EQ(styleOf(pTo.get())->m_style.fileName(), WzString(u"romans.shx"));
        }
}

// A DXF font file name clears the TrueType description a style has; a big
// font name keeps it.
TEST_F(SymbolRecordFieldTableTest, TextStyleDxfFontFileNameClearsTheTrueTypeDescription)
{
    struct Case
    {
        std::vector<std::pair<int, const char16_t*>> groups;
        const char16_t* typeface;
        const char16_t* file;
        const char16_t* bigFont;
    };
    const Case cases[] = {
        {{{3, u"simplex"}}, u"", u"simplex", u"bigfont.shx"},
        {{{4, u"chineset"}}, u"Arial", u"romans.shx", u"chineset"},
        {{{4, u"chineset"}, {3, u"simplex"}}, u"", u"simplex", u"chineset"},
        {{{3, u"simplex"}, {4, u"chineset"}}, u"", u"simplex", u"chineset"},
    };
    for (const Case& c : cases)
        for (bool r12 : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << c.groups.size() << " groups, first " << c.groups[0].first
                                              << (r12 ? ", R12" : ""));
            const WzDbTextStyleTableRecordPtr p = makeTextStyle(false);
            // The record's groups as written, the style's own ones replaced
            // by the case's.
            WzDxfGroupFiler written;
            written.setDatabase(m_pDb.get());
            written.setFileVersion(r12 ? 12 : 33);
            if (r12)
                p->writeDxfFieldsR12(&written);
            else
                p->writeDxfFields(&written);
            WzDxfGroupFiler f;
            f.setDatabase(m_pDb.get());
            f.setFileVersion(r12 ? 12 : 33);
            const int own[] = {40, 41, 50, 71, 42, 3, 4};
            for (const WzResBufPtr& g : written.groups())
                if (std::find(std::begin(own), std::end(own), g->typeCode()) == std::end(own)) f.append(g);
            for (const auto& [code, text] : c.groups) f.append(WzResBuf::newStringBuffer(code, WzString(text)));
            f.rewind();
            ASSERT_EQ(r12 ? p->readDxfFieldsR12(&f) : p->readDxfFields(&f), eOk);
            const WzGiTextStyle& s = styleOf(p.get())->m_style;
            EXPECT_EQ(s.typeface(), WzString(c.typeface));
            EXPECT_EQ(s.fontDescriptor(), *c.typeface ? 0x02000122u : 0u);
            EXPECT_EQ(s.fileName(), WzString(c.file));
            EXPECT_EQ(s.bigFontFileName(), WzString(c.bigFont));
            EXPECT_EQ(s.textSize(), 2.5);
        }
}

// DXF writes height, width, obliquing, generation, last height and the two
// font files, R12 in the same order.
TEST_F(SymbolRecordFieldTableTest, TextStyleDxfGroupsByRelease)
{
    const std::vector<int> order = {40, 41, 50, 71, 42, 3, 4};
    for (int version : {12, 21, 33})
    {
        SCOPED_TRACE(version);
        const WzDbTextStyleTableRecordPtr p = makeTextStyle(false);
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(version);
        if (version == 12)
            p->writeDxfFieldsR12(&f);
        else
            p->writeDxfFields(&f);
        std::vector<int> codes;
        for (const WzResBufPtr& g : f.groups())
            if (std::find(order.begin(), order.end(), g->typeCode()) != order.end()) codes.push_back(g->typeCode());
        EXPECT_EQ(codes, order);
    }
}
// Every DWG release from R13 on and every kind of bit stream gives the
// style's own fields back; only the file kind leaves the TrueType
// description to the extended data.
TEST_F(SymbolRecordFieldTableTest, TextStyleFieldsThroughEveryDwgReleaseAndKind)
{
    struct Case
    {
        WzDbFiler::Kind kind;
        int version;
    };
    const Case cases[] = {{WzDbFiler::FileFiler, 19}, {WzDbFiler::FileFiler, 21}, {WzDbFiler::FileFiler, 23},
                          {WzDbFiler::FileFiler, 25}, {WzDbFiler::FileFiler, 27}, {WzDbFiler::FileFiler, 29},
                          {WzDbFiler::FileFiler, 31}, {WzDbFiler::FileFiler, 33}, {WzDbFiler::UndoFiler, 33},
                          {WzDbFiler::IdFiler, 33},   {WzDbFiler::UndoFiler, 21}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << ", version " << c.version);
        const WzDbTextStyleTableRecordPtr pFrom = makeTextStyle(false);
        const WzDbTextStyleTableRecordPtr pTo = makeTextStyle(true);
        WzResult result = eOk;
        ASSERT_EQ(codeOf([&] {
                      KindDwgFiler w(c.kind, c.version, m_pDb.get());
                      WzUInt8Array bytes;
                      w.openWrite(bytes);
                      pFrom->writeDwgFields(&w);
                      w.closeWrite();
                      KindDwgFiler r(c.kind, c.version, m_pDb.get());
                      r.openRead(bytes);
                      result = pTo->readDwgFields(&r);
                      EXPECT_LT(r.bitsLeft(), 8u);
                  }),
                  eOk);
        ASSERT_EQ(result, eOk);
        const WzGiTextStyle& a = styleOf(pFrom.get())->m_style;
        const WzGiTextStyle& b = styleOf(pTo.get())->m_style;
        EXPECT_TRUE(b.isVertical());
        EXPECT_EQ(b.textSize(), a.textSize());
        EXPECT_EQ(b.xScale(), a.xScale());
        EXPECT_EQ(b.obliquingAngle(), a.obliquingAngle());
        EXPECT_TRUE(b.isBackward());
        EXPECT_TRUE(b.isUpsideDown());
        EXPECT_EQ(styleOf(pTo.get())->m_priorSize, 3.25);
        EXPECT_EQ(b.fileName(), a.fileName());
        EXPECT_EQ(b.bigFontFileName(), a.bigFontFileName());
        const bool file = c.kind == WzDbFiler::FileFiler;
        EXPECT_EQ(b.typeface(), file ? WzString() : WzString(u"Arial"));
        EXPECT_EQ(b.fontDescriptor(), file ? 0u : 0x02000122u);
    }
}

// DXF groups repeated, out of order, not finite, with high flag bits or
// missing, through DXF and R12 DXF: the last group of a code wins, a font
// file name (wherever it comes) clears the TrueType description and keeps
// the big font, a number that is not finite reads as its default, only the
// generation bits 2 and 4 count, and a group that never came leaves its
// field as it was.
TEST_F(SymbolRecordFieldTableTest, TextStyleDxfGroupsInAnyOrderRepeatedOrDamaged)
{
    struct Expected
    {
        const char16_t* file = u"romans.shx";
        const char16_t* bigFont = u"bigfont.shx";
        const char16_t* typeface = u"Arial";
        double size = 2.5;
        double width = 0.75;
        double oblique = 0.25;
        double last = 3.25;
        bool backward = true;
        bool upsideDown = true;
    };
    auto text = [](int code, const char16_t* s) { return WzResBuf::newStringBuffer(code, WzString(s)); };
    auto number = [](int code, double x) { return WzResBuf::newDoubleBuffer(code, x); };
    auto flags = [](std::int16_t x) { return WzResBuf::newInt16Buffer(71, x); };
    struct Case
    {
        const char* name;
        std::vector<WzResBufPtr> groups;
        Expected want;
    };
    std::vector<Case> cases;
    cases.push_back({"none", {}, {}});
    cases.push_back({"font twice", {text(3, u"a.shx"), text(3, u"b.shx")}, {u"b.shx", u"bigfont.shx", u""}});
    cases.push_back({"big font twice", {text(4, u"x.shx"), text(4, u"y.shx")}, {u"romans.shx", u"y.shx"}});
    cases.push_back({"both twice, interleaved",
                     {text(4, u"x.shx"), text(3, u"a.shx"), text(4, u"y.shx"), text(3, u"b.shx")},
                     {u"b.shx", u"y.shx", u""}});
    cases.push_back({"empty font", {text(3, u"")}, {u"", u"bigfont.shx", u""}});
    {
        Expected e;
        e.size = 0.0;
        e.width = 1.0;
        e.oblique = 0.0;
        e.last = 0.2;
        cases.push_back({"not finite",
                         {number(40, NAN), number(41, INFINITY), number(50, -INFINITY), number(42, NAN)},
                         e});
    }
    {
        Expected e;
        e.size = 4.0;
        e.last = 5.0;
        cases.push_back({"numbers twice, the first not finite",
                         {number(40, NAN), number(40, 4.0), number(42, INFINITY), number(42, 5.0)},
                         e});
    }
    {
        Expected e;
        e.backward = e.upsideDown = false;
        cases.push_back({"flags of high bits only", {flags(0x7F00)}, e});
        cases.push_back({"flags without bits 2 and 4", {flags(0x19)}, e});
    }
    cases.push_back({"flags of every bit", {flags(-1)}, {}});
    {
        Expected e;
        e.upsideDown = false;
        cases.push_back({"flags twice", {flags(4), flags(0x102)}, e});
    }
    for (const Case& c : cases)
        for (bool r12 : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (r12 ? ", R12" : ""));
            const WzDbTextStyleTableRecordPtr p = makeTextStyle(false);
            WzDxfGroupFiler written;
            written.setDatabase(m_pDb.get());
            written.setFileVersion(r12 ? 12 : 33);
            if (r12)
                p->writeDxfFieldsR12(&written);
            else
                p->writeDxfFields(&written);
            WzDxfGroupFiler f;
            f.setDatabase(m_pDb.get());
            f.setFileVersion(r12 ? 12 : 33);
            const int own[] = {40, 41, 50, 71, 42, 3, 4};
            for (const WzResBufPtr& g : written.groups())
                if (std::find(std::begin(own), std::end(own), g->typeCode()) == std::end(own)) f.append(g);
            for (const WzResBufPtr& g : c.groups) f.append(g);
            f.rewind();
            WzResult result = eOk;
            ASSERT_EQ(codeOf([&] { result = r12 ? p->readDxfFieldsR12(&f) : p->readDxfFields(&f); }), eOk);
            ASSERT_EQ(result, eOk);
            const WzGiTextStyle& s = styleOf(p.get())->m_style;
            EXPECT_EQ(s.fileName(), WzString(c.want.file));
            EXPECT_EQ(s.bigFontFileName(), WzString(c.want.bigFont));
            EXPECT_EQ(s.typeface(), WzString(c.want.typeface));
            EXPECT_EQ(s.textSize(), c.want.size);
            EXPECT_EQ(s.xScale(), c.want.width);
            EXPECT_NEAR(s.obliquingAngle(), c.want.oblique, 1e-12);
            EXPECT_EQ(styleOf(p.get())->m_priorSize, c.want.last);
            EXPECT_EQ(s.isBackward(), c.want.backward);
            EXPECT_EQ(s.isUpsideDown(), c.want.upsideDown);
            EXPECT_TRUE(s.isVertical());
        }
}
} // namespace symbol_record_field_table_test
