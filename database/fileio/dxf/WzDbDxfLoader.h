#pragma once
// The DXF loader: the controller of one DXF filer during a load. What it holds
// so far: the link to its filer, the queue of load resolvers, and the header
// section's reading (the pre-scan for version and handle seed, the variables
// handed to the database, and the values held back until the tables are read).

#include <cstdint>
#include <utility>
#include <vector>

#include "database/fileio/DxfLoadResolver.h"
#include "database/fileio/WzDbFilerController.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/WzString.h"

class WzDbCommonDxfFilerImpl;

class WzDbDxfLoader : public WzDbFilerController
{
public:
    WzDbDxfLoader() = default;

    // The filer the loader reads through; the loader becomes its controller.
    void setFiler(WzDbCommonDxfFilerImpl* pFiler);
    WzDbCommonDxfFilerImpl* filer() const noexcept { return m_pFiler; }

    // --- load resolvers: last in, first out ----------------------------------------
    DxfLoadResolverChain* dxfResolverChain() override { return &m_resolvers; }
    void addResolver(DxfLoadResolver* pResolver);
    // Runs the queue once; answers how many resolvers failed (each reported).
    int runResolvers();

    // --- header section --------------------------------------------------------------
    struct HeaderStart
    {
        int version = 16;              // from $ACADVER (16 without it)
        std::uint64_t handleSeed = 0;  // from $HANDSEED
        bool found = false;            // a HEADER section was met
        std::int64_t position = 0;     // where its groups begin
        int line = 0;
    };
    // Reads from the current position until the first section that is not
    // HEADER begins; the filer is left where the scan stopped.
    HeaderStart prescanHeader();
    // Reads the variables from the current position to the group 0 ENDSEC.
    // An unknown name or a refused value is reported and passed over; any
    // other failure throws with message 841 and the line (binary: offset).
    void readHeaderVariables();

    // Values held back until the tables are read.
    struct HeldHeaderValues
    {
        WzString clayer, celtype, cmlstyle, dimblk, dimblk1, dimblk2, dimldrblk, dimstyle, dimtxsty, textstyle,
            dimltype, dimltex1, dimltex2, ucsbase, ucsname, ucsorthoref, pucsbase, pucsname, pucsorthoref;
        WzGePoint2d viewctr, snapunit, snapbase, gridunit;
        WzGePoint3d viewdir;
        double viewsize = 0.0, snapang = 0.0;
        std::int16_t snapmode = 0, snapstyle = 0, snapisopair = 0, gridmode = 0, fastzoom = 0;
        // The summary-information texts and custom properties, in file order.
        WzString author, comments, hyperlinkBase, keywords, lastSavedBy, revisionNumber, subject, title;
        WzString pendingCustomName;
        std::vector<std::pair<WzString, WzString>> customProperties;
    };
    HeldHeaderValues& heldHeaderValues() noexcept { return m_held; }

private:
    // Reports an unknown variable or a refused value, in recover mode to the
    // audit report, else as a warning to the host.
    void reportHeaderProblem(const WzString& value, const WzString& validation, const WzString& warningTail);

    WzDbCommonDxfFilerImpl* m_pFiler = nullptr;
    DxfLoadResolverChain m_resolvers;
    HeldHeaderValues m_held;

    friend struct WzDxfHeaderReader;
};
