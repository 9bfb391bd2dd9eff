#include "tests/engine/engine_fixture.h"

namespace {

using eng::input;
using eng::scene;
using eng::TouchPhase;
using enginetest::EngineTest;

class TouchTest : public EngineTest {
protected:
    // A listener that records "<name> <phase>" and answers `handled`.
    eng::TouchListener recorder(std::string name, bool handled) {
        return [this, name, handled](eng::TouchEvent& e) {
            log.push_back(name + " " + eng::touchPhaseName(e.phase));
            return handled;
        };
    }
    std::vector<std::string> log;
};

TEST_F(TouchTest, TouchGoesToTheChildThenItsGroupsThenWhatLiesBeneath) {
    auto& below = scene().newRect(nullptr, 50, 50, 100, 100);
    below.setTouchListener(recorder("below", true));
    auto& outer = scene().newGroup();
    outer.setTouchListener(recorder("outer", false));
    auto& inner = scene().newGroup(&outer);
    inner.setTouchListener(recorder("inner", false));
    scene().newRect(&inner, 50, 50, 40, 40);  // no listener; its groups were offered already
    auto& a = scene().newRect(&inner, 50, 50, 20, 20);
    a.setTouchListener(recorder("a", false));
    input().touch(TouchPhase::Began, 50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"a began", "inner began", "outer began", "below began"}));
    log.clear();
    inner.setTouchListener(recorder("inner", true));
    input().touch(TouchPhase::Ended, 50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"a ended", "inner ended"}));  // handled: goes no further
}

TEST_F(TouchTest, EdgesCountAndOutsideMisses) {
    auto& r = scene().newRect(nullptr, 50, 50, 20, 20);
    r.setTouchListener(recorder("r", true));
    input().touch(TouchPhase::Began, 60, 60);
    input().touch(TouchPhase::Began, 60.01f, 60);
    EXPECT_EQ(log, (std::vector<std::string>{"r began"}));
}

TEST_F(TouchTest, TransparentOrHiddenObjectsAreHitOnlyWhenHitTestable) {
    auto& below = scene().newRect(nullptr, 50, 50, 100, 100);
    below.setTouchListener(recorder("below", true));
    auto& clear = scene().newCircle(nullptr, 50, 50, 30);
    clear.alpha = 0;
    clear.setTouchListener(recorder("clear", true));
    auto& hidden = scene().newRect(nullptr, 50, 50, 10, 10);
    hidden.isVisible = false;
    hidden.setTouchListener(recorder("hidden", true));
    input().touch(TouchPhase::Began, 50, 50);
    clear.isHitTestable = true;
    input().touch(TouchPhase::Began, 50, 50);
    hidden.isHitTestable = true;
    input().touch(TouchPhase::Began, 50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"below began", "clear began", "hidden began"}));
    // A hidden group hides its children from touches, hit-testable or not.
    auto& g = scene().newGroup();
    auto& node = scene().newCircle(&g, 50, 50, 5);
    node.isHitTestable = true;
    node.alpha = 0;
    node.setTouchListener(recorder("node", true));
    EXPECT_TRUE(input().wouldReach(node, 50, 50));
    g.isVisible = false;
    EXPECT_FALSE(input().wouldReach(node, 50, 50));
    EXPECT_TRUE(input().wouldReach(hidden, 50, 50));
    EXPECT_FALSE(input().wouldReach(below, 50, 50));
}

TEST_F(TouchTest, CaptureSendsLaterPhasesToTheHolderAlone) {
    auto& holder = scene().newRect(nullptr, 10, 10, 20, 20);
    holder.setTouchListener([this](eng::TouchEvent& e) {
        log.push_back("holder " + std::string(eng::touchPhaseName(e.phase)) + " from " + std::to_string(int(e.xStart)));
        if (e.phase == TouchPhase::Began) input().setFocus(e.id, e.target);
        return false;  // even unhandled, a captured touch goes nowhere else
    });
    auto& other = scene().newRect(nullptr, 100, 100, 20, 20);
    other.setTouchListener(recorder("other", true));
    input().touch(TouchPhase::Began, 5, 5);
    input().touch(TouchPhase::Moved, 100, 100);
    input().touch(TouchPhase::Began, 100, 100, 2);  // another finger is not captured
    input().touch(TouchPhase::Ended, 100, 100);
    EXPECT_EQ(input().focusOf(1), eng::Handle{});  // the end lets go
    input().touch(TouchPhase::Began, 100, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"holder began from 5", "holder moved from 5", "other began",
                                             "holder ended from 5", "other began"}));
}

