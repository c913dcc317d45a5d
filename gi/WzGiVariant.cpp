/*
 * Gives a variant its value semantics: a type tag beside a WzVariant that holds the plain value
 * or, for colours and tables, a container object. Setters store the value before the tag and
 * getters check the tag before reading, so the unchecked casts to the containers rest on a correct
 * tag. Copying and element setting call each other, assignAt for a value and setElementAt for a
 * table entry, with a depth count that ends the recursion. A table pairs an array in insertion
 * order with a name index, and append keeps the two in step.
 */
#include "gi/WzGiVariant.h"

#include "runtime/errors/WzError.h"

namespace
{
// The cast is unchecked, so the caller must already know that the tag is kTable. The pointer is
// borrowed and lasts as long as the variant holds this container.
WzGiVariantTableContainer* tableOf(const WzVariant& value)
{
    return static_cast<WzGiVariantTableContainer*>(value.asObject().get());
}

WzGiVariantColorContainer* colorOf(const WzVariant& value)
{
    return static_cast<WzGiVariantColorContainer*>(value.asObject().get());
}

// Built directly rather than through the class descriptor, so internal copies do not depend on the
// class being registered.
WzGiVariantPtr newVariant()
{
    return WzRxObjectImpl<WzGiVariant>::createObject();
}


// A new variant through the class descriptor, then set.
template <class F>
WzGiVariantPtr createRegisteredVariant(F&& set)
{
    WzGiVariantPtr p = createInstance<WzGiVariant>();
    set(*p);
    return p;
}
}  // namespace

std::int32_t WzGiVariantTableContainer::indexOf(const WzString& name) const
{
    // The key is built from the bare character pointer, which ends it at the first NUL. append has
    // to build its keys in the same way or lookups would miss.
    const auto it = m_index.find(std::u16string(name.chars()));
    return it == m_index.end() ? -1 : std::int32_t(it->second);
}

void WzGiVariantTableContainer::append(const WzString& name, const WzGiVariantPtr& value)
{
    // The current length is the position the element is about to take: the third name added gets
    // 2. A name already in the table leaves the old element as it is.
    const auto [it, added] = m_index.emplace(std::u16string(name.chars()), m_elements.length());
    if (!added) return;
    WzGiVariantTableElem elem;
    elem.m_name = name;
    elem.m_value = value;
    try
    {
        m_elements.append(elem);
    }
    catch (...)
    {
        // Without this the index would keep a position the array never received, and a later
        // lookup would read past its end.
        m_index.erase(it);
        throw;
    }
}

void WzGiVariant::requireType(VariantType type) const
{
    // Types are not converted into each other: asDouble on a variant filled by setInt throws.
    if (m_type != type) throw WzError_InvalidVariantType();
}

void WzGiVariant::setBool(bool value)
{
    m_value.setBool(value);
    m_type = kBoolean;
}

void WzGiVariant::setInt(std::int32_t value)
{
    m_value.setInt32(value);
    m_type = kInt;
}

void WzGiVariant::setDouble(double value)
{
    m_value.setDouble(value);
    m_type = kDouble;
}

void WzGiVariant::setString(const WzString& value)
{
    const WzString copy(value);  // the value may be this variant's own string
    m_value.setString(copy);
    m_type = kString;
}

void WzGiVariant::setColor(const WzCmEntityColor& color)
{
    // Made before anything changes, so a failure leaves the old value.
    WzSmartPtr<WzGiVariantColorContainer> pBox = WzRxObjectImpl<WzGiVariantColorContainer>::createObject();
    pBox->m_color = color;
    // Each call installs a new container, so a reference from asColor must not be kept across a
    // set. Passing this variant's own colour works, because it was copied into the new container
    // first.
    m_value.setObject(pBox.get());
    m_type = kColor;
}

bool WzGiVariant::asBool() const
{
    requireType(kBoolean);
    return m_value.asBool();
}

