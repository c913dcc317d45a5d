#pragma once
// Implementation record of a text style: so far the style's fixed text height
// (0 for a style whose height is chosen per text), which the TEXTSTYLE setter
// of the database reads, and the shape-file flag (0x01): a shape-file style
// may have any name, even an empty or repeated one.

#include "database/symboltables/WzDbSymbolTableImpl.h"

class WzDbTextStyleTableRecordImpl : public WzDbSymbolTableRecordImpl
{
public:
    double textSize() const noexcept { return m_textSize; }
    void setTextSize(double size) noexcept { m_textSize = size; }

    // Shares the dimension style's test: annotative by "AcadAnnotative" xdata.
    bool isAnnotative() const override { return hasAnnotativeXDataFlag(); }

    bool isShapeFile() const noexcept { return (m_flags & kShapeFile) != 0; }
    void setShapeFile(bool on) noexcept { m_flags = std::uint8_t(on ? (m_flags | kShapeFile) : (m_flags & ~kShapeFile)); }
    int firstInvalidCharacter(const WzString& name, bool anonymousAllowed) const override;
    bool mayFileEmptyName() const override { return isShapeFile(); }
    bool skipsNameAudit() const override { return isShapeFile(); }

    // A new style's font description is cleared and its last used height set
    // for the measurement (2.5 metric, 0.2 imperial).
    void setMeasurementDefaults(std::int32_t measurement)
    {
        m_fileName = WzString();
        m_bigFontFileName = WzString();
        m_priorSize = measurement ? 2.5 : 0.2;
    }

    static constexpr std::uint8_t kShapeFile = 0x01;
    double m_textSize = 0.0;
    double m_priorSize = 0.2;
    WzString m_fileName;
    WzString m_bigFontFileName;
    double m_widthFactor = 1.0;
    // Radians.
    double m_oblique = 0.0;
    // 0x02 backwards, 0x04 upside down.
    std::uint8_t m_generationFlags = 0;
};
