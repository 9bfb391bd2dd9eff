#include "tests/engine/engine_fixture.h"

namespace {

using eng::ticks;
using enginetest::EngineTest;

class TickTest : public EngineTest {};

// A listener owned by a group, beside one owned by another group and one with
// no owner; after the first frame `act` runs, after the second `then`.
TEST_F(TickTest, OwnedListenersArePausedResumedAndDroppedWithTheirOwner) {
    using Act = void (*)(eng::Handle owner);
    struct Case {
        const char* what;
        Act act, then;
        int ownedCalls;  // over three frames
        size_t sizeAfter;
    };
    const Case cases[] = {
        {"left alone", [](eng::Handle) {}, [](eng::Handle) {}, 3, 3},
        {"owner removed: dropped", [](eng::Handle g) { eng::scene().remove(g); }, [](eng::Handle) {}, 1, 2},
        {"removed by owner", [](eng::Handle g) { ticks().removeOwnedBy(g); }, [](eng::Handle) {}, 1, 2},
        {"paused: kept, not called", [](eng::Handle g) { ticks().pauseOwnedBy(g); }, [](eng::Handle) {}, 1, 3},
        {"paused, then resumed", [](eng::Handle g) { ticks().pauseOwnedBy(g); },
         [](eng::Handle g) { ticks().resumeOwnedBy(g); }, 2, 3},
        {"paused, then owner removed", [](eng::Handle g) { ticks().pauseOwnedBy(g); },
         [](eng::Handle g) { eng::scene().remove(g); }, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::resetEngine();
        eng::Handle owner = eng::scene().newGroup().handle();
        eng::Handle other = eng::scene().newGroup().handle();
        int owned = 0, others = 0;
        eng::ListenerId id = ticks().add([&](const eng::FrameEvent&) { ++owned; }, owner);
        ticks().add([&](const eng::FrameEvent&) { ++others; }, other);
        ticks().add([&](const eng::FrameEvent&) { ++others; });
        eng::stepFrame(16);
        c.act(owner);
        eng::stepFrame(33);
        c.then(owner);
        eng::stepFrame(50);
        EXPECT_EQ(owned, c.ownedCalls);
        EXPECT_EQ(others, 6);
        EXPECT_EQ(ticks().size(), c.sizeAfter);
        EXPECT_EQ(ticks().has(id), c.sizeAfter == 3);
    }
}

TEST_F(TickTest, ARunFromInsideAListenerIsIgnored) {
    int calls = 0;
    ticks().add([&](const eng::FrameEvent& e) {
        ++calls;
        ticks().run(e);
    });
    eng::stepFrame(16);
    EXPECT_EQ(calls, 1);
}

TEST_F(TickTest, FrameEventCarriesTheClockAndTheFrameNumber) {
    std::vector<std::pair<uint64_t, uint64_t>> seen;
    ticks().add([&](const eng::FrameEvent& e) { seen.push_back({e.timeMs, e.frame}); });
    eng::stepFrame(16);
    eng::stepFrame(33);
    EXPECT_EQ(seen, (std::vector<std::pair<uint64_t, uint64_t>>{{16, 1}, {33, 2}}));
    EXPECT_EQ(eng::nowMs(), 33u);
    EXPECT_EQ(eng::frameCount(), 2u);
}

TEST_F(TickTest, ListenerRemovingAnObjectDetachesItAtOnce) {
    auto& r = eng::scene().newRect(nullptr, 0, 0, 10, 10);
    eng::Handle h = r.handle();
    bool shownInPass = true;
    ticks().add([&](const eng::FrameEvent&) { eng::scene().remove(h); });
    ticks().add([&](const eng::FrameEvent&) { shownInPass = r.isShown(); });  // still valid memory
    eng::stepFrame(16);
    EXPECT_FALSE(shownInPass);
    EXPECT_EQ(eng::scene().liveObjects(), 0u);
}

TEST_F(TickTest, EventBusDispatchesByNameAndMayBeReentered) {
    std::vector<std::string> got;
    eng::events().add("jump", [&](const eng::AppEvent& e) {
        got.push_back("jump " + std::to_string(std::any_cast<int>(e.payload)));
        eng::events().dispatch({"land", 0});  // synchronous: heard before this returns
        got.push_back("jumped");
    });
    eng::events().add("land", [&](const eng::AppEvent&) { got.push_back("land"); });
    eng::events().dispatch({"jump", 7});
    eng::events().dispatch({"fall", 1});
    EXPECT_EQ(got, (std::vector<std::string>{"jump 7", "land", "jumped"}));
}

TEST_F(TickTest, PostedTasksRunAtTheStartOfTheNextTick) {
    std::vector<std::string> order;
    eng::postToEventThread([&] {
        order.push_back("posted");
        eng::postToEventThread([&] { order.push_back("posted later"); });
    });
    eng::timers().after(0, [&] { order.push_back("timer"); });
    EXPECT_TRUE(order.empty());
    eng::stepFrame(1);
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "timer"}));
    eng::stepFrame(2);
    EXPECT_EQ(order.back(), "posted later");
}

}  // namespace
