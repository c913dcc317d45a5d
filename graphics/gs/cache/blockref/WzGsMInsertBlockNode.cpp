#include "graphics/gs/cache/blockref/WzGsMInsertBlockNode.h"

#include <string>

#include "gi/WzGiGeometry.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsDisplayContext.h"
#include "runtime/objects/WzRxSystemServices.h"

namespace
{
void miWarn(const std::u16string& text)
{
    if (WzRxSystemServices* pSystem = rxSystemServices()) pSystem->warning(WzString(text.c_str()));
}

std::u16string miNumber(std::int64_t n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}
}  // namespace

WzGsMInsertBlockNode::WzGsMInsertBlockNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, bool attach)
    : WzGsBlockReferenceNode(pModel, pDrawable, attach)
{
}

bool WzGsMInsertBlockNode::setCellLayout(std::int32_t columns, std::int32_t rows, double columnSpacing,
                                         double rowSpacing, const WzGeMatrix3d& cellFrame)
{
    if (m_layout.set(columns, rows, columnSpacing, rowSpacing, cellFrame)) return true;
    miWarn(u"An array insert with a non-finite spacing shows its first cell only.");
    return false;
}

void WzGsMInsertBlockNode::warnCellsSkipped(std::int64_t skipped)
{
    if (skipped <= 0 || m_warnedSkipped) return;
    m_warnedSkipped = true;
    miWarn(u"An array insert has more cells than are shown; " + miNumber(skipped) + u" cells were skipped.");
}

template <class F> void WzGsMInsertBlockNode::forEachRepetition(WzGsCacheVectorizer& vectorizer, F f)
{
    if (m_layout.cellCount() <= 1)
    {
        f();
        return;
    }
    WzGiWorldGeometry& geometry = vectorizer.logTarget();
    const std::int64_t skipped = m_layout.forEachCell(false, [&](std::int32_t row, std::int32_t column)
    {
        if (vectorizer.passAborted()) return false;
        geometry.pushModelTransform(m_layout.repetitionTransform(row, column));
        bool more = false;
        try
        {
            more = f();
        }
        catch (...)
        {
            geometry.popModelTransform();
            throw;
        }
        geometry.popModelTransform();
        return more;
    });
    warnCellsSkipped(skipped);
}

void WzGsMInsertBlockNode::displayNested(WzGsDisplayContext& context)
{
    forEachRepetition(context.vectorizer(), [&]
    {
        WzGsBlockReferenceNode::displayNested(context);
        return true;
    });
}

bool WzGsMInsertBlockNode::selectNested(WzGsCacheVectorizer& vectorizer)
{
    bool hit = false;
    forEachRepetition(vectorizer, [&]
    {
        if (WzGsBlockReferenceNode::selectNested(vectorizer)) hit = true;
        return true;
    });
    return hit;
}
