#pragma once
// What every recover controller shares (the DWG 13-2000 one and the R12 one):
// the report of each problem to the audit info with its count, the guarded
// seek to a section address, the check of a section CRC, the sentinel search
// over an image of the whole file, and the object-map entries of the drawing.
//
// Recover never changes the audit info's own error counters: it keeps a
// count of its own, which also decides later stages when there is no audit
// info at all.

#include <cstdint>
#include <vector>

#include "runtime/values/WzDbObjectId.h"
#include "runtime/text/WzString.h"

class WzDbAuditInfo;
class WzDbDatabase;
class WzDbHostAppServices;
class WzRxClass;
class WzStreamBuf;

class WzDbRecover
{
public:
    // One handle of the object map.
    struct Entry
    {
        WzDbObjectId m_id;
        std::uint64_t m_offset = 0;
        bool m_loaded = false;
        bool m_error = false;
        WzRxClass* m_pClass = nullptr;
    };

    virtual ~WzDbRecover();

    // Takes the database's host services; with an audit info, turns fixing on
    // and prints "Recover .dwg file.".
    virtual void startRecover(WzDbDatabase* pDb);
    // The summary lines: the entry counts and the error count.
    virtual void endRecover();

    WzDbAuditInfo* recoverAuditInfo() const noexcept { return m_pRecoverAudit; }
    void setRecoverAuditInfo(WzDbAuditInfo* pAudit) noexcept { m_pRecoverAudit = pAudit; }
    std::int32_t recoverErrorCount() const noexcept { return m_errorCount; }
    const std::vector<Entry>& entries() const noexcept { return m_entries; }

    // One problem: the count rises and, with an audit info, an error line
    // ".dwg file" / value / validation / default value is printed.
    void reportRecoverError(const WzString& value, const WzString& defaultValue,
                            const WzString& validation = WzString());
    // The same with both texts from the message table (no arguments).
    void reportRecoverError(std::uint32_t valueMessage, std::uint32_t defaultMessage);
    void reportRecoverInfo(const WzString& text);

    // Moves the stream to a section address. Address 0, or one the stream
    // cannot reach, is reported ("%ls address %08X" / "Skip"); the stream then
    // goes back where it was (or to 0 when that lies past its end) and the
    // answer is false.
    bool seekSection(WzStreamBuf* pStream, std::uint64_t address, const WzString& name);
    // After a stored CRC passed through a CRC-16 stream: a register other than
    // 0 is reported ("CRC does not match in %ls"); reading goes on.
    void checkSectionCrc(WzStreamBuf* pStream, const WzString& name);
    // The first offset of the pattern in the file (0 when none, and also for a
    // match at 0). The file is read once into an image that later searches
    // reuse; an empty file is reported ("File too short" / "Failed") and
    // throws 170.
    std::uint64_t findSentinel(WzStreamBuf* pStream, const std::uint8_t* pPattern, std::size_t length);
    void clearFileImage() noexcept;

protected:
    WzDbRecover() = default;

    std::vector<std::uint8_t> m_fileImage;
    std::vector<Entry> m_entries;
    WzDbAuditInfo* m_pRecoverAudit = nullptr;
    std::int32_t m_errorCount = 0;
    WzDbHostAppServices* m_pRecoverServices = nullptr;
};
