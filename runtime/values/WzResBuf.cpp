/*
 * Holds one tagged value in an 8-byte cell whose meaning follows from the type code, and links
 * such buffers into chains. The code selects a value kind from the range table, kind and code
 * select a storage form, and setTypeCode destroys and rebuilds the cell when that form changes.
 * The typed getters and setters test kind or code before touching the cell, so the code has to be
 * set first. Points and colours live on the heap behind a pointer in the cell; the other forms sit
 * in it directly.
 */
#include "runtime/values/WzResBuf.h"

#include <array>

#include "runtime/values/WzCmColor.h"

#include <cstring>
#include <new>

WZ_RX_DEFINE_MEMBERS_CONS(WzResBuf, WzRxObject, rxCreateCounted<WzResBuf>)

namespace {

// These types are built inside the cell itself, so each must fit its 8 bytes.
static_assert(sizeof(WzString) <= 8 && sizeof(WzRxObjectPtr) <= 8 && sizeof(WzArray<std::uint8_t>) <= 8);

// Value kinds by group-code range; codes outside every range have kind 0.
struct CodeRange { std::int32_t first, last; std::int8_t kind; };
// Code 70 lies in 60 to 79 and so has kind 5. The kind numbers are matched as literals by
// storageOf and the accessors, so they cannot be renumbered here alone.
constexpr CodeRange kCodeKinds[] = {
    {-6, -5, 0}, {-4, -4, 2}, {-3, -3, 0}, {-2, -2, 15}, {-1, -1, 14},
    {0, 4, 2}, {5, 5, 12}, {6, 8, 1}, {9, 9, 2}, {10, 19, 9}, {20, 49, 7}, {50, 59, 8},
    {60, 79, 5}, {80, 89, 0}, {90, 99, 6}, {100, 102, 2}, {103, 104, 0}, {105, 105, 12},
    {106, 109, 0}, {110, 119, 9}, {120, 149, 7}, {150, 159, 0}, {160, 169, 18}, {170, 179, 5},
    {180, 209, 0}, {210, 219, 9}, {220, 220, 7}, {221, 223, 9}, {224, 229, 0}, {230, 230, 7},
    {231, 233, 9}, {234, 269, 0}, {270, 279, 5}, {280, 289, 4}, {290, 299, 3}, {300, 309, 2},
    {310, 319, 10}, {320, 329, 13}, {330, 339, 14}, {340, 349, 15}, {350, 359, 16},
    {360, 369, 17}, {370, 389, 5}, {390, 399, 13}, {400, 409, 5}, {410, 419, 2}, {420, 429, 6},
    {430, 439, 2}, {440, 459, 6}, {460, 469, 7}, {470, 479, 2},
    {999, 1002, 2}, {1003, 1003, 11}, {1004, 1004, 10}, {1005, 1005, 12}, {1006, 1009, 0},
    {1010, 1013, 9}, {1014, 1019, 0}, {1020, 1023, 7}, {1024, 1029, 0}, {1030, 1033, 7},
    {1034, 1039, 0}, {1040, 1042, 7}, {1043, 1069, 0}, {1070, 1070, 5}, {1071, 1071, 6},
    {5000, 5000, 0}, {5001, 5001, 7}, {5002, 5002, 9}, {5003, 5003, 5}, {5004, 5004, 8},
    {5005, 5005, 2}, {5006, 5006, 15}, {5007, 5007, 0}, {5008, 5008, 8}, {5009, 5009, 9},
    {5010, 5010, 6}, {5011, 5019, 0}, {5020, 5020, 2},
};

bool isStringKind(int kind) { return kind == 1 || kind == 2 || kind == 11 || kind == 12; }
bool isReferenceKind(int kind) { return kind >= 13 && kind <= 17; }
// These codes share kinds 14 and 15 with the ranges 330 to 349, whose cells hold handles and not
// stub pointers, so they are recognised by code.
bool isEntityNameCode(std::int32_t code) { return code == -1 || code == -2 || code == 5006; }

struct Point { double x, y, z; };

// Views the cell as the object living in it. T has to match the storage form of the current code;
// nothing verifies that here.
template <class T>
T& cellAt(unsigned char* p) { return *std::launder(reinterpret_cast<T*>(p)); }
template <class T>
const T& cellAt(const unsigned char* p) { return *std::launder(reinterpret_cast<const T*>(p)); }

int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

} // namespace

