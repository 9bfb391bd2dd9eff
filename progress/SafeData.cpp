/*
 * Keeps a small keyed record in a JSON file with a `.hash` file beside it, and checks one against
 * the other when loading. `create` resolves the path, registers automatic saving and then loads;
 * `saveState` does the writing, both for `save` and for the system events. An Instance and its
 * saving listener share one State, so the listener writes the current values. Module-wide state
 * holds the listeners, the developer switch and the sync flags.
 */
#include "progress/SafeData.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "engine/engine.h"
#include "engine/native/native.h"
#include "engine/system/files.h"
#include "engine/system/log.h"
#include "engine/system/paths.h"
#include "engine/system/platform_os.h"

namespace SafeData {

// `reserved` says where the record lives. Without it, saving and deleting do nothing and the plain
// `load` throws.
struct Instance::State {
    Record data;
    std::optional<Reserved> reserved;  // nothing: not (or no longer) an instance
};

namespace {

namespace fs = std::filesystem;

// `lastCreated` holds only the newest listener, which the corruption alert removes, while
// `registered` keeps them all for `reset`. The defaulted comparison serves `atRest`, so a single
// sync entry is enough to make the module not at rest.
struct Module {
    bool developerMode = false;
    std::vector<eng::ListenerId> lastCreated;  // the automatic saving of the last create
    std::vector<eng::ListenerId> registered;   // every one, for reset
    std::map<std::string, bool> sync;          // the cloud-backup attribute, by file
    bool operator==(const Module&) const = default;
};
Module& module() {
    static Module m;
    return m;
}

const char* const kFixButton = "Fix it! ( Will loss all data! )";

std::string checkId(const Key& id) {
    if (!id.isText() || id.text().empty()) throw ContractError("The param id must be a string(non-empty)!");
    return id.text();
}

void checkKey(const Key& key) {
    if (auto why = keyProblem(key)) throw ContractError("ERROR: The name " + *why + " [name: " + showKey(key) + "]");
}

// `equivalent` needs paths that exist, so the comparison of the normalised text catches the rest.
// Joining with "" gives both sides a trailing separator, which makes "/res" and "/res/" equal.
bool isResourceDir(const fs::path& dir) {
    fs::path res = eng::resourceDir();
    if (res.empty()) return false;
    std::error_code ec;
    if (fs::equivalent(dir, res, ec)) return true;
    return (dir / "").lexically_normal() == (res / "").lexically_normal();
}

// The file's path in `root`, or nothing when there is none (no root, or a
// relative path that would climb out of it).
std::optional<fs::path> platformPath(const fs::path& root, const std::string& relative) {
    // An embedded NUL would cut the path short once it reaches the system as a C string.
    if (root.empty() || relative.find('\0') != std::string::npos) return std::nullopt;
    fs::path base = (root / "").lexically_normal();
    fs::path full = (base / fs::path(relative).relative_path()).lexically_normal();
    // The base ends in an empty element because of its trailing separator. With base "/docs/", the
    // file "/docs/a.json" first differs at that empty element and is inside; "../a.json" becomes
    // "/a.json", differs already at "docs" and is refused.
    auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    bool inside = b == base.end() || (std::next(b) == base.end() && b->empty());
    if (!inside || full.filename().empty()) return std::nullopt;
    return full;
}

// No base means the documents folder, and an empty base means the resources. In the second case
// `r.baseDir` stays empty, and that is the mark by which saving, pair repair and the alert's fix
// button are left out.
Reserved resolve(const std::string& id, const std::string& path, const BaseDir& baseDir) {
    Reserved r;
    r.id = id;
    r.path = path;
    if (!baseDir) {
        r.baseDir = eng::documentsDir();
    } else if (!baseDir->empty()) {
        if (isResourceDir(*baseDir))
            throw ContractError(
                "Error: The resource directory is unreachable! Pass the empty text \"\" as the base directory "
                "instead.");
        r.baseDir = *baseDir;
    }
    r.relativePath = path + "/" + id + ".json";
    auto full = platformPath(r.baseDir.empty() ? eng::resourceDir() : r.baseDir, r.relativePath);
    if (!full) throw ContractError("Error: Can not path for file.");
    r.fullPath = *full;
    return r;
}

// Only the last extension is exchanged, so "a.b.json" gives "a.b.hash".
fs::path hashPath(fs::path dataPath) { return dataPath.replace_extension(".hash"); }

// Either file of a pair larger than this counts as damaged, and a save that
// would write one is refused: the record is a few settings, never more.
constexpr uintmax_t kMaxFileBytes = 1 << 20;

enum class Entry { Missing, Regular, TooLarge, Other };

// What stands at the path, looked at without opening it (a FIFO would block).
Entry entryAt(const fs::path& p) {
    std::error_code ec;
    fs::file_status st = fs::status(p, ec);
    // `status` follows links, so a link to nothing looks absent; the second look reports it as
    // Other instead of Missing.
    if (!fs::exists(st)) return fs::is_symlink(fs::symlink_status(p, ec)) ? Entry::Other : Entry::Missing;
    if (!fs::is_regular_file(st)) return Entry::Other;
    uintmax_t size = fs::file_size(p, ec);
    // The file may vanish or become unreadable between the two calls.
    if (ec) return Entry::Other;
    return size > kMaxFileBytes ? Entry::TooLarge : Entry::Regular;
}

// The text of a regular file of at most the cap; nothing otherwise.
std::optional<std::string> readSmall(const fs::path& p) {
    if (entryAt(p) != Entry::Regular) return std::nullopt;
    std::optional<std::string> text = eng::readFile(p);
    // Checked again on the text itself, because the file can grow after its size was taken.
    if (text && text->size() > kMaxFileBytes) return std::nullopt;
    return text;
}

// A temporary of the save for the file named `base`, as writeDurableTemp names them.
bool isTempOf(const std::string& name, const std::string& base) {
    // For "save.json" a match is ".save.json.a1B2c3": a dot, the 9 characters of the name, a dot
    // and 6 letters or digits, 17 in all.
    constexpr size_t kSuffix = 6;
    if (name.size() != base.size() + 2 + kSuffix || name[0] != '.' || name.compare(1, base.size(), base) != 0 ||
        name[1 + base.size()] != '.')
        return false;
    // Taken as unsigned char because isalnum is undefined for negative values.
    return std::all_of(name.end() - kSuffix, name.end(), [](unsigned char c) { return std::isalnum(c); });
}

// What a save killed half way leaves beside the pair: the new data file in
// place with its hash still a temporary (the pair is completed), or
// temporaries that never replaced anything (they are removed).
void settlePair(const Reserved& where) {
    const fs::path dir = where.fullPath.parent_path();
    const std::string dataName = where.fullPath.filename().string();
    const fs::path hashFile = hashPath(where.fullPath);
    const std::string hashName = hashFile.filename().string();
    std::vector<fs::path> stale, hashTemps;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (fs::is_directory(it->symlink_status(ec))) continue;
        // A leftover data temporary is stale in every case: the save renames the data first, so
        // this one never took its place.
        if (isTempOf(name, dataName))
            stale.push_back(it->path());
        else if (isTempOf(name, hashName))
            hashTemps.push_back(it->path());
    }
    // The usual case: nothing was left over, so no file is read and no folder synced.
    if (stale.empty() && hashTemps.empty()) return;
    const std::optional<std::string> data = readSmall(where.fullPath);
    for (const fs::path& temp : hashTemps) {
        std::optional<std::string> hash = readSmall(temp);
        // A temporary hash is adopted only if it covers the data file now in place under this id.
        // One that belongs to data that never arrived fails here and is removed with the rest.
        if (data && hash && hashCovers(where.id, *data, *hash) && eng::os::replaceFile(temp, hashFile)) {
            eng::log("[SafeData]: completed the pair of " + where.fullPath.string() + " that a save left half done.");
            continue;
        }
        stale.push_back(temp);
    }
    for (const fs::path& temp : stale) eng::os::removeFile(temp, nullptr);
    eng::os::syncFolder(dir);
}

void saveFailed(const Reserved& r, const std::string& why) {
    eng::log("[SafeData]: could not save " + r.fullPath.string() + " (" + why + "); the files stay as they were.");
}

// Both new files reach the disk as temporaries before either replaces its
// old one; the data goes first, so a kill between the two renames leaves the
// new data beside a temporary hash that the next load puts in place.
void saveState(const Instance::State& s) {
    if (!s.reserved) return;  // destroyed: nothing to write
    const Reserved& r = *s.reserved;
    if (r.baseDir.empty()) return;  // beside the resources: read only
    std::string text = encodeData(s.data, [](const std::string& line) { eng::log(line); });
    if (text.size() > kMaxFileBytes) return saveFailed(r, "its data would pass 1 MiB");
    // The hash is taken from the very text that is written, so both files must come from this one
    // encoding.
    std::string hash = encodeHash(r.id, r.encrypt, text);
    std::error_code ec;
    // An error here is not tested: without the folder the temporary cannot be written, and that
    // reports the failure.
    fs::create_directories(r.baseDir / fs::path(r.path).relative_path(), ec);
    const fs::path dir = r.fullPath.parent_path(), hashFile = hashPath(r.fullPath);
    // Tested before any temporary exists, so this refusal leaves nothing to tidy up.
    for (const fs::path& target : {r.fullPath, hashFile})
        if (fs::is_directory(fs::symlink_status(target, ec)))
            return saveFailed(r, "a folder stands at " + target.string());
    fs::path dataTemp = eng::os::writeDurableTemp(dir, r.fullPath.filename().string(), text);
    if (dataTemp.empty()) return saveFailed(r, "cannot write in " + dir.string());
    fs::path hashTemp = eng::os::writeDurableTemp(dir, hashFile.filename().string(), hash);
    if (hashTemp.empty()) {
        // The old pair has not been touched yet, so dropping the new temporary restores the
        // earlier state.
        eng::os::removeFile(dataTemp, nullptr);
        return saveFailed(r, "cannot write in " + dir.string());
    }
    if (!eng::os::replaceFile(dataTemp, r.fullPath)) {
        eng::os::removeFile(dataTemp, nullptr);
        eng::os::removeFile(hashTemp, nullptr);
        return saveFailed(r, "cannot replace " + r.fullPath.string());
    }
    // Should this fail, the temporary hash stays for the next load to complete the pair.
    if (!eng::os::replaceFile(hashTemp, hashFile)) saveFailed(r, "cannot replace " + hashFile.string());
    // Makes the renames themselves durable, not just the contents of the files.
    eng::os::syncFolder(dir);
}

void unregisterAutoSave() {
    Module& m = module();
    for (eng::ListenerId id : m.lastCreated) eng::lifecycle().remove(id);
    m.lastCreated.clear();
}

// The listener owns a share of the State, which therefore lives on after the last Instance is
// gone. After `destroy` it still runs, but saveState finds no `reserved` and returns.
void registerAutoSave(const std::shared_ptr<Instance::State>& s) {
    eng::ListenerId id = eng::lifecycle().add([s](eng::SystemEvent e) {
        if (e == eng::SystemEvent::Suspend || e == eng::SystemEvent::Exit || e == eng::SystemEvent::LowMemory)
            saveState(*s);
    });
    Module& m = module();
    // Replaces the id of the earlier create, whose listener stays active and is still known to
    // `registered`.
    m.lastCreated = {id};
    m.registered.push_back(id);
}

void showCorruption(int code, const fs::path& full, bool emptyBase) {
    std::vector<std::string> buttons{"OK"};
    if (!emptyBase) buttons.emplace_back(kFixButton);
    eng::showAlert("ERROR:" + std::to_string(code), "File: \"" + full.string() + "\" is corrupted!", std::move(buttons),
                   [full](int index) {
                       // Button numbers start at 1: "OK" is 1 and the fix, offered only with a
                       // base directory, is 2. Anything lower closes the alert without leaving the
                       // game.
                       if (index < 1) return;
                       // Has to come before the exit request, or the Exit event would save the
                       // record in memory over the damaged file or bring back the deleted one.
                       unregisterAutoSave();
                       if (index == 2) eng::removeFile(full);
                       eng::requestExit();
                   });
}

// The hash file's text for verification: nothing when there is none, the
// empty text (not a hash object) when it cannot be read.
std::optional<std::string> hashText(const fs::path& dataPath) {
    const fs::path p = hashPath(dataPath);
    if (entryAt(p) == Entry::Missing) return std::nullopt;
    return readSmall(p).value_or("");
}

// Reads the pair at `where` into `s`; false when it failed verification.
bool readInto(Instance::State& s, const Reserved& where) {
    if (!where.baseDir.empty()) settlePair(where);
    const Entry entry = entryAt(where.fullPath);
    if (entry == Entry::Missing) return true;
    if (entry == Entry::Other) {
        // Never opened: a FIFO would block, and the alert's fix could not remove a folder.
        eng::log("[SafeData]: " + where.fullPath.string() + " is not a regular file; nothing loaded from it.");
        return true;
    }
    const std::optional<std::string> read = readSmall(where.fullPath);
    const std::string text = read.value_or("");
    int code = module().developerMode ? 0 : verify(where.id, text, hashText(where.fullPath));
    // An unreadable file was verified as empty text; should that pass, the code is set here so
    // that it still counts as damaged.
    if (code == 0 && !read && !module().developerMode) code = 4;  // too large or unreadable: damaged
    if (code != 0) showCorruption(code, where.fullPath, where.baseDir.empty());
    if (!read) {
        eng::log("[SafeData]: " + where.fullPath.string() +
                 " is larger than 1 MiB or unreadable; nothing loaded from it.");
        return code == 0;
    }
    auto decoded = decodeData(text, code != 0);
    if (!decoded) {
        eng::log("[SafeData]: " + where.fullPath.string() + " does not hold a JSON object; nothing loaded from it.");
        return code == 0;
    }
    // Merges: a key from the file overwrites the one in memory, and keys the file lacks stay.
    for (auto& [key, value] : *decoded) s.data[key] = std::move(value);
    return code == 0;
}

// Values of different types are unordered: for a number and a text both directions give false, so
// neither isValueHigher nor isValueLower holds, and setIfHigher keeps what is stored.
bool less(const Value& a, const Value& b) {
    if (a.isNumber() && b.isNumber()) return a.number() < b.number();
    if (a.isText() && b.isText()) return a.text() < b.text();
    return false;
}

// Zero and the empty text count as stored values. With 0 stored, setIfLower with 5 changes
// nothing; with false stored it writes 5.
bool nothingOrFalse(const Value& v) { return v.isNil() || (v.isBool() && !v.boolean()); }

// The key is built on the documents folder whatever base directory the instance uses.
fs::path syncFile(const std::string& path, const std::string& id) {
    return (eng::documentsDir() / fs::path(path + "/" + id + ".json").relative_path()).lexically_normal();
}

}  // namespace

