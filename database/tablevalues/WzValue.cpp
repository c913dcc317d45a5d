/*
 * Keeps a value as two parts in an owned implementation object: a data type and a variant with the
 * content. The setters store the content and then mark its data type; the typed getters answer
 * only when both parts agree. Formatting is passed to the implementation, and the calls that use
 * the value's own format also keep the resulting text for lastFormattedText().
 */
#include "database/tablevalues/WzValue.h"

#include "database/registry/WzDbClassTable.h"
#include "database/tablevalues/WzValueImpl.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/values/WzDbObjectId.h"

WZ_DB_DEFINE_MEMBERS(WzValue, WzRxObject, WzValue)
WZ_DB_DEFINE_CREATOR(WzValue, &WzValue::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzFieldValue, WzValue, WzFieldValue)
WZ_DB_DEFINE_CREATOR(WzFieldValue, &WzFieldValue::pseudoConstructor)

WzValue::WzValue() : m_pImpl(new WzValueImpl) {}

// A copy gets its own implementation object, because the destructor of each value deletes the one
// it points to.
WzValue::WzValue(const WzValue& source) : WzRxObject(), m_pImpl(new WzValueImpl)
{
    m_pImpl->copyFrom(*source.m_pImpl);
}

// The default constructor runs first because the setters need the implementation object. Once it
// has finished, an exception from the setter still runs the destructor, so the object is freed.
WzValue::WzValue(const WzString& value) : WzValue() { setString(value); }
WzValue::WzValue(std::int32_t value) : WzValue() { setLong(value); }
WzValue::WzValue(double value) : WzValue() { setDouble(value); }
WzValue::WzValue(const WzDbObjectId& id) : WzValue() { setObjectId(id); }
WzValue::WzValue(double x, double y, double z) : WzValue() { setPoint3d(x, y, z); }

WzValue::~WzValue()
{
    delete m_pImpl;
}

WzValue& WzValue::operator=(const WzValue& source)
{
    set(source);
    return *this;
}

WzValue& WzValue::operator=(double value)
{
    setDouble(value);
    return *this;
}

WzValue& WzValue::operator=(const WzDbObjectId& id)
{
    setObjectId(id);
    return *this;
}

WzRxObjectPtr WzValue::pseudoConstructor()
{
    return WzRxObjectImpl<WzValue>::createObject();
}

std::int32_t WzValue::dataType() const noexcept { return m_pImpl->m_dataType; }
bool WzValue::isValid() const noexcept { return m_pImpl->m_dataType != kDataUnknown; }
// Only the data type changes; the variant keeps its content. A value that held the number 5 is
// then invalid and longValue() gives 0, although the 5 is still stored.
void WzValue::resetDataType() noexcept { m_pImpl->m_dataType = kDataUnknown; }
std::int32_t WzValue::unitType() const noexcept { return m_pImpl->m_unitType; }
void WzValue::setUnitType(std::int32_t unitType) noexcept { m_pImpl->m_unitType = unitType; }
const WzString& WzValue::formatString() const noexcept { return m_pImpl->m_format; }
std::int32_t WzValue::valueFlags() const noexcept { return m_pImpl->m_valueFlags; }
const WzString& WzValue::lastFormattedText() const noexcept { return m_pImpl->m_formattedText; }

void WzValue::setFormatString(const WzString& format)
{
    m_pImpl->m_format = format;
    // The flag is set for an empty format too: flags 0x2 become 0x6 either way.
    m_pImpl->m_valueFlags |= kFlagFormatSet;
}

bool WzValue::getString(WzString& value) const
{
    if (m_pImpl->m_dataType != kDataString || m_pImpl->kind() != WzVariant::kString) return false;
    value = m_pImpl->asString();
    return true;
}

bool WzValue::getLong(std::int32_t& value) const
{
    if (m_pImpl->m_dataType != kDataLong || m_pImpl->kind() != WzVariant::kInt32) return false;
    value = m_pImpl->asInt32();
    return true;
}

bool WzValue::getPoint3d(double& x, double& y, double& z) const
{
    // A 2D point is refused here, since its data type is 16 and not 32; no z is made up for it.
    if (m_pImpl->m_dataType != kDataPoint3d || m_pImpl->kind() != WzFieldVariant::kPoint3d) return false;
    const WzGePoint3d& p = m_pImpl->asPoint3d();
    x = p.x;
    y = p.y;
    z = p.z;
    return true;
}

bool WzValue::getPoint3d(WzGePoint3d& point) const
{
    // The point's own members serve as the outputs, so on false the caller's point keeps its
    // coordinates.
    return getPoint3d(point.x, point.y, point.z);
}

bool WzValue::getObjectId(WzDbObjectId& id) const
{
    if (m_pImpl->m_dataType != kDataObjectId || m_pImpl->kind() != WzFieldVariant::kObjectId) return false;
    id = m_pImpl->asObjectId();
    return true;
}

WzString WzValue::stringValue() const
{
    WzString s;
    // The result can be ignored: on failure the string is left as it was constructed, empty.
    getString(s);
    return s;
}

WzDbObjectId WzValue::objectIdValue() const
{
    WzDbObjectId id;
    getObjectId(id);
    return id;
}

