// libFuzzer target for the property list reader (Info.plist from the
// resource folder).
//
// Input: the file's text. The value looked up is CFBundleVersion, and then the
// key named by the input's first line, so that any key can be reached.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/plist_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    auto version = plist::topLevelText(xml, "CFBundleVersion");
    // The value is text of the file: never longer than the file itself.
    if (version && version->size() > size) std::abort();
    const std::string_view key = xml.substr(0, std::min<size_t>(xml.find('\n'), 64));
    auto other = plist::topLevelText(xml, key);
    if (other && other->size() > size) std::abort();
    return 0;
}
