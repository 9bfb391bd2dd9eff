// libFuzzer target for what SafeData reads from disk: the verification of a
// data/hash pair, the decoding (plain and blanked) and the key codec.
//
// Input: one flag byte, then the id, the hash file's text and the data
// file's text, separated by NUL bytes. Flag bit 0: the hash file exists;
// bit 1: also check that a freshly made hash verifies (HMACs are slow here).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "progress/safedata_codec.h"

namespace {

using namespace SafeData;

void require(bool ok) {
    if (!ok) std::abort();
}

std::string_view nextPart(std::string_view& rest) {
    size_t end = rest.find('\0');
    std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return part;
}

void keyRoundTrips(std::string_view text) {
    // A text key starting with "#" loses it on the way back, by design.
    if (!text.empty() && text.front() != '#') require(decodeKey(encodeKey(Key(text))) == Key(text));
    if (text.size() >= sizeof(double)) {
        double n;
        std::memcpy(&n, text.data(), sizeof n);
        if (n > 0) require(decodeKey(encodeKey(Key(n))) == Key(n));
    }
    if (auto n = readsAsNumber(text)) require(!std::isnan(*n));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0) return 0;
    const uint8_t flags = bytes[0];
    std::string_view rest(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    std::string id(nextPart(rest));
    if (id.empty()) id = "gc";
    std::optional<std::string> hash;
    std::string_view hashPart = nextPart(rest);
    if (flags & 1) hash = std::string(hashPart);
    std::string_view data = rest;

    int code = verify(id, data, hash);
    require(code >= 0 && code <= 4);
    if (flags & 2) require(verify(id, data, encodeHash(id, true, data)) == 0);

    for (bool blank : {false, true}) {
        auto record = decodeData(data, blank);
        if (!record) continue;
        // Whatever was loaded saves to a file that loads again.
        std::string again = encodeData(*record, {});
        require(decodeData(again, false).has_value());
    }

    keyRoundTrips(hashPart);
    keyRoundTrips(id);
    return 0;
}
