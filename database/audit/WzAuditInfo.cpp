/*
 * Gathers the findings of an audit in a heap block that the object owns and deletes. Counting and
 * reporting are separate: errorsFound and errorsFixed move only the totals, while both reportError
 * forms and reportInfo end in keepLine, which stores a line or counts it as dropped. Beside these,
 * noteSound fills a set of records already found good, and isKnownSound looks them up. Nothing
 * here clears the lines or that set, so an instance goes on adding to them for its whole life.
 */
#include "database/audit/WzAuditInfo.h"

#include <functional>
#include <limits>
#include <unordered_set>
#include <utility>

#include "runtime/objects/WzRxClass.h"

struct WzAuditInfo::Data
{
    bool changed = false;
    bool fixErrors = false;
    std::int32_t audited = 0;
    std::int32_t found = 0;
    std::int32_t fixed = 0;
    WzAuditInfo* pOwner = nullptr;
    std::int32_t setting = 3;
    WzAuditLastReport last;
    std::vector<WzAuditReportLine> lines;
    std::size_t dropped = 0;
    struct SoundKeyHash
    {
        // Hashes the address of the class name, not its characters, in step with the pair's
        // equality, which compares pointers too: the same text at two addresses makes two keys.
        std::size_t operator()(const std::pair<const void*, const char16_t*>& k) const noexcept
        {
            return std::hash<const void*>()(k.first) * 31u + std::hash<const void*>()(k.second);
        }
    };
    std::unordered_set<std::pair<const void*, const char16_t*>, SoundKeyHash> sound;
    // The keys found last (the set only grows): the entities of a block ask
    // for the same few layers and linetypes one after another.
    static constexpr std::size_t kRecentSound = 4;
    // Starts as null keys, which match no lookup because isKnownSound turns a null record away
    // first.
    std::pair<const void*, const char16_t*> recentSound[kRecentSound] = {};
    std::size_t nextRecentSound = 0;
    // Fills the slots in turn: after 0, 1, 2 and 3 the index wraps to 0, so a fifth key replaces
    // the one kept longest.
    void keepRecentSound(const std::pair<const void*, const char16_t*>& key) noexcept
    {
        recentSound[nextRecentSound] = key;
        nextRecentSound = (nextRecentSound + 1) % kRecentSound;
    }
};

namespace
{
// Counts saturate instead of wrapping on an absurd number of findings.
std::int32_t addCount(std::int32_t count, std::int32_t n) noexcept
{
    // Added in 64 bits so that the sum cannot overflow before it is tested: 2147483647 + 1 gives
    // 2147483648, which comes back as 2147483647.
    const std::int64_t sum = std::int64_t(count) + n;
    if (sum > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(sum);
}
} // namespace

WzAuditInfo::WzAuditInfo() : m_pData(new Data())
{
    m_pData->pOwner = this;
}

WzAuditInfo::~WzAuditInfo()
{
    delete m_pData;
}

bool WzAuditInfo::fixErrors() const noexcept { return m_pData->fixErrors; }
void WzAuditInfo::setFixErrors(bool fix) noexcept { m_pData->fixErrors = fix; }
std::int32_t WzAuditInfo::errorCount() const noexcept { return m_pData->found; }
std::int32_t WzAuditInfo::fixCount() const noexcept { return m_pData->fixed; }
void WzAuditInfo::errorsFound(std::int32_t n) noexcept { m_pData->found = addCount(m_pData->found, n); }
void WzAuditInfo::errorsFixed(std::int32_t n) noexcept { m_pData->fixed = addCount(m_pData->fixed, n); }
void WzAuditInfo::countAuditedObject() noexcept { m_pData->audited = addCount(m_pData->audited, 1); }
std::int32_t WzAuditInfo::auditedObjectCount() const noexcept { return m_pData->audited; }
void WzAuditInfo::noteViewReset() noexcept { m_pData->changed = true; }
bool WzAuditInfo::viewResetNoted() const noexcept { return m_pData->changed; }

// Compares the recent keys before hashing anything; a key found only in the set is copied to the
// recent slots for the next call. False means that nothing was noted, not that the record is bad.
bool WzAuditInfo::isKnownSound(const void* pRecordKey, const char16_t* className) const noexcept
{
    if (!pRecordKey) return false;
    const std::pair<const void*, const char16_t*> key{pRecordKey, className};
    for (const auto& recent : m_pData->recentSound)
        if (recent == key) return true;
    if (m_pData->sound.count(key) == 0) return false;
    m_pData->keepRecentSound(key);
    return true;
}

void WzAuditInfo::noteSound(const void* pRecordKey, const char16_t* className)
{
    // A bound on what is kept: past it, records are opened as before.
    constexpr std::size_t kMaxKept = 1u << 16;
    // A key goes only into the set and reaches the recent slots at its first lookup. With 65536
    // keys held, a new one is dropped silently and later lookups of it answer false.
    if (pRecordKey && m_pData->sound.size() < kMaxKept) m_pData->sound.insert({pRecordKey, className});
}

void WzAuditInfo::reportError(const WzRxObject* pObject, const WzString& value, const WzString& validation,
                              const WzString& defaultValue)
{
    const WzRxClass* pClass = pObject ? pObject->dynamicClass() : nullptr;
    const WzString name = pClass ? pClass->className() : WzString(u"Null");
    // This overload is virtual, so a subclass that overrides it also receives what is reported by
    // object.
    reportError(name, value, validation, defaultValue);
}

void WzAuditInfo::reportError(const WzString& name, const WzString& value, const WzString& validation,
                              const WzString& defaultValue)
{
    WzAuditReportLine line;
    line.kind = WzAuditReportLine::kError;
    line.name = name;
    line.value = value;
    line.validation = validation;
    line.defaultValue = defaultValue;
    keepLine(std::move(line));
}

void WzAuditInfo::reportInfo(const WzString& text)
{
    WzAuditReportLine line;
    line.kind = WzAuditReportLine::kInfo;
    line.name = text;
    keepLine(std::move(line));
}

WzAuditLastReport& WzAuditInfo::lastMessage() { return m_pData->last; }

void WzAuditInfo::setLastMessage(const WzAuditLastReport& record)
{
    // lastMessage hands out this same record, so a caller may fill it in place and pass it back;
    // there is nothing to copy then.
    if (&record != &m_pData->last)
        m_pData->last = record;
}

const std::vector<WzAuditReportLine>& WzAuditInfo::reportLines() const noexcept { return m_pData->lines; }
std::size_t WzAuditInfo::droppedReportLines() const noexcept { return m_pData->dropped; }

void WzAuditInfo::keepLine(WzAuditReportLine&& line)
{
    // The first 10000 lines stay; the 10001st is discarded and brings the dropped count to 1.
    if (m_pData->lines.size() >= kMaxReportLines)
    {
        ++m_pData->dropped;
        return;
    }
    m_pData->lines.push_back(std::move(line));
}
