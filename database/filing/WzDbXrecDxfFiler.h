#pragma once
// A DXF filer whose group stream is an xrecord's data: every write appends a
// group to the xrecord, every read takes the next group from it. Field code
// written for DXF can so file round-trip values into an xrecord. Kind 1, file
// version 33; operations outside group reading and writing throw 4.

#include "database/filing/WzResBufDxfFiler.h"

class WzDbXrecord;
class WzDbXrecordIterator;

class WzDbXrecDxfFiler : public WzResBufDxfFiler
{
public:
    // Reads start at the xrecord's first group (61 unless the xrecord is
    // open); the filer holds a reference.
    WzDbXrecDxfFiler(WzDbXrecord* pXrecord, WzDbDatabase* pDb);
    ~WzDbXrecDxfFiler() override;

    Kind kind() const override { return CopyFiler; }
    WzDbDatabase* database() const override { return m_pDb; }
    int fileVersion(int* pMaintenance = nullptr) const override;
    WzDbFilerController* controller() const override { return nullptr; }
    bool includesDefaultValues() const override { return false; }

    int nextGroupCode() override;
    // A second push back without a read between: 4.
    void pushBackGroup() override;
    // The end of the data (no subclass boundaries in an xrecord's groups).
    bool atEndOfSubclass() override;
    bool atEndOfFile() override { return atEndOfSubclass(); }
    bool atSubclassData(const WzString& className) override;

    // Angles are kept as given: no unit conversion either way.
    double readAngle() override;
    // The held id for -1, -2 and 5006, else the handle of the group.
    std::uint64_t readHandle() override;
    // The held id for -1, -2 and 5006, else the handle mapped through the
    // database (122 without one).
    WzDbObjectId readObjectId() override;

    void writeAngle(int groupCode, double value, int precision = -1) override;
    // Text groups get the handle as hexadecimal text.
    void writeHandle(int groupCode, std::uint64_t handle) override;

private:
    // The group last returned by nextGroupCode; 28 when there is none.
    const WzResBuf& current() const override;
    // Appends a finished group to the xrecord (its write-open step first). A
    // group the data cannot hold (entity names, codes outside 0 to 65535,
    // over-long values) is 67 and nothing is appended.
    void appendGroup(const WzResBufPtr& pGroup) override;

    WzSmartPtr<WzDbXrecord> m_pXrecord;
    WzDbDatabase* m_pDb;
    WzSmartPtr<WzDbXrecordIterator> m_pIter;  // at the group the next read takes
    WzResBufPtr m_pCurrent;                    // the group last read
    bool m_bPushedBack = false;
};
