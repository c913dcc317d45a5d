#pragma once
// The call log of a clip space: every call on the space and its shapes with
// all arguments, written little-endian to a stream the caller attaches, so
// that a clipping problem can be replayed away from its drawing. Also the
// clipping error (code 313 with a message) of the polygon clipper.

#include <cstdint>

#include "geometry/clip/HvClipGeom.h"
#include "runtime/errors/WzError.h"

class WzStreamBuf;
class WzGeCurve3d;

namespace HvClip
{
struct ClipChain;
struct ClipChainList;
struct ClipIntervalList;
struct ClipParam;
struct ClipVertex;

enum ClipLogCode : std::uint32_t
{
    kLogSectionSettings = 0,
    kLogSetTolerance = 1,
    kLogSetPlane = 2,
    kLogAddContour = 4,
    kLogClear = 5,
    kLogAddShape = 6,
    kLogRemoveShape = 7,
    kLogCreatePlane = 9,
    kLogCreatePoly = 10,
    kLogClipXLine = 11,
    kLogClipRay = 12,
    kLogClipPolyline = 13,
    kLogClipCurve = 14,
    kLogClipPolygons = 15,
    kLogCheckPoint = 16,
    kLogCheckPoints = 17,
    kLogCheckExtents = 18,
    kLogCheckBox = 19,
    kLogCheckSphere = 20,
    kLogCheckPlanarRect = 21,
    kLogBridgeHoles = 22,
    kLogSplitBridges = 23,
    kLogNormalizePolygons = 24,
    kLogSetSectionsEnabled = 27,
    kLogFinishSections = 28,
    kLogEnd = 29,
    kLogStart = 30,
};

class ClipLogBase
{
public:
    virtual ~ClipLogBase() = default;
};

class ClipLogger : public ClipLogBase
{
public:
    ~ClipLogger() override;
    // Attaches the stream and writes the header; nothing when a stream is
    // attached already or the stream is null. True when it attached.
    bool start(WzStreamBuf* pStream);
    // Writes the end code and detaches; nothing without a stream.
    void stop();
    bool active() const noexcept { return m_pStream != nullptr; }

    void u8(std::uint8_t v);
    void u32(std::uint32_t v);
    void f64(double v);
    void id(const void* p);
    void point(const WzGePoint3d& p);
    void vector(const WzGeVector3d& v);
    void tolerance(const ToleranceOverride* p);
    void param(const ClipParam& p);
    void intervals(const ClipIntervalList& list);
    void vertex(const ClipVertex& v);
    void chain(const ClipChain& c);
    void chains(const ClipChainList& list);
    void curve(const WzGeCurve3d& c);
    void contour(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d& normal, double area);

private:
    void bytes(const void* p, std::uint32_t n);
    WzStreamBuf* m_pStream = nullptr;
};

// Context of a clipping error: code 313 and the message as description.
namespace ClipException
{
class ClipExceptionCtx : public WzErrorContext
{
public:
    explicit ClipExceptionCtx(const char* pMessage);
    WzString description() const override;
    WzResult code() const override { return eExtendedError; }

private:
    WzString m_message;
};
}  // namespace ClipException

[[noreturn]] void raiseClipError(const char* pMessage);
}  // namespace HvClip
