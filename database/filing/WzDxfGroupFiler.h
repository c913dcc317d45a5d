#pragma once
// A group-code filer over an in-memory list of result buffers: what object
// code writes is kept group by group and can be read back the same way. It
// stands for the DXF file filers of the loaders and for the result-buffer bag
// (its kind, version, database and controller are the caller's to choose).

#include <cstdint>

#include "database/filing/WzResBufDxfFiler.h"

class WzDxfGroupFiler : public WzResBufDxfFiler
{
public:
    WzDxfGroupFiler() = default;

    // Lives on its user's stack: counting does nothing.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    Kind kind() const override { return m_kind; }
    void setKind(Kind kind) noexcept { m_kind = kind; }
    WzDbDatabase* database() const override;
    void setDatabase(WzDbDatabase* pDb) noexcept { m_pDb = pDb; }
    int fileVersion(int* pMaintenance = nullptr) const override;
    void setFileVersion(int version) noexcept { m_version = version; }
    void setController(WzDbFilerController* pController) override { m_pController = pController; }
    WzDbFilerController* controller() const override { return m_pController; }
    bool includesDefaultValues() const override { return m_bDefaults; }
    void setWantsDefaultValues(bool on) noexcept { m_bDefaults = on; }
    void writeXDataStart() override;

    // Positions count groups (whence 0 start, 1 current, 2 end); a position
    // outside the list is refused with 5 "Invalid input".
    void seek(std::int64_t offset, int whence) override;
    std::int64_t tell() const override { return m_pos; }

    int nextGroupCode() override;
    void pushBackGroup() override;
    bool atEndOfFile() override { return m_pos >= m_groups.length(); }

    // The groups written (or to be read), and the reading position.
    WzArray<WzResBufPtr>& groups() noexcept { return m_groups; }
    const WzArray<WzResBufPtr>& groups() const noexcept { return m_groups; }
    void append(const WzResBufPtr& pGroup) { m_groups.append(pGroup); }
    void appendGroup(const WzResBufPtr& pGroup) override { m_groups.append(pGroup); }
    void rewind() noexcept { m_pos = 0; }
    std::uint32_t position() const noexcept { return m_pos; }
    // The group codes in order, for a look at what was written.
    WzArray<int> codes() const;

private:
    // The group last returned by nextGroupCode (28 when there is none).
    const WzResBuf& current() const override;

    WzArray<WzResBufPtr> m_groups;
    std::uint32_t m_pos = 0;
    Kind m_kind = FileFiler;
    int m_version = WzDb::kCurrentFileVersion;
    WzDbDatabase* m_pDb = nullptr;
    WzDbFilerController* m_pController = nullptr;
    bool m_bDefaults = false;
};
