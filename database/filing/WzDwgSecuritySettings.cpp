#include "database/filing/WzDwgSecuritySettings.h"

WzDwgSecuritySettings::WzDwgSecuritySettings(const WzDwgSecuritySettings& other)
    : m_flags(other.m_flags),
      m_providerType(other.m_providerType),
      m_providerName(other.m_providerName),
      m_algorithm(other.m_algorithm),
      m_keyLength(other.m_keyLength),
      m_password(other.m_password)
{
    for (int i = 0; i < 5; ++i) m_strings[i] = other.m_strings[i];
}

WzDwgSecuritySettings& WzDwgSecuritySettings::operator=(const WzDwgSecuritySettings& other)
{
    if (this == &other) return *this;
    m_flags = other.m_flags;
    m_providerType = other.m_providerType;
    m_providerName = other.m_providerName;
    m_algorithm = other.m_algorithm;
    m_keyLength = other.m_keyLength;
    for (int i = 0; i < 5; ++i) m_strings[i] = other.m_strings[i];
    wipe();
    m_password = other.m_password;
    return *this;
}

WzDwgSecuritySettings::~WzDwgSecuritySettings()
{
    wipe();
}

void WzDwgSecuritySettings::wipe() noexcept
{
    // Written through a volatile pointer so the stores are not dropped as dead.
    volatile char16_t* p = m_password.data();
    for (std::size_t i = 0; i < m_password.size(); ++i) p[i] = 0;
    m_password.clear();
}

WzString WzDwgSecuritySettings::password() const
{
    std::vector<char16_t> text(m_password);
    text.push_back(0);
    const WzString result(text.data());
    volatile char16_t* p = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) p[i] = 0;
    return result;
}

void WzDwgSecuritySettings::setPassword(const WzString& password)
{
    wipe();
    m_password.reserve(std::size_t(password.getLength()));
    const char16_t* p = password.chars();
    for (int i = 0; p && i < password.getLength(); ++i) m_password.push_back(p[i]);
}
