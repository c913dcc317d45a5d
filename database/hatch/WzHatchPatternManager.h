#pragma once
// The hatch pattern manager: pattern definitions read from ".pat" files or
// taken from the built-in library tables, kept by name for the manager's
// lifetime. One manager per host services (made on first use); its four map
// operations may be called from several threads.

#include <cstdint>

#include "geometry/tess/WzHatchPatternLine.h"
#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/text/WzString.h"

class WzDbHostAppServices;

class WzHatchPatternManager : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzHatchPatternManager)
    // A new manager with one reference.
    static WzRxObjectPtr pseudoConstructor();

    // The file finder (null: no file is searched).
    virtual void setServices(WzDbHostAppServices* pServices) = 0;
    // The lines of a pattern. Type 1 (predefined) looks in the library of
    // the measurement (0 imperial "acad.pat", else metric "acadiso.pat",
    // read once, else the built-in table); type 2 (custom) in "<name>.pat".
    // 0, 5 for type 0, 57 when the file is missing (or the name is not a
    // bare file name), 304 when the name is not there.
    virtual WzResult loadPattern(int type, const WzString& name, int measurement, WzArray<WzHatchPatternLine>& lines) = 0;
    // Stores lines under the name (an existing entry stays); WzError 5 for
    // type 0.
    virtual void appendPattern(int type, const WzString& name, const WzArray<WzHatchPatternLine>& lines,
                               int measurement) = 0;
    // The names stored for a type and measurement; 5 for type 0.
    virtual WzResult patternNames(int type, int measurement, WzArray<WzString>& names) = 0;
    virtual void clear() = 0;
};

using WzHatchPatternManagerPtr = WzSmartPtr<WzHatchPatternManager>;

// Limits of one pattern of a file: a pattern with more lines, or a line with
// more dashes, is refused (304 when nothing else matched).
inline constexpr std::uint32_t kMaxHatchPatternLines = 4096;
inline constexpr std::uint32_t kMaxHatchPatternDashes = 256;
// Pattern files larger than this are not read.
inline constexpr std::uint64_t kMaxHatchPatternFileSize = std::uint64_t(16) << 20;

// One pattern of a ".pat" text: its name and lines (angles in radians), or
// refused for a limit above.
struct WzHatchPatternText
{
    WzString name;
    WzArray<WzHatchPatternLine> lines;
    bool refused = false;
};

class WzStringBuf;
// The patterns of a text in order. A data line of four numbers or fewer (a
// field that is no number, "nan" or "inf" ends the numbers) ends a pattern;
// a data line where a header is expected ends the scan.
void wzReadHatchPatternText(WzStringBuf& text, WzArray<WzHatchPatternText>& patterns);

// The built-in library tables: imperial (69 patterns) and metric (80).
void wzReadBuiltInHatchPatterns(bool metric, WzArray<WzHatchPatternText>& patterns);

// The host services' hook for a new manager: it searches files through them.
void wzAttachHatchPatternManager(WzRxObject* pManager, WzDbHostAppServices* pServices);
