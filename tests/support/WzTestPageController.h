#pragma once
// A page controller for tests: pages are kept in memory under increasing
// keys; options, a refused id and a failing store can be chosen.

#include <cstdint>
#include <map>
#include <vector>

#include "database/objectmodel/WzDbPager.h"
#include "runtime/streams/WzStreamBuf.h"

namespace wztest
{
class TestPageController : public WzDbPageController
{
public:
    int options() override { return m_options; }
    bool store(WzStreamBuf* pStream, std::uint64_t& key) override
    {
        if (!m_bStore) return false;
        std::vector<std::uint8_t> bytes(std::size_t(pStream->size()));
        pStream->readBytes(bytes.data(), std::uint32_t(bytes.size()));
        key = ++m_nextKey;
        m_pages[key] = bytes;
        return true;
    }
    WzStreamBufPtr load(std::uint64_t key) override
    {
        auto it = m_pages.find(key);
        if (it == m_pages.end()) return WzStreamBufPtr();
        WzMemoryStreamPtr p = newMemoryStream();
        p->writeBytes(it->second.data(), std::uint32_t(it->second.size()));
        p->rewind();
        return WzStreamBufPtr(p.get());
    }
    WzDbDatabase* database() override { return m_pDb; }
    WzResult permission(const WzDbObjectId& id) override { return id == m_refused ? m_refusal : 0; }

    int m_options = kPage;
    bool m_bStore = true;
    WzDbDatabase* m_pDb = nullptr;
    WzDbObjectId m_refused;
    WzResult m_refusal = 0;
    std::uint64_t m_nextKey = 0;
    std::map<std::uint64_t, std::vector<std::uint8_t>> m_pages;
};
} // namespace wztest
