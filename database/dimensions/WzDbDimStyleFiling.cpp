// The dimension style record's own fields in DWG data (two layouts: R13/R14
// and R2000 on) and in DXF groups (R12 and later forms), and the resolver
// that completes a DXF record once the whole file is read.

#include "database/dimensions/WzDbDimStyleTableRecord.h"

#include "database/dimensions/WzDbDimStyleTableRecordImpl.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/DxfLoadResolver.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/helpers/WzDbArrowheadBlocks.h"
#include "database/objects/WzCmColorFiling.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
// Indices 0, 1 and 2 match the order of m_dxfArrowNames and of DXF groups 5, 6 and 7, so one index
// serves the name and its id. Whatever is neither 0 nor 1 gives m_DIMBLK2, so callers must keep to
// 0..2.
WzDbObjectId* arrowSlot(WzDbDimStyleTableRecordImpl* pImpl, int which)
{
    return which == 0 ? &pImpl->m_DIMBLK : which == 1 ? &pImpl->m_DIMBLK1 : &pImpl->m_DIMBLK2;
}

// The name R12 to R14 data give an arrowhead block: the block's name without
// one leading "_"; empty for the null id.
WzString arrowNameForFile(const WzDbObjectId& id) { return arrowheadDisplayName(id); }

// A DWG colour index of R13/R14 data: negative ones are by block.
void readIndexColorDwg(WzDbDwgFiler* pFiler, WzCmColor& color)
{
    const std::int16_t index = pFiler->readInt16();
    // The clamp has to come before the cast: -3 becomes 0 here, while a bare cast to 16 unsigned
    // bits would make it 65533.
    color.setColorIndex(std::uint16_t(index < 0 ? 0 : index));
}

// Narrows to the signed 16 bits that the index groups and the R13/R14 data are written in.
std::int16_t colorIndexOf(const WzCmColor& color) { return std::int16_t(color.colorIndex()); }

// Finishes a DXF record after the load: the text style it lacked and the
// arrowhead blocks it named before the blocks were read.
class DimStyleDxfLoadResolver : public DxfLoadResolver
{
public:
    // What resolve() does about the text style. endDxfKindGroups picks the mode from the file's
    // version and from whether group 340 was read.
    enum TextStyleMode
    {
        kKeepTextStyle = 0,
        kFirstTextStyle = 1,
        kCurrentTextStyle = 2,
    };
    // Takes copies of the three names, because endDxfKindGroups clears the record's own array as
    // soon as the resolver is queued.
    DimStyleDxfLoadResolver(const WzDbObjectId& id, int mode, const WzString names[3]) : m_id(id), m_mode(mode)
    {
        for (int i = 0; i < 3; ++i) m_names[i] = names[i];
    }

    // Runs after the load, when the text styles and blocks to look up are there. It writes
    // straight into the impl's fields, so the record must be open for write while it does.
    void resolve() override
    {
        // The record may have been erased between queueing and the end of the load; there is then
        // nothing to complete, and that is no error.
        if (m_id.isNull() || m_id.isErased()) return;
        const WzDbObjectPtr pObject = m_id.openOrThrow(WzDb::kForWrite);
        auto* pRecord = dynamic_cast<WzDbDimStyleTableRecord*>(pObject.get());
        // An id that opens as some other class is an error and throws, unlike the null or erased
        // id above.
        if (!pRecord) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbDimStyleTableRecord::desc());
        auto* pImpl = static_cast<WzDbDimStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord));
        WzDbDatabase* pDb = pRecord->database();
        // Both the text style and the arrowhead blocks are looked up in the record's database, so
        // without one nothing can be completed.
        if (!pDb) return;
        // kKeepTextStyle matches neither this test nor the next, so the id read from group 340
        // stays as it is.
        if (m_mode == kFirstTextStyle) pImpl->m_DIMTXSTY = pDb->firstTextStyleId();
        if (m_mode == kCurrentTextStyle) pImpl->m_DIMTXSTY = pDb->impl()->m_TEXTSTYLE;
        // An empty name means that no arrowhead was named for this slot, and the id already there
        // is kept. With names "", "X" and "", only m_DIMBLK1 changes.
        for (int i = 0; i < 3; ++i)
            if (!m_names[i].isEmpty()) *arrowSlot(pImpl, i) = getOrCreateArrowheadBlock(m_names[i], pDb);
    }

private:
    // The record is held by id and opened only inside resolve(), so it isn't kept open while the
    // rest of the file loads.
    WzDbObjectId m_id;
    int m_mode;
    WzString m_names[3];
};

