#pragma once
// The security settings a password-protected drawing was read with, handed
// whole to the decryption of the file loader. The password is wiped when the
// settings go or are overwritten, and is never written to a warning or log.

#include <cstdint>
#include <vector>

#include "runtime/text/WzString.h"

class WzDwgSecuritySettings
{
public:
    WzDwgSecuritySettings() = default;
    WzDwgSecuritySettings(const WzDwgSecuritySettings& other);
    WzDwgSecuritySettings& operator=(const WzDwgSecuritySettings& other);
    ~WzDwgSecuritySettings();

    // The password as text; kept in a buffer of its own (no shared string
    // buffer that another copy could keep alive unwiped).
    WzString password() const;
    void setPassword(const WzString& password);
    bool hasPassword() const noexcept { return !m_password.empty(); }

    std::uint32_t m_flags = 0;
    std::uint32_t m_providerType = 0;
    WzString m_providerName;
    std::uint32_t m_algorithm = 0x6801;  // RC4
    std::uint32_t m_keyLength = 40;
    WzString m_strings[5];

private:
    void wipe() noexcept;
    std::vector<char16_t> m_password;
};
