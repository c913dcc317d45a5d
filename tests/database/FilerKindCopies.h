#pragma once
// An object copied into another through one kind of filer, for the tests
// that file a class through every filer kind and compare the result field by
// field: a DWG stream of a kind and version (which must read every bit it
// wrote), the in-memory copy filer, ASCII and binary DXF text (the whole
// object), and the group and bag filers (the object's fields).

#include <functional>
#include <string>

#include "CommonDataFixture.h"
#include "curves/CurveFixture.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/WzFlatFiler.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"

namespace filer_kind_copies
{
// Files `from` and reads it into `to`: the read's result.
using Copy = std::function<WzResult(const WzDbObject* from, WzDbObject* to)>;

inline Copy byStream(WzDbDatabase* pDb, WzDbFiler::Kind kind, int version)
{
    return [=](const WzDbObject* from, WzDbObject* to) {
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(kind, version, pDb);
        w.openWrite(bytes);
        from->writeDwgFields(&w);
        w.closeWrite();
        common_data_test::KindDwgFiler r(kind, version, pDb);
        r.openRead(bytes);
        const WzResult result = to->readDwgFields(&r);
        // Every bit written is read again.
        return result == eOk && r.bitsLeft() >= 8 ? eInvalidInput : result;
    };
}

inline Copy byCopyFiler(WzDbDatabase* pDb)
{
    return [=](const WzDbObject* from, WzDbObject* to) {
        WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> filer(nullptr, pDb);
        from->writeDwgFields(&filer);
        filer.seek(0, 0);
        return to->readDwgFields(&filer);
    };
}

inline Copy byAsciiDxf(WzDbDatabase* pDb, int version)
{
    return [=](const WzDbObject* from, WzDbObject* to) {
        using curve_test::CurveTest;
        return CurveTest::readDxfText(to, CurveTest::writtenDxfText(from, version, false, pDb), version, pDb);
    };
}

inline Copy byBinaryDxf(WzDbDatabase* pDb, int version)
{
    return [=](const WzDbObject* from, WzDbObject* to) {
        using curve_test::CurveTest;
        WzStaticRxObject<CurveTest::DxfController> controller;
        controller.setStream(CurveTest::streamOf("").get());
        controller.setVersion(version, 0);
        controller.setDatabase(pDb);
        WzStaticRxObject<WzDbBinaryDxfFilerImpl> filer;
        filer.setController(&controller);
        from->writeDxfFields(&filer);
        // The binary reader wants the file's end group after the record.
        filer.writeString(0, WzString(u"EOF"));
        WzStreamBuf* s = controller.stream();
        std::string text(std::size_t(s->size()), '\0');
        s->rewind();
        if (!text.empty()) s->readBytes(text.data(), std::uint32_t(text.size()));
        return CurveTest::readDxfText<WzDbBinaryDxfFilerImpl>(to, text, version, pDb);
    };
}

inline Copy byGroups(WzDbDatabase* pDb, WzDbFiler::Kind kind, int version)
{
    return [=](const WzDbObject* from, WzDbObject* to) {
        WzDxfGroupFiler f;
        f.setDatabase(pDb);
        f.setKind(kind);
        f.setFileVersion(version);
        from->writeDxfFields(&f);
        f.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
        f.seek(0, 0);
        return to->readDxfFields(&f);
    };
}
} // namespace filer_kind_copies
