#include <gtest/gtest.h>

#include "engine/backend/sdl/http_client.h"
#include "engine/system/http.h"
#include "engine/system/url.h"

namespace {

// Whether a request may go to the URL, by the engine's own reading and by
// libcurl's (which decides before each transfer). Where they differ, the
// engine refuses a form libcurl reads as this machine anyway; the engine
// never lets through what libcurl would send elsewhere.
struct UrlCase {
    const char* url;
    bool engine, curl;
};
const UrlCase kUrls[] = {
    {"https://itunes.apple.com/lookup?id=1", true, true},
    {"HTTPS://Example.COM", true, true},
    {"https://example.com:443/a?b=c#d", true, true},
    {"http://127.0.0.1:8080/x", true, true},
    {"http://127.9.9.9/", true, true},
    {"http://localhost/x", true, true},
    {"http://LOCALHOST:1/", true, true},
    {"http://[::1]:99/", true, true},
    {"http://example.com/", false, false},
    {"http://127.0.0.1.evil.com/", false, false},
    {"http://127.0.0.1@evil.com/", false, false},       // user info: the host is evil.com
    {"http://127.0.0.1\\@example.com/", false, false},  // a backslash ends the host for some, not for others
    {"http://127.0.0.1\\\\example.com/", false, false},
    {"http://evil.com\\@127.0.0.1/", false, false},
    {"https://user:pass@example.com/", false, false},  // no credentials in links
    {"https://user@example.com/", false, false},
    {"http://a@b@127.0.0.1/", false, false},
    {"http://[::1]@example.com/", false, false},
    {"http://[::ffff:127.0.0.1]/", false, false},  // loopback only by its plain names
    {"http://[::1/", false, false},
    {"http://[127.0.0.1]/", false, false},
    {"http://0x7f.0.0.1/", false, true},  // hex, octal, short and escaped forms: libcurl reads 127.0.0.1
    {"http://0177.0.0.1/", false, true},
    {"http://127.1/", false, true},
    {"http://2130706433/", false, true},
    {"http://%31%32%37.0.0.1/", false, true},
    {"http://%65vil.com/", false, false},
    {"http://128.0.0.1/", false, false},
    {"http://127.0.0.1:99999/", false, false},
    {"http://127.0.0.1:8o/", false, false},
    {"ftp://localhost/", false, false},
    {"file:///etc/passwd", false, false},
    {"https://", false, false},
    {"https:///path", false, true},  // libcurl takes "path" for the host
    {"https:example.com", false, false},
    {"localhost", false, false},
    {"https://exa mple.com", false, false},
    {"https://example.com/\n", false, false},
    {"https://ex\xc3\xa4mple.com/", false, true},  // libcurl sends the name as it is
    {"", false, false},
};

std::string nameOf(const char* url) { return std::string("\"") + url + "\""; }

TEST(RequestUrls, TheEnginesOwnReading) {
    for (const UrlCase& c : kUrls) EXPECT_EQ(eng::httpUrlAllowed(c.url), c.engine) << nameOf(c.url);
}

TEST(RequestUrls, LibcurlsReadingDecidesAndNeverAllowsLessThanTheEngine) {
    for (const UrlCase& c : kUrls) {
        std::string why;
        EXPECT_EQ(eng::sdl::curlAllowsRequest(c.url, &why), c.curl) << nameOf(c.url) << ": " << why;
        EXPECT_TRUE(!c.engine || c.curl) << nameOf(c.url);
    }
}

TEST(UrlParts, SchemeHostAndPortAsTheyAre) {
    struct Case {
        const char* url;
        const char *scheme, *host, *port;
        bool userInfo;
    } cases[] = {
        {"HTTPS://Ex.COM:8443/p", "https", "ex.com", "8443", false},
        {"http://u:p@h/", "http", "h", "", true},
        {"http://[::1]:80", "http", "[::1]", "80", false},
        {"itms-apps://itunes.apple.com/app/id1", "itms-apps", "itunes.apple.com", "", false},
        {"http://h:/", "http", "h", "", false},
        {"http://h?q", "http", "h", "", false},
        {"http://h#f", "http", "h", "", false},
    };
    for (const Case& c : cases) {
        auto parts = eng::parseUrl(c.url);
        ASSERT_TRUE(parts) << c.url;
        EXPECT_EQ(parts->scheme, c.scheme) << c.url;
        EXPECT_EQ(parts->host, c.host) << c.url;
        EXPECT_EQ(parts->port, c.port) << c.url;
        EXPECT_EQ(parts->hasUserInfo, c.userInfo) << c.url;
    }
    for (const char* bad : {"javascript:alert(1)", "http://h:x/", "http://%68/", "1http://h/", "http://h/%zz", "://h"})
        EXPECT_FALSE(eng::parseUrl(bad)) << bad;
}

}  // namespace
