#pragma once
// Reads one value from an application's property list (Info.plist): pure,
// over the file's text, so it can be fuzzed alone.
#include <optional>
#include <string>
#include <string_view>

namespace plist {

// The text of the value stored under `key` in the plist's top dictionary:
// the first such key whose value is not a dictionary or an array. An element
// with no text gives the empty text. Nothing when the text is not XML, has no
// "plist" element, the plist does not open with a dictionary, or the key is
// not there.
std::optional<std::string> topLevelText(std::string_view xml, std::string_view key);

}  // namespace plist
