#pragma once
// What the tests of multiline text read from drawings share: a text's record
// and the strings of its "ACAD" extended data.

#include <string>
#include <vector>

#include "database/mtext/WzDbMTextImpl.h"
#include "runtime/values/WzResBuf.h"
#include "support/WzTestSupport.h"

namespace mtext_test
{
inline const WzDbMTextImpl* mtextRecord(const WzDbObject* p)
{
    return static_cast<const WzDbMTextImpl*>(WzDbObjectImpl::getImpl(p));
}

// The 1000 strings of the object's "ACAD" extended data.
inline std::vector<std::string> acadStrings(const WzDbObject* p)
{
    std::vector<std::string> out;
    const WzResBufPtr pChain = p->xData(WzString(u"ACAD"));
    for (const WzResBuf* q = pChain.get(); q; q = q->next().get())
        if (q->typeCode() == 1000) out.push_back(wztest::narrow(q->stringValue()));
    return out;
}
} // namespace mtext_test
