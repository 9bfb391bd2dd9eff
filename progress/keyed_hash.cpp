/*
 * Computes an HMAC-SHA-512 over a text and returns it as lowercase hex, and compares two such
 * texts. The library is picked at compile time, and either one gives the same 128 characters for
 * the same key and data. Any library step that fails ends in an empty string.
 */
#include "progress/keyed_hash.h"

#ifdef __EMSCRIPTEN__
#include <openssl/evp.h>
#else
#include <gcrypt.h>

#include <mutex>
#endif

namespace SafeData {
namespace {

std::string hex(const unsigned char* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        // High half first: the byte 0x3f becomes "3f".
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

#ifndef __EMSCRIPTEN__
// libgcrypt wants its version checked once before use; another library in
// the process may have done it already.
void ready() {
    static std::once_flag once;
    // Threads that sign at the same moment wait here until one of them has finished the setup.
    std::call_once(once, [] {
        if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) return;
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);  // no secrets kept: no locked memory and its warnings
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}
#endif

}  // namespace

std::string hmacHex(std::string_view key, std::string_view data) {
    // An empty view may hold a null pointer; this byte's address with a length of 0 adds nothing
    // to the hash.
    static const unsigned char none = 0;
    const unsigned char* bytes = data.empty() ? &none : reinterpret_cast<const unsigned char*>(data.data());
#ifdef __EMSCRIPTEN__
    unsigned char mac[EVP_MAX_MD_SIZE];
    size_t len = 0;
    if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA512", nullptr, key.data(), key.size(), bytes, data.size(), mac,
                   sizeof mac, &len))
        return {};
    return hex(mac, len);
#else
    ready();
    gcry_mac_hd_t h = nullptr;
    if (gcry_mac_open(&h, GCRY_MAC_HMAC_SHA512, 0, nullptr) != 0) return {};
    unsigned char mac[64];
    size_t len = sizeof mac;
    // The chain stops at the first step that fails, and the handle is closed either way.
    const bool ok = gcry_mac_setkey(h, key.empty() ? static_cast<const void*>(&none) : key.data(), key.size()) == 0 &&
                    gcry_mac_write(h, bytes, data.size()) == 0 && gcry_mac_read(h, mac, &len) == 0;
    gcry_mac_close(h);
    return ok ? hex(mac, len) : std::string();
#endif
}

bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char differ = 0;
    // No early exit, so the time does not tell where the first difference lies.
    for (size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

}  // namespace SafeData
