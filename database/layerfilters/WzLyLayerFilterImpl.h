#pragma once
// The fields of a layer filter.

#include <memory>
#include <vector>

#include "database/layerfilters/WzLyBoolExpr.h"
#include "database/layerfilters/WzLyLayerFilter.h"

class WzLyLayerFilterImpl
{
public:
    virtual ~WzLyLayerFilterImpl() = default;

    WzString m_filterName;
    WzLyLayerFilter* m_pParentFilter = nullptr;
    std::vector<WzLyLayerFilterPtr> m_nestedFilters;
    WzString m_expressionText;
    std::unique_ptr<WzLyBoolExpr> m_pExpressionTree;  // none for an empty text
    WzDbDatabase* m_pFilterDatabase = nullptr;        // of the filer last read from
};
