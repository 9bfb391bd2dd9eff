/*
 * Drives the save module through real files in a test folder and checks what it leaves there, what
 * it loads back, which alerts it opens and which lines it logs. An id such as "gc" stands for a
 * pair: a JSON data file and a hash file holding one keyed hash of the encrypt flag and one of the
 * data text. Tests usually save a pair, simulate a new launch by resetting the module while the
 * files stay, change something on disk and then call create, which loads and verifies. The reset
 * has to come between saving and creating again, or state in memory could hide what the files
 * hold.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "engine/engine.h"
#include "engine/native/native.h"
#include "engine/system/paths.h"
#include "progress/keyed_hash.h"
#include "progress_fixture.h"

namespace {

using namespace SafeData;
using progress_test::readBytes;
using progress_test::writeBytes;
namespace fs = std::filesystem;

// Alert buttons are compared as exact text and in this order. The order matters because alerts are
// answered by position counted from 1, so 2 is the button that wipes the data file.
const std::vector<std::string> kBothButtons = {"OK", "Fix it! ( Will loss all data! )"};

class SafeDataTest : public progress_test::ProgressTest {
protected:
    fs::path json() const { return dir() / "gc.json"; }
    fs::path hash() const { return dir() / "gc.hash"; }

    // A saved pair holding a few values, as a previous launch left it.
    void savedPair(bool encrypted) {
        // The values cover text, number, boolean and a nested record, because blanking after a
        // failed check treats each kind differently.
        Instance d = create("gc").instance;
        // Has to come before save, since the flag goes into the hash file together with the data's
        // hash.
        if (encrypted) d.encrypt();
        d.set("name", "bo");
        d.set("n", 5);
        d.set("flag", true);
        d.set("inner", Record{{"a", "x"}, {"b", 2}, {"c", false}});
        d.save();
        relaunchModule();
    }
    // Stands in for quitting and starting again: module and engine state go, open alerts included,
    // while the files stay. Loops call it at the end of a round so that the next round counts only
    // its own alerts.
    static void relaunchModule() {
        SafeData::reset();
        eng::resetNative();
    }
    // Returns the title for the caller to compare with the expected code. With no alert or several
    // it returns a text such as "alerts: 0", which equals no title, so the caller's check fails
    // showing the count and alerts[0] is never read on an empty list.
    static std::string expectOneAlert(const std::string& path, const std::vector<std::string>& buttons) {
        const auto& alerts = eng::openAlerts();
        if (alerts.size() != 1) return "alerts: " + std::to_string(alerts.size());
        EXPECT_EQ(alerts[0].message, "File: \"" + path + "\" is corrupted!");
        EXPECT_EQ(alerts[0].buttons, buttons);
        return alerts[0].title;
    }
    // Turns the thrown text into a value to compare. A call that throws nothing yields "(no
    // error)", which matches no expected text; an exception of another type passes through and
    // fails the test.
    template <class F>
    static std::string contractError(F&& f) {
        try {
            f();
        } catch (const ContractError& e) {
            return e.what();
        }
        return "(no error)";
    }
};

// With neither file on disk, create reports a valid, empty instance and writes nothing. The
// Suspend event alone then saves, without a call to save.
TEST_F(SafeDataTest, FreshInstallIsEmptyAndTheFirstSuspendWritesBoth) {
    auto [d, valid] = create("gc");
    EXPECT_TRUE(valid);
    EXPECT_TRUE(d.data().empty());
    EXPECT_TRUE(eng::openAlerts().empty());
    EXPECT_FALSE(fs::exists(json()));
    d["signIn"] = true;
    eng::lifecycle().notify(eng::SystemEvent::Suspend);
    EXPECT_EQ(readBytes(json()), R"({"signIn":true})");
    auto h = nlohmann::json::parse(readBytes(hash()));
    // Exactly two members: the flag's hash and the data's hash, both made with the id, so the hash
    // of "false" in one pair differs from that in a pair with another id.
    EXPECT_EQ(h.size(), 2u);
    EXPECT_EQ(h["encrypt"], hmacHex("gc", "false"));
    EXPECT_EQ(h["value"], hmacHex("gc", R"({"signIn":true})"));
}

TEST_F(SafeDataTest, ExitAndLowMemorySaveToo) {
    for (auto event : {eng::SystemEvent::Exit, eng::SystemEvent::LowMemory}) {
        // The file from the first round would make the check below pass without a save. In the
        // first round there is nothing to remove, which is no error for fs::remove.
        fs::remove(json());
        Instance d = create("gc").instance;
        d.set("k", 1);
        eng::lifecycle().notify(event);
        EXPECT_TRUE(fs::exists(json()));
        EXPECT_TRUE(fs::exists(hash()));
        relaunchModule();
    }
}

// JSON has only text keys, so saving must mark which keys were numbers. Number 10 is written as
// "10", while the text "10" gets a prefix and becomes "#10"; loading reverses this, and the two
// values stay apart.
TEST_F(SafeDataTest, ValuesAndKeyKindsComeBackAsSaved) {
    Instance d = create("gc").instance;
    d.set("10", "text ten");
    d.set(10, "number ten");
    // A text key that already starts with "#" is written unchanged, and loading takes the sign
    // off. It therefore comes back as "tag", and "#tag" is gone.
    d.set("#tag", 1);
    // The same rule holds inside nested records: the text "0x1f", which could be read as a
    // hexadecimal number, must stay text, and the key 3 must come back as a number.
    d.set("nest", Record{{"0x1f", "hex text"}, {3, Record{{"deep", -2.5}}}});
    d.set("emoji \xF0\x9F\x90\x99", "\xE2\x9C\xA8");
    d.save();
    std::string text = readBytes(json());
    EXPECT_NE(text.find("\"#10\":\"text ten\""), std::string::npos);
    EXPECT_NE(text.find("\"10\":\"number ten\""), std::string::npos);
    EXPECT_NE(text.find("\"#tag\":1"), std::string::npos);
    relaunchModule();

    auto [back, valid] = create("gc");
    EXPECT_TRUE(valid);
    EXPECT_EQ(back.get("10"), Value("text ten"));
    EXPECT_EQ(back.get(10), Value("number ten"));
    EXPECT_EQ(back.get("tag"), Value(1));
    EXPECT_FALSE(back.hasValue("#tag"));
    EXPECT_EQ(back.get("nest"), Value(Record{{"0x1f", "hex text"}, {3, Record{{"deep", -2.5}}}}));
    EXPECT_EQ(back.get("emoji \xF0\x9F\x90\x99"), Value("\xE2\x9C\xA8"));
}

// One way to spoil a saved pair: the flag it is saved with, the change made to its files, and the
// alert title that must follow.
struct Damage {
    const char* what;
    bool encrypted;
    std::function<void(const fs::path& json, const fs::path& hash)> apply;
    std::string title;
};

// The titles sort the failures by how far the check gets: 1 when the hash file is missing, 2 when
// it cannot be read as the expected object, 3 when its flag hash fits neither setting, 4 when the
// data does not match or is too large.
TEST_F(SafeDataTest, DamagedPairsRaiseTheirCode) {
    const Damage cases[] = {
        {"no hash file", false, [](auto&, auto& h) { fs::remove(h); }, "ERROR:1"},
        {"hash not JSON", false, [](auto&, auto& h) { writeBytes(h, "garbage"); }, "ERROR:2"},
        {"hash without value", false,
         [](auto&, auto& h) { writeBytes(h, "{\"encrypt\":\"" + hmacHex("gc", "false") + "\"}"); }, "ERROR:2"},
        {"hash nested too deep", false, [](auto&, auto& h) { writeBytes(h, std::string(100000, '[')); }, "ERROR:2"},
        {"flag of neither kind", false,
         [](auto&, auto& h) { writeBytes(h, "{\"encrypt\":\"" + hmacHex("gc", "maybe") + "\",\"value\":\"\"}"); },
         "ERROR:3"},
        {"data edited, flag set", true,
         [](auto& j, auto&) { writeBytes(j, R"({"name":"eve","n":9999,"flag":true,"inner":{"a":"x"}})"); }, "ERROR:4"},
        {"hash is a FIFO", false,
         [](auto&, auto& h) {
             // mkfifo fails on a path that already exists, so the saved hash has to go first.
             // Opening a FIFO for reading normally waits for a writer, so the load must turn it
             // down without such an open.
             fs::remove(h);
             ASSERT_EQ(::mkfifo(h.c_str(), 0600), 0);
         },
         "ERROR:2"},
        {"data past 1 MiB, its hash matching", false,
         [](auto& j, auto& h) {
             // The wrapper adds 10 characters to the 1,048,576 letters, which puts the text 10
             // bytes past 1 MiB. Its hash is made to match, so only the size can raise the error,
             // and it does so even with the flag off.
             const std::string big = "{\"pad\":\"" + std::string(1 << 20, 'p') + "\"}";
             writeBytes(j, big);
             writeBytes(h, encodeHash("gc", false, big));
         },
         "ERROR:4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        savedPair(c.encrypted);
        c.apply(json(), hash());
        auto [d, valid] = create("gc");
        EXPECT_FALSE(valid);
        EXPECT_EQ(expectOneAlert(json().string(), kBothButtons), c.title);
        relaunchModule();
    }
}

// What is not a plain file is never opened (a FIFO would block the load) and
// brings no alert (its fix could not remove a folder); a save puts a plain
// file in its place where it can, and the next launch is as quiet.
TEST_F(SafeDataTest, WhatIsNoPlainFileIsPassedOverQuietly) {
    const std::pair<const char*, std::function<void(const fs::path&)>> cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link to /dev/null", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},  // last: the lines below go on with it
    };
    for (const auto& [what, put] : cases) {
        SCOPED_TRACE(what);
        // Empties the folder so that a hash file written in the round before cannot affect this
        // one. For a link, remove_all deletes the link and not its target.
        for (const auto& e : fs::directory_iterator(dir())) fs::remove_all(e.path());
        put(json());
        // Reading the log also empties it, so the check below sees only what this create logged.
        logLines();
        auto [d, valid] = create("gc");
        EXPECT_TRUE(valid);
        EXPECT_TRUE(eng::openAlerts().empty());
        EXPECT_TRUE(progress_test::anyContains(logLines(), "is not a regular file"));
        d.set("signIn", true);
        d.save();
        relaunchModule();
        EXPECT_TRUE(create("gc").valid);
        EXPECT_TRUE(eng::openAlerts().empty());
        relaunchModule();
    }
    EXPECT_TRUE(fs::is_directory(json()));  // left as it is; saving past it is refused in one line
    Instance d = create("gc").instance;
    logLines();
    d.save();
    auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(progress_test::anyContains(lines, "could not save"));
    // When the data file cannot be put in place, no hash file may appear either, or the pair would
    // not belong together.
    EXPECT_FALSE(fs::exists(hash()));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1);  // no temporaries left
}

TEST_F(SafeDataTest, ASaveLeftHalfDoneIsCompletedAndStrayFilesSwept) {
    savedPair(true);
    // Killed between the two renames: the new data is in place, its hash still a temporary.
    const std::string newer = R"({"name":"cy","n":6})";
    // The hash file from savedPair still describes the old data. As the flag is set, this pair
    // alone would give ERROR:4; loading is valid only if the matching temporary hash is found and
    // moved into place.
    writeBytes(json(), newer);
    writeBytes(dir() / ".gc.hash.Ab12Cd", encodeHash("gc", true, newer));
    // And from saves killed earlier, temporaries that never replaced anything.
    writeBytes(dir() / ".gc.json.Zz99Yy", R"({"name":"old"})");
    // Neither of the next two may be taken for the missing hash: the first is cut off, the second
    // is well formed but belongs to other data.
    writeBytes(dir() / ".gc.hash.Qq11Ww", "{\"enc");
    writeBytes(dir() / ".gc.hash.Pp22Oo", encodeHash("gc", true, R"({"name":"other"})"));
    // Starts with the same letters but belongs to the id "gcx", so the sweep has to match the
    // whole file name and leave this one.
    writeBytes(dir() / ".gcx.json.Zz99Yy", "not ours");
    auto [d, valid] = create("gc");
    EXPECT_TRUE(valid);
    EXPECT_TRUE(eng::openAlerts().empty());
    EXPECT_EQ(d.get("name"), Value("cy"));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir())) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".gcx.json.Zz99Yy", "gc.hash", "gc.json"}));
    relaunchModule();
    // A second launch with no temporaries left proves that the hash now in place is the one for
    // the newer data.
    EXPECT_TRUE(create("gc").valid);
}

// Loading turns down a data file past 1 MiB with ERROR:4, so saving one would lock the player out.
// The save is refused with a log line and the previous file keeps its bytes.
TEST_F(SafeDataTest, DataPast1MiBIsNotSaved) {
    savedPair(false);
    const std::string before = readBytes(json());
    Instance d = create("gc").instance;
    d.set("pad", std::string(1 << 20, 'p'));
    logLines();
    d.save();
    EXPECT_TRUE(progress_test::anyContains(logLines(), "1 MiB"));
    EXPECT_EQ(readBytes(json()), before);
}

// Blanking goes through nested records: text becomes "", numbers become 0 and booleans are
// dropped, so both "flag" and "c" are missing from the expected record.
TEST_F(SafeDataTest, AfterAFailureTheKeysStayWithBlankValues) {
    savedPair(false);
    fs::remove(hash());
    auto [d, valid] = create("gc");
    EXPECT_FALSE(valid);
    Record want{{"name", ""}, {"n", 0}, {"inner", Record{{"a", ""}, {"b", 0}}}};
    EXPECT_EQ(d.data(), want);
}

// The data no longer matches its hash here, but the hash file says the flag was off, so the
// mismatch is ignored. The same kind of edit with the flag set gives ERROR:4.
TEST_F(SafeDataTest, WithTheFlagOffAHandEditLoadsQuietly) {
    savedPair(false);
    writeBytes(json(), R"({"name":"eve"})");
    auto [d, valid] = create("gc");
    EXPECT_TRUE(valid);
    EXPECT_TRUE(eng::openAlerts().empty());
    EXPECT_EQ(d.get("name"), Value("eve"));
}

// With the flag off, these texts get past the hash check and reach the parser. Text that gives no
// object, even an empty file, is not damage: the result is valid and empty, and only the log
// tells.
TEST_F(SafeDataTest, AVerifiedFileThatIsNoObjectLoadsEmpty) {
    for (const std::string& text : std::vector<std::string>{"[1,2,3]", "not json at all", "", std::string(1000, '{')}) {
        SCOPED_TRACE(text.substr(0, 20));
        savedPair(false);
        writeBytes(json(), text);
        auto [d, valid] = create("gc");
        EXPECT_TRUE(valid);
        EXPECT_TRUE(d.data().empty());
        EXPECT_TRUE(progress_test::anyContains(logLines(), "does not hold a JSON object"));
        relaunchModule();
    }
}

TEST_F(SafeDataTest, DeveloperModeVerifiesNothing) {
    savedPair(true);
    fs::remove(hash());
    // Must come before create, which does the loading. Without it the missing hash file would give
    // ERROR:1 and blank values.
    DeveloperMode();
    auto [d, valid] = create("gc");
    EXPECT_TRUE(valid);
    EXPECT_TRUE(eng::openAlerts().empty());
    EXPECT_EQ(d.get("name"), Value("bo"));
}

TEST_F(SafeDataTest, AnsweringTheAlertEndsTheAppWithoutSaving) {
    const std::string badHash = R"({"encrypt":"x","value":"y"})";  // ERROR:3
    // Button 2 has to come last, because the lines after the loop start from the wiped data file
    // and the bad hash file it leaves.
    for (int button : {1, 2}) {
        SCOPED_TRACE(button);
        savedPair(false);
        writeBytes(hash(), badHash);
        const std::string saved = readBytes(json());
        Instance d = create("gc").instance;
        // An unsaved change that the Exit event below would normally write. That the files keep
        // their contents shows that answering the alert has switched saving off.
        d.set("name", "changed");
        ASSERT_EQ(eng::openAlerts().size(), 1u);
        ASSERT_TRUE(eng::answerAlert(eng::openAlerts()[0].id, button));
        EXPECT_TRUE(eng::exitRequested());
        eng::lifecycle().notify(eng::SystemEvent::Exit);
        EXPECT_EQ(readBytes(hash()), badHash);  // nothing was saved; the hash file stays either way
        if (button == 1)
            EXPECT_EQ(readBytes(json()), saved);
        else
            EXPECT_FALSE(fs::exists(json()));  // "Fix it!" wipes the data file
        relaunchModule();
    }
    // After the wipe the next launch starts empty, the old hash file beside it
    // not looked at, and its first save writes both files afresh.
    auto [d, valid] = create("gc");
    EXPECT_TRUE(valid);
    EXPECT_TRUE(d.data().empty());
    EXPECT_TRUE(eng::openAlerts().empty());
    d.set("k", 1);
    d.save();
    relaunchModule();
    // The old hash file would give ERROR:3 beside a data file, so a valid result shows that the
    // save replaced it.
    EXPECT_TRUE(create("gc").valid);
}

TEST_F(SafeDataTest, BesideTheResourcesOnlyOkIsOffered) {
    fs::path res = dir() / "res";
    fs::create_directories(res);
    writeBytes(res / "gc.json", "{}");
    eng::setResourceDir(res);
    // An empty base path selects the resource directory, which must be set beforehand. Naming that
    // directory outright is a contract error instead.
    auto [d, valid] = create("gc", "", fs::path());
    EXPECT_FALSE(valid);
    EXPECT_EQ(expectOneAlert((res / "gc.json").string(), {"OK"}), "ERROR:1");
    d.set("x", 1);
    d.save();  // read only there
    EXPECT_FALSE(fs::exists(res / "gc.hash"));
}

TEST_F(SafeDataTest, ContractErrorsCarryTheirTexts) {
    EXPECT_EQ(contractError([] { create(""); }), "The param id must be a string(non-empty)!");
    EXPECT_EQ(contractError([] { create(7); }), "The param id must be a string(non-empty)!");
    EXPECT_EQ(contractError([] { create(Key()); }), "The param id must be a string(non-empty)!");
    EXPECT_NE(contractError([] { create("gc", "", eng::resourceDir()); }).find("resource directory"),
              std::string::npos);
    EXPECT_EQ(contractError([] { create("gc", "../../../.."); }), "Error: Can not path for file.");
    EXPECT_EQ(contractError([] { Instance().load(); }), "Error: Can not load a non-existent file.");

    Instance d = create("gc").instance;
    EXPECT_EQ(contractError([&] { d.set("", 1); }), R"(ERROR: The name can not be an empty string! [name: [""]])");
    EXPECT_EQ(contractError([&] { d.set(0, 1); }), "ERROR: The name can not be a non-positive number! [name: [0]]");
    EXPECT_EQ(contractError([&] { d.get(-1); }), "ERROR: The name can not be a non-positive number! [name: [-1]]");
    EXPECT_EQ(contractError([&] { d.hasValue(Key(true)); }),
              "ERROR: The name must be a string(non-empty&non-numerical) or a number(positive)! [name: [true]]");
    // Every method that takes a key must check it. The comparisons take two, so bad keys are tried
    // in both positions.
    const std::function<void()> keyed[] = {
        [&] { d.isValueHigher("ok", ""); }, [&] { d.isValueLower(0, "ok"); }, [&] { d.isValueEqual("", "ok"); },
        [&] { d.setIfNew("", 1); },         [&] { d.setIfHigher(0, 1); },     [&] { d.setIfLower(-3, 1); },
        [&] { d.increment(""); },           [&] { d.decrement(0); },
    };
    // rfind with position 0 can match only at the very start, which makes this a prefix test. "(no
    // error)" gives npos and fails it.
    for (const auto& f : keyed) EXPECT_NE(contractError(f).rfind("ERROR: The name ", 0), std::string::npos);
}

TEST_F(SafeDataTest, SavingLeavesOutBadKeysAndNonData) {
    Instance d = create("gc").instance;
    // Writing through data() goes past the key check in set, so bad entries get as far as save. It
    // drops each one, logs its path from the top key down, and still writes the rest.
    d.data()[Key("")] = 1;
    d.data()["outer"] = Record{{Key(0), "x"}, {"fn", Opaque{"function: 0x1"}}, {"ok", true}};
    d.save();
    EXPECT_EQ(readBytes(json()), R"({"outer":{"ok":true}})");
    auto lines = logLines();
    EXPECT_TRUE(
        progress_test::anyContains(lines, R"(Ingore: The key can not be an empty string! [key: [""]] [value: 1])"));
    EXPECT_TRUE(progress_test::anyContains(
        lines,
        R"(Ingore: The value can not be a function or userdata! [key: ["outer"]["fn"]] [value: function: 0x1])"));
}

TEST_F(SafeDataTest, ComparisonsAndConditionalSetters) {
    Instance d = create("gc").instance;
    d.set("a", 3);
    d.set("b", 5);
    d.set("s", "abc");
    EXPECT_TRUE(d.isValueLower("a", "b"));
    EXPECT_TRUE(d.isValueHigher("b", "a"));
    EXPECT_FALSE(d.isValueHigher("a", "s"));  // number against text
    EXPECT_TRUE(d.isValueEqual("a", "a"));
    // Two names that hold nothing count as equal.
    EXPECT_TRUE(d.isValueEqual("none", "nothing"));
    d.setIfNew("a", 100);
    d.setIfNew("c", 1);
    EXPECT_EQ(d.get("a"), Value(3));
    EXPECT_EQ(d.get("c"), Value(1));
    d.setIfHigher("a", 2);
    EXPECT_EQ(d.get("a"), Value(3));
    d.setIfHigher("a", 4);
    EXPECT_EQ(d.get("a"), Value(4));
    d.setIfLower("b", 9);
    EXPECT_EQ(d.get("b"), Value(5));
    d.setIfLower("b", 1);
    EXPECT_EQ(d.get("b"), Value(1));
    d.set("f", false);
    d.setIfLower("f", 8);  // false counts as nothing
    EXPECT_EQ(d.get("f"), Value(8));
    // A missing number counts as 0, so the three calls go 1, 5, 3.
    d.increment("count");
    d.increment("count", 4);
    d.decrement("count", 2);
    EXPECT_EQ(d.get("count"), Value(3));
    d.increment("s");  // text stays text
    EXPECT_EQ(d.get("s"), Value("abc"));
    // Setting an empty value removes the key.
    d.set("s", Value());
    EXPECT_FALSE(d.hasValue("s"));
}

// A load merges into the existing data: keys found in the file overwrite, as with "name", and keys
// found only in memory, such as "local", stay. The result refers to the same instance, not a new
// one.
TEST_F(SafeDataTest, LoadingAddsToTheInstance) {
    savedPair(false);
    auto loaded = create("gc");
    loaded.instance.set("local", 1);
    loaded.instance.set("name", "mine");
    auto again = loaded.instance.load();
    EXPECT_TRUE(again.valid);
    EXPECT_TRUE(again.instance.sameAs(loaded.instance));
    EXPECT_EQ(loaded.instance.get("local"), Value(1));
    EXPECT_EQ(loaded.instance.get("name"), Value("bo"));
}

// Loading by another id brings in that file's data only. The instance keeps its own id and file
// name, while the check uses the id of the file being read.
TEST_F(SafeDataTest, LoadingAnotherFileKeepsTheOwnReservedRecord) {
    Instance other = create("other").instance;
    other.encrypt().set("k", "v");
    other.save();
    relaunchModule();
    Instance d = create("gc").instance;
    auto r = d.load("other");
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(d.get("k"), Value("v"));
    EXPECT_EQ(d.reserved()->id, "gc");
    EXPECT_EQ(d.getFilename().fullPath, json());

    writeBytes(dir() / "other.json", R"({"k":"forged"})");
    EXPECT_FALSE(d.load("other").valid);  // verified under its own id
    EXPECT_EQ(eng::openAlerts().at(0).title, "ERROR:4");
}

TEST_F(SafeDataTest, PathsAndTheReservedRecord) {
    Instance d = create("gc", "saves").instance;
    EXPECT_EQ(d.getFilename().relativePath, "saves/gc.json");
    EXPECT_EQ(d.getFilename().fullPath, dir() / "saves" / "gc.json");
    EXPECT_FALSE(d.reserved()->encrypt);
    EXPECT_TRUE(d.encrypt().reserved()->encrypt);
    d.save();  // makes the folder
    EXPECT_TRUE(fs::exists(dir() / "saves" / "gc.hash"));
    // The relative path is the sub-path, a slash and the file name, so without a sub-path it
    // starts with the slash.
    EXPECT_EQ(create("gc").instance.getFilename().relativePath, "/gc.json");
}

// The hash file left behind does no harm, as a launch without a data file does not look at it.
// Deleting again is logged as false and does not throw.
TEST_F(SafeDataTest, DeleteRemovesTheDataFileOnly) {
    Instance d = create("gc").instance;
    d.set("x", 1);
    d.save();
    d.delete_();
    EXPECT_FALSE(fs::exists(json()));
    EXPECT_TRUE(fs::exists(hash()));
    d.delete_();
    auto lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "SafeData:delete true");
    EXPECT_EQ(lines[1].rfind("SafeData:delete false", 0), 0u);
}

// Destroying drops the record that names the file. After that the Suspend event and a direct save
// write nothing, while load throws as it does for an instance that never had a file.
TEST_F(SafeDataTest, AfterDestroyNothingIsWritten) {
    Instance d = create("gc").instance;
    d.set("x", 1);
    d.destroy();
    EXPECT_EQ(d.reserved(), nullptr);
    EXPECT_TRUE(d.data().empty());
    eng::lifecycle().notify(eng::SystemEvent::Suspend);
    d.save();
    EXPECT_FALSE(fs::exists(json()));
    EXPECT_EQ(contractError([&] { d.load(); }), "Error: Can not load a non-existent file.");
}

TEST_F(SafeDataTest, SavesReplaceBothFilesWhole) {
    Instance d = create("gc").instance;
    // Much longer than the next value, so writing over the old file without shortening it would
    // leave a tail that the exact comparison below catches.
    d.set("big", std::string(100000, 'a'));
    d.save();
    d.set("big", "small");
    d.save();
    EXPECT_EQ(readBytes(json()), R"({"big":"small"})");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 2);  // no temporaries left
    relaunchModule();
    EXPECT_TRUE(create("gc").valid);
}

TEST_F(SafeDataTest, TooDeepDataIsCutAtSave) {
    Record deep{{"leaf", 1}};
    // Wraps the leaf 70 times, which goes past the depth limit of save. Only the part that lies
    // too deep is left out, so "top" is still there and the file still verifies.
    for (int i = 0; i < 70; ++i) deep = Record{{"d", deep}};
    Instance d = create("gc").instance;
    d.set("top", deep);
    d.save();
    EXPECT_TRUE(progress_test::anyContains(logLines(), "Ingore: The value is nested too deep!"));
    relaunchModule();
    auto [back, valid] = create("gc");
    EXPECT_TRUE(valid);
    EXPECT_TRUE(back.hasValue("top"));
}

TEST_F(SafeDataTest, SyncAttributeIsRemembered) {
    Instance d = create("gc").instance;
    EXPECT_FALSE(d.getSync());
    d.setSync(true);
    EXPECT_EQ(d.getSync(), true);
    // A value set under a name is kept apart from the one set without a name, so turning "other"
    // off leaves the first on.
    d.setSync(false, "other");
    EXPECT_EQ(d.getSync("other"), false);
    EXPECT_EQ(d.getSync(), true);
}

}  // namespace
