#pragma once
// Pointer substitution of a graphics cache load. A saved cache names
// objects by the addresses they had when it was written; the loader records
// for each place that must receive a pointer the old address it stands for,
// registers the new address of each object it makes again under its old
// one, and at the end every place receives its value. Keys and values are 4
// or 8 bytes; keys are ordered byte by byte.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gi/gsinterface/WzGsFiler.h"
#include "runtime/objects/WzRxObject.h"

// Copies one value of the key size from value to place.
using WzGsSubstitutionCopy = void (*)(void* pPlace, const void* pValue);

// How a value reaches its place. The plain actuator copies it.
class WzGsFiler::SubstitutionActuator
{
public:
    virtual ~SubstitutionActuator() = default;
    virtual void substitute(void* pPlace, const void* pValue, WzGsSubstitutionCopy copy) const;
};

class WzGsFiler::Substitutor
{
public:
    virtual ~Substitutor() = default;
    // store: the value becomes the key's; runNow: the key's requests get the
    // value (with a null value, the stored one); a null key with store false
    // runs every stored value. Requests stay recorded.
    virtual void setSubstitutionValue(const void* pKey, const void* pValue, std::uint32_t size, bool store,
                                      bool runNow) = 0;
    // Records that pPlace waits for the value of pKey (register) and/or
    // substitutes a value stored already (runNow). A recorded place is set
    // to zero until its value arrives, so that a value that never comes
    // leaves null rather than the stream's old address.
    virtual void requestSubstitution(void* pPlace, const SubstitutionActuator* pActuator, const void* pKey,
                                     std::uint32_t size, bool registerRequest, bool runNow) = 0;
    // A runtime object pointer: the object at the place gets a reference.
    virtual void requestObjectSubstitution(void* pPlace, const void* pKey, bool registerRequest, bool runNow) = 0;
    virtual void requestPlainSubstitution(void* pPlace, const void* pKey, std::uint32_t size, bool registerRequest,
                                          bool runNow) = 0;
    // Drops the key's value and requests; a null key all of the size; size 0 both sizes.
    virtual void clearSubstitutions(const void* pKey, std::uint32_t size) = 0;
    virtual void runSubstitutions(const void* pKey, std::uint32_t size, bool clear) = 0;
};

// The object pointer actuator: copies, then adds a reference to the object
// now at the place.
class WzGsRxObjectSubstitutionActuator : public WzGsFiler::SubstitutionActuator
{
public:
    void substitute(void* pPlace, const void* pValue, WzGsSubstitutionCopy copy) const override;
};

// Places of counted pointers of type T (its own addReference and
// releaseReference): the new object gains a reference, the old one loses one.
template <class T>
class WzGsCountedPtrSubstitutionActuator : public WzGsFiler::SubstitutionActuator
{
public:
    void substitute(void* pPlace, const void* pValue, WzGsSubstitutionCopy copy) const override
    {
        T* pNew = nullptr;
        copy(&pNew, pValue);
        if (!pNew || !pPlace) return;
        pNew->addReference();
        T*& rPlace = *static_cast<T**>(pPlace);
        T* pOld = rPlace;
        rPlace = pNew;
        if (pOld) pOld->releaseReference();
    }
};

class WzGsFilerSubstitutorImpl : public WzRxObject, public WzGsFiler::Substitutor
{
public:
    static const WzGsFiler::SubstitutionActuator& plainActuator();
    static const WzGsFiler::SubstitutionActuator& objectActuator();

    void setSubstitutionValue(const void* pKey, const void* pValue, std::uint32_t size, bool store,
                              bool runNow) override;
    void requestSubstitution(void* pPlace, const WzGsFiler::SubstitutionActuator* pActuator, const void* pKey,
                             std::uint32_t size, bool registerRequest, bool runNow) override;
    void requestObjectSubstitution(void* pPlace, const void* pKey, bool registerRequest, bool runNow) override;
    void requestPlainSubstitution(void* pPlace, const void* pKey, std::uint32_t size, bool registerRequest,
                                  bool runNow) override;
    void clearSubstitutions(const void* pKey, std::uint32_t size) override;
    void runSubstitutions(const void* pKey, std::uint32_t size, bool clear) override;

    // Counts for the tests and the loaders' checks.
    std::size_t valueCount(std::uint32_t size) const;
    std::size_t requestCount(std::uint32_t size) const;

private:
    struct Request
    {
        void* pPlace;
        const WzGsFiler::SubstitutionActuator* pActuator;
    };
    // Keys as byte strings: std::string orders its chars as unsigned bytes.
    using Key = std::string;
    struct BySize
    {
        std::map<Key, Key> values;
        std::map<Key, std::vector<Request>> requests;
    };
    static int slotOf(std::uint32_t size) noexcept { return size == 4 ? 0 : size == 8 ? 1 : -1; }
    static Key keyOf(const void* p, std::uint32_t size) { return Key(static_cast<const char*>(p), size); }
    static void run(const std::vector<Request>& requests, const void* pValue, std::uint32_t size);
    void runSize(int slot, const void* pKey, bool clear);

    BySize m_maps[2];
};
