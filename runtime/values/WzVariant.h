#pragma once
// A value whose kind is chosen at run time: a string, a number, an object, an
// array of them, or a pointer to such a value or array held by the caller.
//
// Each kind code has a type factory that constructs an empty value in the
// variant's storage and destroys it; changing the kind destroys the old value
// before the new one is made, except between kinds of the same factory, which
// keep the stored bits. Reading as another kind throws
// WzError_InvalidVariantType (68 "Invalid ResBuf").

#include <cstdint>
#include <cstring>
#include <new>

#include "runtime/objects/WzArray.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/text/WzString.h"

class WzError_InvalidVariantType : public WzError
{
public:
    WzError_InvalidVariantType();
};

// Constructs an empty value in a variant's storage and destroys one.
struct WzVariantTypeFactory
{
    void (*construct)(void* pStorage);
    void (*destroy)(void* pStorage) noexcept;
};

// Kind code of each value type.
template <class T> struct WzVariantKindOf;
template <> struct WzVariantKindOf<WzString> { static constexpr std::uint32_t value = 1; };
template <> struct WzVariantKindOf<bool> { static constexpr std::uint32_t value = 2; };
template <> struct WzVariantKindOf<std::int8_t> { static constexpr std::uint32_t value = 3; };
template <> struct WzVariantKindOf<std::int16_t> { static constexpr std::uint32_t value = 4; };
template <> struct WzVariantKindOf<std::int32_t> { static constexpr std::uint32_t value = 5; };
template <> struct WzVariantKindOf<std::int64_t> { static constexpr std::uint32_t value = 6; };
template <> struct WzVariantKindOf<double> { static constexpr std::uint32_t value = 7; };
template <> struct WzVariantKindOf<WzAnsiString> { static constexpr std::uint32_t value = 8; };
template <> struct WzVariantKindOf<WzRxObjectPtr> { static constexpr std::uint32_t value = 9; };

class WzVariant
{
public:
    enum Kind : std::uint32_t
    {
        kVoid = 0,
        kString = 1,
        kBool = 2,
        kInt8 = 3,
        kInt16 = 4,
        kInt32 = 5,
        kInt64 = 6,
        kDouble = 7,
        kAnsiString = 8,
        kRxObjectPtr = 9,
        kByRef = 0x40,  // | kind 1-9: pointer to a value the caller holds
        kArray = 0x80,  // | kind 1-9: WzArray of that kind
        kArrayByRef = kByRef | kArray
    };

    // Room for the largest value a variant or its subclasses hold (a 3D point).
    static constexpr std::size_t kStorageSize = 24;

    WzVariant() noexcept { std::memset(m_storage, 0, sizeof(m_storage)); }
    WzVariant(const WzVariant& source);
    WzVariant& operator=(const WzVariant& source);
    virtual ~WzVariant();

    std::uint32_t kind() const noexcept { return m_kind; }
    // Switches to `kind`, destroying the old value and constructing an empty
    // one unless both kinds share a factory. A code without a factory leaves
    // the storage cleared.
    virtual void setKind(std::uint32_t kind);

    // The factory of a code, null for codes this class does not know.
    static const WzVariantTypeFactory* typeFactory(std::uint32_t kind) noexcept;
    // The storage operations of a type code: the same table under the name
    // the table and field variants look it up by.
    static const WzVariantTypeFactory* typeOperations(std::uint32_t kind) noexcept { return typeFactory(kind); }

    void setString(const WzString& value);
    void setBool(bool value);
    void setInt8(std::int8_t value);
    void setInt16(std::int16_t value);
    void setInt32(std::int32_t value);
    void setInt64(std::int64_t value);
    void setDouble(double value);
    void setAnsiString(const WzAnsiString& value);
    void setObject(WzRxObject* pObject);

    const WzString& asString() const;
    const WzRxObjectPtr& asObject() const;
    const WzAnsiString& asAnsiString() const;
    bool asBool() const;
    std::int8_t asInt8() const;    // kinds 2-3
    std::int16_t asInt16() const;  // kinds 2-4
    std::int32_t asInt32() const;  // kinds 2-5
    std::int64_t asInt64() const;  // kinds 2-6
    double asDouble() const;

    // Arrays share their buffer with the given array (copy-on-write).
    template <class T>
    void setArray(const WzArray<T>& value)
    {
        setKind(kArray | WzVariantKindOf<T>::value);
        *reinterpret_cast<WzArray<T>*>(m_storage) = value;
    }
    template <class T>
    const WzArray<T>& asArray() const
    {
        requireKind(kArray | WzVariantKindOf<T>::value);
        return *reinterpret_cast<const WzArray<T>*>(m_storage);
    }

    // Pointers to values and arrays the caller holds; the variant does not own them.
    template <class T>
    void setValuePointer(T* p)
    {
        setPointer(kByRef | WzVariantKindOf<T>::value, p);
    }
    template <class T>
    T* valuePointer() const
    {
        return static_cast<T*>(pointer(kByRef | WzVariantKindOf<T>::value));
    }
    template <class T>
    void setArrayPointer(WzArray<T>* p)
    {
        setPointer(kArrayByRef | WzVariantKindOf<T>::value, p);
    }
    template <class T>
    WzArray<T>* arrayPointer() const
    {
        return static_cast<WzArray<T>*>(pointer(kArrayByRef | WzVariantKindOf<T>::value));
    }

protected:
    // Replaces the value: destroys it with `pOld`, constructs with `pNew`
    // (nothing when they are the same factory), stores the code.
    void changeKind(const WzVariantTypeFactory* pOld, const WzVariantTypeFactory* pNew, std::uint32_t kind);
    void requireKind(std::uint32_t kind) const;
    void* storage() noexcept { return m_storage; }
    const void* storage() const noexcept { return m_storage; }

private:
    void setPlain(std::uint32_t kind, std::uint64_t bits);
    std::uint64_t plainBits() const noexcept;
    void setPointer(std::uint32_t kind, void* p);
    void* pointer(std::uint32_t kind) const;

    std::uint32_t m_kind = kVoid;
    alignas(8) unsigned char m_storage[kStorageSize];
};

// A counted runtime object carrying a variant; it answers protocol queries as
// the root class.
class WzRxVariant : public WzRxObject, public WzVariant
{
public:
    static WzSmartPtr<WzRxVariant> createObject();
};
using WzRxVariantPtr = WzSmartPtr<WzRxVariant>;
