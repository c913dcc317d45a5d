#pragma once
// Answers an image source code and a source file name for an image that
// cannot store them.

#include "gi/raster/WzGiRasterImageWrapper.h"

class WzGiRasterImageSourceWithFileNameWrapper : public WzGiRasterImageWrapper
{
public:
    void setSource(std::int32_t source, const WzString& fileName)
    {
        m_source = source;
        m_fileName = fileName;
    }
    std::int32_t imageSource() const override { return m_source; }
    WzString sourceFileName() const override { return m_fileName; }
    std::uint32_t supportedParams() const override
    {
        return WzGiRasterImageWrapper::supportedParams() | kImageSource | kSourceFileName;
    }
    void setImageSource(std::int32_t source) override { m_source = source; }
    void setSourceFileName(const WzString& fileName) override { m_fileName = fileName; }
    WzRxObjectPtr cloneObject() const override;

private:
    std::int32_t m_source = -1;
    WzString m_fileName;
};
