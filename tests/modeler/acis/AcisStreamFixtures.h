#pragma once
// Token streams over memory for the stream tests: a writer whose bytes can
// be looked at, a reader over given bytes.

#include "modeler/acis/AcisTestSupport.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/stream/AUXStreamBufWZIn.h"
#include "modeler/acis/stream/AUXStreamBufWZOut.h"
#include "modeler/acis/stream/AUXStreamInBinaryWZ.h"
#include "modeler/acis/stream/AUXStreamInTextWZ.h"
#include "modeler/acis/stream/AUXStreamOutBinaryWZ.h"
#include "modeler/acis/stream/AUXStreamOutTextWZ.h"

namespace acistest
{
template <class Stream>
struct Writer
{
    explicit Writer(std::int32_t version, double resabs = 1e-7) : stream(&buffer, version, resabs) {}
    Bytes bytes() { return bytesOf(sink.get()); }

    WzMemoryStreamPtr sink = newMemoryStream();
    ACIS::AUXStreamBufWZOut buffer{sink.get()};
    Stream stream;
};
using TextWriter = Writer<ACIS::AUXStreamOutTextWZ>;
using BinaryWriter = Writer<ACIS::AUXStreamOutBinaryWZ>;

template <class Stream, ACIS::AUXStreamBufWZIn::Mode kMode>
struct Reader
{
    Reader(const Bytes& bytes, std::int32_t version) : source(streamOf(bytes)), stream(&buffer, version)
    {
        buffer.setMode(kMode);
    }

    WzMemoryStreamPtr source;
    ACIS::AUXStreamBufWZIn buffer{source.get()};
    Stream stream;
};
using TextReader = Reader<ACIS::AUXStreamInTextWZ, ACIS::AUXStreamBufWZIn::kText>;
using BinaryReader = Reader<ACIS::AUXStreamInBinaryWZ, ACIS::AUXStreamBufWZIn::kBinary>;

// The ABException code of a call, 0 when it throws none.
template <class F>
int abCode(F f)
{
    try
    {
        f();
    }
    catch (const ACIS::ABException& e)
    {
        return e.code();
    }
    return 0;
}
} // namespace acistest
