#pragma once
// What the render settings' field tables share: a double of the files kept
// as a float, and whether a filer writes the old rapid RT layout.

#include "database/filing/WzDbFiler.h"
#include "runtime/versions/WzDwgVersion.h"

namespace wzrender
{
// Narrows the double just read to the float the member stands for.
template <auto Member> struct AsFloat
{
    template <class F, class R> static void after(F*, R& r) { r.*Member = double(float(r.*Member)); }
};

// The files of code AC1027 with maintenance release 57 keep the rapid RT
// trailing flag at the end of the common part, with class versions one up
// there and one down in the rapid RT part.
inline bool oldRapidRTLayout(const WzDbFiler* pFiler)
{
    int maintenance = 0;
    const int version = pFiler->fileVersion(&maintenance);
    return version == WzDwgVersion::AC1027 && maintenance == 57;
}
} // namespace wzrender
