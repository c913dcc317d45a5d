#pragma once
// A DWG filer that objects only write into, for filers that look at what an
// object files rather than keep it (audits, owner updates, reference
// collection): every read throws 4 "Not applicable", every write does nothing
// unless a subclass takes it up, and the position stays at 0.

#include "database/filing/WzDbFiler.h"

class WzDbWriteOnlyDwgFiler : public WzDbDwgFiler
{
public:
    void seek(std::int64_t, int) override {}
    std::int64_t tell() const override { return 0; }

#define WZ_FILER_VALUE(Name, Type, Param) Type read##Name() override;
#include "database/filing/WzDbFilerValues.def"
    void readBytes(void* pBuffer, std::uint32_t count) override;

#define WZ_FILER_WRITES
#define WZ_FILER_VALUE(Name, Type, Param) void write##Name(Param) override {}
#include "database/filing/WzDbFilerValues.def"
    void writeBytes(const void*, std::uint32_t) override {}

protected:
    WzDbWriteOnlyDwgFiler() = default;
};
