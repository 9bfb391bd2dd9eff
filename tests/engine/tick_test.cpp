#include "tests/engine/engine_fixture.h"

namespace {

using enginetest::EngineTest;
using eng::ticks;

class TickTest : public EngineTest {};

TEST_F(TickTest, ListenersRunInOrderOverASnapshot) {
    std::vector<std::string> calls;
    eng::ListenerId b = 0, self = 0;
    ticks().add([&](const eng::FrameEvent&) {
        calls.push_back("a");
        ticks().remove(b);                                                 // removed later in the pass: skipped
        ticks().add([&](const eng::FrameEvent&) { calls.push_back("new"); });  // from the next pass
    });
    b = ticks().add([&](const eng::FrameEvent&) { calls.push_back("b"); });
    self = ticks().add([&](const eng::FrameEvent&) {
        calls.push_back("self");
        ticks().remove(self);
    });
    eng::stepFrame(16);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "self"}));
    calls.clear();
    eng::stepFrame(32);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "new"}));
    EXPECT_FALSE(ticks().has(self));
    EXPECT_EQ(ticks().size(), 3u);  // "a" and the two it added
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

TEST_F(TickTest, EventBusDispatchesByNameOverASnapshot) {
    std::vector<int> got;
    eng::ListenerId second = 0;
    eng::events().add("jump", [&](const eng::AppEvent& e) {
        got.push_back(std::any_cast<int>(e.payload));
        eng::events().remove(second);
    });
    second = eng::events().add("jump", [&](const eng::AppEvent&) { got.push_back(-1); });
    eng::events().add("land", [&](const eng::AppEvent&) { got.push_back(99); });
    eng::events().dispatch({"jump", 7});
    eng::events().dispatch({"jump", 8});
    EXPECT_EQ(got, (std::vector<int>{7, 8}));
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
