/*
 * Reads five sample drawings, walks the handle tree of those that load and prints how many
 * entities each holds and how often strings beginning with RT turn up in their ACAD extended data;
 * it checks no result.
 */
#include "../dwgload/DwgLoadFixture.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzStubBTree.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/entities/WzDbEntity.h"
namespace zz_scratch {
TEST_F(DwgLoadFixture, ZzScratch)
{
    for (const char* f : {"example_r14.dwg", "example_r13.dwg", "example_r14.dxf", "sample_r14.dxf", "r14/Leader.dwg"}) {
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + f);
    if (!pDb) continue;
    int n = 0, lw = 0, tc = 0, other = 0;
    WzStubBTree::Iterator it;
    for (it.start(*pDb->impl()->m_pHandleTree); !it.done(); it.step()) {
        WzDbObjectPtr p = WzDbObjectId(it.current()).open(WzDb::kForRead);
        auto* e = dynamic_cast<WzDbEntity*>(p.get());
        // A null p casts to null as well, so ids that open nothing are skipped along with objects
        // that are no entities.
        if (!e) continue;
        ++n;
        for (WzResBufPtr r = e->xData(WzString(u"ACAD")); r; r = r->next()) {
            if (r->typeCode() == 1000) {
                std::string s = wztest::narrow(r->stringValue());
                if (s == "RTLwPs") ++lw; else if (s == "RTTcAl") ++tc; else if (s.rfind("RT",0)==0) { ++other; printf("  %s\n", s.c_str()); }
            }
        }
    }
    printf("%s: %d entities, %d RTLwPs, %d RTTcAl, %d other\n", f, n, lw, tc, other);
    }
}
}