TEST_F(TouchTest, CaptureOfARemovedObjectSendsLaterPhasesNowhere) {
    auto& below = scene().newRect(nullptr, 50, 50, 100, 100);
    below.setTouchListener(recorder("below", true));
    auto& holder = scene().newRect(nullptr, 50, 50, 20, 20);
    holder.setTouchListener([this](eng::TouchEvent& e) {
        log.push_back(std::string("holder ") + eng::touchPhaseName(e.phase));
        input().setFocus(e.id, e.target);
        return true;
    });
    input().touch(TouchPhase::Began, 50, 50);
    holder.removeSelf();
    input().touch(TouchPhase::Moved, 50, 50);
    input().touch(TouchPhase::Ended, 50, 50);
    input().touch(TouchPhase::Began, 50, 50);  // a new touch is routed again
    EXPECT_EQ(log, (std::vector<std::string>{"holder began", "below began"}));
}

TEST_F(TouchTest, ListenerRemovingItsObjectStopsThePassAtOnce) {
    auto& g = scene().newGroup();
    g.setTouchListener(recorder("group", true));
    auto& top = scene().newRect(&g, 50, 50, 20, 20);
    top.setTouchListener([&](eng::TouchEvent&) {
        log.push_back("top");
        g.removeSelf();  // takes top with it
        return false;
    });
    auto& below = scene().newRect(nullptr, 50, 50, 100, 100);
    below.toBack();
    below.setTouchListener(recorder("below", true));
    input().touch(TouchPhase::Began, 50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"top", "below began"}));
    eng::stepFrame(16);
    EXPECT_EQ(scene().liveObjects(), 1u);
}

TEST_F(TouchTest, ListenerMayReplaceItselfWhileRunning) {
    auto& r = scene().newRect(nullptr, 50, 50, 20, 20);
    r.setTouchListener([&](eng::TouchEvent&) {
        log.push_back("first");
        r.setTouchListener(recorder("second", true));
        return true;
    });
    input().touch(TouchPhase::Began, 50, 50);
    input().touch(TouchPhase::Ended, 50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second ended"}));
}

TEST_F(TouchTest, ListenersSetOrClearedDuringAPassTakeEffectFromTheNextTouch) {
    auto& bottom = scene().newRect(nullptr, 50, 50, 100, 100);
    bottom.setTouchListener(recorder("bottom", true));
    auto& quiet = scene().newRect(nullptr, 50, 50, 60, 60);  // no listener yet
    auto& top = scene().newRect(nullptr, 50, 50, 20, 20);
    top.setTouchListener([&](eng::TouchEvent&) {
        log.push_back("top");
        if (!quiet.hasTouchListener()) quiet.setTouchListener(recorder("quiet", true));
        bottom.clearTouchListener();
        return false;
    });
    input().touch(TouchPhase::Began, 50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"top"}));
    input().touch(TouchPhase::Ended, 50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"top", "top", "quiet ended"}));
}

TEST_F(TouchTest, SyntheticTouchGoesStraightToTheListenerWithItsFields) {
    auto& hidden = scene().newRect(nullptr, 500, 500, 1, 1);
    hidden.isVisible = false;
    std::string field;
    hidden.setTouchListener([&](eng::TouchEvent& e) {
        field = e.field("auto");
        EXPECT_EQ(e.target, hidden.handle());
        return e.synthetic;
    });
    eng::TouchEvent ev;
    ev.synthetic = true;
    ev.fields["auto"] = "true";
    EXPECT_TRUE(hidden.dispatchTouch(ev));
    EXPECT_EQ(field, "true");
    eng::TouchEvent none;
    EXPECT_FALSE(scene().newRect(nullptr, 0, 0, 1, 1).dispatchTouch(none));
}

TEST_F(TouchTest, KeysGoToListenersInOrderUntilHandled) {
    std::vector<std::string> got;
    input().addKeyListener([&](const eng::KeyEvent& k) {
        got.push_back("first " + k.keyName);
        return false;
    });
    eng::ListenerId second = input().addKeyListener([&](const eng::KeyEvent&) {
        got.push_back("second");
        return true;
    });
    input().addKeyListener([&](const eng::KeyEvent&) {
        got.push_back("third");
        return true;
    });
    EXPECT_TRUE(input().key({"back", true}));
    input().removeKeyListener(second);
    EXPECT_TRUE(input().key({"back", false}));
    EXPECT_EQ(got, (std::vector<std::string>{"first back", "second", "first back", "third"}));
}

}  // namespace
