// The layer filters: the expression filter and the three kinds that differ
// from it in a few answers.

#include "database/layerfilters/WzLyLayerFilter.h"

#include <algorithm>

#include "database/filing/WzDbFiler.h"
#include "database/layerfilters/WzLyGroupFilterImpl.h"
#include "database/layerfilters/WzLyInUseFilter.h"
#include "database/layerfilters/WzLyLayerFilterImpl.h"
#include "database/layerfilters/WzLyLayerGroup.h"
#include "database/layerfilters/WzLyRootFilter.h"
#include "database/registry/WzDbClassTable.h"
#include "database/symboltables/WzDbLayerTableRecord.h"

// Each class has a pair of lines that must agree on the class name given to them. For the
// expression filter and the layer group that name begins with AcLy, unlike the C++ class.
WZ_DB_DEFINE_MEMBERS(WzLyLayerFilter, WzRxObject, AcLyLayerFilter)
WZ_DB_DEFINE_CREATOR(AcLyLayerFilter, &WzLyLayerFilter::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzLyRootFilter, WzLyLayerFilter, WzLyRootFilter)
WZ_DB_DEFINE_CREATOR(WzLyRootFilter, &WzLyRootFilter::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzLyInUseFilter, WzLyLayerFilter, WzLyInUseFilter)
WZ_DB_DEFINE_CREATOR(WzLyInUseFilter, &WzLyInUseFilter::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzLyLayerGroup, WzLyLayerFilter, AcLyLayerGroup)
WZ_DB_DEFINE_CREATOR(AcLyLayerGroup, &WzLyLayerGroup::pseudoConstructor)

namespace
{
// Characters a filter name may not hold.
constexpr char16_t kLyRefusedNameChars[] = u"<>/\\\":;?*|,=`";

// The cast is unchecked. It holds for layer groups because their constructor passes a
// WzLyGroupFilterImpl to the base class; do not call it with the fields of another filter. A const
// unique_ptr still gives access to a mutable object, so the result can be changed even from a
// const method.
WzLyGroupFilterImpl& groupFieldsOf(const std::unique_ptr<WzLyLayerFilterImpl>& p)
{
    return static_cast<WzLyGroupFilterImpl&>(*p);
}
} // namespace

// ------------------------------------------------------------------ expression filter

WzLyLayerFilter::WzLyLayerFilter() : m_pImpl(std::make_unique<WzLyLayerFilterImpl>()) {}

// Lets a derived filter supply a larger set of fields, as the layer group does; the filter takes
// ownership of it.
WzLyLayerFilter::WzLyLayerFilter(std::unique_ptr<WzLyLayerFilterImpl> pImpl) : m_pImpl(std::move(pImpl)) {}

// Defined here because unique_ptr needs the complete type of the fields to delete them.
WzLyLayerFilter::~WzLyLayerFilter() = default;

WzRxObjectPtr WzLyLayerFilter::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzLyLayerFilter>::createObject());
}

WzString WzLyLayerFilter::filterName() const { return m_pImpl->m_filterName; }

// One refused character rejects the whole name and the old name stays: "A|B" returns false. An
// empty name is accepted.
bool WzLyLayerFilter::setFilterName(const WzString& name)
{
    const std::u16string_view text(name.chars(), std::size_t(name.getLength()));
    if (text.find_first_of(kLyRefusedNameChars) != std::u16string_view::npos) return false;
    m_pImpl->m_filterName = name;
    return true;
}

bool WzLyLayerFilter::allowsRename() const { return true; }

WzLyLayerFilter* WzLyLayerFilter::parentFilter() const { return m_pImpl->m_pParentFilter; }

const std::vector<WzLyLayerFilterPtr>& WzLyLayerFilter::nestedFilters() const { return m_pImpl->m_nestedFilters; }

// Links both ways: the child joins the end of the list and gets this filter as its parent, which
// parentRejects later follows upwards. A null child is ignored.
void WzLyLayerFilter::addNestedFilter(WzLyLayerFilter* pChild)
{
    if (!pChild) return;
    m_pImpl->m_nestedFilters.emplace_back(pChild);
    pChild->m_pImpl->m_pParentFilter = this;
}