std::int32_t WzGiVariant::asInt() const
{
    requireType(kInt);
    return m_value.asInt32();
}

double WzGiVariant::asDouble() const
{
    requireType(kDouble);
    return m_value.asDouble();
}

const WzCmEntityColor& WzGiVariant::asColor() const
{
    requireType(kColor);
    return colorOf(m_value)->m_color;
}

WzString WzGiVariant::asString() const
{
    requireType(kString);
    return m_value.asString();
}

std::int32_t WzGiVariant::tableSize() const
{
    requireType(kTable);
    return std::int32_t(tableOf(m_value)->m_elements.length());
}

const WzGiVariant* WzGiVariant::findElement(const WzString& name) const
{
    requireType(kTable);
    const WzGiVariantTableContainer* pTable = tableOf(m_value);
    const std::int32_t i = pTable->indexOf(name);
    return i < 0 ? nullptr : pTable->m_elements[std::uint32_t(i)].m_value.get();
}

const WzGiVariant* WzGiVariant::elementAt(std::int32_t index, WzString& name) const
{
    requireType(kTable);
    // Tested before the cast below, which would turn -1 into 4294967295 and report it as merely
    // past the end.
    if (index < 0) throw WzError_InvalidIndex();
    const WzArray<WzGiVariantTableElem>& elements = tableOf(m_value)->m_elements;
    if (std::uint32_t(index) >= elements.length()) return nullptr;
    name = elements[std::uint32_t(index)].m_name;
    return elements[std::uint32_t(index)].m_value.get();
}

void WzGiVariant::setElement(const WzString& name, const WzGiVariant& value)
{
    setElementAt(name, value, 0);
}

void WzGiVariant::setElementAt(const WzString& name, const WzGiVariant& value, int depth)
{
    // The value is copied first: it may be this variant or lie inside it.
    WzGiVariantPtr pCopy = newVariant();
    // For a table t of {x: 1}, setting element "self" to t copies {x: 1} first and then appends
    // it, giving {x: 1, self: {x: 1}}; the new element does not contain itself.
    pCopy->assignAt(value, depth + 1);
    // The name may lie in storage that is replaced or grown below, so a copy is used from here on.
    const WzString key(name);
    if (m_type != kTable)
    {
        WzSmartPtr<WzGiVariantTableContainer> pTable = WzRxObjectImpl<WzGiVariantTableContainer>::createObject();
        m_value.setObject(pTable.get());
        m_type = kTable;
    }
    WzGiVariantTableContainer* pTable = tableOf(m_value);
    const std::int32_t i = pTable->indexOf(key);
    // Updating in place keeps pointers from findElement and elementAt on the live element. The new
    // contents are the copy made above, not the caller's value, which may already have changed.
    if (i >= 0)
    {
        // The element keeps its value object; only the contents change.
        pTable->m_elements[std::uint32_t(i)].m_value->assignAt(*pCopy, depth + 1);
        return;
    }
    pTable->append(key, pCopy);
}

void WzGiVariant::assign(const WzGiVariant& other)
{
    assignAt(other, 0);
}

void WzGiVariant::assignAt(const WzGiVariant& other, int depth)
{
    if (&other == this) return;
    switch (other.m_type)
    {
    case kBoolean: setBool(other.m_value.asBool()); return;
    case kInt: setInt(other.m_value.asInt32()); return;
    case kDouble: setDouble(other.m_value.asDouble()); return;
    case kString: setString(other.m_value.asString()); return;
    case kColor: setColor(colorOf(other.m_value)->m_color); return;
    case kTable:
    {
        // Built aside and swapped in: the source may lie inside this variant.
        const WzArray<WzGiVariantTableElem> source = tableOf(other.m_value)->m_elements;
        // The outermost table is at depth 0 and each nested one a level deeper, so a table met at
        // depth 64 is dropped. It comes out as undefined, and so does an empty table; the siblings
        // around it are still copied.
        if (source.isEmpty() || depth >= kMaxNesting) break;
        WzGiVariantPtr pCopy = newVariant();
        for (std::uint32_t i = 0; i < source.length(); ++i)
            pCopy->setElementAt(source[i].m_name, *source[i].m_value, depth);
        // Until here this variant still has its old value, so an error while copying the elements
        // changes nothing. The temporary goes away on return and leaves the container to this
        // variant.
        m_value = pCopy->m_value;
        m_type = kTable;
        return;
    }
    default: break;
    }
    // Reached for an undefined source as well as for the tables dropped above.
    m_value.setKind(WzVariant::kVoid);
    m_type = kUndefined;
}

