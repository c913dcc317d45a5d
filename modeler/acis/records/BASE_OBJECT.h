#pragma once
// Anything of an ACIS model that reads and writes itself on a token stream:
// records, subtype objects and the kept tails of records.

namespace ACIS
{
class AUXStreamIn;
class AUXStreamOut;
class File;

class BASE_OBJECT
{
public:
    explicit BASE_OBJECT(File* pFile) noexcept : m_pFile(pFile) {}
    virtual ~BASE_OBJECT() = default;
    BASE_OBJECT(const BASE_OBJECT&) = delete;
    BASE_OBJECT& operator=(const BASE_OBJECT&) = delete;

    File* file() const noexcept { return m_pFile; }
    // The same, for records whose B-rep access interface names its own
    // file() (the model's access interface).
    File* acisFile() const noexcept { return m_pFile; }
    void setFile(File* pFile) noexcept { m_pFile = pFile; }

    virtual AUXStreamIn& readFrom(AUXStreamIn& in) = 0;
    virtual AUXStreamOut& writeTo(AUXStreamOut& out) = 0;

private:
    File* m_pFile;
};
} // namespace ACIS
