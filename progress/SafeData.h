#pragma once
// A small key-value record kept as a JSON file beside a hash file of
// HMAC-SHA-512 values, so that a damaged or edited pair is caught on load.
//
//   auto [data, valid] = SafeData::create("gc");
//   data["signIn"] = true;   // or data.set("signIn", true)
//   data.save();
//
// An Instance is a handle: copies share one record, like the game's tables.
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "progress/safedata_codec.h"

namespace SafeData {

// Misuse by the caller (bad id, bad key, unusable base directory). The only
// error the game lets cross a module boundary.
struct ContractError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The `__reserved__` record of an instance.
struct Reserved {
    std::string id;
    std::string path;               // folder below the base directory
    std::filesystem::path baseDir;  // empty: the empty text, files beside the resources (read only)
    std::string relativePath;       // path + "/" + id + ".json"
    std::filesystem::path fullPath;
    bool encrypt = false;
};

struct Filename {
    std::filesystem::path fullPath;
    std::string relativePath;
};

// Base directory argument: nothing = the documents directory; an empty path
// = the empty text (files beside the resources, read only).
using BaseDir = std::optional<std::filesystem::path>;

class Instance;
struct Loaded;

class Instance {
public:
    // Not an instance until create or load fills it.
    Instance();

    Loaded load();
    Loaded load(const Key& id, const std::string& path = "", const BaseDir& baseDir = std::nullopt);
    void save() const;

    void set(const Key& key, Value value);
    Value get(const Key& key) const;
    bool hasValue(const Key& key) const;
    bool isValueHigher(const Key& a, const Key& b) const;
    bool isValueLower(const Key& a, const Key& b) const;
    bool isValueEqual(const Key& a, const Key& b) const;
    void setIfNew(const Key& key, Value value);
    void setIfHigher(const Key& key, Value value);
    void setIfLower(const Key& key, Value value);
    void increment(const Key& key, double amount = 1);
    void decrement(const Key& key, double amount = 1);
    void clear();
    void delete_();
    void setSync(bool flag, std::optional<std::string> id = std::nullopt);
    std::optional<bool> getSync(std::optional<std::string> id = std::nullopt) const;
    Filename getFilename() const;
    void destroy();
    Instance& encrypt();

    // Plain field reads and writes; no key checks (saving still applies its rules).
    Record& data();
    const Record& data() const;
    Value& operator[](const Key& key) { return data()[key]; }
    // Nothing once destroyed or before create.
    const Reserved* reserved() const;

    bool sameAs(const Instance& other) const { return s_ == other.s_; }

    struct State;

private:
    explicit Instance(std::shared_ptr<State> s) : s_(std::move(s)) {}
    friend Loaded create(const Key&, const std::string&, const BaseDir&);
    std::shared_ptr<State> s_;
};

// The instance and its validity flag (false when the pair failed verification).
struct Loaded {
    Instance instance;
    bool valid = true;
};

Loaded create(const Key& id, const std::string& path = "", const BaseDir& baseDir = std::nullopt);
Loaded load(const Key& id, const std::string& path = "", const BaseDir& baseDir = std::nullopt);
// From now on no load verifies anything.
void DeveloperMode();
bool developerMode();

// Back to process start: developer mode off, automatic saving unregistered.
void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();

}  // namespace SafeData
