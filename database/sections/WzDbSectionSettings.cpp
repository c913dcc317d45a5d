/*
 * Holds the drawing settings of sections as records found by section type and then by geometry
 * kind, and files them in DWG and DXF. An object's own table has only the entries that a file or a
 * setter put there; getters fall back to a shared built-in table and then to a newly made record.
 * ownEntryForSetter prepares an own entry by copying in the defaults of the masked kinds. The file
 * readers complete an entry before storeEntry puts it into the own table. The section type stands
 * in the entry and in each of its records, so readers and writers stamp the entry's type on the
 * records.
 */
#include "database/sections/WzDbSectionSettings.h"

#include <cmath>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"
#include "runtime/versions/WzDwgVersion.h"

WZ_DB_DEFINE_MEMBERS(WzDbSectionSettings, WzDbObject, AcDbSectionSettings)
WZ_DB_DEFINE_CREATOR(AcDbSectionSettings, &WzDbSectionSettings::pseudoConstructor)

namespace
{
// Valid because createObject pairs the object with this impl class. The pointer is not const even
// for a const object, so getters must take care to change nothing through it.
WzDbSectionSettingsImpl* sectionSettingsImpl(const WzDbSectionSettings* p) noexcept
{
    return static_cast<WzDbSectionSettingsImpl*>(WzDbObjectImpl::getImpl(p));
}

// Both macros must be set before the include, which uses them to make SectionGeometryFieldRows
// from the table. The DWG and DXF code share these rows, so a field of a geometry record is
// described in one place.
#define WZ_ROWS SectionGeometryFieldRows
#define WZ_ROWS_TABLE "database/sections/WzDbSectionGeometrySettings.fields.def"
#include "database/filing/WzDbFieldRows.inc"

const char16_t kSectionSettingsMarker[] = u"AcDbSectionSettings";
// In DXF an entry runs from a group 1 with the first text to a group 3 with the second. Inside it,
// each geometry block runs from a group 2 to a group 3. Reading compares these texts without
// regard to case, except the geometry end text, which is written but not compared.
const char16_t kTypeBegin[] = u"SectionTypeSettings";
const char16_t kTypeEnd[] = u"SectionTypeSettingsEnd";
const char16_t kGeometryBegin[] = u"SectionGeometrySettings";
const char16_t kGeometryEnd[] = u"SectionGeometrySettingsEnd";

// The built-in defaults: each row a record that starts new and changes what
// the row names (flag 8 off in every one). Colour 0 keeps by layer; a null
// text keeps the record's.
struct SectionDefaultRow
{
    // type and kind are the two keys of the table; the remaining columns fill the record found
    // there.
    std::int32_t type, kind, flags;
    std::uint16_t colorIndex;
    const char16_t* layer;
    const char16_t* linetype;
    std::int32_t lineWeight, faceTransparency, edgeTransparency, hatchType;
    const char16_t* pattern;
};
constexpr std::int32_t kVis = WzSectionGeometrySettings::kVisible;
constexpr std::int32_t kFill = WzSectionGeometrySettings::kFillVisible;
constexpr std::int32_t kF4 = WzSectionGeometrySettings::kFlag4;
// Type 2 has no row for kind 1, so a query for that pair ends at a new record.
constexpr SectionDefaultRow kSectionDefaults[] = {
    // type kind flags        colour layer   linetype    lw  face edge hatch pattern
    {2, 2, kVis | kFill, 8, nullptr, nullptr, -1, 0, 0, 1, u"SOLID"},
    {2, 4, kVis | kF4, 0, nullptr, nullptr, -1, 0, 0, 0, nullptr},
    {2, 8, kF4, 1, nullptr, u"DASHED", -1, 0, 0, 0, nullptr},
    {2, 16, kVis, 1, nullptr, u"DASHED", -1, 0, 0, 0, nullptr},
    {4, 1, kVis, 0, nullptr, nullptr, -1, 0, 0, 0, nullptr},
    {4, 2, kVis | kFill, 8, nullptr, nullptr, -1, 0, 0, 1, u"SOLID"},
    {4, 4, 0, 0, nullptr, nullptr, -1, 0, 0, 0, nullptr},
    {4, 8, 0, 1, nullptr, u"DASHED", -1, 0, 0, 0, nullptr},
    {4, 16, 0, 0, nullptr, nullptr, -1, 0, 0, 0, nullptr},
    {1, 1, 0, 8, u"", nullptr, -3, 0, 0, 0, nullptr},
    {1, 2, kVis | kFill, 8, u"", nullptr, -3, 0, 0, 1, u"SOLID"},
    {1, 4, 0, 8, nullptr, nullptr, -1, 0, 0, 0, u"SOLID"},
    {1, 8, 0, 1, u"", u"DASHED", -3, 50, 50, 0, nullptr},
    {1, 16, 0, 8, nullptr, nullptr, -1, 0, 0, 0, u"SOLID"},
};

// Example: the row for type 2, kind 8 sets colour 1 and linetype DASHED, while the layer stays "0"
// from the record's constructor. Fields without a column, such as the linetype scale or the hatch
// angle, keep the values of a new record.
WzSectionSettingsTable makeDefaultTable()
{
    WzSectionSettingsTable table;
    for (const SectionDefaultRow& row : kSectionDefaults)
    {
        // Makes the entry at the first row of a type and finds the same one again for its later
        // rows.
        WzSectionTypeSettings& entry = table[row.type];
        entry.m_sectionType = row.type;
        WzSectionGeometrySettings& r = entry.m_geometry[row.kind];
        r.m_sectionType = row.type;
        r.m_kind = row.kind;
        r.m_flags = row.flags;
        if (row.colorIndex) r.m_color.setColorIndex(row.colorIndex);
        if (row.layer) r.m_layer = WzString(row.layer);
        if (row.linetype) r.m_linetype = WzString(row.linetype);
        r.m_lineWeight = row.lineWeight;
        r.m_faceTransparency = row.faceTransparency;
        r.m_edgeTransparency = row.edgeTransparency;
        r.m_hatchPatternType = row.hatchType;
        if (row.pattern) r.m_hatchPatternName = WzString(row.pattern);
    }
    return table;
}

// One shared, constant record, so that recordFor can return a reference even when neither table
// has a match.
const WzSectionGeometrySettings& newGeometryRecord()
{
    static const WzSectionGeometrySettings s_record;
    return s_record;
}

// A predefined pattern without a name is the solid fill.
void nameSolidPattern(WzSectionGeometrySettings& r)
{
    if (r.m_hatchPatternType == 1 && r.m_hatchPatternName.isEmpty()) r.m_hatchPatternName = WzString(u"SOLID");
}

// The fewest bits a DWG entry and a geometry record take: a count read is
// refused when the record cannot hold that many.
constexpr std::uint64_t kMinEntryBits = 2 * 4 + 8 + 2;
// Adds up to 46 bits: 6 + 8 + 8 + 8 + 6 + 8 + 2. A field added to or taken from the filed record
// changes this minimum; set too high, it would refuse good data.
constexpr std::uint64_t kMinGeometryBits = 2 * 3 + 8 + 2 * 4 + 2 * 4 + 2 * 3 + 2 * 4 + 2;
constexpr std::uint64_t kMinIdBits = 8;

// Called before a loop that trusts the count, so that a damaged count cannot drive it. With 100
// bits left and 46 bits a record, 100 / 46 gives 2, so a count of 3 is refused and 2 passes; 0
// passes even at the end of the data. It throws, whereas the readers around it report other
// failures by result code.
void requireCount(WzDbDwgFiler* pFiler, std::int32_t count, std::uint64_t bitsEach)
{
    if (count < 0 || std::uint64_t(count) > pFiler->bitsLeft() / bitsEach) throw WzError(eObjectImproperlyRead);
}

// False as soon as one of the four doubles is infinite or not a number; the DXF reader then
// refuses the whole block.
bool finiteDoubles(const WzSectionGeometrySettings& r) noexcept
{
    return std::isfinite(r.m_linetypeScale) && std::isfinite(r.m_hatchAngle) && std::isfinite(r.m_hatchSpacing) &&
           std::isfinite(r.m_hatchScale);
}

// The order of the reads mirrors writeSectionTypeDwg; a change to one needs the same change in the
// other. The type comes first and is later stamped on the records.
WzResult readSectionTypeDwg(WzDbDwgFiler* pFiler, const WzDbObjectImpl* pImpl, WzSectionTypeSettings& entry)
{
    entry.m_sectionType = pFiler->readInt32();
    entry.m_generationOptions = pFiler->readInt32();
    const std::int32_t sources = pFiler->readInt32();
    requireCount(pFiler, sources, kMinIdBits);
    const bool file = pFiler->kind() == WzDbFiler::FileFiler;
    for (std::int32_t i = 0; i < sources; ++i)
    {
        const WzDbObjectId id = pFiler->readSoftPointerId();
        // Null ids are dropped only when the filer is a file filer; with other kinds the list
        // comes back entry for entry.
        if (!file || !id.isNull()) entry.m_sourceIds.append(id);
    }
    entry.m_destinationBlock = pFiler->readSoftPointerId();
    entry.m_destinationFile = pFiler->readString();
    const std::int32_t records = pFiler->readInt32();
    requireCount(pFiler, records, kMinGeometryBits);
    for (std::int32_t i = 0; i < records; ++i)
    {
        WzSectionGeometrySettings r;
        wzfields::DwgReader reader(pFiler, pImpl);
        SectionGeometryFieldRows{}(reader, r);
        // Tested before the record is stored, so a record that failed half way does not get into
        // the entry.
        if (reader.result() != eOk) return reader.result();
        // Needs both the pattern type and the name, hence after all the rows have been read.
        nameSolidPattern(r);
        r.m_sectionType = entry.m_sectionType;
        // Keyed by the kind just read: of two records with the same kind, the later one stays.
        entry.m_geometry[r.m_kind] = r;
    }
    return eOk;
}

void writeSectionTypeDwg(WzDbDwgFiler* pFiler, const WzSectionTypeSettings& entry)
{
    pFiler->writeInt32(entry.m_sectionType);
    pFiler->writeInt32(entry.m_generationOptions);
    // Filtered before anything is written, because the count goes out ahead of the ids and must
    // match them. Of three ids with one null, a file filer gets the count 2 and two ids.
    WzDbObjectIdArray sources;
    const bool file = pFiler->kind() == WzDbFiler::FileFiler;
    for (const WzDbObjectId& id : entry.m_sourceIds)
        if (!file || !id.isNull()) sources.append(id);
    pFiler->writeInt32(std::int32_t(sources.length()));
    for (const WzDbObjectId& id : sources) pFiler->writeSoftPointerId(id);
    pFiler->writeSoftPointerId(entry.m_destinationBlock);
    pFiler->writeString(entry.m_destinationFile);
    pFiler->writeInt32(std::int32_t(entry.m_geometry.size()));
    for (const auto& [kind, r] : entry.m_geometry)
    {
        // A copy, because the entry is const and the type filed must be the entry's, whatever the
        // record holds.
        WzSectionGeometrySettings filed = r;
        filed.m_sectionType = entry.m_sectionType;
        wzfields::writeDwgTable(pFiler, filed, SectionGeometryFieldRows{});
    }
}

bool textIs(const WzString& text, const char16_t* what) { return text.compareNoCase(WzString(what)) == 0; }

// One geometry block after its opening group 2, up to its first group 3.
WzResult readSectionGeometryDxf(WzDbDxfFiler* pFiler, const WzDbObjectImpl* pImpl, WzSectionGeometrySettings& r)
{
    wzfields::DxfGroupReader reader(pFiler, pImpl);
    while (!pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        // Any group 3 ends the block, whatever its text. It is consumed here; left unread, the
        // caller would meet it where it expects the group 2 of the next block.
        if (code == 3)
        {
            pFiler->readStringValue();
            break;
        }
        reader.setCode(code);
        SectionGeometryFieldRows{}(reader, r);
        // A group that no row took must still be consumed, or the loop would meet the same code
        // again without end.
        if (!reader.taken()) pFiler->passOverGroup();
        // Runs as group 2 is handled, so it goes by the pattern type read up to that point.
        if (code == 2) nameSolidPattern(r);
    }
    return finiteDoubles(r) ? eOk : eObjectImproperlyRead;
}

// One entry after its opening group 1, up to "SectionTypeSettingsEnd".
WzResult readSectionTypeDxf(WzDbDxfFiler* pFiler, const WzDbObjectImpl* pImpl, WzSectionTypeSettings& entry)
{
    // True only during an unbroken run of 330 groups after a 92. In the sequence 92, 330, 330,
    // 331, 330 the first two ids become sources and the last 330 is passed over.
    bool sources = false;
    while (!pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (code != 330) sources = false;
        switch (code)
        {
        case 1: entry.m_destinationFile = pFiler->readStringValue(); break;
        case 90: entry.m_sectionType = pFiler->readInt32(); break;
        case 91: entry.m_generationOptions = pFiler->readInt32(); break;
        case 92:
            // The count is not used: every 330 that follows is a source.
            pFiler->readInt32();
            sources = true;
            break;
        case 330:
            if (sources)
                entry.m_sourceIds.append(pFiler->readObjectId());
            else
                pFiler->passOverGroup();
            break;
        case 331: entry.m_destinationBlock = pFiler->readObjectId(); break;
        case 93:
        {
            const std::int32_t count = pFiler->readInt32();
            // Each turn consumes at least one group, so a count that is too large ends in
            // eBadDxfSequence when the blocks run out, and a negative one reads nothing. A group 2
            // with some other text uses up a turn without adding a record.
            for (std::int32_t i = 0; i < count; ++i)
            {
                if (pFiler->isAtEndOfData() || pFiler->nextGroupCode() != 2) return eBadDxfSequence;
                const WzString text = pFiler->readStringValue();
                if (!textIs(text, kGeometryBegin)) continue;
                WzSectionGeometrySettings r;
                const WzResult result = readSectionGeometryDxf(pFiler, pImpl, r);
                if (result != eOk) return result;
                // Group 90 may still follow, in which case this type is not final; storeEntry
                // stamps it again once the entry is complete.
                r.m_sectionType = entry.m_sectionType;
                entry.m_geometry[r.m_kind] = r;
            }
            break;
        }
        case 3:
            // A group 3 with any other text is consumed and reading goes on.
            if (textIs(pFiler->readStringValue(), kTypeEnd)) return eOk;
            break;
        default: pFiler->passOverGroup(); break;
        }
    }
    // Data that ends without the closing text still yields the entry as read so far.
    return eOk;
}

// An entry as the file made it: replaces the one of its type, if any.
void storeEntry(WzSectionSettingsTable& table, WzSectionTypeSettings& entry)
{
    for (auto& [kind, r] : entry.m_geometry) r.m_sectionType = entry.m_sectionType;
    // The move takes place in the assignment, after the key has been read from the entry. The
    // caller's entry is used up by it and must not be read afterwards.
    table[entry.m_sectionType] = std::move(entry);
}
} // namespace

