// What a table cell holds: its kind, its text, the field behind it, the
// block of a block cell with its scale, rotation, auto-scale flag and
// attribute texts, and the per-cell formats read with a content index or an
// edge. Everything is forwarded to the table content.

#include <cstdint>

#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableCellAccess.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzDbObjectId.h"

void WzDbTable::setCellType(std::int32_t row, std::int32_t column, std::int32_t type)
{
    WzDbTableContent* pContent = wzTableCellsToWrite(this);
    // The kind of a cell that holds something is never changed.
    if (pContent->numContents(row, column) != 0) return;
    pContent->createContent(row, column, 0);
    if (type == 2)
        pContent->setBlockTableRecordId(row, column, WzDbObjectId());
    else if (type == 1)
        pContent->setText(row, column, WzString());
}

WzString WzDbTable::textString(std::int32_t row, std::int32_t column) const
{
    return wzTableCellsToRead(this)->text(row, column);
}

WzString WzDbTable::textString(std::int32_t row, std::int32_t column, std::int32_t content) const
{
    return wzTableCellsToRead(this)->text(row, column, content);
}

WzDbObjectId WzDbTable::fieldId(std::int32_t row, std::int32_t column) const
{
    return wzTableCellsToRead(this)->fieldId(row, column);
}

WzDbObjectId WzDbTable::fieldId(std::int32_t row, std::int32_t column, std::int32_t content) const
{
    return wzTableCellsToRead(this)->fieldId(row, column, content);
}

void WzDbTable::setFieldId(std::int32_t row, std::int32_t column, const WzDbObjectId& id)
{
    wzTableCellsToWrite(this)->setFieldId(row, column, id, 0);
}

bool WzDbTable::isAutoScale(std::int32_t row, std::int32_t column) const
{
    return wzTableCellsToRead(this)->contentOption(row, column, 0);
}

bool WzDbTable::isAutoScale(std::int32_t row, std::int32_t column, std::int32_t content) const
{
    return wzTableCellsToRead(this)->contentOption(row, column, content);
}

void WzDbTable::setAutoScale(std::int32_t row, std::int32_t column, bool autoScale)
{
    wzTableCellsToWrite(this)->setContentOption(row, column, autoScale, 0);
}

WzDbObjectId WzDbTable::blockTableRecordId(std::int32_t row, std::int32_t column) const
{
    return wzTableCellsToRead(this)->blockTableRecordId(row, column);
}

WzDbObjectId WzDbTable::blockTableRecordId(std::int32_t row, std::int32_t column, std::int32_t content) const
{
    return wzTableCellsToRead(this)->blockTableRecordId(row, column, content);
}

void WzDbTable::setBlockTableRecordId(std::int32_t row, std::int32_t column, const WzDbObjectId& id, bool autoScale)
{
    WzDbTableContent* pContent = wzTableCellsToWrite(this);
    if (pContent->numContents(row, column) == 0) pContent->createContent(row, column, -1);
    pContent->setBlockTableRecordId(row, column, id);
    pContent->setContentOption(row, column, autoScale, 0);
}

double WzDbTable::blockScale(std::int32_t row, std::int32_t column) const
{
    return wzTableCellsToRead(this)->scale(row, column, 0);
}

double WzDbTable::scale(std::int32_t row, std::int32_t column, std::int32_t content) const
{
    return wzTableCellsToRead(this)->scale(row, column, content);
}

void WzDbTable::setBlockScale(std::int32_t row, std::int32_t column, double scale)
{
    wzTableCellsToWrite(this)->setScale(row, column, scale, 0);
}

double WzDbTable::blockRotation(std::int32_t row, std::int32_t column) const
{
    return wzTableCellsToRead(this)->rotation(row, column, 0);
}

void WzDbTable::setBlockRotation(std::int32_t row, std::int32_t column, double angle)
{
    wzTableCellsToWrite(this)->setRotation(row, column, angle, 0);
}

void WzDbTable::blockAttributeValue(std::int32_t row, std::int32_t column, const WzDbObjectId& attributeDefinitionId,
                                    WzString& text) const
{
    text = wzTableCellsToRead(this)->blockAttributeValue(row, column, attributeDefinitionId);
}

WzString WzDbTable::blockAttributeValue(std::int32_t row, std::int32_t column, std::int32_t content,
                                        const WzDbObjectId& attributeDefinitionId) const
{
    return wzTableCellsToRead(this)->blockAttributeValue(row, column, content, attributeDefinitionId);
}

void WzDbTable::setBlockAttributeValue(std::int32_t row, std::int32_t column, const WzDbObjectId& attributeDefinitionId,
                                       const WzString& text)
{
    wzTableCellsToWrite(this)->setBlockAttributeValue(row, column, attributeDefinitionId, text);
}

double WzDbTable::cellMargin(std::int32_t row, std::int32_t column, std::uint32_t marginKind) const
{
    return wzTableCellsToRead(this)->margin(row, column, marginKind);
}

std::int32_t WzDbTable::contentLayout(std::int32_t row, std::int32_t column) const
{
    return wzTableCellsToRead(this)->layoutCode(row, column);
}

std::uint32_t WzDbTable::gridLineStyle(std::int32_t row, std::int32_t column, std::uint32_t gridLineType) const
{
    return wzTableCellsToRead(this)->gridLineStyle(row, column, gridLineType);
}

WzDbObjectId WzDbTable::gridLinetype(std::int32_t row, std::int32_t column, std::uint32_t gridLineType) const
{
    return wzTableCellsToRead(this)->gridLinetype(row, column, gridLineType);
}

double WzDbTable::gridDoubleLineSpacing(std::int32_t row, std::int32_t column, std::uint32_t gridLineType) const
{
    return wzTableCellsToRead(this)->gridDoubleLineSpacing(row, column, gridLineType);
}
