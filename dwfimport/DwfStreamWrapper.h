#pragma once
// The reading library's view of an engine stream: what is left, reads cut to
// it (advancing a progress record when one is set) and seeks by origin.

#include "dwfimport/toolkit/DwfKitInputStream.h"
#include "runtime/streams/WzStreamBuf.h"

namespace HV_DWF_IMPORT {

struct DwfProgress;

class DwfStreamWrapper final : public DwfKit::DwfKitInputStream
{
public:
    explicit DwfStreamWrapper(WzStreamBuf* pStream, DwfProgress* pProgress = nullptr)
        : m_pStream(pStream), m_pProgress(pProgress)
    {
    }

    void setProgress(DwfProgress* pProgress) noexcept { m_pProgress = pProgress; }

    std::uint64_t available() override;
    // Cut to what is available; the progress target is the position after
    // the read in percent of the stream's length.
    std::size_t read(void* pBuffer, std::size_t nBytes) override;
    // Origins 0, 1 and 2 seek the stream; any other does nothing and gives 0.
    std::uint64_t seek(std::int32_t origin, std::int32_t offset) override;

private:
    WzSmartPtr<WzStreamBuf> m_pStream;
    DwfProgress* m_pProgress;
};

} // namespace HV_DWF_IMPORT
