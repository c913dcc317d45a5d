#pragma once
// A named layer filter of the drawing's layer list: an expression filter, or
// one of the kinds below it (the root "All", "All Used Layers", a layer
// group). Filters nest; a nested filter passes only layers its parent passes.
// The layer filter manager reads and writes them as xrecords; the class name
// a filter answers is what its xrecord stores.

#include <memory>
#include <vector>

#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;
class WzDbDxfFiler;
class WzDbLayerTableRecord;
class WzDbObjectId;
class WzLyLayerFilter;
class WzLyLayerFilterImpl;

using WzLyLayerFilterPtr = WzSmartPtr<WzLyLayerFilter>;

class WzLyLayerFilter : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzLyLayerFilter)

    static WzRxObjectPtr pseudoConstructor();
    ~WzLyLayerFilter() override;

    virtual WzString filterName() const;
    // A name holding any of < > / \ " : ; ? * | , = ` is refused (false, the
    // name stays); an empty name is taken.
    virtual bool setFilterName(const WzString& name);
    virtual bool allowsRename() const;
    // Not counted: the parent holds the child, not the other way round.
    virtual WzLyLayerFilter* parentFilter() const;
    virtual const std::vector<WzLyLayerFilterPtr>& nestedFilters() const;
    // Appends the child and makes this filter its parent (no duplicate check).
    virtual void addNestedFilter(WzLyLayerFilter* pChild);
    // Removes the first entry of the child; its parent link stays.
    virtual void removeNestedFilter(WzLyLayerFilter* pChild);
    virtual WzResult refreshNested();
    virtual bool isBuiltIn() const;
    virtual bool allowsNesting() const;
    virtual bool allowsDelete() const;
    virtual bool isProxyFilter() const;
    virtual bool isIdList() const;
    virtual bool matchesLayer(const WzDbLayerTableRecord* pLayer) const;
    virtual WzString expressionText() const;
    // An empty text removes the expression; a text that does not parse is 5
    // and the filter keeps its previous expression.
    virtual WzResult setExpressionText(const WzString& text);
    virtual bool isSameFilter(const WzLyLayerFilter* pOther) const;
    // The filter's own groups (90, 300, 301 or 330) until the end of the
    // data, in any order; always 0.
    virtual WzResult readFromXrecord(WzDbDxfFiler* pFiler);
    virtual void writeToXrecord(WzDbDxfFiler* pFiler) const;

protected:
    WzLyLayerFilter();
    explicit WzLyLayerFilter(std::unique_ptr<WzLyLayerFilterImpl> pImpl);
    // The parent test shared by every kind but "All Used Layers".
    bool parentRejects(const WzDbLayerTableRecord* pLayer) const;

    std::unique_ptr<WzLyLayerFilterImpl> m_pImpl;
};
