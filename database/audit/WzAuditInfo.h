#pragma once
// The audit record through which every class's audit reports what it found
// and, when fixing is on, what it repaired. Not reference-counted: its owner
// makes it (on the stack or with new) and deletes it.
//
// A class that finds an error calls errorsFound(1) and reportError; when
// fixErrors() is true it repairs the data and calls errorsFixed(1). The base
// keeps what is reported as report lines (up to a bound) so that a caller can
// show them; subclasses may present them differently.

#include <cstdint>
#include <vector>

#include "runtime/text/WzString.h"

class WzRxObject;

// The last message record: four texts and a flag the caller sets.
struct WzAuditLastReport
{
    WzString name;
    WzString value;
    WzString validation;
    WzString defaultValue;
    std::uint8_t flag = 0;
};

// One reported finding: an error with its four texts, or an information line.
struct WzAuditReportLine
{
    enum Kind : std::uint8_t
    {
        kError,
        kInfo,
    };
    Kind kind = kError;
    // For an error: name, value, validation and default value. For an
    // information line only `name` holds its text.
    WzString name;
    WzString value;
    WzString validation;
    WzString defaultValue;
};

class WzAuditInfo
{
public:
    // Report lines kept at most; later ones are only counted.
    static constexpr std::size_t kMaxReportLines = 10000;

    WzAuditInfo();
    WzAuditInfo(const WzAuditInfo&) = delete;
    WzAuditInfo& operator=(const WzAuditInfo&) = delete;
    virtual ~WzAuditInfo();

    bool fixErrors() const noexcept;
    void setFixErrors(bool fix) noexcept;
    std::int32_t errorCount() const noexcept;
    std::int32_t fixCount() const noexcept;
    void errorsFound(std::int32_t n) noexcept;
    void errorsFixed(std::int32_t n) noexcept;
    void countAuditedObject() noexcept;
    std::int32_t auditedObjectCount() const noexcept;
    // Set by an audit that reset a view (the changed flag).
    void noteViewReset() noexcept;
    bool viewResetNoted() const noexcept;
    // Records found sound for a class during this audit (keyed by the record's
    // stub and the class name's text), so that the many entities naming one
    // layer or linetype open it once. Callers still check the record is not
    // erased since.
    bool isKnownSound(const void* pRecordKey, const char16_t* className) const noexcept;
    void noteSound(const void* pRecordKey, const char16_t* className);

    // Names the object by its class descriptor's name ("Null" for none) and
    // reports the four texts.
    virtual void reportError(const WzRxObject* pObject, const WzString& value, const WzString& validation,
                             const WzString& defaultValue);
    virtual void reportError(const WzString& name, const WzString& value, const WzString& validation,
                             const WzString& defaultValue);
    virtual void reportInfo(const WzString& text);
    virtual WzAuditLastReport& lastMessage();
    virtual void setLastMessage(const WzAuditLastReport& record);

    // What was reported, in order, up to kMaxReportLines.
    const std::vector<WzAuditReportLine>& reportLines() const noexcept;
    // Lines reported past the bound and not kept.
    std::size_t droppedReportLines() const noexcept;

private:
    struct Data;
    void keepLine(WzAuditReportLine&& line);
    Data* m_pData;
};
