#pragma once
// Implementation record of a text style: a drawing text style holds the font
// and big-font files, the TrueType description, the fixed height (0 for a
// style whose height is chosen per text), width factor, obliquing angle and
// the generation flags, so that text drawing gets a ready style by copying
// it. The font files are kept in the database's file dependencies. A
// shape-file style (flag 0x01) may have any name, even an empty or repeated
// one.

#include <cstdint>

#include "database/filing/WzDbTrackedFileName.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "gi/WzGiTextStyle.h"

class WzDbTextStyleTableRecordImpl : public WzDbSymbolTableRecordImpl
{
public:
    WzDbTextStyleTableRecordImpl();

    double textSize() const noexcept { return m_style.textSize(); }
    void setTextSize(double size) noexcept { m_style.setTextSize(size); }

    // Shares the dimension style's test: annotative by "AcadAnnotative" xdata.
    bool isAnnotative() const override { return hasAnnotativeXDataFlag(); }

    bool isShapeFile() const noexcept { return (m_style.flags() & WzGiTextStyle::kShapeFile) != 0; }
    void setShapeFile(bool on) noexcept { m_style.setShapeFile(on); }
    int firstInvalidCharacter(const WzString& name, bool anonymousAllowed) const override;
    bool mayFileEmptyName() const override { return isShapeFile(); }
    bool skipsNameAudit() const override { return isShapeFile(); }
    WzString nameForFiling() const override { return isShapeFile() ? WzString() : m_name; }
    // A shape-file style copied as an external reference's dependent (context
    // 4, policy 3) is named "SHAPE|REF"; it keeps its name otherwise. Other
    // styles follow the record base.
    bool mangleName(int mode, int kind, WzString& name, int number, const WzString& prefix) override;
    // A shape-file style merged into another table takes the empty name, as
    // shape files may share one, and its table sorts its names again; other
    // styles are named after their source as every record. A shape-file
    // style outside a table is refused (WzError_NotThatKindOfClass).
    void mergeIntoTable(WzDbObject* pRecord, WzDbIdPair& pair, WzDbIdMapping& mapping,
                        WzDbIdMapping& resultMapping) override;
    // After the record base's step, a shape-file style left without an
    // external-reference block is marked erased (its id's stub).
    void bindToXrefBlockByName(const WzDbObjectId& blockTableId) override;

    // The flags as DXF 70 carries them: the flag byte with the style's
    // shape-file (0x01) and vertical (0x04) bits; setting keeps those two in
    // the style and the others in the flag byte.
    std::uint8_t recordFlags() const override;
    void setRecordFlags(std::uint32_t flags) noexcept;

    // A new style: height 0, obliquing 0, width factor 1, no mirroring, last
    // height 2.5 (metric) or 0.2; the font names are cleared.
    void setMeasurementDefaults(std::int32_t measurement);
    // Primary font file: clears the typeface and font description, marks the
    // fonts not loaded, rewrites the "ACAD" extended data of pRecord (when
    // given) and registers the name when the record has a database.
    void setFileName(WzDbObject* pRecord, const WzString& name);
    void setBigFontFileName(const WzString& name);
    // Rewrites the "ACAD" extended data from the typeface and description.
    void writeTrueTypeXData(WzDbObject* pRecord) const;
    // Takes the typeface (1000) and description (1071) from the "ACAD"
    // extended data, the last of each winning.
    void readTrueTypeXData(const WzDbObject* pRecord);
    // The names the two file entries register: the TrueType file for a
    // typeface, else the file name with ".shx" when it has no extension.
    WzString fontEntryName() const;
    WzString bigFontEntryName() const;
    // Registers both entries with the database (track) or only remembers them.
    void updateFileEntries(bool track);
    void unregisterFileEntries();

    void readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler) override;
    void writeDwgKindFields(const WzDbObject* pRecord, WzDbDwgFiler* pFiler) const override;
    void startDxfKindGroups(WzDbObject* pRecord, WzDbDxfFiler* pFiler) override;
    void readDxfKindGroup(WzDbObject* pRecord, WzDbDxfFiler* pFiler, int groupCode) override;
    void endDxfKindGroups(WzDbObject* pRecord, WzDbDxfFiler* pFiler) override;
    void writeDxfKindFields(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const override;
    void writeDxfKindFieldsR12(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const override;
    void audit(WzDbObject* pRecord, WzAuditInfo* pAuditInfo) override;

    static constexpr std::uint8_t kShapeFile = 0x01;
    static constexpr std::uint8_t kVertical = 0x04;
    WzGiTextStyle m_style;
    WzDbTrackedFileName m_fontFile{WzString(WzDbTrackedFileName::kTextFeature)};
    WzDbTrackedFileName m_bigFontFile{WzString(WzDbTrackedFileName::kTextFeature)};
    // The height last used with the style (DXF 42).
    double m_priorSize = 0.2;
    // Raised at each modified close of a style that is neither new nor read.
    std::int32_t m_changeCount = 0;
};

// Generation flags of the files: 2 backward, 4 upside down.
std::int16_t textStyleGenerationFlags(const WzGiTextStyle& style) noexcept;
void setTextStyleGenerationFlags(WzGiTextStyle& style, std::int32_t flags) noexcept;