WzError_InvalidResBuf::WzError_InvalidResBuf() : WzError(eInvalidResBuf) {}

namespace {

// The ranges above as three byte tables, one lookup per code: -6 to 479, 999
// to 1071 and 5000 to 5020; a code outside them has no value.
template <std::int32_t First, std::int32_t Last>
struct KindTable
{
    std::int8_t kinds[Last - First + 1] = {};
    constexpr KindTable()
    {
        for (const CodeRange& r : kCodeKinds)
            for (std::int32_t c = r.first; c <= r.last; ++c)
                if (c >= First && c <= Last)
                    kinds[c - First] = r.kind;
    }
    constexpr int at(int code) const { return kinds[code - First]; }
};

constexpr KindTable<-6, 479> kCommonKinds;
constexpr KindTable<999, 1071> kXDataKinds;
constexpr KindTable<5000, 5020> kResultKinds;

} // namespace

int dxfValueTypeOfGroupCode(int groupCode) noexcept
{
    // The limits repeat the template arguments of the three tables, whose lookup has no bounds
    // check, and must be changed together with them.
    if (groupCode >= -6 && groupCode <= 479)
        return kCommonKinds.at(groupCode);
    if (groupCode >= 999 && groupCode <= 1071)
        return kXDataKinds.at(groupCode);
    if (groupCode >= 5000 && groupCode <= 5020)
        return kResultKinds.at(groupCode);
    return 0;
}

WzString handleToHexText(std::uint64_t handle)
{
    char16_t digits[17];
    int n = 16;
    digits[n] = 0;
    // Digits are written from the end backwards, and the body runs once even for 0, which gives
    // "0". Sixteen digits and the terminator fill the array exactly.
    do
    {
        digits[--n] = u"0123456789ABCDEF"[handle & 0xF];
        handle >>= 4;
    } while (handle != 0);
    return WzString(digits + n);
}

// Text that is empty, holds a non-hexadecimal character or is too long yields 0, the same as a
// written zero. Blanks are skipped in front only, so "1F " also gives 0.
std::uint64_t hexTextToHandle(const WzString& text)
{
    const char16_t* p = text.chars();
    while (*p == u' ' || *p == u'\t')
        ++p;
    std::uint64_t value = 0;
    int significant = 0;
    for (; *p; ++p)
    {
        const int d = hexDigit(*p);
        if (d < 0)
            return 0;
        // Leading zeros do not count toward the limit: "00A" has one significant digit and gives
        // 10.
        if (value != 0 || d != 0)
            ++significant;
        if (significant > 16)
            return 0;  // would not fit in 64 bits
        value = (value << 4) | static_cast<std::uint64_t>(d);
    }
    return value;
}

WzResBuf::WzResBuf()
{
    std::memset(m_value, 0, sizeof(m_value));
}

WzResBuf::~WzResBuf()
{
    destroyValue(storageOf(m_code));
    // Free the part of the chain that only this buffer holds in a loop, so a
    // long chain does not recurse; a part shared with another holder stays.
    WzResBufPtr p = std::move(m_pNext);
    while (p && p->referenceCount() == 1)
    {
        // Taking the successor out before p releases its buffer lets that buffer die with an empty
        // link, so its own destructor finds no chain to walk and the stack depth stays constant.
        WzResBufPtr following = std::move(p->m_pNext);
        p = std::move(following);
    }
}

WzResBuf::Storage WzResBuf::storageOf(std::int32_t code) noexcept
{
    // The codes -6 to 479, which nearly every reader uses, by table; the
    // same rules as below.
    static constexpr auto kCommonStorage = [] {
        // Entry c + 6 belongs to code c, since the table starts at -6. The conditions restate
        // those after the lookup, so a new rule has to be added in both places.
        std::array<Storage, 479 + 6 + 1> t{};
        for (int c = -6; c <= 479; ++c)
        {
            const int k = kCommonKinds.at(c);
            t[std::size_t(c + 6)] = (c == -1 || c == -2)                          ? Storage::kEntityName
                                    : (k == 1 || k == 2 || k == 11 || k == 12) ? Storage::kString
                                    : k == 9                                   ? Storage::kPoint
                                    : k == 10                                  ? Storage::kBinary
                                                                               : Storage::kPlain;
        }
        return t;
    }();
    if (code >= -6 && code <= 479) return kCommonStorage[std::size_t(code + 6)];
    // Codes that need their own storage are tested before the kind, which does not distinguish
    // them: 5006 would otherwise be plain because of its kind 15.
    if (isEntityNameCode(code))
        return Storage::kEntityName;
    if (code == kRtSelectionSet || code == kRtObject)
        return Storage::kObject;
    if (code == kRtColor)
        return Storage::kColor;
    const int k = dxfValueTypeOfGroupCode(code);
    if (isStringKind(k))
        return Storage::kString;
    if (k == 9)
        return Storage::kPoint;
    if (k == 10)
        return Storage::kBinary;
    return Storage::kPlain;
}

