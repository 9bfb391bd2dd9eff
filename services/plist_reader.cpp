/*
 * Parses the text with pugixml, finds the first element named "plist" at whatever depth, and walks
 * the child elements of its dictionary as pairs of key and value. The small helpers step over
 * nodes that are not elements, so the walk sees only the pairs. The nodes belong to the document,
 * which lives as long as the call, so the result is built as a separate string.
 */
#include "services/plist_reader.h"

#include <pugixml.hpp>

#include <cstring>

namespace plist {
namespace {

bool named(const pugi::xml_node& node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

pugi::xml_node firstElement(const pugi::xml_node& parent) {
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element) return n;
    return {};
}

pugi::xml_node nextElement(const pugi::xml_node& node) {
    for (pugi::xml_node n = node.next_sibling(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element) return n;
    return {};
}

// The text up to the element's first child that is not text.
std::string leadingText(const pugi::xml_node& element) {
    // A CDATA section in the middle of a text arrives as a node of its own, so the neighbouring
    // pieces are joined.
    std::string out;
    for (pugi::xml_node n = element.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_pcdata && n.type() != pugi::node_cdata) break;
        out += n.value();
    }
    return out;
}

}  // namespace

std::optional<std::string> topLevelText(std::string_view xml, std::string_view key) {
    pugi::xml_document doc;
    // No document type processing: entities declared in the file are never expanded.
    const unsigned options = pugi::parse_default & ~pugi::parse_doctype;
    if (!doc.load_buffer(xml.data(), xml.size(), options, pugi::encoding_auto)) return std::nullopt;
    pugi::xml_node root = doc.find_node([](const pugi::xml_node& n) { return named(n, "plist"); });
    if (!root) return std::nullopt;
    pugi::xml_node dict = firstElement(root);
    if (!named(dict, "dict") || !firstElement(dict)) return std::nullopt;
    for (pugi::xml_node k = firstElement(dict); k; k = nextElement(k)) {
        // A stray element where a key should be is passed over alone, and the pairing starts again
        // at the next key.
        if (!named(k, "key")) continue;
        pugi::xml_node value = nextElement(k);
        if (!value) return std::nullopt;
        if (!named(value, "dict") && !named(value, "array") && leadingText(k) == key) return leadingText(value);
        // Steps onto the value, so the loop goes on behind it. Keys inside a nested dictionary are
        // not looked at.
        k = value;
    }
    return std::nullopt;
}

}  // namespace plist
