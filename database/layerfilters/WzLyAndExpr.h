#pragma once
// A conjunction of a layer filter expression: true when all its relations
// are (an empty one is true).

#include <memory>
#include <vector>

#include "database/layerfilters/WzLyRelExpr.h"

class WzDbDatabase;
class WzDbLayerTableRecord;

class WzLyAndExpr
{
public:
    virtual ~WzLyAndExpr() = default;

    virtual const std::vector<std::unique_ptr<WzLyRelExpr>>& relations() const noexcept { return m_relations; }
    void addRelation(std::unique_ptr<WzLyRelExpr> pRelation) { m_relations.push_back(std::move(pRelation)); }
    // Every relation is evaluated, also once the result is known.
    bool evaluate(const WzDbLayerTableRecord* pLayer, WzDbDatabase* pDb) const;

private:
    std::vector<std::unique_ptr<WzLyRelExpr>> m_relations;
};