void WzResBuf::constructValue(Storage storage)
{
    // Plain values and entity names need no more than this: they start as 0 and null. It also
    // leaves a null pointer behind if an allocation below throws.
    std::memset(m_value, 0, sizeof(m_value));
    switch (storage)
    {
    case Storage::kObject: ::new (m_value) WzRxObjectPtr(); break;
    case Storage::kString: ::new (m_value) WzString(); break;
    case Storage::kBinary: ::new (m_value) WzArray<std::uint8_t>(); break;
    case Storage::kColor: cellAt<WzCmColor*>(m_value) = new WzCmColor(); break;
    case Storage::kPoint: cellAt<Point*>(m_value) = new Point{0.0, 0.0, 0.0}; break;
    default: break;
    }
}

// Ends the value's lifetime and leaves an all-zero cell, which is a valid plain value. The storage
// passed in must be the one the cell was built with.
void WzResBuf::destroyValue(Storage storage) noexcept
{
    switch (storage)
    {
    case Storage::kObject: cellAt<WzRxObjectPtr>(m_value).~WzRxObjectPtr(); break;
    case Storage::kString: cellAt<WzString>(m_value).~WzString(); break;
    case Storage::kBinary: cellAt<WzArray<std::uint8_t>>(m_value).~WzArray(); break;
    case Storage::kColor: delete cellAt<WzCmColor*>(m_value); break;
    case Storage::kPoint: delete cellAt<Point*>(m_value); break;
    default: break;
    }
    std::memset(m_value, 0, sizeof(m_value));
}

// Keeps the value when old and new code share a storage form: text survives a change from 1 to 2,
// and the bits of a number are reread under the new kind, so -1 stored under 70 reads as 65535
// under 90.
void WzResBuf::setTypeCode(std::int32_t code)
{
    // Readers that reuse one buffer often set the code it has.
    if (code == m_code) return;
    const Storage oldStorage = storageOf(m_code);
    const Storage newStorage = storageOf(code);
    if (oldStorage != newStorage)
    {
        // The old value goes first because both use the same bytes. If building the new one
        // throws, the buffer is left empty with code kRtNone and can still be destroyed.
        destroyValue(oldStorage);
        m_code = kRtNone;  // plain storage while the new value is made
        constructValue(newStorage);
    }
    m_code = code;
}

std::uint64_t WzResBuf::bits() const noexcept
{
    std::uint64_t v;
    std::memcpy(&v, m_value, sizeof(v));
    return v;
}

void WzResBuf::setBits(std::uint64_t v) noexcept
{
    std::memcpy(m_value, &v, sizeof(v));
}

WzString WzResBuf::stringValue() const
{
    if (!isStringKind(kind()))
        throw WzError_InvalidResBuf();
    return cellAt<WzString>(m_value);
}

void WzResBuf::setStringValue(const WzString& value)
{
    if (!isStringKind(kind()))
        throw WzError_InvalidResBuf();
    cellAt<WzString>(m_value) = value;
}

bool WzResBuf::boolValue() const
{
    switch (kind())
    {
    case 3: return (bits() & 0xFF) != 0;
    // Kind 5 counts as true when any of its 16 bits is set, so 256 is true although its low byte
    // is 0.
    case 5: return (bits() & 0xFFFF) != 0;
    default: throw WzError_InvalidResBuf();
    }
}

std::uint8_t WzResBuf::boolByte() const
{
    switch (kind())
    {
    case 3: return static_cast<std::uint8_t>(bits() & 0xFF);
    case 5: return (bits() & 0xFFFF) != 0 ? 1 : 0;
    default: throw WzError_InvalidResBuf();
    }
}

