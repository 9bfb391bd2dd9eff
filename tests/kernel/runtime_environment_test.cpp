/*
 * Checks how platform information becomes a set of device flags. Each table row builds its input
 * with device(), passes it to derive and turns the profile into flag names through trueFields, so
 * a row fails for a flag that is missing and for one that should be off. The last test covers the
 * shared profile RE, which load fills and reset clears; it ends after the reset, so it leaves no
 * flags set for later tests.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kernel/RuntimeEnvironment.h"
#include "tests/test_names.h"

namespace {

// Names make a mismatch readable in the test output. A flag without an add line here is not
// checked by the table, so a new field of DeviceProfile needs one.
std::set<std::string> trueFields(const DeviceProfile& p) {
    std::set<std::string> out;
    auto add = [&](bool v, const char* name) {
        if (v) out.insert(name);
    };
    add(p.isSimulator, "isSimulator");
    add(p.isAndroid, "isAndroid");
    add(p.isIOS, "isIOS");
    add(p.isAmazon, "isAmazon");
    add(p.isNook, "isNook");
    add(p.isGoogle, "isGoogle");
    add(p.isSamsung, "isSamsung");
    add(p.isIPad, "isIPad");
    add(p.isAPad, "isAPad");
    add(p.validGC, "validGC");
    add(p.validAD, "validAD");
    return out;
}

struct ProfileCase {
    // Serves as both failure message and test name, so it must differ from row to row.
    const char* what;
    eng::PlatformInfo info;
    std::set<std::string> expected;  // every field that reads true
};

// A size that is left out stays an empty optional, which is not the same as zero inches.
eng::PlatformInfo device(std::string env, std::string platform, std::string model, std::string store,
                         std::optional<double> w = {}, std::optional<double> h = {}) {
    eng::PlatformInfo i;
    i.environment = std::move(env);
    i.platform = std::move(platform);
    i.model = std::move(model);
    i.store = std::move(store);
    i.inchesW = w;
    i.inchesH = h;
    return i;
}

class ProfileTable : public testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileTable, DerivesExactlyTheseFlags) {
    const ProfileCase& c = GetParam();
    EXPECT_EQ(trueFields(RuntimeEnvironment::derive(c.info)), c.expected) << c.what;
}

// Several rows set clues against each other: a simulator with model KFOT counts as Amazon although
// its store says google, and an Android platform outweighs the model name iPhone. The tablet limit
// is strict: 3.6 x 4.8 inches has a diagonal of sqrt(12.96 + 23.04) = 6 and is no tablet, while 5
// x 8 has about 9.4 and is one. With only one size there is no diagonal to measure, so isAPad
// stays off.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileTable,
    testing::Values(
        ProfileCase{
            "apple store device", device("device", "iPhone OS", "iPhone", "apple"), {"isIOS", "validGC", "validAD"}},
        ProfileCase{"amazon store device", device("device", "Android", "KFTT", "amazon"), {"isAndroid", "isAmazon"}},
        ProfileCase{"nook store device", device("device", "Android", "BNTV250", "nook"), {"isAndroid", "isNook"}},
        ProfileCase{"google store device",
                    device("device", "Android", "Pixel", "google"),
                    {"isAndroid", "isGoogle", "validGC", "validAD"}},
        ProfileCase{"samsung store device",
                    device("device", "Android", "Galaxy", "samsung"),
                    {"isAndroid", "isSamsung", "validAD"}},
        ProfileCase{"simulator ignores the store: KF model",
                    device("simulator", "Mac OS X", "KFOT", "google"),
                    {"isSimulator", "isAndroid", "isAmazon"}},
        ProfileCase{"simulator: BN model",
                    device("simulator", "Mac OS X", "BNRV200", "apple"),
                    {"isSimulator", "isAndroid", "isNook"}},
        ProfileCase{"simulator: unknown model",
                    device("simulator", "Mac OS X", "Droid", ""),
                    {"isSimulator", "isAndroid", "isGoogle", "validGC", "validAD"}},
        ProfileCase{"simulator: iPod touch",
                    device("simulator", "iPhone OS", "iPod touch", ""),
                    {"isSimulator", "isIOS", "validGC", "validAD"}},
        ProfileCase{
            "no store: Kindle model", device("device", "Android", "Kindle Fire", ""), {"isAndroid", "isAmazon"}},
        ProfileCase{
            "no store: iPad", device("device", "iPhone OS", "iPad", ""), {"isIOS", "isIPad", "validGC", "validAD"}},
        ProfileCase{"no store: Android platform beats an Apple model name",
                    device("device", "Android", "iPhone", ""),
                    {"isAndroid", "isGoogle", "validGC", "validAD"}},
        ProfileCase{"android 3.6 x 4.8 in: diagonal exactly 6 is no tablet",
                    device("device", "Android", "Nexus", "google", 3.6, 4.8),
                    {"isAndroid", "isGoogle", "validGC", "validAD"}},
        ProfileCase{"android 5 x 8 in is a tablet",
                    device("device", "Android", "Nexus", "google", 5.0, 8.0),
                    {"isAndroid", "isGoogle", "isAPad", "validGC", "validAD"}},
        ProfileCase{"android with one size only",
                    device("device", "Android", "Nexus", "google", 5.0, {}),
                    {"isAndroid", "isGoogle", "validGC", "validAD"}},
        ProfileCase{"iOS is never an Android tablet",
                    device("device", "iPhone OS", "iPad", "apple", 5.0, 8.0),
                    {"isIOS", "isIPad", "validGC", "validAD"}}),
    [](const testing::TestParamInfo<ProfileCase>& p) { return testnames::testName(p.param.what); });

TEST(RuntimeEnvironment, LoadSetsTheGlobalAndResetClearsIt) {
    const DeviceProfile& p = RuntimeEnvironment::load(device("device", "Android", "KFTT", "amazon"));
    // Comparing addresses shows that load returns the global itself; a copy with equal flags would
    // fail here.
    EXPECT_EQ(&p, &RE);
    EXPECT_TRUE(RE.isAmazon);
    RuntimeEnvironment::reset();
    EXPECT_TRUE(trueFields(RE).empty());
}

}  // namespace