// The content when data type and variant kind agree; 0 otherwise, since the
// two can be set apart by the readers.
std::int32_t WzValue::longValue() const
{
    std::int32_t v = 0;
    getLong(v);
    return v;
}

double WzValue::doubleValue() const
{
    // A stored 0.0 and a mismatch give the same result; dataType() helps a caller who must tell
    // them apart.
    if (m_pImpl->m_dataType != kDataDouble || m_pImpl->kind() != WzVariant::kDouble) return 0.0;
    return m_pImpl->asDouble();
}

std::int64_t WzValue::dateValue() const
{
    // Dates are kept as 64-bit seconds since 1970, so 0 is also a real date, the start of 1970.
    if (m_pImpl->m_dataType != kDataDate || m_pImpl->kind() != WzVariant::kInt64) return 0;
    return m_pImpl->asInt64();
}

namespace
{
namespace value_object1
{
// The last step of the setters, run once the variant has taken the content. Flags 0x3 become 0x2:
// only the no-content bit goes, and a format flag stays. It returns true so that a setter can end
// with this call.
bool markContent(WzValueImpl* p, std::int32_t dataType)
{
    p->m_dataType = dataType;
    p->m_valueFlags &= ~WzValue::kFlagNoContent;
    return true;
}
} // namespace value_object1
} // namespace

bool WzValue::setString(const WzString& value)
{
    using namespace value_object1;
    m_pImpl->setString(value);
    return markContent(m_pImpl, kDataString);
}

bool WzValue::setLong(std::int32_t value)
{
    using namespace value_object1;
    m_pImpl->setInt32(value);
    return markContent(m_pImpl, kDataLong);
}

bool WzValue::setDouble(double value)
{
    using namespace value_object1;
    m_pImpl->setDouble(value);
    return markContent(m_pImpl, kDataDouble);
}

bool WzValue::setDate(std::int64_t secondsSince1970)
{
    using namespace value_object1;
    m_pImpl->setInt64(secondsSince1970);
    return markContent(m_pImpl, kDataDate);
}

bool WzValue::setPoint2d(double x, double y)
{
    using namespace value_object1;
    m_pImpl->setPoint2d(WzGePoint2d(x, y));
    return markContent(m_pImpl, kDataPoint2d);
}

bool WzValue::setPoint3d(double x, double y, double z)
{
    using namespace value_object1;
    m_pImpl->setPoint3d(WzGePoint3d(x, y, z));
    return markContent(m_pImpl, kDataPoint3d);
}

bool WzValue::setPoint3d(const WzGePoint3d& point)
{
    using namespace value_object1;
    return setPoint3d(point.x, point.y, point.z);
}

bool WzValue::setObjectId(const WzDbObjectId& id)
{
    using namespace value_object1;
    m_pImpl->setObjectId(id);
    return markContent(m_pImpl, kDataObjectId);
}

void WzValue::set(const WzValue& source)
{
    using namespace value_object1;
    // No markContent here: the data type is left to copyFrom, the same call the copy constructor
    // relies on.
    m_pImpl->copyFrom(*source.m_pImpl);
}

WzString WzValue::format(const WzString& format, std::int32_t options, WzDbDatabase* pDb) const
{
    using namespace value_object1;
    WzString text;
    // Text the formatter may have written before failing is dropped. The text kept in the value is
    // not touched by this overload.
    if (!m_pImpl->formatTo(format, text, options, pDb)) return WzString();
    return text;
}

WzString WzValue::formattedText(WzDbDatabase* pDb)
{
    using namespace value_object1;
    // Cleared before formatting, so that if the formatter throws, lastFormattedText() does not
    // return the text of an earlier call.
    m_pImpl->m_formattedText = WzString();
    WzString text;
    // A format that fails gives empty text, as the format passed in does.
    if (!m_pImpl->formatTo(m_pImpl->m_format, text, 0, pDb)) text = WzString();
    m_pImpl->m_formattedText = text;
    return text;
}

WzString WzValue::format(std::int32_t options, WzDbDatabase* pDb)
{
    using namespace value_object1;
    m_pImpl->m_formattedText = WzString();
    // An editing request for a double without its own format uses %lu2; other cases use the own
    // format, even an empty one. Options are tested by bit, so 0x6 (editing with full precision)
    // also counts as editing. The three-argument calls pick the const overload, which gives empty
    // text on failure, so there is no recursion.
    if ((options & kFormatEditing) && m_pImpl->m_format.isEmpty() && m_pImpl->m_dataType == kDataDouble)
        m_pImpl->m_formattedText = format(WzString(u"%lu2"), options, pDb);
    else
        m_pImpl->m_formattedText = format(m_pImpl->m_format, options, pDb);
    return m_pImpl->m_formattedText;
}

WzFieldValue::WzFieldValue(const WzGePoint3d& point) : WzValue(point.x, point.y, point.z) {}

WzRxObjectPtr WzFieldValue::pseudoConstructor()
{
    using namespace value_object1;
    return WzRxObjectImpl<WzFieldValue>::createObject();
}

bool WzFieldValue::format(const WzString& format, WzString& text, WzDbDatabase* pDb) const
{
    using namespace value_object1;
    // The caller's text goes straight to the formatter and is not emptied here on failure, so the
    // returned flag must be checked before the text is used.
    return impl()->formatTo(format, text, 0, pDb);
}