void WzResBuf::setBoolValue(bool value)
{
    if (kind() != 3)
        throw WzError_InvalidResBuf();
    setBits(value ? 1 : 0);
}

std::int8_t WzResBuf::int8Value() const
{
    const int k = kind();
    if (k != 4 && k != 5)
        throw WzError_InvalidResBuf();
    // Keeps the low byte only: 300 under kind 5 reads as 44.
    return static_cast<std::int8_t>(bits() & 0xFF);
}

void WzResBuf::setInt8Value(std::int8_t value)
{
    if (kind() != 4)
        throw WzError_InvalidResBuf();
    // Widened with its sign to 16 bits, because the wider getters read 16 bits for kind 4; -1 is
    // stored as 0xFFFF and reads as -1 from int16Value, int32Value and int64Value.
    setBits(static_cast<std::uint16_t>(static_cast<std::int16_t>(value)));
}

std::int16_t WzResBuf::int16Value() const
{
    const int k = kind();
    if (k != 4 && k != 5 && k != 6)
        throw WzError_InvalidResBuf();
    // Kind 6 is cut to its low half: 70000 reads as 4464.
    return static_cast<std::int16_t>(bits() & 0xFFFF);
}

void WzResBuf::setInt16Value(std::int16_t value)
{
    if (kind() != 5)
        throw WzError_InvalidResBuf();
    setBits(static_cast<std::uint16_t>(value));
}

std::int32_t WzResBuf::int32Value() const
{
    switch (kind())
    {
    case 4:
    case 5: return static_cast<std::int16_t>(bits() & 0xFFFF);
    case 6: return static_cast<std::int32_t>(bits() & 0xFFFFFFFFu);
    default: throw WzError_InvalidResBuf();
    }
}

void WzResBuf::setInt32Value(std::int32_t value)
{
    if (kind() != 6)
        throw WzError_InvalidResBuf();
    setBits(static_cast<std::uint32_t>(value));
}

std::int64_t WzResBuf::int64Value() const
{
    switch (kind())
    {
    case 4:
    case 5: return static_cast<std::int16_t>(bits() & 0xFFFF);
    case 6: return static_cast<std::int32_t>(bits() & 0xFFFFFFFFu);
    case 18: return static_cast<std::int64_t>(bits());
    default: throw WzError_InvalidResBuf();
    }
}

void WzResBuf::setInt64Value(std::int64_t value)
{
    if (kind() != 18)
        throw WzError_InvalidResBuf();
    setBits(static_cast<std::uint64_t>(value));
}

double WzResBuf::doubleValue() const
{
    const int k = kind();
    if (k != 7 && k != 8)
        throw WzError_InvalidResBuf();
    double d;
    std::memcpy(&d, m_value, sizeof(d));
    return d;
}

void WzResBuf::setDoubleValue(double value)
{
    const int k = kind();
    if (k != 7 && k != 8)
        throw WzError_InvalidResBuf();
    std::memcpy(m_value, &value, sizeof(value));
}

void WzResBuf::point3dValue(double& x, double& y, double& z) const
{
    // A wrong kind raises eInvalidGroupCode here, while setPoint3dValue raises
    // WzError_InvalidResBuf.
    if (kind() != 9)
        throw WzError(eInvalidGroupCode);
    const Point* p = cellAt<Point*>(m_value);
    x = p->x;
    y = p->y;
    z = p->z;
}

void WzResBuf::setPoint3dValue(double x, double y, double z)
{
    if (kind() != 9)
        throw WzError_InvalidResBuf();
    *cellAt<Point*>(m_value) = Point{x, y, z};
}

void WzResBuf::setPoint2dValue(double x, double y)
{
    if (kind() != 9)
        throw WzError_InvalidResBuf();
    Point* p = cellAt<Point*>(m_value);
    // z keeps its value: 0 in a new point, the old one in a reused buffer.
    p->x = x;
    p->y = y;
}

const WzArray<std::uint8_t>& WzResBuf::binaryChunkValue() const
{
    if (kind() != 10)
        throw WzError(eInvalidGroupCode);
    // Refers to the array inside the cell, so it is valid until the buffer is destroyed or its
    // storage form changes.
    return cellAt<WzArray<std::uint8_t>>(m_value);
}

void WzResBuf::setBinaryChunkValue(const WzArray<std::uint8_t>& bytes)
{
    if (kind() != 10)
        throw WzError_InvalidResBuf();
    cellAt<WzArray<std::uint8_t>>(m_value) = bytes;
}

