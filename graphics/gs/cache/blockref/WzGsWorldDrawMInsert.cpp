#include "graphics/gs/cache/blockref/WzGsWorldDrawMInsert.h"

#include <cmath>

#include "graphics/gs/cache/blockref/WzGsMInsertBlockNode.h"

namespace
{
constexpr double kWdmOnAxis = 1e-10;
}  // namespace

void WzGsWorldDrawMInsert::pushedTransform(const WzGeMatrix3d& xfm) noexcept
{
    if (m_attributeMode) return;
    if (m_contentsCount < 0)
    {
        // The reference's own placement.
        m_firstTransform = xfm;
        m_firstRow = true;
        m_contentsCount = 0;
        return;
    }
    const double x = xfm(0, 3), y = xfm(1, 3);
    const bool onX = std::fabs(y) <= kWdmOnAxis, onY = std::fabs(x) <= kWdmOnAxis;
    // A row of zero spacing starts at x 0 again on the line of the first:
    // once the first row moved away from x 0 that ends it.
    if (onX && m_firstRow && !(onY && m_columnsCounted >= 1 && std::fabs(m_lastColumnX) > kWdmOnAxis))
    {
        ++m_columnsCounted;
        m_lastColumnX = x;
    }
    else if (onY)
    {
        m_firstRow = false;
        m_lastRowY = y;
    }
}

std::int64_t WzGsWorldDrawMInsert::nextContents() noexcept
{
    if (m_contentsCount < 0) m_contentsCount = 0;
    const std::int64_t n = m_contentsCount++;
    if (!m_anyContents)
    {
        // The first cell's translation was counted as the first column.
        m_anyContents = true;
        m_columnsCounted = 1;
    }
    return (m_perCell || n == 0) ? n : -1;
}

void WzGsWorldDrawMInsert::beginAttributes()
{
    if (m_attributeMode) return;
    learnCellLayout();
    m_contentsCount = 0;
    m_attributeMode = true;
}

bool WzGsWorldDrawMInsert::attribute(const WzDbObjectId& id, std::int64_t& cell)
{
    // Nothing after the stop is taken, also from a drawable that draws on
    // past the abort: cell 0's chain would hold other cells' attributes.
    if (m_stop) return false;
    // An attribute met before the section was announced begins it.
    if (!m_attributeMode) beginAttributes();
    if (m_firstAttributeId.isNull())
    {
        m_firstAttributeId = id;
        // No cell drew the block (copies drawn as specks): there is no cell
        // to repeat, and every cell keeps its own attributes.
        if (!m_anyContents) m_perCell = true;
    }
    else if (id == m_firstAttributeId)
    {
        // The attributes of the next cell begin.
        if (!m_perCell)
        {
            m_stop = true;
            return false;
        }
        ++m_contentsCount;
    }
    cell = m_perCell ? m_contentsCount : 0;
    return true;
}

void WzGsWorldDrawMInsert::learnCellLayout()
{
    if (m_columnsCounted == 0) return;
    const std::int32_t c = m_columnsCounted;
    const std::int32_t r = std::int32_t(std::int64_t(m_contentsCount) / c);
    const double columnSpacing = c >= 2 ? m_lastColumnX / (c - 1) : 0.0;
    const double rowSpacing = r >= 2 ? m_lastRowY / (r - 1) : 0.0;
    m_node.setCellLayout(c, r, columnSpacing, rowSpacing, m_firstTransform);
    m_columnsCounted = 0;
    m_learned = true;
}

void WzGsWorldDrawMInsert::finish()
{
    if (!m_attributeMode) learnCellLayout();
}