Instance::Instance() : s_(std::make_shared<State>()) {}

Loaded Instance::load() {
    if (!s_->reserved) throw ContractError("Error: Can not load a non-existent file.");
    bool valid = readInto(*s_, *s_->reserved);
    return {*this, valid};
}

// Reads another file into this record without adopting its place: a later `save` still writes to
// the instance's own file.
Loaded Instance::load(const Key& id, const std::string& path, const BaseDir& baseDir) {
    Reserved other = resolve(checkId(id), path, baseDir);
    bool valid = readInto(*s_, other);
    return {*this, valid};
}

void Instance::save() const { saveState(*s_); }

void Instance::set(const Key& key, Value value) {
    checkKey(key);
    // Storing nil removes the key, so a nil value and a missing key look the same to `get`.
    if (value.isNil())
        s_->data.erase(key);
    else
        s_->data[key] = std::move(value);
}

Value Instance::get(const Key& key) const {
    checkKey(key);
    auto it = s_->data.find(key);
    return it == s_->data.end() ? Value() : it->second;
}

bool Instance::hasValue(const Key& key) const { return !get(key).isNil(); }

bool Instance::isValueHigher(const Key& a, const Key& b) const { return less(get(b), get(a)); }
bool Instance::isValueLower(const Key& a, const Key& b) const { return less(get(a), get(b)); }
bool Instance::isValueEqual(const Key& a, const Key& b) const { return get(a) == get(b); }