std::uint64_t WzResBuf::handleValue() const
{
    const int k = kind();
    // Text of kinds 2, 11 and 12 is parsed, so malformed text reads as handle 0; setHandleValue
    // writes text for 11 and 12 only.
    if (k == 2 || k == 11 || k == 12)
        return hexTextToHandle(cellAt<WzString>(m_value));
    if (isReferenceKind(k))
        return bits();
    throw WzError_InvalidResBuf();
}

void WzResBuf::setHandleValue(std::uint64_t handle)
{
    const int k = kind();
    if (k == 11 || k == 12)
        cellAt<WzString>(m_value) = handleToHexText(handle);
    else if (isReferenceKind(k))
        setBits(handle);
    else
        throw WzError_InvalidResBuf();
}

WzDbStub* WzResBuf::entityName() const
{
    if (!isEntityNameCode(m_code))
        throw WzError_InvalidResBuf();
    return cellAt<WzDbStub*>(m_value);
}

void WzResBuf::setEntityName(WzDbStub* pId)
{
    if (!isEntityNameCode(m_code))
        throw WzError_InvalidResBuf();
    cellAt<WzDbStub*>(m_value) = pId;
}

const WzCmColor& WzResBuf::colorValue() const
{
    if (m_code != kRtColor)
        throw WzError_InvalidResBuf();
    return *cellAt<WzCmColor*>(m_value);
}

void WzResBuf::setColorValue(const WzCmColor& color)
{
    if (m_code != kRtColor)
        throw WzError_InvalidResBuf();
    cellAt<WzCmColor*>(m_value)->assign(color);
}

WzRxObjectPtr WzResBuf::selectionSet() const
{
    if (m_code != kRtSelectionSet)
        throw WzError_InvalidResBuf();
    return cellAt<WzRxObjectPtr>(m_value);
}

void WzResBuf::setSelectionSet(WzRxObject* pSet)
{
    if (m_code != kRtSelectionSet)
        throw WzError_InvalidResBuf();
    cellAt<WzRxObjectPtr>(m_value) = pSet;
}

WzResBufPtr WzResBuf::resBufListValue() const
{
    if (m_code != kRtObject)
        throw WzError_InvalidResBuf();
    return checkedCast<WzResBuf>(cellAt<WzRxObjectPtr>(m_value).get());
}

void WzResBuf::setResBufListValue(WzResBuf* pChain)
{
    // A chain is held as an ordinary object under kRtObject, so resBufListValue casts on the way
    // out.
    setObjectValue(pChain);
}

WzRxObjectPtr WzResBuf::objectValue() const
{
    if (m_code != kRtObject)
        throw WzError_InvalidResBuf();
    return cellAt<WzRxObjectPtr>(m_value);
}

void WzResBuf::setObjectValue(WzRxObject* pObject)
{
    if (m_code != kRtObject)
        throw WzError_InvalidResBuf();
    cellAt<WzRxObjectPtr>(m_value) = pObject;
}

const WzResBufPtr& WzResBuf::setNextBuffer(WzResBuf* pNext)
{
    m_pNext = pNext;
    return m_pNext;
}

WzResBufPtr WzResBuf::lastInChain(WzResBuf* pStart)
{
    if (!pStart)
        throw WzError(eNullObjectPointer);
    WzResBuf* p = pStart;
    // Needs a chain that ends: a link back to an earlier buffer would loop forever.
    while (p->m_pNext)
        p = p->m_pNext.get();
    return WzResBufPtr(p);
}

WzResBufPtr WzResBuf::insertChain(WzResBuf* pChain)
{
    if (!pChain)
        return WzResBufPtr();
    WzResBufPtr chain(pChain);
    WzResBufPtr last = lastInChain(pChain);
    // The old successor is attached to the end of the new chain before m_pNext is overwritten,
    // otherwise it would be lost: A-B with C-D inserted after A becomes A-C-D-B. The inserted
    // chain must not already contain that successor, or the links would form a ring.
    last->m_pNext = m_pNext;
    m_pNext = chain;
    return chain;
}

