// The header variables section of DWG files: reader and writer of the record,
// both expanded from the one field table WzDwgHeaderVars.def.

#include <cstdint>

#include "fileio/WzDwgHeaderSection.h"

#include "database/filing/WzDbFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseFiledData.h"
#include "database/registry/WzDbDatabaseLoading.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
// The last millisecond of a day: 24 * 60 * 60 * 1000 - 1. Dates read from a file are clamped to
// it.
constexpr std::uint32_t kMaxMillisecond = 86399999;

// The type comes from the target, so one read macro serves fields of different widths. The value
// arrives widened to 64 bits and is narrowed to the field without a range check.
template <class T>
void setFrom(T& target, std::int64_t value)
{
    target = static_cast<T>(value);
}

// Slot 0 is DIMBLK, slot 1 DIMBLK1, and every other number gives DIMBLK2.
WzDbObjectId arrowBlockId(const WzDbDatabaseFiledData& d, int slot)
{
    return slot == 0 ? d.m_DIMBLK : slot == 1 ? d.m_DIMBLK1 : d.m_DIMBLK2;
}

// The inverse of dwgHeaderFlags; the two must keep the same bit positions. The word 0xA3F splits
// into lineweight index 31, ENDCAPS 1, JOINSTYLE 0, LWDISPLAY 0 (bit 9 set), XEDIT 1 (bit 10
// clear) and EXTNAMES 1 (bit 11). Bit 12 is ignored here and never set there.
void splitFlags(WzDbDatabaseFiledData& d, std::uint32_t flags)
{
    d.m_CELWEIGHT = lineweightFromIndex(int(flags & 0x1F));
    d.m_ENDCAPS = std::int32_t((flags >> 5) & 3);
    d.m_JOINSTYLE = std::int32_t((flags >> 7) & 3);
    // This bit and the next are stored inverted: set in the file means the variable is 0.
    d.m_LWDISPLAY = (flags & (1u << 9)) ? 0 : 1;
    d.m_XEDIT = (flags & (1u << 10)) ? 0 : 1;
    d.m_EXTNAMES = (flags >> 11) & 1;
    d.m_PSTYLEMODE = (flags >> 13) & 1;
    d.m_OLESTARTUP = (flags >> 14) & 1;
}

// The key of each named dictionary the header names.
struct NamedEntryRow
{
    // A pointer to member, so a row can be matched against the field of whichever header data is
    // being written.
    WzDbObjectId WzDbDatabaseFiledData::*member;
    const char16_t* key;
};
// A dictionary field that is written with the ND code but has no row here is written with the id
// it holds.
const NamedEntryRow kNamedEntryRows[] = {
    {&WzDbDatabaseFiledData::m_groupDictId, u"ACAD_GROUP"},
    {&WzDbDatabaseFiledData::m_mlineStyleDictId, u"ACAD_MLINESTYLE"},
    {&WzDbDatabaseFiledData::m_layoutDictId, u"ACAD_LAYOUT"},
    {&WzDbDatabaseFiledData::m_plotSettingsDictId, u"ACAD_PLOTSETTINGS"},
    {&WzDbDatabaseFiledData::m_plotStyleNameDictId, u"ACAD_PLOTSTYLENAME"},
    {&WzDbDatabaseFiledData::m_materialDictId, u"ACAD_MATERIAL"},
    {&WzDbDatabaseFiledData::m_colorDictId, u"ACAD_COLOR"},
    {&WzDbDatabaseFiledData::m_visualStyleDictId, u"ACAD_VISUALSTYLE"},
};

// The entry under the key of the named dictionary held in the member: null
// when the key is missing. Without a named-objects dictionary that opens,
// the id held.
WzDbObjectId namedEntryForWrite(const WzDbDatabaseFiledData& d, const WzDbDictionary* pNamed, const WzDbObjectId& held)
{
    // Without the dictionary nothing can be looked up, and writing null would lose a reference
    // that may still be good.
    if (!pNamed) return held;
    // Matches by the address of the field, not by its id: two fields may hold equal ids, such as
    // two nulls, and would then both find the first row. The caller must therefore pass the field
    // of d itself; a copy matches no row and is written as held.
    for (const NamedEntryRow& row : kNamedEntryRows)
        if (&(d.*row.member) == &held) return pNamed->getAt(WzString(row.key));
    return held;
}
} // namespace