void Instance::setIfNew(const Key& key, Value value) {
    if (!hasValue(key)) set(key, std::move(value));
}

void Instance::setIfHigher(const Key& key, Value value) {
    Value stored = get(key);
    if (nothingOrFalse(stored) || less(stored, value)) set(key, std::move(value));
}

void Instance::setIfLower(const Key& key, Value value) {
    Value stored = get(key);
    if (nothingOrFalse(stored) || less(value, stored)) set(key, std::move(value));
}

// A missing key starts at 0: adding 3 gives 3, and a decrement of 5 then gives -2. A value that is
// not a number is left alone.
void Instance::increment(const Key& key, double amount) {
    checkKey(key);
    Value& v = s_->data[key];
    if (v.isNil()) v = Value(0);
    if (v.isNumber()) v = Value(v.number() + amount);
}

void Instance::decrement(const Key& key, double amount) { increment(key, -amount); }

void Instance::clear() { s_->data.clear(); }

void Instance::delete_() {
    if (!s_->reserved) return;
    std::string error;
    bool removed = eng::removeFile(s_->reserved->fullPath, &error);
    eng::log(removed ? std::string("SafeData:delete true") : "SafeData:delete false (" + error + ")");
}

void Instance::setSync(bool flag, std::optional<std::string> id) {
    if (!s_->reserved && !id) return;
    const Reserved* r = reserved();
    // `r` can be null only when an id was passed, so `r->id` is never read through null. With the
    // id "save" and no path the text is "/save.json"; its leading separator is dropped, giving
    // "save.json" in the documents folder.
    module().sync[syncFile(r ? r->path : "", id ? *id : r->id).string()] = flag;
}