// Hands the resolver to the DXF loader; outside a load nothing is deferred.
void queueDimStyleResolver(WzDbObject* pRecord, WzDbDxfFiler* pFiler, int mode, const WzString names[3])
{
    // The queue belongs to the loader's controller. With no controller or no chain the function
    // returns, and neither the mode nor the names are applied.
    WzDbFilerController* pController = pFiler->controller();
    if (!pController || !pController->dxfResolverChain()) return;
    DxfLoadResolverPtr p(new WzRxObjectImpl<DimStyleDxfLoadResolver>(pRecord->objectId(), mode, names), kWzAttach);
    p->apply(pFiler);
}

// --- DXF values by the variable's type -----------------------------------------------------
void readDxfValue(WzDbDxfFiler* pFiler, double& value) { value = pFiler->readDouble(); }
// The overloads let one macro line in readDxfKindGroup serve the whole variable table: the type of
// the member decides which one reads the value.
void readDxfValue(WzDbDxfFiler* pFiler, std::int16_t& value) { value = pFiler->readInt16(); }
// The group's value is 16 bits even though the variable has 32; it is widened with its sign, so -1
// stays -1.
void readDxfValue(WzDbDxfFiler* pFiler, std::int32_t& value) { value = pFiler->readInt16(); }
void readDxfValue(WzDbDxfFiler* pFiler, WzString& value) { value = pFiler->readStringValue(); }
void readDxfValue(WzDbDxfFiler* pFiler, WzDbObjectId& value) { value = pFiler->readObjectId(); }
// Bool and 8-bit variables share one byte type: the low byte of the value.
void readDxfValue(WzDbDxfFiler* pFiler, std::uint8_t& value) { value = std::uint8_t(pFiler->readInt16() & 0xFF); }
// The check gets the index while it is still signed; after the cast a negative index could not be
// told from a large one.
void readDxfValue(WzDbDxfFiler* pFiler, WzCmColor& value)
{
    std::int16_t index = pFiler->readInt16();
    checkColorIndexOnRead(index, pFiler);
    value.setColorIndex(std::uint16_t(index));
}
} // namespace