// Each field is masked to its width before it is shifted, so an out-of-range value loses its high
// bits instead of spilling into its neighbour. Index 31, ENDCAPS 1, JOINSTYLE 0, LWDISPLAY 0,
// XEDIT 1 and EXTNAMES 1, with the rest 0, give 31 + 32 + 512 + 2048 = 0xA3F.
std::uint32_t dwgHeaderFlags(const WzDbDatabaseFiledData& d)
{
    std::uint32_t flags = std::uint32_t(indexFromLineweight(d.m_CELWEIGHT)) & 0x1Fu;
    flags |= (std::uint32_t(d.m_ENDCAPS) & 3u) << 5;
    flags |= (std::uint32_t(d.m_JOINSTYLE) & 3u) << 7;
    // Looks at the low bit alone, so an even value such as 2 counts as off.
    if ((d.m_LWDISPLAY & 1) == 0) flags |= 1u << 9;
    if ((d.m_XEDIT & 1) == 0) flags |= 1u << 10;
    flags |= (std::uint32_t(d.m_EXTNAMES) & 1u) << 11;
    flags |= (std::uint32_t(d.m_PSTYLEMODE) & 1u) << 13;
    flags |= (std::uint32_t(d.m_OLESTARTUP) & 1u) << 14;
    return flags;
}

// --- reading ------------------------------------------------------------------------

#define WZ_RD_B(t) setFrom(t, f->readBool() ? 1 : 0)
#define WZ_RD_BS(t) setFrom(t, f->readInt16())
// Stored as 16 bits but kept in a byte: the high byte is dropped.
#define WZ_RD_BS8(t) t = static_cast<std::uint8_t>(f->readInt16())
#define WZ_RD_BS32(t) t = std::int32_t(f->readInt16())
#define WZ_RD_BL(t) setFrom(t, f->readInt32())
#define WZ_RD_BLL(t) t = static_cast<std::uint64_t>(f->readInt64())
#define WZ_RD_BD(t) t = f->readDouble()
#define WZ_RD_RC(t) setFrom(t, f->readUInt8())
#define WZ_RD_RCS(t) setFrom(t, f->readInt8())
#define WZ_RD_RCB(t) t = f->readUInt8() != 0 ? 1 : 0
#define WZ_RD_XCLIP(t) t = std::int16_t(f->readInt8())
#define WZ_RD_T(t) t = f->readString()
#define WZ_RD_H(t) t = f->readSoftPointerId()
#define WZ_RD_HO(t) t = f->readHardOwnershipId()
#define WZ_RD_P3(t) t = f->readPoint3d()
#define WZ_RD_V3(t) t = f->readVector3d()
#define WZ_RD_P2(t) t = f->readPoint2d()
#define WZ_RD_CMC(t) t.readDwg(f)
// The day comes first, then the time of day. The unsigned cast lets one comparison catch negative
// values too: a stored -1 becomes 4294967295 and is clamped to 86399999.
#define WZ_RD_DATE(t)                                                    \
    {                                                                    \
        const auto day = static_cast<std::uint32_t>(f->readInt32());     \
        auto msec = static_cast<std::uint32_t>(f->readInt32());          \
        if (msec > kMaxMillisecond) msec = kMaxMillisecond;              \
        t.setDayAndMillisecond(day, msec);                               \
    }