WzSectionGeometrySettings::WzSectionGeometrySettings()
    : m_layer(u"0"), m_linetype(u"Continuous"), m_plotStyleName(u"ByColor")
{
}

WzDbSectionSettingsImpl::WzDbSectionSettingsImpl() = default;

const WzSectionSettingsTable& WzDbSectionSettingsImpl::defaultTable()
{
    // Built at the first call and constant from then on; all settings objects share it, so a
    // setter has to copy a record before changing it.
    static const WzSectionSettingsTable s_table = makeDefaultTable();
    return s_table;
}

const WzSectionGeometrySettings& WzDbSectionSettingsImpl::recordFor(std::int32_t type, std::int32_t kind) const
{
    // The own table answers when it has the type and, for a kind above 0,
    // that kind; otherwise the defaults do. A getter adds nothing to either
    // table: a record neither holds reads as a new one.
    const WzSectionSettingsTable* pTable = &defaultTable();
    const auto own = m_own.find(type);
    // Suppose the own entry for type 2 holds just kind 4. Then (2, 4) is answered from the own
    // table and (2, 8) from the defaults, while (2, 1) is in neither and reads as a new record.
    if (own != m_own.end() && (kind <= 0 || own->second.m_geometry.count(kind))) pTable = &m_own;
    const auto entry = pTable->find(type);
    if (entry == pTable->end()) return newGeometryRecord();
    const auto record = entry->second.m_geometry.find(kind);
    return record == entry->second.m_geometry.end() ? newGeometryRecord() : record->second;
}

