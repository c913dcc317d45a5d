#pragma once
// A parsed layer filter expression: a disjunction of conjunctions, true for
// a layer when any of them is (no conjunction: true). The text
//   NAME=="A*" AND (COLOR=="1" OR COLOR=="BYBLOCK")
// gives {NAME A*, COLOR 1} and {NAME A*, COLOR BYBLOCK}.

#include <memory>
#include <vector>

#include "database/layerfilters/WzLyAndExpr.h"
#include "runtime/errors/WzError.h"

class WzLyBoolExpr
{
public:
    virtual ~WzLyBoolExpr() = default;

    virtual const std::vector<std::unique_ptr<WzLyAndExpr>>& andTerms() const noexcept { return m_terms; }
    std::vector<std::unique_ptr<WzLyAndExpr>>& andTerms() noexcept { return m_terms; }
    bool evaluate(const WzDbLayerTableRecord* pLayer, WzDbDatabase* pDb) const;

private:
    std::vector<std::unique_ptr<WzLyAndExpr>> m_terms;
};

// Parentheses nest at most this deep, and the distributed form holds at most
// this many relations: past either the text is refused as a syntax error.
constexpr int kWzLyMaxFilterNesting = 64;
constexpr std::size_t kWzLyMaxFilterRelations = 10000;

// Parses the text and appends its conjunctions to the list: 0, or 5
// "Invalid input" for a text that does not follow the grammar (nothing is
// appended then).
WzResult parseFilterExpression(const WzString& text, std::vector<std::unique_ptr<WzLyAndExpr>>& terms);

// Whether the layer's property passes the relation; a name the language does
// not know passes. The database may be null.
bool evaluateRelation(const WzLyRelExpr& relation, const WzDbLayerTableRecord* pLayer, WzDbDatabase* pDb);