// Compares by identity and removes the first matching entry; a filter that is not in the list
// changes nothing.
void WzLyLayerFilter::removeNestedFilter(WzLyLayerFilter* pChild)
{
    auto& nested = m_pImpl->m_nestedFilters;
    const auto it = std::find_if(nested.begin(), nested.end(), [&](const WzLyLayerFilterPtr& p) { return p.get() == pChild; });
    if (it != nested.end()) nested.erase(it);
}

// These are the answers of a plain expression filter; derived kinds override those that differ, as
// the in-use filter does for isBuiltIn and allowsDelete.
WzResult WzLyLayerFilter::refreshNested() { return eOk; }
bool WzLyLayerFilter::isBuiltIn() const { return false; }
bool WzLyLayerFilter::allowsNesting() const { return true; }
bool WzLyLayerFilter::allowsDelete() const { return true; }
bool WzLyLayerFilter::isProxyFilter() const { return false; }
bool WzLyLayerFilter::isIdList() const { return false; }

// Asks the parent through the virtual matchesLayer, which may ask its own parent in turn, so a
// layer has to pass the whole chain upwards. The climb ends at a filter without a parent or at one
// that does not ask, such as the in-use filter.
bool WzLyLayerFilter::parentRejects(const WzDbLayerTableRecord* pLayer) const
{
    const WzLyLayerFilter* pParent = m_pImpl->m_pParentFilter;
    if (!pParent) return false;
    // Nesting is not checked for cycles: a filter nested below itself would
    // ask its parents without end, so a chain this long is refused.
    constexpr int kMaxParentChain = 4096;
    // Counts the calls that are active on this thread, not the filters visited in total, so
    // queries on other threads do not add to it.
    static thread_local int chain = 0;
    if (chain >= kMaxParentChain) throw WzError(eInvalidInput);
    // The destructor lowers the count on a normal return and on an exception alike. Without it,
    // one refused chain would leave the count raised and later queries on the thread would fail
    // too.
    struct ChainStep
    {
        ChainStep() { ++chain; }
        ~ChainStep() { --chain; }
    } step;
    return !pParent->matchesLayer(pLayer);
}

bool WzLyLayerFilter::matchesLayer(const WzDbLayerTableRecord* pLayer) const
{
    if (parentRejects(pLayer)) return false;
    // No expression means no restriction of its own: what the parent lets through passes.
    if (!m_pImpl->m_pExpressionTree) return true;
    // The database is set by readFromXrecord. A filter that was not read from a record uses the
    // database of the layer.
    WzDbDatabase* pDb = m_pImpl->m_pFilterDatabase;
    if (!pDb && pLayer) pDb = pLayer->database();
    return m_pImpl->m_pExpressionTree->evaluate(pLayer, pDb);
}

WzString WzLyLayerFilter::expressionText() const { return m_pImpl->m_expressionText; }

WzResult WzLyLayerFilter::setExpressionText(const WzString& text)
{
    // An empty text has to be handled apart because the parser refuses it; here it removes the
    // expression, so the filter no longer restricts layers.
    if (text.isEmpty())
    {
        m_pImpl->m_pExpressionTree.reset();
        m_pImpl->m_expressionText = text;
        return eOk;
    }
    // The text is parsed into a new tree, and tree and text are replaced together only on success.
    // After a failure both keep their old values and still belong to each other.
    auto pTree = std::make_unique<WzLyBoolExpr>();
    const WzResult status = parseFilterExpression(text, pTree->andTerms());
    if (status != eOk) return status;
    m_pImpl->m_pExpressionTree = std::move(pTree);
    m_pImpl->m_expressionText = text;
    return eOk;
}

bool WzLyLayerFilter::isSameFilter(const WzLyLayerFilter* pOther) const { return pOther == this; }

// Reads the groups in whatever order they come. The number under 90 is read and dropped, and a
// name that setFilterName refuses leaves the present one in place.
WzResult WzLyLayerFilter::readFromXrecord(WzDbDxfFiler* pFiler)
{
    while (!pFiler->atEndOfSubclass())
    {
        switch (pFiler->nextGroupCode())
        {
        case 90:
            (void)pFiler->readInt32();
            break;
        case 300:
            (void)setFilterName(pFiler->readStringValue());
            break;
        case 301:
            // A text that does not parse leaves the expression as it was.
            (void)setExpressionText(pFiler->readStringValue());
            break;
        default:
            break;
        }
    }
    // Kept for matchesLayer, where relations on viewport values need a database.
    m_pImpl->m_pFilterDatabase = pFiler->database();
    return eOk;
}

