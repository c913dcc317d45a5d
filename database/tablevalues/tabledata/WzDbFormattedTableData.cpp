#include "database/tablevalues/tabledata/WzDbFormattedTableData.h"

#include "database/fileio/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "database/scene/WzDbTableStyle.h"
#include "runtime/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbFormattedTableData, WzDbLinkedTableData, AcDbFormattedTableData)
WZ_DB_DEFINE_CREATOR(AcDbFormattedTableData, &WzDbFormattedTableData::pseudoConstructor)

WzDbFormattedTableData::WzDbFormattedTableData(WzDbFormattedTableDataImpl* pImpl) noexcept : WzDbLinkedTableData(pImpl)
{
}

WzSmartPtr<WzDbFormattedTableData> WzDbFormattedTableData::createObject()
{
    return wzCreateObjectWithImpl<WzDbFormattedTableData, WzDbFormattedTableDataImpl>();
}

WzRxObjectPtr WzDbFormattedTableData::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

void WzDbFormattedTableData::merge(const WzCellRange& range)
{
    requireWriteOpen(true, true);
    WzDbLinkedTableDataImpl::of(this)->addMergedRange(range);
}

void WzDbFormattedTableData::unmerge(const WzCellRange& range)
{
    requireWriteOpen(true, true);
    WzDbLinkedTableDataImpl::of(this)->removeMergedRange(range);
}

bool WzDbFormattedTableData::isMerged(std::int32_t row, std::int32_t column) const
{
    requireReadOpen();
    return WzDbLinkedTableDataImpl::of(this)->isInMergedRange(row, column);
}

WzCellRange WzDbFormattedTableData::mergeRange(std::int32_t row, std::int32_t column) const
{
    requireReadOpen();
    return WzDbLinkedTableDataImpl::of(this)->findMergedRange(row, column);
}

namespace
{
// Property bits of a format's set and override masks.
constexpr std::uint32_t kFtdRotation = 0x4;
constexpr std::uint32_t kFtdAlignment = 0x10;
constexpr std::uint32_t kFtdContentColor = 0x20;
constexpr std::uint32_t kFtdTextStyle = 0x40;
constexpr std::uint32_t kFtdTextHeight = 0x80;

bool ftdHas(const WzContentFormat& f, std::uint32_t bit) { return ((f.m_overrideFlags | f.m_propertyFlags) & bit) != 0; }

WzCmColor ftdByBlock()
{
    WzCmColor c;
    c.setColorMethod(WzCmEntityColor::kByBlock);
    return c;
}

// The table style's value for a cell style id; the default without a
// style, for id 0 and for a name the style does not know.
template <class T, class FromStyle>
T ftdStyleValue(WzDbLinkedTableDataImpl* pImpl, std::int32_t styleId, T fallback, FromStyle&& fromStyle)
{
    if (styleId == 0 || pImpl->m_tableStyleId.isNull()) return fallback;
    const WzDbObjectPtr pObject = pImpl->m_tableStyleId.openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbTableStyle> pStyle = checkedCast<WzDbTableStyle>(pObject.get());
    const WzString name = pStyle->cellStyleName(std::uint32_t(styleId));
    return name.isEmpty() ? fallback : fromStyle(pStyle.get(), name);
}

template <class T, class Own, class FromStyle>
T ftdCascade(WzDbLinkedTableDataImpl* pImpl, std::int32_t row, std::int32_t column, std::int32_t content,
             std::uint32_t bit, T fallback, bool missingGivesFallback, Own&& own, FromStyle&& fromStyle)
{
    if (row < -1 || column < -1) throw WzError(eInvalidInput);
    if (row == -1 || column == -1)
    {
        const WzTableFormat* pFormat = pImpl->formatAt(row, column, -1);
        if (!pFormat)
        {
            if (missingGivesFallback) return fallback;
            throw WzError(eInvalidInput);
        }
        if (ftdHas(*pFormat, bit)) return own(*pFormat);
        if (row == -1) return fallback;
        return ftdStyleValue(pImpl, pImpl->rowAt(row)->m_cellStyleId, fallback, fromStyle);
    }
    const WzLinkedTableCell* pCell = pImpl->cellAt(row, column);
    if (!pCell)
    {
        if (missingGivesFallback) return fallback;
        throw WzError(eInvalidInput);
    }
    if (content >= 0 && std::uint32_t(content) < pCell->m_contents.length() &&
        ftdHas(pCell->m_contents[std::uint32_t(content)].m_format, bit))
        return own(pCell->m_contents[std::uint32_t(content)].m_format);
    if (ftdHas(pCell->m_format, bit)) return own(pCell->m_format);
    if (pCell->m_cellStyleId != 0) return ftdStyleValue(pImpl, pCell->m_cellStyleId, fallback, fromStyle);
    return ftdCascade(pImpl, row, -1, -1, bit, fallback, missingGivesFallback, own, fromStyle);
}
} // namespace