// Returns a reference into the own table, so the caller's changes take effect there directly.
// Defaults are copied for a new entry, or when a mask above 0 is not found as a kind; for an
// existing entry, a mask of 0 or less copies nothing.
WzSectionTypeSettings& WzDbSectionSettingsImpl::ownEntryForSetter(std::int32_t type, std::int32_t mask)
{
    auto own = m_own.find(type);
    bool copyDefaults = false;
    if (own == m_own.end())
    {
        // A new entry receives only the masked kinds. The kinds left out are still answered by the
        // defaults, because recordFor looks for the kind as well as the type.
        own = m_own.emplace(type, WzSectionTypeSettings{}).first;
        own->second.m_sectionType = type;
        copyDefaults = true;
    }
    else if (mask > 0 && !own->second.m_geometry.count(mask))
        copyDefaults = true;
    WzSectionTypeSettings& entry = own->second;
    entry.m_sectionType = type;
    if (!copyDefaults) return entry;
    // The mask is looked up as one kind: a mask of several bits is never
    // found, so each masked kind starts again from its default.
    const auto defaults = defaultTable().find(type);
    // Mask 6 covers kinds 2 and 4. As 6 itself is no key, both records are written anew here, even
    // over ones the entry already has. Bits above 16 are not looked at.
    for (std::int32_t bit = 1; bit <= 16; bit <<= 1)
    {
        if (!(mask & bit)) continue;
        // The starting point for a kind without a default, such as kind 1 of type 2: a new record
        // with only its kind and type filled in.
        WzSectionGeometrySettings record;
        record.m_kind = bit;
        if (defaults != defaultTable().end())
        {
            const auto found = defaults->second.m_geometry.find(bit);
            if (found != defaults->second.m_geometry.end()) record = found->second;
        }
        record.m_sectionType = type;
        entry.m_geometry[bit] = record;
    }
    return entry;
}