bool WzGiVariant::isEqualTo(const WzGiVariant* pOther) const
{
    return pOther && isEqualAt(*pOther, 0);
}

bool WzGiVariant::isEqualAt(const WzGiVariant& other, int depth) const
{
    if (m_type != other.m_type) return false;
    switch (m_type)
    {
    case kUndefined: return true;
    case kBoolean: return m_value.asBool() == other.m_value.asBool();
    case kInt: return m_value.asInt32() == other.m_value.asInt32();
    // An exact comparison without tolerance. A NaN differs from itself, so a variant holding one
    // is not equal even to itself.
    case kDouble: return m_value.asDouble() == other.m_value.asDouble();
    case kColor: return colorOf(m_value)->m_color.color() == colorOf(other.m_value)->m_color.color();
    case kString: return m_value.asString().compare(other.m_value.asString()) == 0;
    case kTable:
    {
        if (depth >= kMaxNesting) return false;
        const WzArray<WzGiVariantTableElem>& mine = tableOf(m_value)->m_elements;
        const WzGiVariantTableContainer* pTheirs = tableOf(other.m_value);
        const WzArray<WzGiVariantTableElem>& theirs = pTheirs->m_elements;
        // Names are unique within a table, so equal counts plus a match for each of mine prove
        // both sets the same. The order of insertion does not count.
        if (mine.length() != theirs.length()) return false;
        for (std::uint32_t i = 0; i < mine.length(); ++i)
        {
            const std::int32_t j = pTheirs->indexOf(mine[i].m_name);
            if (j < 0 || !mine[i].m_value->isEqualAt(*theirs[std::uint32_t(j)].m_value, depth + 1)) return false;
        }
        return true;
    }
    default: return false;
    }
}

void WzGiVariant::copyContentsFrom(const WzRxObject* pSource)
{
    // Both checks come before the assignment, so a refused source leaves the value untouched.
    if (!pSource) throw WzError(eNullObjectPointer);
    const auto* pOther = dynamic_cast<const WzGiVariant*>(pSource);
    if (!pOther) throw WzError(eWrongObjectType);
    assign(*pOther);
}

WzGiVariantPtr WzGiVariant::createBool(bool value)
{
    return createRegisteredVariant([&](WzGiVariant& v) { v.setBool(value); });
}

WzGiVariantPtr WzGiVariant::createInt(std::int32_t value)
{
    return createRegisteredVariant([&](WzGiVariant& v) { v.setInt(value); });
}

WzGiVariantPtr WzGiVariant::createDouble(double value)
{
    return createRegisteredVariant([&](WzGiVariant& v) { v.setDouble(value); });
}

WzGiVariantPtr WzGiVariant::createColor(const WzCmEntityColor& color)
{
    return createRegisteredVariant([&](WzGiVariant& v) { v.setColor(color); });
}

WzGiVariantPtr WzGiVariant::createString(const WzString& value)
{
    return createRegisteredVariant([&](WzGiVariant& v) { v.setString(value); });
}

WzGiVariantPtr WzGiVariant::createCopy(const WzGiVariant& other)
{
    return createRegisteredVariant([&](WzGiVariant& v) { v.assign(other); });
}