namespace
{
using Impl = WzDbDimStyleTableRecordImpl;

// What the dimension style's rows file. The record never refused numbers
// that are not finite: the rows take them as they come.
struct DimStyleFiling
{
    // The record itself, not a copy: rows that read store straight into its fields, and rows that
    // write take the values from there.
    Impl& s;
    static constexpr bool kChecksItsNumbers = true;
    const WzDbObjectImpl* filedObject() const noexcept { return &s; }
    // The bit before the text style that nothing keeps: read over, written
    // false.
    bool unusedBit = false;
};

// A read by any filer up to the bag filer marks the variables changed.
struct DimStyleReadStart
{
    static void readDwg(WzDbDwgFiler* pFiler, DimStyleFiling& r)
    {
        // This relies on the order of the filer kinds: those numbered after BagFiler leave the
        // mark as it was. Inserting or reordering kinds changes which reads set it.
        if (pFiler->kind() <= WzDbFiler::BagFiler) r.s.markVariablesChanged();
    }
};

// The layout of files before 2000: the flag bits in a byte, bytes for the
// small values, the arrowheads by block name and the colours by index.
struct DimStyleRelease14Fields
{
    // DWG fields carry no codes, so only their order tells them apart. Each read here has its
    // counterpart at the same place in writeDwg, and the two must be changed together.
    static void readDwg(WzDbDwgFiler* pFiler, DimStyleFiling& r)
    {
        Impl& s = r.s;
        const int kind = pFiler->kind();
        // Eight switches in one byte, from DIMTOL in bit 7 down to DIMTOFL in bit 0. For example
        // 0xA1, binary 10100001, sets DIMTOL, DIMTIH and DIMTOFL and clears the other five.
        const std::uint8_t flags = pFiler->readUInt8();
        s.m_DIMTOL = (flags >> 7) & 1;
        s.m_DIMLIM = (flags >> 6) & 1;
        s.m_DIMTIH = (flags >> 5) & 1;
        s.m_DIMTOH = (flags >> 4) & 1;
        s.m_DIMSE1 = (flags >> 3) & 1;
        s.m_DIMSE2 = (flags >> 2) & 1;
        s.m_DIMALT = (flags >> 1) & 1;
        s.m_DIMTOFL = flags & 1;
        s.m_DIMSAH = pFiler->readBool();
        s.m_DIMTIX = pFiler->readBool();
        s.m_DIMSOXD = pFiler->readBool();
        s.m_DIMALTD = pFiler->readUInt8();
        s.m_DIMZIN = pFiler->readUInt8();
        s.m_DIMSD1 = pFiler->readBool();
        s.m_DIMSD2 = pFiler->readBool();
        s.m_DIMTOLJ = pFiler->readUInt8();
        s.m_DIMJUST = pFiler->readUInt8();
        // DIMFIT and, further down, DIMUNIT go through setters instead of a field of their own;
        // writeDwg gets them back from dimfit() and dimunit().
        s.setDimfit(pFiler->readUInt8());
        s.m_DIMUPT = pFiler->readBool();
        s.m_DIMTZIN = pFiler->readUInt8();
        s.m_DIMALTZ = pFiler->readUInt8();
        s.m_DIMALTTZ = pFiler->readUInt8();
        s.m_DIMTAD = pFiler->readUInt8();
        s.setDimunit(pFiler->readInt16());
        s.m_DIMAUNIT = pFiler->readInt16();
        s.m_DIMDEC = pFiler->readInt16();
        s.m_DIMTDEC = pFiler->readInt16();
        s.m_DIMALTU = pFiler->readInt16();
        s.m_DIMALTTD = pFiler->readInt16();
        // Seventeen doubles in the order of the data, which is not the order of the DXF groups.
        // The list in writeDwg has to stay identical, since a swapped pair would still read
        // without an error.
        for (double* p : {&s.m_DIMSCALE, &s.m_DIMASZ, &s.m_DIMEXO, &s.m_DIMDLI, &s.m_DIMEXE, &s.m_DIMRND, &s.m_DIMDLE,
                          &s.m_DIMTP, &s.m_DIMTM, &s.m_DIMTXT, &s.m_DIMCEN, &s.m_DIMTSZ, &s.m_DIMALTF, &s.m_DIMLFAC,
                          &s.m_DIMTVP, &s.m_DIMTFAC, &s.m_DIMGAP})
            *p = pFiler->readDouble();
        s.m_DIMPOST = pFiler->readString();
        s.m_DIMAPOST = pFiler->readString();
        // Arrowheads by block name; the blocks may not be read yet, so the
        // names wait for the load's end (an empty name leaves the id).
        for (WzString& name : s.m_dxfArrowNames) name = pFiler->readString();
        // Only a file read with a database leaves the names waiting. For any other filer they are
        // resolved now if there is a database; without one the ids keep their values.
        if (kind != WzDbFiler::FileFiler || !s.m_pDatabase)
        {
            for (int i = 0; i < 3; ++i)
                if (!s.m_dxfArrowNames[i].isEmpty() && s.m_pDatabase)
                    *arrowSlot(&s, i) = getOrCreateArrowheadBlock(s.m_dxfArrowNames[i], s.m_pDatabase);
            // These names are used up. Left in place, they would look like names still waiting for
            // the end of a load.
            for (WzString& name : s.m_dxfArrowNames) name = WzString();
        }
        readIndexColorDwg(pFiler, s.m_DIMCLRD);
        readIndexColorDwg(pFiler, s.m_DIMCLRE);
        readIndexColorDwg(pFiler, s.m_DIMCLRT);
        pFiler->readBool();
        s.m_DIMTXSTY = pFiler->readHardPointerId();
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const DimStyleFiling& r)
    {
        const Impl& s = r.s;
        // The reverse of the bit tests in readDwg: any nonzero value sets its bit. With only
        // DIMTOL and DIMALT on, the byte is 0x80 | 0x02 = 0x82.
        const std::uint8_t flags = std::uint8_t(
            (s.m_DIMTOL ? 0x80 : 0) | (s.m_DIMLIM ? 0x40 : 0) | (s.m_DIMTIH ? 0x20 : 0) | (s.m_DIMTOH ? 0x10 : 0) |
            (s.m_DIMSE1 ? 0x08 : 0) | (s.m_DIMSE2 ? 0x04 : 0) | (s.m_DIMALT ? 0x02 : 0) | (s.m_DIMTOFL ? 0x01 : 0));
        pFiler->writeUInt8(flags);
        // One bit is stored for each of these, so a nonzero value other than 1 doesn't survive the
        // round trip as itself.
        pFiler->writeBool(s.m_DIMSAH != 0);
        pFiler->writeBool(s.m_DIMTIX != 0);
        pFiler->writeBool(s.m_DIMSOXD != 0);
        pFiler->writeUInt8(std::uint8_t(s.m_DIMALTD));
        pFiler->writeUInt8(s.m_DIMZIN);
        pFiler->writeBool(s.m_DIMSD1 != 0);
        pFiler->writeBool(s.m_DIMSD2 != 0);
        pFiler->writeUInt8(s.m_DIMTOLJ);
        pFiler->writeUInt8(std::uint8_t(s.m_DIMJUST));
        pFiler->writeUInt8(std::uint8_t(s.dimfit()));
        pFiler->writeBool(s.m_DIMUPT != 0);
        pFiler->writeUInt8(s.m_DIMTZIN);
        pFiler->writeUInt8(s.m_DIMALTZ);
        pFiler->writeUInt8(s.m_DIMALTTZ);
        pFiler->writeUInt8(std::uint8_t(s.m_DIMTAD));
        pFiler->writeInt16(s.dimunit());
        // The same five values in the same order as the reads that follow setDimunit in readDwg;
        // DIMUNIT is written apart because it comes from a getter.
        for (std::int16_t value : {s.m_DIMAUNIT, s.m_DIMDEC, s.m_DIMTDEC, s.m_DIMALTU, s.m_DIMALTTD})
            pFiler->writeInt16(value);
        for (double value : {s.m_DIMSCALE, s.m_DIMASZ, s.m_DIMEXO, s.m_DIMDLI, s.m_DIMEXE, s.m_DIMRND, s.m_DIMDLE,
                             s.m_DIMTP, s.m_DIMTM, s.m_DIMTXT, s.m_DIMCEN, s.m_DIMTSZ, s.m_DIMALTF, s.m_DIMLFAC,
                             s.m_DIMTVP, s.m_DIMTFAC, s.m_DIMGAP})
            pFiler->writeDouble(value);
        pFiler->writeString(s.m_DIMPOST);
        pFiler->writeString(s.m_DIMAPOST);
        for (const WzDbObjectId& id : {s.m_DIMBLK, s.m_DIMBLK1, s.m_DIMBLK2}) pFiler->writeString(symbolRecordName(id));
        for (const WzCmColor* p : {&s.m_DIMCLRD, &s.m_DIMCLRE, &s.m_DIMCLRT}) pFiler->writeInt16(colorIndexOf(*p));
        pFiler->writeBool(false);
        pFiler->writeSoftPointerId(s.m_DIMTXSTY);
    }
};

// The rows of WzDbDimStyleTableRecord.fields.def as one visit.
// An arrowhead of R12 and older DXF files: by block name.
template <WzDbObjectId WzDimensionInfo::*Arrow> struct DimStyleArrowName : wzfields::StoredAsRead
{
    // The member pointer is a template argument, so this one type serves DIMBLK, DIMBLK1 and
    // DIMBLK2, and the choice is made at compile time.
    static WzString written(WzDbDxfFiler*, const DimStyleFiling& r) { return arrowNameForFile(r.s.*Arrow); }
};
// A colour of R12 and older DXF files: by index.
template <WzCmColor WzDimensionInfo::*Colour> struct DimStyleColourIndex : wzfields::StoredAsRead
{
    // Only the index goes out, so whatever else the colour holds is not kept in this form.
    static std::int16_t written(WzDbDxfFiler*, const DimStyleFiling& r) { return colorIndexOf(r.s.*Colour); }
};

// Both macros must be defined before the include below, which makes the type DimStyleFieldRows out
// of the table. That one type drives DWG reading and writing, DXF before R2000 and R12 DXF, so a
// change to a row can touch all of them.
#define WZ_ROWS DimStyleFieldRows
#define WZ_ROWS_TABLE "database/dimensions/WzDbDimStyleTableRecord.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

// --- DWG -------------------------------------------------------------------------------------

void WzDbDimStyleTableRecordImpl::readDwgKindFields(WzDbObject*, WzDbDwgFiler* pFiler)
{
    // The filing object lives for this call only, so the unused bit that a row reads into it is
    // gone afterwards.
    DimStyleFiling filing{*this};
    wzfields::readDwgRows(pFiler, filing, DimStyleFieldRows{});
}

// The filing struct holds a non-const reference because reading uses it too, hence the cast. The
// const on the local object does not reach through that reference, so rows that write must
// themselves leave the record unchanged.
void WzDbDimStyleTableRecordImpl::writeDwgKindFields(const WzDbObject*, WzDbDwgFiler* pFiler) const
{
    const DimStyleFiling filing{*const_cast<WzDbDimStyleTableRecordImpl*>(this)};
    wzfields::writeDwgTable(pFiler, filing, DimStyleFieldRows{});
}

// --- DXF -------------------------------------------------------------------------------------

void WzDbDimStyleTableRecordImpl::startDxfKindGroups(WzDbObject*, WzDbDxfFiler* pFiler)
{
    // Clears what an earlier read of the same record may have left: an old name or an old text
    // style flag would mislead endDxfKindGroups.
    for (WzString& name : m_dxfArrowNames) name = WzString();
    m_bDxfTextStyleGiven = false;
    m_lastDxfCode = 0;
    // Data of R12 and older does not set the mark.
    if (since(pFiler->fileVersion(), WzDwgVersion::R13)) markVariablesChanged();
}

// The first switch takes the groups that need their own handling, and each of its cases returns.
// The second one, generated from the variable table, takes the rest. A code handled above
// therefore never reaches its table row, and a code in neither is ignored with its value unread.
void WzDbDimStyleTableRecordImpl::readDxfKindGroup(WzDbObject*, WzDbDxfFiler* pFiler, int groupCode)
{
    switch (groupCode)
    {
    case 5:
    case 6:
    case 7:
    {
        const WzString name = pFiler->readStringValue();
        // Names wait for the loader's end, when the blocks are read; outside
        // a load they resolve at once.
        WzDbFilerController* pController = pFiler->controller();
        // Resolving at once needs R13 or later data, a database and no resolver chain; otherwise
        // the name is kept for endDxfKindGroups. The index is the code less 5: group 6 gives 1,
        // which is DIMBLK1.
        if (since(pFiler->fileVersion(), WzDwgVersion::R13) && m_pDatabase && !(pController && pController->dxfResolverChain()))
            *arrowSlot(this, groupCode - 5) = getOrCreateArrowheadBlock(name, m_pDatabase);
        else
            m_dxfArrowNames[groupCode - 5] = name;
        return;
    }
    case 70:  // only after a 69: the fill colour
        // The colour reads its groups itself, so this one is put back first. The 8 is the same
        // offset that writeDxfKindFields passes to writeDxf: DXF's usual colour group 62 plus 8 is
        // 70.
        pFiler->pushBackGroup();
        m_DIMTFILLCLR.readDxf(pFiler, 8);
        return;
    case 90:
        // The group carries 32 bits but the variable has 16, so this one can't be left to the
        // overloads above, which read 16-bit values.
        m_DIMARCSYM = std::int16_t(pFiler->readInt32());
        return;
    case 176:
    case 177:
    case 178:
    {
        // The value goes through readDxfValue and not a plain setColorIndex, so that the index is
        // checked first.
        WzCmColor& color = groupCode == 176 ? m_DIMCLRD : groupCode == 177 ? m_DIMCLRE : m_DIMCLRT;
        readDxfValue(pFiler, color);
        return;
    }
    case 270:
        setDimunit(pFiler->readInt16());
        return;
    case 287:
        setDimfit(std::uint8_t(pFiler->readInt8()));
        return;
    // The groups from 280 to 289 are written with writeInt8, so they are read as 8-bit values
    // here; the readDxfValue overload for bytes would ask the filer for 16 bits.
    case 280: m_DIMJUST = std::uint8_t(pFiler->readInt8()); return;
    case 281: m_DIMSD1 = std::uint8_t(pFiler->readInt8()); return;
    case 282: m_DIMSD2 = std::uint8_t(pFiler->readInt8()); return;
    case 283: m_DIMTOLJ = std::uint8_t(pFiler->readInt8()); return;
    case 284: m_DIMTZIN = std::uint8_t(pFiler->readInt8()); return;
    case 285: m_DIMALTZ = std::uint8_t(pFiler->readInt8()); return;
    case 286: m_DIMALTTZ = std::uint8_t(pFiler->readInt8()); return;
    case 288: m_DIMUPT = std::uint8_t(pFiler->readInt8()); return;
    case 289: m_DIMATFIT = std::uint8_t(pFiler->readInt8()); return;
    case 290: m_DIMFXLON = pFiler->readBool(); return;
    case 294: m_DIMTXTDIRECTION = pFiler->readBool(); return;
    case 340:
        // The flag records that the group was there, even if its id is null. endDxfKindGroups then
        // puts no default text style in its place.
        m_bDxfTextStyleGiven = true;
        m_DIMTXSTY = pFiler->readObjectId();
        return;
    default:
        break;
    }
    switch (groupCode)
    {
// Each row of the table becomes one case. A row for DIMSCALE with code 40 would read: case 40,
// readDxfValue into m_DIMSCALE, return. Two rows with the same code would not compile.
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) \
    case DXF:                                                         \
        readDxfValue(pFiler, m_##NAME);                               \
        return;
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
    default:
        break;
    }
}

// Decides what is left for the end of the load. R12 and older data always queue a resolver, which
// takes the current text style. From R13 on, a missing group 340 means the first text style, and a
// given one is kept.
void WzDbDimStyleTableRecordImpl::endDxfKindGroups(WzDbObject* pRecord, WzDbDxfFiler* pFiler)
{
    const bool r12 = before(pFiler->fileVersion(), WzDwgVersion::R13);
    const bool names = !m_dxfArrowNames[0].isEmpty() || !m_dxfArrowNames[1].isEmpty() || !m_dxfArrowNames[2].isEmpty();
    int mode = DimStyleDxfLoadResolver::kCurrentTextStyle;
    if (!r12)
    {
        // Nothing is left to complete, and the names are all empty already, so skipping the
        // clearing below loses nothing.
        if (m_bDxfTextStyleGiven && !names) return;
        mode = m_bDxfTextStyleGiven ? DimStyleDxfLoadResolver::kKeepTextStyle : DimStyleDxfLoadResolver::kFirstTextStyle;
    }
    // Queue first, clear second: the resolver copies the names when it is made, and clearing them
    // earlier would hand it three empty ones.
    queueDimStyleResolver(pRecord, pFiler, mode, m_dxfArrowNames);
    for (WzString& name : m_dxfArrowNames) name = WzString();
}

// The two layouts share one function. The part up to group 178 branches on the version, 178 and
// 179 are common to both, and then the older layout writes its tail and returns while the newer
// one goes on to the end.
void WzDbDimStyleTableRecordImpl::writeDxfKindFields(const WzDbObject*, WzDbDxfFiler* pFiler) const
{
    const int v = pFiler->fileVersion();
    // A bag filer also gets groups that a file of the newer layout leaves out: the arrowhead
    // names, DIMUNIT, and the two line colours when their index is 0.
    const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
    if (before(v, WzDwgVersion::R2000))
    {
        const DimStyleFiling filing{*const_cast<WzDbDimStyleTableRecordImpl*>(this)};
        // The table covers the first part only. Groups from 178 on are written by hand below, so a
        // row that also wrote one of them here would file it twice.
        wzfields::writeDxfTable(pFiler, filing, DimStyleFieldRows{});
    }
    else
    {
        pFiler->writeStringIfNotEmpty(3, m_DIMPOST);
        pFiler->writeStringIfNotEmpty(4, m_DIMAPOST);
        if (bag)
        {
            pFiler->writeString(5, arrowNameForFile(m_DIMBLK));
            pFiler->writeString(6, arrowNameForFile(m_DIMBLK1));
            pFiler->writeString(7, arrowNameForFile(m_DIMBLK2));
        }
        // A value equal to its default is left out: DIMASZ of 0.18 writes nothing, 0.25 writes
        // group 41. An absent group therefore means the default given here, and changing one
        // changes the meaning of files that lack the group.
        pFiler->writeDoubleIfNotDefault(40, m_DIMSCALE, 1.0);
        pFiler->writeDoubleIfNotDefault(41, m_DIMASZ, 0.18);
        pFiler->writeDoubleIfNotDefault(42, m_DIMEXO, 0.0625);
        pFiler->writeDoubleIfNotDefault(43, m_DIMDLI, 0.38);
        pFiler->writeDoubleIfNotDefault(44, m_DIMEXE, 0.18);
        pFiler->writeDoubleIfNotDefault(45, m_DIMRND, 0.0);
        pFiler->writeDoubleIfNotDefault(46, m_DIMDLE, 0.0);
        pFiler->writeDoubleIfNotDefault(47, m_DIMTP, 0.0);
        pFiler->writeDoubleIfNotDefault(48, m_DIMTM, 0.0);
        if (since(v, WzDwgVersion::R2007))
        {
            pFiler->writeDoubleIfNotDefault(49, m_DIMFXL, 1.0);
            // The default is pi/4, or 45 degrees in radians; the value is written as held, with no
            // conversion.
            pFiler->writeDoubleIfNotDefault(50, m_DIMJOGANG, 0.7853981633974483);
            // Group 69 has to come before the fill colour, because group 70 counts as that colour
            // only after a 69. Both tests look at the same value, so whenever the colour is
            // written, its 69 is too.
            pFiler->writeInt16IfNotDefault(69, m_DIMTFILL, 0);
            if (m_DIMTFILL != 0) m_DIMTFILLCLR.writeDxf(pFiler, 8);
            pFiler->writeInt32IfNotDefault(90, m_DIMARCSYM, 0);
            pFiler->writeBoolIfNotDefault(290, m_DIMFXLON != 0, false);
        }
        pFiler->writeInt16IfNotDefault(71, m_DIMTOL, 0);
        pFiler->writeInt16IfNotDefault(72, m_DIMLIM, 0);
        // This variable and the next default to 1, so here it is the value 0 that gets a group.
        pFiler->writeInt16IfNotDefault(73, m_DIMTIH, 1);
        pFiler->writeInt16IfNotDefault(74, m_DIMTOH, 1);
        pFiler->writeInt16IfNotDefault(75, m_DIMSE1, 0);
        pFiler->writeInt16IfNotDefault(76, m_DIMSE2, 0);
        pFiler->writeInt16IfNotDefault(77, m_DIMTAD, 0);
        pFiler->writeInt16IfNotDefault(78, m_DIMZIN, 0);
        pFiler->writeInt16IfNotDefault(79, m_DIMAZIN, 0);
        pFiler->writeDoubleIfNotDefault(140, m_DIMTXT, 0.18);
        pFiler->writeDoubleIfNotDefault(141, m_DIMCEN, 0.09);
        pFiler->writeDoubleIfNotDefault(142, m_DIMTSZ, 0.0);
        pFiler->writeDoubleIfNotDefault(143, m_DIMALTF, 25.4);
        pFiler->writeDoubleIfNotDefault(144, m_DIMLFAC, 1.0);
        pFiler->writeDoubleIfNotDefault(145, m_DIMTVP, 0.0);
        pFiler->writeDoubleIfNotDefault(146, m_DIMTFAC, 1.0);
        pFiler->writeDoubleIfNotDefault(147, m_DIMGAP, 0.09);
        pFiler->writeDoubleIfNotDefault(148, m_DIMALTRND, 0.0);
        pFiler->writeInt16IfNotDefault(170, m_DIMALT, 0);
        pFiler->writeInt16IfNotDefault(171, m_DIMALTD, 2);
        pFiler->writeInt16IfNotDefault(172, m_DIMTOFL, 0);
        pFiler->writeInt16IfNotDefault(173, m_DIMSAH, 0);
        pFiler->writeInt16IfNotDefault(174, m_DIMTIX, 0);
        pFiler->writeInt16IfNotDefault(175, m_DIMSOXD, 0);
        // Index 0, by block, is the default for these two colours and is left out except for a bag
        // filer.
        if (bag || colorIndexOf(m_DIMCLRD) != 0) pFiler->writeInt16(176, colorIndexOf(m_DIMCLRD));
        if (bag || colorIndexOf(m_DIMCLRE) != 0) pFiler->writeInt16(177, colorIndexOf(m_DIMCLRE));
    }
    // Written in both layouts and without a test, so here index 0 does get a group.
    pFiler->writeInt16(178, colorIndexOf(m_DIMCLRT));
    pFiler->writeInt16IfNotDefault(179, m_DIMADEC, 0);
    if (before(v, WzDwgVersion::R2000))
    {
        // Here the values are written even when they equal the defaults of the newer layout, so a
        // reader doesn't have to know those. Group 287 below is the exception, left out when it is
        // 0.
        pFiler->writeInt16(270, dimunit());
        pFiler->writeInt16(271, m_DIMDEC);
        pFiler->writeInt16(272, m_DIMTDEC);
        pFiler->writeInt16(273, m_DIMALTU);
        pFiler->writeInt16(274, m_DIMALTTD);
        pFiler->writeObjectId(340, m_DIMTXSTY);
        pFiler->writeInt16(275, m_DIMAUNIT);
        pFiler->writeInt8(280, std::int8_t(m_DIMJUST));
        pFiler->writeInt8(281, std::int8_t(m_DIMSD1));
        pFiler->writeInt8(282, std::int8_t(m_DIMSD2));
        pFiler->writeInt8(283, std::int8_t(m_DIMTOLJ));
        pFiler->writeInt8(284, std::int8_t(m_DIMTZIN));
        pFiler->writeInt8(285, std::int8_t(m_DIMALTZ));
        pFiler->writeInt8(286, std::int8_t(m_DIMALTTZ));
        if (dimfit() != 0) pFiler->writeInt8(287, std::int8_t(dimfit()));
        pFiler->writeInt8(288, std::int8_t(m_DIMUPT));
        return;
    }
    // Files of the newer layout get DIMFRAC and DIMLUNIT in groups 276 and 277, but no group 270.
    if (bag) pFiler->writeInt16(270, dimunit());
    pFiler->writeInt16IfNotDefault(271, m_DIMDEC, 4);
    pFiler->writeInt16IfNotDefault(272, m_DIMTDEC, 4);
    pFiler->writeInt16IfNotDefault(273, m_DIMALTU, 2);
    pFiler->writeInt16IfNotDefault(274, m_DIMALTTD, 2);
    pFiler->writeInt16IfNotDefault(275, m_DIMAUNIT, 0);
    pFiler->writeInt16IfNotDefault(276, m_DIMFRAC, 0);
    pFiler->writeInt16IfNotDefault(277, m_DIMLUNIT, 2);
    pFiler->writeInt16IfNotDefault(278, m_DIMDSEP, 46);
    pFiler->writeInt16IfNotDefault(279, m_DIMTMOVE, 0);
    pFiler->writeInt8IfNotDefault(280, std::int8_t(m_DIMJUST), 0);
    pFiler->writeInt8IfNotDefault(281, std::int8_t(m_DIMSD1), 0);
    pFiler->writeInt8IfNotDefault(282, std::int8_t(m_DIMSD2), 0);
    // Not every default in this run is 0: DIMTOLJ is left out at 1 and DIMATFIT, below, at 3.
    pFiler->writeInt8IfNotDefault(283, std::int8_t(m_DIMTOLJ), 1);
    pFiler->writeInt8IfNotDefault(284, std::int8_t(m_DIMTZIN), 0);
    pFiler->writeInt8IfNotDefault(285, std::int8_t(m_DIMALTZ), 0);
    pFiler->writeInt8IfNotDefault(286, std::int8_t(m_DIMALTTZ), 0);
    pFiler->writeInt8IfNotDefault(288, std::int8_t(m_DIMUPT), 0);
    pFiler->writeInt8IfNotDefault(289, std::int8_t(m_DIMATFIT), 3);
    // Files of R2000 to R2007 end up without these five values, and no sign of that is given.
    if (since(v, WzDwgVersion::R2010))
    {
        pFiler->writeBoolIfNotDefault(294, m_DIMTXTDIRECTION != 0, false);
        pFiler->writeDoubleIfNotDefault(295, m_DIMALTMZF, 100.0);
        pFiler->writeStringIfNotEmpty(296, m_DIMALTMZS);
        pFiler->writeDoubleIfNotDefault(297, m_DIMMZF, 100.0);
        pFiler->writeStringIfNotEmpty(298, m_DIMMZS);
    }
    // Written even when null, unlike the ids after it. Its presence makes a read of this data keep
    // the id instead of taking the first text style.
    pFiler->writeObjectId(340, m_DIMTXSTY);
    pFiler->writeObjectIdIfNotNull(341, m_DIMLDRBLK);
    // Arrowheads go out as ids in this layout, where the older ones give block names. A null id
    // simply has no group.
    pFiler->writeObjectIdIfNotNull(342, m_DIMBLK);
    pFiler->writeObjectIdIfNotNull(343, m_DIMBLK1);
    pFiler->writeObjectIdIfNotNull(344, m_DIMBLK2);
    // The default is -2, so 0 is a value of its own here and gets a group.
    pFiler->writeInt16IfNotDefault(371, std::int16_t(m_DIMLWD), -2);
    pFiler->writeInt16IfNotDefault(372, std::int16_t(m_DIMLWE), -2);
    if (since(v, WzDwgVersion::R2007))
    {
        pFiler->writeObjectIdIfNotNull(345, m_DIMLTYPE);
        pFiler->writeObjectIdIfNotNull(346, m_DIMLTEX1);
        pFiler->writeObjectIdIfNotNull(347, m_DIMLTEX2);
    }
}

// Uses the same rows as DWG and the older DXF layout, but through the R12 writer; the record is
// only read, despite the cast.
void WzDbDimStyleTableRecordImpl::writeDxfKindFieldsR12(const WzDbObject*, WzDbDxfFiler* pFiler) const
{
    const DimStyleFiling filing{*const_cast<WzDbDimStyleTableRecordImpl*>(this)};
    wzfields::writeR12DxfTable(pFiler, filing, DimStyleFieldRows{});
}
