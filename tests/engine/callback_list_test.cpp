#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/system/callback_list.h"

namespace {

using List = eng::CallbackList<bool()>;

enum class Op {
    Add,           // adds listener "n"
    Remove,        // removes the target
    AddAndRemove,  // adds "n" and removes it at once
    Clear,
    Nest,    // runs the list again from inside the pass
    Handle,  // reports the call handled
};

// Listeners a, b and c; during the first pass `actor` does `op` once. Each
// call appends the listener's name, a nested pass shows in brackets and
// passes are separated by '/'.
struct Case {
    const char* what;
    char actor;
    Op op;
    char target;
    const char* calls;
};

TEST(CallbackList, ChangesDuringAPassFollowTheSnapshotRule) {
    const Case cases[] = {
        {"added: runs from the next pass", 'a', Op::Add, 0, "abc/abcn"},
        {"a later one removed: skipped at once", 'a', Op::Remove, 'c', "ab/ab"},
        {"an earlier one removed: gone from the next pass", 'c', Op::Remove, 'a', "abc/bc"},
        {"removing itself", 'b', Op::Remove, 'b', "abc/ac"},
        {"added and removed in one pass: never runs", 'a', Op::AddAndRemove, 0, "abc/abc"},
        {"cleared: the rest are skipped", 'b', Op::Clear, 0, "ab/"},
        {"nested pass: skips the one still running", 'b', Op::Nest, 0, "ab[ac]c/abc"},
        {"handled: the pass stops there", 'b', Op::Handle, 0, "ab/abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        List list;
        std::map<char, eng::ListenerId> ids;
        std::string calls;
        bool acted = false;
        auto addN = [&] {
            return list.add([&] {
                calls += 'n';
                return false;
            });
        };
        auto listener = [&](char name) {
            return [&, name]() -> bool {
                calls += name;
                if (name != c.actor || acted) return false;
                acted = true;
                switch (c.op) {
                    case Op::Add: addN(); break;
                    case Op::Remove: list.remove(ids[c.target]); break;
                    case Op::AddAndRemove: list.remove(addN()); break;
                    case Op::Clear: list.clear(); break;
                    case Op::Nest:
                        calls += '[';
                        list.run();
                        calls += ']';
                        break;
                    case Op::Handle: return true;
                }
                return false;
            };
        };
        for (char name : {'a', 'b', 'c'}) ids[name] = list.add(listener(name));
        EXPECT_EQ(list.run(), c.op == Op::Handle);
        calls += '/';
        list.run();
        EXPECT_EQ(calls, c.calls);
    }
}

}  // namespace
