#pragma once
// String-keyed dictionaries of runtime objects, and the runtime's own ones:
// the system registry with its class and service dictionaries.
//
// Entries live in slots; a slot keeps its number while the entry stays, and
// freed slots are reused before the table grows. Values are held by reference.

#include <cstdint>

#include "runtime/objects/WzRxClass.h"

class WzString;
class WzRxDictionaryIterator;

class WzRxIterator : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzRxIterator)

    virtual bool done() const = 0;
    // Moves on; true while not done.
    virtual bool next() = 0;
    // The current value with a reference added.
    virtual WzRxObjectPtr object() const = 0;
};
using WzRxIteratorPtr = WzSmartPtr<WzRxIterator>;

class WzRxDictionaryIterator : public WzRxIterator
{
    WZ_RX_DECLARE_MEMBERS(WzRxDictionaryIterator)

    virtual WzString key() const = 0;
    // Slot of the current entry.
    virtual std::uint32_t id() const = 0;
};
using WzRxDictionaryIteratorPtr = WzSmartPtr<WzRxDictionaryIterator>;

// Orders of newIterator.
enum WzRxDictIterType : int
{
    kDictByKey = 0,              // sorted by key
    kDictBySlot = 1,             // slot ascending
    kDictBySlotDescending = 2    // slot descending
};

class WzRxDictionary : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzRxDictionary)

    static constexpr std::uint32_t kNoIndex = 0xFFFFFFFFu;

    // Does nothing in every dictionary of the system.
    virtual void reserve(std::uint32_t nSize) = 0;
    // Null past the table or for an empty slot.
    virtual WzRxObjectPtr getAtIndex(std::uint32_t id) const = 0;
    virtual WzRxObjectPtr getAt(const WzString& key) const = 0;
    // Returns the previous value; an index past the table throws 26.
    virtual WzRxObjectPtr putAtIndex(std::uint32_t id, WzRxObject* pObject) = 0;
    // Returns the previous value (null for a new key); *pRetId gets the slot.
    virtual WzRxObjectPtr putAt(const WzString& key, WzRxObject* pObject, std::uint32_t* pRetId = nullptr) = 0;
    // Renames a slot's entry; false when the index lies past the table.
    virtual bool setKeyAt(std::uint32_t id, const WzString& key) = 0;
    virtual WzRxObjectPtr removeAtIndex(std::uint32_t id) = 0;
    virtual WzRxObjectPtr remove(const WzString& key) = 0;
    // True when the slot exists and holds a value.
    virtual bool hasIndex(std::uint32_t id) const = 0;
    virtual bool has(const WzString& key) const = 0;
    // Slot of the key, or kNoIndex.
    virtual std::uint32_t indexOf(const WzString& key) const = 0;
    // An index past the table throws WzError_InvalidIndex.
    virtual WzString keyAt(std::uint32_t id) const = 0;
    virtual std::uint32_t numEntries() const = 0;
    // Null for an order other than those of WzRxDictIterType.
    virtual WzRxDictionaryIteratorPtr newIterator(int order = kDictBySlot) = 0;
    // Whether the key order puts "A" before "a".
    virtual bool isCaseSensitive() const = 0;
};
using WzRxDictionaryPtr = WzSmartPtr<WzRxDictionary>;

// A new case-sensitive dictionary made by the WzRxDictionary class; WzError 255
// when that class is not registered.
WzRxDictionaryPtr newRxDictionary();
// A new case-insensitive dictionary that locks on every operation.
WzRxDictionaryPtr newCaseInsensitiveDictionary();
// The run-time kernel's general dictionary factory: the same kind.
WzRxDictionaryPtr createRuntimeDictionary();

// The system registry, or null before the runtime started.
WzRxDictionaryPtr rxSystemRegistry();
// The registry's "ClassDictionary" and "ServiceDictionary" entries; null when
// the registry is missing or the entry is not a dictionary.
WzRxDictionaryPtr rxClassDictionary();
WzRxDictionaryPtr rxServiceDictionary();

// Process-wide state that the runtime start-up fills: the system registry (a
// reference is held; null drops it) and the class dictionary pointer that class
// registration uses (not owning; null while no class dictionary exists).
void rxSetSystemRegistry(WzRxDictionary* pRegistry);
void rxSetClassDictionaryPointer(WzRxDictionary* pClassDictionary) noexcept;
WzRxDictionary* rxClassDictionaryPointer() noexcept;
