#pragma once
// A reference to a record: a record number while a model is read, the record
// itself once resolved. A resolved reference holds a record of the class its
// field expects, or a record of unknown type (kept and written back); any
// other record fails the read with ABException 6.

#include <cstdint>

namespace ACIS
{
class ENTITY;
class File;

class AUXPointer
{
public:
    // A resolved reference to no record.
    AUXPointer() noexcept = default;
    explicit AUXPointer(ENTITY* pRecord) noexcept : m_pRecord(pRecord) {}
    static AUXPointer unresolved(std::int32_t index) noexcept
    {
        AUXPointer p;
        p.m_resolved = false;
        p.m_index = index;
        return p;
    }

    bool isResolved() const noexcept { return m_resolved; }
    // The number written: the stored one while unresolved, -1 for no record,
    // else the record's current index (ABException 6 when it has no file).
    std::int32_t index() const;
    // The record (ABException 6 while unresolved).
    ENTITY* get() const;
    bool isNull() const noexcept { return m_resolved && !m_pRecord; }
    void set(ENTITY* pRecord) noexcept
    {
        m_resolved = true;
        m_pRecord = pRecord;
    }

    // Looks the number up in the file (a number no record has gives none);
    // with collect, offers the record to the file's subset collector.
    void resolve(File* pFile, bool collect);
    // The same, and the record must be a T or of unknown type.
    template <class T>
    void resolveAs(File* pFile, bool collect);

private:
    // ABException 6 unless the resolved record is of unknown type or
    // accepted by isExpected.
    void checkClass(bool (*isExpected)(const ENTITY*)) const;

    bool m_resolved = true;
    std::int32_t m_index = -1;
    ENTITY* m_pRecord = nullptr;
};

template <class T>
void AUXPointer::resolveAs(File* pFile, bool collect)
{
    resolve(pFile, collect);
    checkClass([](const ENTITY* p) { return dynamic_cast<const T*>(p) != nullptr; });
}
} // namespace ACIS