// Kept in the field as read. The writer does not use that field but asks the database for its
// current seed.
#define WZ_RD_SEED(t) t = f->readHandle()
// The ZB, ZBS, ZBL and ZBD codes read a value only to stay in step with the record and drop it.
// Their argument is the constant the writer puts there.
#define WZ_RD_ZB(x) (void)f->readBool()
#define WZ_RD_ZBS(x) (void)f->readInt16()
#define WZ_RD_ZBL(x) (void)f->readInt32()
#define WZ_RD_ZBD(x) (void)f->readDouble()
// Host settings are read past: loading a drawing does not change the settings of the host.
#define WZ_RD_HOSTB(x) (void)f->readBool()
#define WZ_RD_HOSTBS(x) (void)f->readInt16()
// FIT and UNIT ignore their argument and go through a setter of d, since the stored number is not
// assigned to a field directly.
#define WZ_RD_FIT(x) d.setDimfit(f->readUInt8())
#define WZ_RD_UNIT(x) d.setDimunit(f->readInt16())
// The file holds the name of an arrow block here, not an id. The string is read even when the
// caller passes no array, because the fields after it depend on the position. An array passed in
// needs room for every slot the table names.
#define WZ_RD_ARROW(i)                                                   \
    {                                                                    \
        WzString name = f->readString();                                 \
        if (pArrowNames) pArrowNames[i] = name;                          \
    }
#define WZ_RD_FLAGS(x) splitFlags(d, static_cast<std::uint32_t>(f->readInt32()))
#define WZ_RD_ND(t) t = f->readSoftPointerId()
// The id is consumed for every kind of filer, to keep the position, but stored only when reading
// from a file; otherwise the field keeps its value.
#define WZ_RD_PSBLOCK(t)                                                 \
    {                                                                    \
        const WzDbObjectId id = f->readSoftPointerId();                  \
        if (k == WzDbFiler::FileFiler) t = id;                           \
    }

// Each row of the table becomes one conditional read, in table order, which is thus the order of
// the record. The macros use the locals d and k and the parameters f and pArrowNames by name, so
// these cannot be renamed here alone. Returns 0 in every case; errors leave as exceptions.
int WzDbDatabase::readDwgHeaderVariables(WzDbDwgFiler* f, WzString* pArrowNames)
{
    WzDbDatabaseFiledData& d = *filedData();
    const int k = f->kind();
    const int v = f->fileVersion();
    using enum WzDwgVersion;
// WHO is ignored on reading; it only tells the writer which filers see the row.
#define WZ_DWGH(COND, WHO, CODE, TARGET) \
    if (COND) WZ_RD_##CODE(TARGET);
#include "fileio/WzDwgHeaderVars.def"
#undef WZ_DWGH
    return 0;
}

// --- writing ------------------------------------------------------------------------

#define WZ_WR_B(t) f->writeBool(t != 0)
#define WZ_WR_BS(t) f->writeInt16(static_cast<std::int16_t>(t))
#define WZ_WR_BS8(t) f->writeInt16(static_cast<std::int16_t>(t))
#define WZ_WR_BS32(t) f->writeInt16(static_cast<std::int16_t>(t))
#define WZ_WR_BL(t) f->writeInt32(static_cast<std::int32_t>(t))
#define WZ_WR_BLL(t) f->writeInt64(static_cast<std::int64_t>(t))
#define WZ_WR_BD(t) f->writeDouble(t)
#define WZ_WR_RC(t) f->writeUInt8(static_cast<std::uint8_t>(t))
#define WZ_WR_RCS(t) f->writeInt8(static_cast<std::int8_t>(t))
#define WZ_WR_RCB(t) f->writeUInt8(t != 0 ? 1 : 0)
// Before AC1024 only the low bit is written, so 2 goes out as 0 and 3 as 1; from then on the whole
// value is kept.
#define WZ_WR_XCLIP(t) f->writeInt8(static_cast<std::int8_t>(before(v, WzDwgVersion::AC1024) ? (t & 1) : t))
#define WZ_WR_T(t) f->writeString(t)
#define WZ_WR_H(t) f->writeHardPointerId(t)
#define WZ_WR_HO(t) f->writeHardOwnershipId(t)
#define WZ_WR_P3(t) f->writePoint3d(t)
#define WZ_WR_V3(t) f->writePoint3d(WzGePoint3d(t.x, t.y, t.z))
#define WZ_WR_P2(t) f->writePoint2d(t)
#define WZ_WR_CMC(t) t.writeDwg(f)
#define WZ_WR_DATE(t)                                                    \
    {                                                                    \
        f->writeInt32(static_cast<std::int32_t>(t.dayNumber()));         \
        f->writeInt32(static_cast<std::int32_t>(t.millisecondOfDay()));  \
    }
