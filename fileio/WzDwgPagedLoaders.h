#pragma once
// The loaders of the paged DWG formats: 2004 (WzDwgR18FileLoader), 2010 to
// 2018 (WzDwgR24FileLoader: the 2004 layout with 2007 texts and the 2010
// record stream) and 2007 (WzDwgR21FileLoader). They find the named sections
// through the page and section maps and read each with the readers of the
// 13-2000 loader, the section made the current stream.

#include <memory>

#include "fileio/WzDwgFileLoader.h"

class WzDwgR18FileController;
class WzDwgR21FileController;

class WzDwgR18FileLoader : public WzDwgFileLoader
{
    WZ_RX_DECLARE_MEMBERS(WzDwgR18FileLoader)

    static WzRxObjectPtr pseudoConstructor();

    void loadDrawing() override;
    WzDbDatabasePtr readHeaderOnly(WzDbHostAppServices* pServices) override;
    // Outside the load sequence: application information, record list and
    // revision history, read and dropped.
    virtual void loadAppInfo();
    virtual void loadRecordList() {}
    virtual void loadRevHistory();
    WzDwgR18FileController* fileController() const noexcept { return m_pController.get(); }

protected:
    WzDwgR18FileLoader();
    ~WzDwgR18FileLoader() override;
    WzStreamBuf* pagedSection(const WzString& name) override;
    void openPaged() override;

    std::unique_ptr<WzDwgR18FileController> m_pController;
    PagedFileHeader m_fileHeader;
};

class WzDwgR24FileLoader : public WzDwgR18FileLoader
{
    WZ_RX_DECLARE_MEMBERS(WzDwgR24FileLoader)

    static WzRxObjectPtr pseudoConstructor();

    // UTF-16 texts, as in 2007 files.
    WzString readText16() override;
    WzString readText32() override;
    // The 2010 layout: 64-bit values.
    void loadObjFreeSpace() override;
    void loadAppInfo() override;
    void loadRecordList() override;
    void loadRevHistory() override;

    // The first value of the free-space section (kept, meaning open).
    std::int64_t freeSpaceValue() const noexcept { return m_freeSpace; }

protected:
    WzDwgR24FileLoader() = default;
    std::int64_t m_freeSpace = 0;
};

class WzDwgR21FileLoader : public WzDwgFileLoader
{
    WZ_RX_DECLARE_MEMBERS(WzDwgR21FileLoader)

    static WzRxObjectPtr pseudoConstructor();

    void loadDrawing() override;
    WzDbDatabasePtr readHeaderOnly(WzDbHostAppServices* pServices) override;
    WzString readText16() override;
    WzString readText32() override;

protected:
    WzDwgR21FileLoader();
    ~WzDwgR21FileLoader() override;
    WzStreamBuf* pagedSection(const WzString& name) override;
    void openPaged() override;

    std::unique_ptr<WzDwgR21FileController> m_pController;
    PagedFileHeader m_fileHeader;
};

// The 2007-format text readers over a stream: a 16-bit unit count (the last
// unit, the terminator, dropped) or a 32-bit byte count.
WzString wzReadUtf16Text16(WzStreamBuf* pStream);
WzString wzReadUtf16Text32(WzStreamBuf* pStream);
