#pragma once
// What the DWF reading library throws: a kind the importer turns into its
// result code, and a text for the user.

#include <string>

namespace DwfKit {

// The reason a file of a known kind cannot be read in this build.
inline constexpr const char16_t* kDwfKitMissingMessage =
    u"DWF reading needs the DWF toolkit, which this build does not have";

class DwfKitError
{
public:
    enum Kind
    {
        kReadError,    // the bytes could not be read or are damaged
        kBadPassword,  // an encrypted package and a wrong password
        kOther,        // any other refusal
        kNoReader,     // this build has no reader of the format
    };

    DwfKitError(Kind kind, std::u16string message) : m_kind(kind), m_message(std::move(message)) {}

    Kind kind() const noexcept { return m_kind; }
    const std::u16string& message() const noexcept { return m_message; }

private:
    Kind m_kind;
    std::u16string m_message;
};

} // namespace DwfKit