WzDbSectionSettings::WzDbSectionSettings(WzDbSectionSettingsImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbSectionSettings> WzDbSectionSettings::createObject()
{
    return wzCreateObjectWithImpl<WzDbSectionSettings, WzDbSectionSettingsImpl>();
}

WzRxObjectPtr WzDbSectionSettings::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

std::int32_t WzDbSectionSettings::currentSectionType() const
{
    requireReadOpen();
    return sectionSettingsImpl(this)->m_currentSectionType;
}

// Expr is written in terms of r, the local name of the record found. The getters return by value,
// so a result stays valid after the settings are changed or closed.
#define WZ_SECTION_SETTINGS_GETTER(Type, Name, Expr)                                                          \
    Type WzDbSectionSettings::Name(std::int32_t type, std::int32_t kind) const                              \
    {                                                                                                       \
        requireReadOpen();                                                                                  \
        const WzSectionGeometrySettings& r = sectionSettingsImpl(this)->recordFor(type, kind);              \
        return Expr;                                                                                        \
    }
WZ_SECTION_SETTINGS_GETTER(bool, visibility, r.flag(WzSectionGeometrySettings::kVisible))
WZ_SECTION_SETTINGS_GETTER(WzCmColor, color, r.m_color)
WZ_SECTION_SETTINGS_GETTER(double, linetypeScale, r.m_linetypeScale)
WZ_SECTION_SETTINGS_GETTER(WzString, plotStyleName, r.m_plotStyleName)
WZ_SECTION_SETTINGS_GETTER(WzString, layer, r.m_layer)
WZ_SECTION_SETTINGS_GETTER(WzString, linetype, r.m_linetype)
WZ_SECTION_SETTINGS_GETTER(std::int32_t, lineWeight, r.m_lineWeight)
WZ_SECTION_SETTINGS_GETTER(std::int32_t, faceTransparency, r.m_faceTransparency)
WZ_SECTION_SETTINGS_GETTER(std::int32_t, edgeTransparency, r.m_edgeTransparency)
WZ_SECTION_SETTINGS_GETTER(bool, fillVisibility, r.flag(WzSectionGeometrySettings::kFillVisible))
WZ_SECTION_SETTINGS_GETTER(double, hatchAngle, r.m_hatchAngle)
WZ_SECTION_SETTINGS_GETTER(double, hatchSpacing, r.m_hatchSpacing)
WZ_SECTION_SETTINGS_GETTER(double, hatchScale, r.m_hatchScale)
#undef WZ_SECTION_SETTINGS_GETTER

void WzDbSectionSettings::getHatchPattern(std::int32_t type, std::int32_t mask, std::int32_t& patternType,
                                          WzString& name) const
{
    // Only the lowest masked kind is reported: mask 6 gives the pattern of kind 2. When no bit
    // from 1 to 16 is set, both output arguments keep what the caller put in them.
    requireReadOpen();
    const WzDbSectionSettingsImpl& impl = *sectionSettingsImpl(this);
    // The mask selects the table as if it were one kind.
    const WzSectionSettingsTable* pTable = &WzDbSectionSettingsImpl::defaultTable();
    const auto own = impl.m_own.find(type);
    if (own != impl.m_own.end() && (mask <= 0 || own->second.m_geometry.count(mask))) pTable = &impl.m_own;
    for (std::int32_t bit = 1; bit <= 16; bit <<= 1)
    {
        if (!(mask & bit)) continue;
        // Covers a type or kind missing from the chosen table; the outputs are then those of a new
        // record.
        const WzSectionGeometrySettings* pRecord = &newGeometryRecord();
        const auto entry = pTable->find(type);
        if (entry != pTable->end())
        {
            const auto found = entry->second.m_geometry.find(bit);
            if (found != entry->second.m_geometry.end()) pRecord = &found->second;
        }
        patternType = pRecord->m_hatchPatternType;
        name = pRecord->m_hatchPatternName;
        return;
    }
}

void WzDbSectionSettings::setVisibility(std::int32_t type, std::int32_t mask, bool on)
{
    // The check stands ahead of the table access, so an object not open for write is stopped
    // before any default is copied into it.
    requireWriteOpen();
    sectionSettingsImpl(this)->setEach(type, mask,
                                       [&](WzSectionGeometrySettings& r) { r.setFlag(WzSectionGeometrySettings::kVisible, on); });
}

// The value is stored as given for each masked kind; no range is checked here, nor in the setter
// for edges.
void WzDbSectionSettings::setFaceTransparency(std::int32_t type, std::int32_t mask, std::int32_t value)
{
    requireWriteOpen();
    sectionSettingsImpl(this)->setEach(type, mask, [&](WzSectionGeometrySettings& r) { r.m_faceTransparency = value; });
}

void WzDbSectionSettings::setEdgeTransparency(std::int32_t type, std::int32_t mask, std::int32_t value)
{
    requireWriteOpen();
    sectionSettingsImpl(this)->setEach(type, mask, [&](WzSectionGeometrySettings& r) { r.m_edgeTransparency = value; });
}

// Changes the same flag that fillVisibility reads; the hatch pattern fields are not touched.
void WzDbSectionSettings::setFillVisibility(std::int32_t type, std::int32_t mask, bool on)
{
    requireWriteOpen();
    sectionSettingsImpl(this)->setEach(
        type, mask, [&](WzSectionGeometrySettings& r) { r.setFlag(WzSectionGeometrySettings::kFillVisible, on); });
}

WzResult WzDbSectionSettings::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    // The base class data comes first in the stream, so after a failure there the position is
    // unknown and nothing more is read.
    if (result != eOk) return result;
    WzDbSectionSettingsImpl& r = *sectionSettingsImpl(this);
    r.m_currentSectionType = pFiler->readInt32();
    const std::int32_t count = pFiler->readInt32();
    requireCount(pFiler, count, kMinEntryBits);
    for (std::int32_t i = 0; i < count; ++i)
    {
        WzSectionTypeSettings entry;
        const WzResult code = readSectionTypeDwg(pFiler, &r, entry);
        if (code != eOk) return code;
        // Entries are stored one by one: when a later one fails, those before it remain in the own
        // table.
        storeEntry(r.m_own, entry);
    }
    return eOk;
}

