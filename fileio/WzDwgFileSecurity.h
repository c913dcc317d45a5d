#pragma once
// Password and signature support of 2004 and later drawings, as far as the
// paged sections need it. No crypt service exists in this system yet:
// decryptData answers false (the bytes stay as stored) and the signature
// verifier ignores what it is fed.

#include <cstdint>

class WzDwgFileSecurity
{
public:
    virtual ~WzDwgFileSecurity();

    // Decrypts a block in place; false when there is no crypt service.
    virtual bool decryptData(std::uint8_t* pData, std::uint64_t length);
    // Hands the stored bytes of a signed page to the signature verifier.
    virtual void feedSignature(const std::uint8_t* pData, std::uint64_t length);
};
