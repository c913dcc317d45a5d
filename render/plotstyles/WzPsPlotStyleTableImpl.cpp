/*
 * Keeps the styles of one table in three views: the order of adding, the by-position list that an
 * index reads, and a map by case-folded localized name. Adding a style feeds these views, and
 * setAciTable later replaces the by-position list alone, finding its entries through the map, so
 * the styles must be added before it runs. A style lookup that misses answers null, while a
 * lineweight index past the list throws.
 */
#include "render/plotstyles/WzPsPlotStyleTableImpl.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"

namespace
{
// Millimetres of a new table, in file order.
constexpr double kPsDefaultLineweights[27] = {0.0,  0.05, 0.09, 0.1, 0.13, 0.15, 0.18, 0.2,  0.25,
                                              0.3,  0.35, 0.4,  0.45, 0.5, 0.53, 0.6,  0.65, 0.7,
                                              0.8,  0.9,  1.0,  1.06, 1.2, 1.4,  1.58, 2.0,  2.11};
} // namespace

WzSmartPtr<WzPsPlotStyleImpl> WzPsPlotStyleImpl::create()
{
    return WzRxObjectImpl<WzPsPlotStyleImpl>::createObject();
}

WzPsPlotStyleTableImpl::WzPsPlotStyleTableImpl()
    : m_lineweights(std::begin(kPsDefaultLineweights), std::end(kPsDefaultLineweights))
{
}

std::u16string WzPsPlotStyleTableImpl::foldKey(const WzString& name)
{
    const std::int32_t n = name.getLength();
    if (n <= 0) return std::u16string();
    // Case folding can lengthen a name (a sharp s becomes ss), so the buffer has three units for
    // each input unit and a few spare.
    std::u16string out(std::size_t(n) * 3 + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t len = u_strFoldCase(reinterpret_cast<UChar*>(out.data()), std::int32_t(out.size()),
                                           reinterpret_cast<const UChar*>(name.chars()), n, U_FOLD_CASE_DEFAULT,
                                           &status);
    // A name that cannot be folded is its own key, so the same spelling still finds it.
    if (U_FAILURE(status)) return std::u16string(name.chars(), std::size_t(n));
    out.resize(std::size_t(len));
    return out;
}

WzPsPlotStylePtr WzPsPlotStyleTableImpl::plotStyleAt(std::int32_t index) const
{
    if (index < 0 || std::size_t(index) >= m_aciStyles.size()) return WzPsPlotStylePtr();
    return WzPsPlotStylePtr(m_aciStyles[std::size_t(index)].get());
}

WzPsPlotStylePtr WzPsPlotStyleTableImpl::plotStyleNamed(const WzString& name) const
{
    return WzPsPlotStylePtr(findPlotStyle(name).get());
}

double WzPsPlotStyleTableImpl::lineweightAt(std::uint32_t index) const
{
    if (index >= m_lineweights.size()) throw WzError_InvalidIndex();
    return m_lineweights[index];
}

void WzPsPlotStyleTableImpl::setLineweightAt(double value, std::uint32_t index)
{
    if (index >= m_lineweights.size()) throw WzError_InvalidIndex();
    m_lineweights[index] = value;
}

WzPsPlotStyleTableImpl::StylePtr WzPsPlotStyleTableImpl::findPlotStyle(const WzString& name) const
{
    const auto it = m_byName.find(foldKey(name));
    return it == m_byName.end() ? StylePtr() : it->second;
}

void WzPsPlotStyleTableImpl::addPlotStyle(const StylePtr& pStyle)
{
    if (!pStyle) return;
    // emplace keeps the first style of a key: a later one differing only in case is listed but not
    // found by name. The key is taken now, so the localized name must be set before the add.
    m_byName.emplace(foldKey(pStyle->localizedName()), pStyle);
    m_allStyles.push_back(pStyle);
    m_aciStyles.push_back(pStyle);
}

WzPsPlotStyleTableImpl::StylePtr WzPsPlotStyleTableImpl::addNewPlotStyle(const WzString& name)
{
    StylePtr pStyle = WzPsPlotStyleImpl::create();
    WzString given = name;
    if (given.isEmpty())
    {
        const std::string text = "Style " + std::to_string(plotStyleCount());
        given = WzString(std::u16string(text.begin(), text.end()).c_str());
    }
    pStyle->setName(given);
    pStyle->setLocalizedName(given);
    addPlotStyle(pStyle);
    return pStyle;
}

void WzPsPlotStyleTableImpl::setAciTable(const std::vector<WzString>& names)
{
    if (names.empty())
    {
        m_aciStyles = m_allStyles;
        return;
    }
    // Built aside, so that one unknown name brings back the order of adding instead of a partly
    // filled list. A name may repeat, which puts the same style at several positions.
    std::vector<StylePtr> list(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        list[i] = findPlotStyle(names[i]);
        if (!list[i])
        {
            m_aciStyles = m_allStyles;
            return;
        }
    }
    m_aciStyles = std::move(list);
}
