#include "modeler/acis/attributes/Adesksolidhistory.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/stream/AcisToken.h"

namespace ACIS
{
// The count, then the triples. A record that declares more triples than the
// one it holds (the record ends after the first) keeps the declared count
// and is written back so. The triples grow while they are read: the count
// reserves nothing.
struct Adesksolidhistory_persubent::Triples
{
    static void readTriple(AUXStreamIn& in, Adesksolidhistory_persubent& r)
    {
        Entry e{};
        in.readLong(e.first).readLong(e.second).readLong(e.third);
        r.m_entries.push_back(e);
    }
    static void read(AUXStreamIn& in, Adesksolidhistory_persubent& r)
    {
        r.m_declaredCount = 0;
        r.m_entries.clear();
        std::int32_t n = 0;
        in.readLong(n);
        if (n < 0) r.m_declaredCount = n;
        if (n <= 0) return;
        readTriple(in, r);
        if (n == 1) return;
        const std::int64_t at = in.position();
        bool compact = false;
        try
        {
            AcisTokenList rest;
            in.readUnknownTokens(rest);
            compact = rest.empty();
        }
        catch (const ABException& e)
        {
            if (e.code() != kAbBadToken) throw;
        }
        if (compact)
        {
            r.m_declaredCount = n;
            return;
        }
        in.seek(at, 0);
        for (std::int32_t i = 1; i < n; ++i) readTriple(in, r);
    }
    static void write(AUXStreamOut& out, Adesksolidhistory_persubent& r)
    {
        out.writeLong(r.m_declaredCount != 0 ? r.m_declaredCount : static_cast<std::int32_t>(r.m_entries.size()));
        for (const Entry& e : r.m_entries) out.writeLong(e.first).writeLong(e.second).writeLong(e.third);
    }
};
} // namespace ACIS

#define ACIS_ROWS_RECORD ACIS::Adesksolidhistory_persubent
#define ACIS_ROWS_BASE ACIS::Adesksolidhistory
#define ACIS_ROWS_TABLE "modeler/acis/attributes/Adesksolidhistory_persubent.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