std::optional<bool> Instance::getSync(std::optional<std::string> id) const {
    if (!s_->reserved && !id) return std::nullopt;
    const Reserved* r = reserved();
    const auto& sync = module().sync;
    auto it = sync.find(syncFile(r ? r->path : "", id ? *id : r->id).string());
    if (it == sync.end()) return std::nullopt;
    return it->second;
}

Filename Instance::getFilename() const {
    if (!s_->reserved) return {};
    return {s_->reserved->fullPath, s_->reserved->relativePath};
}

// Affects each holder of this State, including the saving listener, and leaves the files on disk
// alone.
void Instance::destroy() {
    s_->data.clear();
    s_->reserved.reset();
}

// The flag is handed to encodeHash at the next save; without `reserved` the call has no effect.
Instance& Instance::encrypt() {
    if (s_->reserved) s_->reserved->encrypt = true;
    return *this;
}

// Keys written through this reference do not pass checkKey.
Record& Instance::data() { return s_->data; }
const Record& Instance::data() const { return s_->data; }
const Reserved* Instance::reserved() const { return s_->reserved ? &*s_->reserved : nullptr; }

// A bad id or path throws before anything is registered. The listener comes before the load so
// that, if the load raises the corruption alert, `lastCreated` already names this instance's
// listener.
Loaded create(const Key& id, const std::string& path, const BaseDir& baseDir) {
    auto s = std::make_shared<Instance::State>();
    s->reserved = resolve(checkId(id), path, baseDir);
    registerAutoSave(s);
    return Instance(s).load();
}

Loaded load(const Key& id, const std::string& path, const BaseDir& baseDir) { return create(id, path, baseDir); }

void DeveloperMode() { module().developerMode = true; }
bool developerMode() { return module().developerMode; }

// Existing instances keep their data and can still save by hand, but no longer save on system
// events.
void reset() {
    Module& m = module();
    for (eng::ListenerId id : m.registered) eng::lifecycle().remove(id);
    m = Module{};
}

bool atRest() { return module() == Module{}; }

}  // namespace SafeData
