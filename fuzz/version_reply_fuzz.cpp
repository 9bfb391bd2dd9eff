// libFuzzer target for what the store version check reads from the network:
// the lookup reply, the version texts in it and their comparison.
//
// Input: an app version text, a NUL byte, then the reply body (without a NUL
// the whole input is the body and the app version is "1.0").
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/version_reply.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

bool isNumber(const std::string& s) {
    if (s.empty() || (s.size() > 1 && s[0] == '0')) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

void checkTriple(const VersionControl::Triple& t, std::string_view text) {
    require(text.empty() ? t.empty() : t.size() >= 3);
    for (const auto& piece : t) require(isNumber(piece));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    const std::string_view app = nul == std::string_view::npos ? std::string_view("1.0") : input.substr(0, nul);
    const std::string_view body = nul == std::string_view::npos ? input : input.substr(nul + 1);
    auto reply = VersionControl::parseLookupReply(body);
    require(reply.release.has_value() != !reply.problem.empty());

    const auto appTriple = VersionControl::versionTriple(app);
    checkTriple(appTriple, app);
    if (!reply.release) return 0;

    require(!reply.release->version.empty());
    if (reply.release->trackViewUrl) require(VersionControl::isOpenableLink(*reply.release->trackViewUrl));
    const auto storeTriple = VersionControl::versionTriple(reply.release->version);
    checkTriple(storeTriple, reply.release->version);
    auto forward = VersionControl::compareVersions(appTriple, storeTriple);
    auto backward = VersionControl::compareVersions(storeTriple, appTriple);
    // The comparison is an order: swapping the sides swaps the verdict.
    require(forward.has_value() == backward.has_value());
    if (forward) require(forward->level == backward->level && forward->upgrade != backward->upgrade);
    return 0;
}