bool WzDbFormattedTableData::isFormatEditable(std::int32_t row, std::int32_t column) const
{
    requireReadOpen();
    const WzLinkedTableCell* pCell =
        row < 0 || column < 0 ? nullptr : WzDbLinkedTableDataImpl::of(this)->cellAt(row, column);
    return pCell && (pCell->m_state & (WzLinkedTableCell::kFormatLocked | WzLinkedTableCell::kFormatReadOnly)) == 0;
}

double WzDbFormattedTableData::rotation(std::int32_t row, std::int32_t column, std::int32_t content) const
{
    requireReadOpen();
    return ftdCascade(
        WzDbLinkedTableDataImpl::of(this), row, column, content, kFtdRotation, 0.0, false,
        [](const WzContentFormat& f) { return f.m_rotation; },
        [](const WzDbTableStyle* s, const WzString& name) { return s->cellRotation(name); });
}

double WzDbFormattedTableData::textHeight(std::int32_t row, std::int32_t column, std::int32_t content) const
{
    requireReadOpen();
    return ftdCascade(
        WzDbLinkedTableDataImpl::of(this), row, column, content, kFtdTextHeight, WzContentFormat().m_textHeight, false,
        [](const WzContentFormat& f) { return f.m_textHeight; },
        [](const WzDbTableStyle* s, const WzString& name) { return s->cellTextHeight(name); });
}

WzDbObjectId WzDbFormattedTableData::textStyle(std::int32_t row, std::int32_t column, std::int32_t content) const
{
    requireReadOpen();
    return ftdCascade(
        WzDbLinkedTableDataImpl::of(this), row, column, content, kFtdTextStyle, WzDbObjectId(), true,
        [](const WzContentFormat& f) { return f.m_textStyleId; },
        [](const WzDbTableStyle* s, const WzString& name) { return s->cellTextStyle(name); });
}

WzCmColor WzDbFormattedTableData::contentColor(std::int32_t row, std::int32_t column, std::int32_t content) const
{
    requireReadOpen();
    return ftdCascade(
        WzDbLinkedTableDataImpl::of(this), row, column, content, kFtdContentColor, ftdByBlock(), false,
        [](const WzContentFormat& f) { return f.m_contentColor; },
        [](const WzDbTableStyle* s, const WzString& name) { return s->cellContentColor(name); });
}

std::uint32_t WzDbFormattedTableData::alignment(std::int32_t row, std::int32_t column) const
{
    requireReadOpen();
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    if (row < -1 || column < -1) throw WzError(eInvalidInput);
    const WzTableFormat* pFormat = pImpl->formatAt(row, column, -1);
    if (!pFormat) throw WzError(eInvalidInput);
    if (ftdHas(*pFormat, kFtdAlignment)) return pFormat->m_alignment;
    if (row == -1) return 1;
    const auto fromStyle = [](const WzDbTableStyle* s, const WzString& name) { return s->cellAlignment(name); };
    const WzLinkedTableRow* pRow = pImpl->rowAt(row);
    if (column == -1) return ftdStyleValue(pImpl, pRow->m_cellStyleId, std::uint32_t(1), fromStyle);
    if ((pRow->m_format.m_overrideFlags & kFtdAlignment) != 0) return pRow->m_format.m_alignment;
    const std::int32_t own = pImpl->cellAt(row, column)->m_cellStyleId;
    return ftdStyleValue(pImpl, own != 0 ? own : pRow->m_cellStyleId, std::uint32_t(1), fromStyle);
}

WzResult WzDbFormattedTableData::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult base = WzDbLinkedTableData::readDwgFields(pFiler);
    if (base != eOk) return base;
    WzDbLinkedTableDataImpl::of(this)->readFormattedDwgData(pFiler, false);
    return eOk;
}

void WzDbFormattedTableData::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbLinkedTableData::writeDwgFields(pFiler);
    WzDbLinkedTableDataImpl::of(this)->writeFormattedDwgData(pFiler, false);
}

WzResult WzDbFormattedTableData::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult base = WzDbLinkedTableData::readDxfFields(pFiler);
    if (base != eOk) return base;
    if (!pFiler->atSubclassData(WzString(u"AcDbFormattedTableData"))) return eOk;
    try
    {
        WzDbLinkedTableDataImpl::of(this)->readFormattedDxfData(pFiler);
    }
    catch (const WzError& e)
    {
        return e.code();
    }
    return eOk;
}

void WzDbFormattedTableData::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbLinkedTableData::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(u"AcDbFormattedTableData"));
    WzDbLinkedTableDataImpl::of(this)->writeFormattedDxfData(pFiler);
}