// Uses the group codes that readFromXrecord understands: 300 for the name and 301 for the
// expression.
void WzLyLayerFilter::writeToXrecord(WzDbDxfFiler* pFiler) const
{
    pFiler->writeInt32(90, 1);
    pFiler->writeString(300, m_pImpl->m_filterName);
    pFiler->writeString(301, m_pImpl->m_expressionText);
}

// ------------------------------------------------------------------ "All"

WzLyRootFilter::WzLyRootFilter() { m_pImpl->m_filterName = WzString(u"All"); }

WzRxObjectPtr WzLyRootFilter::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzLyRootFilter>::createObject());
}

// ------------------------------------------------------------------ "All Used Layers"

WzLyInUseFilter::WzLyInUseFilter()
{
    // The name and expression are what filterName, expressionText and writeToXrecord give out;
    // matchesLayer of this class answers without evaluating the expression.
    m_pImpl->m_filterName = WzString(u"All Used Layers");
    (void)setExpressionText(WzString(u"USED == \"TRUE\""));
}

WzRxObjectPtr WzLyInUseFilter::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzLyInUseFilter>::createObject());
}

// A null layer does not pass.
bool WzLyInUseFilter::matchesLayer(const WzDbLayerTableRecord* pLayer) const
{
    return pLayer && pLayer->isInUse();
}

// ------------------------------------------------------------------ layer group

WzLyLayerGroup::WzLyLayerGroup() : WzLyLayerFilter(std::make_unique<WzLyGroupFilterImpl>()) {}

WzRxObjectPtr WzLyLayerGroup::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzLyLayerGroup>::createObject());
}

// A layer passes when the parent accepts it and its id is in the list, so an empty group matches
// nothing. The search is linear in the number of ids.
bool WzLyLayerGroup::matchesLayer(const WzDbLayerTableRecord* pLayer) const
{
    if (parentRejects(pLayer) || !pLayer) return false;
    const auto& ids = groupFieldsOf(m_pImpl).m_layerIdList;
    return std::find(ids.begin(), ids.end(), pLayer->objectId()) != ids.end();
}

// Each 330 group appends one layer id, so reading into a group that already has layers adds to
// them. No expression is read and no database is kept, since matchesLayer of a group uses neither.
WzResult WzLyLayerGroup::readFromXrecord(WzDbDxfFiler* pFiler)
{
    while (!pFiler->atEndOfSubclass())
    {
        switch (pFiler->nextGroupCode())
        {
        case 90:
            (void)pFiler->readInt32();
            break;
        case 300:
            (void)setFilterName(pFiler->readStringValue());
            break;
        case 330:
            addLayerId(pFiler->readObjectId());
            break;
        default:
            break;
        }
    }
    return eOk;
}

// Writes one 330 group per entry in list order, so order and duplicates come back when the record
// is read.
void WzLyLayerGroup::writeToXrecord(WzDbDxfFiler* pFiler) const
{
    pFiler->writeInt32(90, 1);
    pFiler->writeString(300, m_pImpl->m_filterName);
    for (const WzDbObjectId& id : groupFieldsOf(m_pImpl).m_layerIdList)
        pFiler->writeObjectId(330, id);
}

void WzLyLayerGroup::addLayerId(const WzDbObjectId& id) { groupFieldsOf(m_pImpl).m_layerIdList.push_back(id); }

// Removes the first occurrence only. With the ids 1, 2, 1, removing 1 leaves 2, 1, and the layer
// still matches until a second call. False means the id was not in the list.
bool WzLyLayerGroup::removeLayerId(const WzDbObjectId& id)
{
    auto& ids = groupFieldsOf(m_pImpl).m_layerIdList;
    const auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end()) return false;
    ids.erase(it);
    return true;
}

// Refers to the live list: adding or removing a layer changes it and can invalidate iterators the
// caller holds.
const std::vector<WzDbObjectId>& WzLyLayerGroup::layerIdList() const
{
    return static_cast<const WzLyGroupFilterImpl&>(*m_pImpl).m_layerIdList;
}
