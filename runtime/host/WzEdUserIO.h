#pragma once
// What a command asks its user through: keywords, numbers, text and file
// paths, and text shown back. The host implements it; this system has none.
// A cancelled prompt throws WzEdCancel; a keyword given to a numeric prompt
// throws WzEdKeyword.

#include <cstdint>

#include "runtime/host/WzEdCommandStack.h"
#include "runtime/text/WzString.h"

// The answer to a numeric prompt was one of its keywords.
class WzEdKeyword : public WzEdException
{
public:
    explicit WzEdKeyword(std::int32_t keywordIndex) : WzEdException(eOk), m_keywordIndex(keywordIndex) {}
    std::int32_t keywordIndex() const noexcept { return m_keywordIndex; }

private:
    std::int32_t m_keywordIndex;
};

class WzEdUserIO
{
public:
    virtual ~WzEdUserIO() = default;

    // Keywords are blank-separated; the index of the chosen one.
    virtual std::int32_t getKeyword(const WzString& prompt, const WzString& keywords, std::int32_t defaultIndex) = 0;
    virtual std::int32_t getInt(const WzString& prompt, std::int32_t options, std::int32_t defaultValue,
                                const WzString& keywords) = 0;
    virtual double getReal(const WzString& prompt, std::int32_t options, double defaultValue) = 0;
    virtual WzString getString(const WzString& prompt, std::int32_t options, const WzString& defaultValue,
                               const WzString& keywords) = 0;
    virtual WzString getFilePath(const WzString& prompt, std::int32_t options, const WzString& dialogCaption,
                                 const WzString& defaultExtension, const WzString& fileName, const WzString& filter,
                                 const WzString& keywords) = 0;
    virtual void putString(const WzString& text) = 0;
};