// The argument is unused: handles may have been given out since the field was read, so the seed is
// asked from the database at the moment of writing.
#define WZ_WR_SEED(t) f->writeHandle(WzDbDatabaseLoading::handleSeed(this))
#define WZ_WR_ZB(x) f->writeBool(x)
#define WZ_WR_ZBS(x) f->writeInt16(x)
#define WZ_WR_ZBL(x) f->writeInt32(x)
#define WZ_WR_ZBD(x) f->writeDouble(x)
// The argument is pasted into the name of a getter of the host services. Without services a false,
// or a 0 in the 16-bit form, is written so that the record keeps its layout.
#define WZ_WR_HOSTB(x) f->writeBool(pServices ? bool(pServices->get##x()) : false)
#define WZ_WR_HOSTBS(x) f->writeInt16(pServices ? std::int16_t(pServices->get##x()) : std::int16_t(0))
#define WZ_WR_FIT(x) f->writeUInt8(static_cast<std::uint8_t>(d.dimfit()))
#define WZ_WR_UNIT(x) f->writeInt16(d.dimunit())
// Writes the name of the block in the slot, the counterpart of the string WZ_RD_ARROW reads.
#define WZ_WR_ARROW(i) f->writeString(symbolRecordName(arrowBlockId(d, i)))
#define WZ_WR_FLAGS(x) f->writeInt32(static_cast<std::int32_t>(dwgHeaderFlags(d)))
#define WZ_WR_PSBLOCK(t) f->writeHardPointerId(t)
#define WZ_WR_ND(t) f->writeHardPointerId(namedEntryForWrite(d, pNamed.get(), t))

void WzDbDatabase::writeDwgHeaderVariables(WzDbDwgFiler* f) const
{
    const WzDbDatabaseFiledData& d = *filedData();
    const int k = f->kind();
    const int v = f->fileVersion();
    using enum WzDwgVersion;
    // Id and purge filers see only the references.
    const bool values = k != WzDbFiler::IdFiler && k != WzDbFiler::PurgeFiler;
    const WzDbHostAppServices* pServices = appServices();
    // The named dictionaries are written as the named-objects dictionary
    // holds them now, whatever the caches say.
    WzDbObjectPtr pNamedObject;
    // The result of the open is dropped on purpose: with no dictionary pNamed is null, and
    // namedEntryForWrite falls back to the ids held.
    if (!d.m_namedObjectsDictId.isNull())
        (void)d.m_namedObjectsDictId.openObject(pNamedObject, WzDb::kForRead, false);
    const WzDbDictionaryPtr pNamed = tryCast<WzDbDictionary>(pNamedObject.get());
// WHO is pasted onto this prefix, so a new letter in the table needs its own definition here.
#define WZ_DWGH_WHO_V values
#define WZ_DWGH_WHO_I true
#define WZ_DWGH_WHO_A true
#define WZ_DWGH(COND, WHO, CODE, TARGET) \
    if (WZ_DWGH_WHO_##WHO && (COND)) WZ_WR_##CODE(TARGET);
#include "fileio/WzDwgHeaderVars.def"
#undef WZ_DWGH
}

// Reads past the values that follow the variables and keeps none of them. A record that breaks off
// here is accepted, as nothing in the tail is needed.
void WzDbDatabase::readDwgHeaderTail(WzDbDwgFiler* f)
{
    const int v = f->fileVersion();
    using enum WzDwgVersion;
    // Releases before 13 have no tail, so nothing may be consumed for them.
    if (before(v, WzDwgVersion::AC1013)) return;
    try
    {
        for (int i = 0; i < 4; ++i) (void)f->readInt16();
        if (since(v, WzDwgVersion::R2004))
        {
            (void)f->readInt32();
            (void)f->readInt32();
            (void)f->readBool();
        }
    }
    catch (const WzError& e)
    {
        // Only the error of a record that cannot be read further is swallowed; any other one still
        // ends the header read.
        if (e.code() != eObjectImproperlyRead) throw;
    }
}
