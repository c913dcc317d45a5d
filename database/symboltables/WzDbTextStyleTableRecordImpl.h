#pragma once
// Implementation record of a text style: so far the style's fixed text height
// (0 for a style whose height is chosen per text), which the TEXTSTYLE setter
// of the database reads.

#include "database/symboltables/WzDbSymbolTableImpl.h"

class WzDbTextStyleTableRecordImpl : public WzDbSymbolTableRecordImpl
{
public:
    double textSize() const noexcept { return m_textSize; }
    void setTextSize(double size) noexcept { m_textSize = size; }

    // Shares the dimension style's test: annotative by "AcadAnnotative" xdata.
    bool isAnnotative() const override { return hasAnnotativeXDataFlag(); }

    double m_textSize = 0.0;
};