void WzDbSectionSettings::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDwgFields(pFiler);
    const WzDbSectionSettingsImpl& r = *sectionSettingsImpl(this);
    pFiler->writeInt32(r.m_currentSectionType);
    // The count must equal the number of entries written by the loop, as readDwgFields reads
    // exactly that many.
    pFiler->writeInt32(std::int32_t(r.m_own.size()));
    for (const auto& [type, entry] : r.m_own) writeSectionTypeDwg(pFiler, entry);
}

WzResult WzDbSectionSettings::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    // Without this subclass marker the settings keep the values they have, and the result is still
    // eOk.
    if (!pFiler->atSubclassData(WzString(kSectionSettingsMarker))) return eOk;
    WzDbSectionSettingsImpl& r = *sectionSettingsImpl(this);
    while (!pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        // Codes 90 and 91 mean the current type and the entry count here, but the type and the
        // options inside an entry. The two do not mix because readSectionTypeDxf consumes an entry
        // through to its end text.
        if (code == 90)
            r.m_currentSectionType = pFiler->readInt32();
        else if (code == 91)
        {
            const std::int32_t count = pFiler->readInt32();
            for (std::int32_t i = 0; i < count; ++i)
            {
                // Each counted entry must open with a group 1 right here; another code, or the end
                // of the data, fails the read. A group 1 with a different text is skipped but
                // still counts as one turn.
                if (pFiler->isAtEndOfData() || pFiler->nextGroupCode() != 1) return eBadDxfSequence;
                if (!textIs(pFiler->readStringValue(), kTypeBegin)) continue;
                WzSectionTypeSettings entry;
                const WzResult read = readSectionTypeDxf(pFiler, &r, entry);
                if (read != eOk) return read;
                storeEntry(r.m_own, entry);
            }
        }
        else
            pFiler->passOverGroup();
    }
    return eOk;
}