// Copies the code and value but not m_pNext, so the target stays where it is in its own chain.
void WzResBuf::copyContentsFrom(const WzRxObject* pSource)
{
    if (!pSource)
        throw WzError(eNullObjectPointer);
    WzRxObjectPtr asResBuf(pSource->queryProtocol(desc()), kWzAttach);
    if (!asResBuf)
        throw WzError_NotThatKindOfClass(pSource->dynamicClass(), desc());
    const auto* src = static_cast<const WzResBuf*>(asResBuf.get());
    if (src == this)
        return;

    const std::int32_t code = src->m_code;
    switch (code)
    {
    // These codes get no value copied. They are listed because the kind lookup below gives 0 for
    // them and would throw.
    case 5000: case 5014: case 5016: case 5017: case 5018: case 5019: case 5021:
        setTypeCode(code);
        return;
    case kRtObject:
    case kRtSelectionSet:
        setTypeCode(code);
        cellAt<WzRxObjectPtr>(m_value) = cellAt<WzRxObjectPtr>(src->m_value);
        return;
    case kRtColor:
        setTypeCode(code);
        cellAt<WzCmColor*>(m_value)->assign(*cellAt<WzCmColor*>(src->m_value));
        return;
    case kDxfEntityName:
    case kDxfHardEntityName:
    case kRtEntityName:
        setTypeCode(code);
        cellAt<WzDbStub*>(m_value) = cellAt<WzDbStub*>(src->m_value);
        return;
    default:
        break;
    }
    const int k = dxfValueTypeOfGroupCode(code);
    // Tested before setTypeCode, so an unknown code leaves the target unchanged.
    if (k == 0)
        throw WzError(eInvalidGroupCode);
    setTypeCode(code);
    if (isStringKind(k))
        cellAt<WzString>(m_value) = cellAt<WzString>(src->m_value);
    else if (k == 9)
        *cellAt<Point*>(m_value) = *cellAt<Point*>(src->m_value);
    else if (k == 10)
        cellAt<WzArray<std::uint8_t>>(m_value) = cellAt<WzArray<std::uint8_t>>(src->m_value);
    else
        setBits(src->bits());  // plain values and handles copy whole
}

WzResBufPtr WzResBuf::newBuffer(std::int32_t code)
{
    // Creation goes through the class descriptor, not through new, so it depends on that
    // descriptor existing, and the result is checked to be a WzResBuf before the cast.
    WzRxClass* pClass = desc();
    if (!pClass)
        throw WzError(eNotInitializedYet);
    WzRxObjectPtr created = pClass->createObject();
    if (!created)
        return WzResBufPtr();
    WzRxObjectPtr asResBuf(created->queryProtocol(desc()), kWzAttach);
    if (!asResBuf)
        throw WzError_NotThatKindOfClass(created->dynamicClass(), desc());
    WzResBufPtr result(static_cast<WzResBuf*>(asResBuf.get()));
    result->setTypeCode(code);
    return result;
}

// The code must have the kind the setter accepts: 70 works, while 90 has kind 6 and makes
// setInt16Value throw. The functions below follow the same pattern with their own setters.
WzResBufPtr WzResBuf::newInt16Buffer(std::int32_t code, std::int16_t value)
{
    WzResBufPtr p = newBuffer(code);
    p->setInt16Value(value);
    return p;
}

WzResBufPtr WzResBuf::newBoolBuffer(std::int32_t code, bool value)
{
    WzResBufPtr p = newBuffer(code);
    p->setBoolValue(value);
    return p;
}

WzResBufPtr WzResBuf::newInt32Buffer(std::int32_t code, std::int32_t value)
{
    WzResBufPtr p = newBuffer(code);
    p->setInt32Value(value);
    return p;
}

WzResBufPtr WzResBuf::newDoubleBuffer(std::int32_t code, double value)
{
    WzResBufPtr p = newBuffer(code);
    p->setDoubleValue(value);
    return p;
}

WzResBufPtr WzResBuf::newStringBuffer(std::int32_t code, const WzString& value)
{
    WzResBufPtr p = newBuffer(code);
    p->setStringValue(value);
    return p;
}

WzResBufPtr WzResBuf::newTextBuffer(std::int32_t code, const char16_t* text)
{
    return newStringBuffer(code, WzString(text));
}

WzResBufPtr WzResBuf::newPointBuffer(std::int32_t code, double x, double y, double z)
{
    WzResBufPtr p = newBuffer(code);
    p->setPoint3dValue(x, y, z);
    return p;
}
