// The keyed hash that signs the data file. The desktop uses libgcrypt, which
// SDL's own dependencies have loaded already; the browser build, which links
// everything statically, uses OpenSSL's libcrypto.
#pragma once
#include <string>
#include <string_view>

namespace SafeData {

std::string hmacHex(std::string_view key, std::string_view data);  // HMAC-SHA-512, lowercase hex; empty on failure
bool sameText(std::string_view a, std::string_view b);             // constant time for equal lengths

}  // namespace SafeData
