#pragma once
// The engine started once per suite with host services that keep their
// warnings, so that DXF files (hand-made or real) are read the way the
// converter reads them: through the read entry, which picks the filer by the
// file's first bytes and runs the loader.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzDwgModule.h"
#include "platform/WzFileSystem.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/streams/WzStreamBuf.h"

namespace wzdxf
{
// Host services that keep every warning as UTF-8 text.
class KeepingServices : public HvHostAppServices
{
public:
    using HvHostAppServices::warning;
    void warning(const void*, const WzString& text) override
    {
        m_warnings.push_back(wz::platform::utf16ToUtf8(std::u16string(text.chars(), std::size_t(text.getLength()))));
    }
    std::vector<std::string> m_warnings;
};

inline std::string utf8(const WzString& s)
{
    return wz::platform::utf16ToUtf8(std::u16string(s.chars(), std::size_t(s.getLength())));
}

// One ASCII group of a hand-made file.
inline std::string g(int code, const std::string& value)
{
    char head[16];
    std::snprintf(head, sizeof(head), "%3d\n", code);
    return head + value + "\n";
}

// A binary file of two-byte codes (one-byte codes up to release 12, 255
// escaping), built group by group.
struct BinaryFile
{
    bool oneByte = false;
    std::string bytes = std::string("AutoCAD Binary DXF\r\n\x1A", 21) + '\0';
    void code(int c)
    {
        if (oneByte && c < 255)
        {
            bytes += char(c);
            return;
        }
        if (oneByte) bytes += char(255);
        bytes += char(c & 0xFF);
        bytes += char((c >> 8) & 0xFF);
    }
    void fixed(int c, const void* p, std::size_t n)
    {
        code(c);
        bytes.append(static_cast<const char*>(p), n);
    }
    void text(int c, const char* s)
    {
        code(c);
        bytes += s;
        bytes += '\0';
    }
    void real(int c, double v) { fixed(c, &v, 8); }
    void int16(int c, std::int16_t v) { fixed(c, &v, 2); }
    void int32(int c, std::int32_t v) { fixed(c, &v, 4); }
    void int64(int c, std::int64_t v) { fixed(c, &v, 8); }
    void byte(int c, std::uint8_t v) { fixed(c, &v, 1); }
    void chunk(int c, const std::string& data)
    {
        code(c);
        bytes += char(data.size());
        bytes += data;
    }
};

inline WzStreamBufPtr memoryStream(const std::string& bytes)
{
    WzStreamBufPtr s(static_cast<WzStreamBuf*>(newMemoryStream().get()));
    if (!bytes.empty()) s->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
    s->rewind();
    return s;
}

// What a read gave: the database, or the error's code, place and text.
struct ReadResult
{
    WzDbDatabasePtr db;
    int code = 0;
    std::int64_t place = -1;
    std::string text;
};

class DxfLoadFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_savedHooks = new WzHostAppHooks(hostAppHooks());
        WzHostAppHooks hooks = *s_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        s_pSystem = new WzStaticRxObject<RxSystemServicesImpl>();
        engineInitialize(s_pSystem);
        s_pServices = new WzStaticRxObject<KeepingServices>();
        s_pServices->setMeterQuiet(true);
    }
    static void TearDownTestSuite()
    {
        delete s_pServices;
        s_pServices = nullptr;
        engineUninitialize();
        delete s_pSystem;
        s_pSystem = nullptr;
        setHostAppHooks(*s_savedHooks);
        delete s_savedHooks;
        s_savedHooks = nullptr;
    }
    void SetUp() override { s_pServices->m_warnings.clear(); }

    static KeepingServices& services() { return *s_pServices; }

    // Reads bytes through the read entry; with an audit info in recover mode.
    static ReadResult readBytes(const std::string& bytes, WzDbAuditInfo* pAudit = nullptr)
    {
        ReadResult r;
        WzStreamBufPtr pStream = memoryStream(bytes);
        try
        {
            if (pAudit)
            {
                WzRxObjectPtr pNew = s_pServices->createDatabase(false);
                WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(pNew.get()));
                pAudit->setFixErrors(true);
                pDb->readFile(pStream.get(), false, pAudit, WzString());
                r.db = pDb;
            }
            else
            {
                WzRxObjectPtr p = s_pServices->readFileFromStream(pStream.get());
                r.db = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
            }
        }
        catch (const WzError& e)
        {
            r.code = int(e.code());
            r.place = dxfErrorPlace(e);
            r.text = utf8(e.description());
        }
        return r;
    }

    // Reads a file through the host services' read of a path.
    static ReadResult readPath(const std::string& path)
    {
        ReadResult r;
        try
        {
            WzRxObjectPtr p = s_pServices->readFile(WzString(wz::platform::utf8ToUtf16(path).c_str()));
            r.db = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
        }
        catch (const WzError& e)
        {
            r.code = int(e.code());
            r.place = dxfErrorPlace(e);
            r.text = utf8(e.description());
        }
        return r;
    }

    static inline WzHostAppHooks* s_savedHooks = nullptr;
    static inline WzStaticRxObject<RxSystemServicesImpl>* s_pSystem = nullptr;
    static inline WzStaticRxObject<KeepingServices>* s_pServices = nullptr;
};
} // namespace wzdxf