void WzDbSectionSettings::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(kSectionSettingsMarker));
    const WzDbSectionSettingsImpl& r = *sectionSettingsImpl(this);
    pFiler->writeInt32(90, r.m_currentSectionType);
    pFiler->writeInt32(91, std::int32_t(r.m_own.size()));
    for (const auto& [type, entry] : r.m_own)
    {
        pFiler->writeString(1, WzString(kTypeBegin));
        pFiler->writeInt32(90, entry.m_sectionType);
        pFiler->writeInt32(91, entry.m_generationOptions);
        // Must stand directly before the source ids, since the reader takes a 330 as a source only
        // in a run that follows 92.
        pFiler->writeInt32(92, std::int32_t(entry.m_sourceIds.length()));
        for (const WzDbObjectId& id : entry.m_sourceIds) pFiler->writeObjectId(330, id);
        pFiler->writeObjectId(331, entry.m_destinationBlock);
        pFiler->writeString(1, entry.m_destinationFile);
        // The first geometry block must follow at once, because the reader expects a group 2
        // straight after this count.
        pFiler->writeInt32(93, std::int32_t(entry.m_geometry.size()));
        for (const auto& [kind, record] : entry.m_geometry)
        {
            pFiler->writeString(2, WzString(kGeometryBegin));
            // The type is corrected on a copy, so that writing leaves the stored record unchanged.
            WzSectionGeometrySettings filed = record;
            filed.m_sectionType = entry.m_sectionType;
            wzfields::writeDxfTable(pFiler, filed, SectionGeometryFieldRows{});
            pFiler->writeString(3, WzString(kGeometryEnd));
        }
        // readSectionTypeDxf returns at this text; without it, the reader would take the next
        // entry's groups into this one.
        pFiler->writeString(3, WzString(kTypeEnd));
    }
}
