/*
 * Checks alerts, links, notifications and text fields with no platform behind them, the test
 * itself playing the user. Alerts wait in a list until answerAlert() or cancelAlert() closes them,
 * notifications come due through eng::stepFrame(), and a text field is driven by calls on the
 * object. Callbacks append strings to a vector, so one comparison checks both what was reported
 * and in which order.
 */
#include "engine/native/native.h"
#include "engine/native/text_field.h"
#include "tests/engine/engine_fixture.h"

namespace {

using enginetest::EngineTest;

class NativeTest : public EngineTest {};

TEST_F(NativeTest, AnsweringAnAlertClosesItThenReportsTheButton) {
    std::vector<std::string> got;
    // The callback writes down how many alerts are open while it runs. "first 2 open 1" therefore
    // shows that the alert left the list before its callback was called.
    eng::AlertId first = eng::showAlert("Quit?", "Sure?", {"No", "Yes"}, [&](int i) {
        got.push_back("first " + std::to_string(i) + " open " + std::to_string(eng::openAlerts().size()));
    });
    eng::AlertId second =
        eng::showAlert("Info", "Hi", {}, [&](int i) { got.push_back("second " + std::to_string(i)); });
    ASSERT_EQ(eng::openAlerts().size(), 2u);
    // An empty button list still gets one button, so that the alert can be answered.
    EXPECT_EQ(eng::openAlerts()[1].buttons, std::vector<std::string>{"OK"});
    // Buttons are numbered from 1, so two buttons allow 1 and 2. A refused number leaves the alert
    // open and calls nothing.
    EXPECT_FALSE(eng::answerAlert(first, 3));
    EXPECT_FALSE(eng::answerAlert(first, 0));
    EXPECT_TRUE(eng::answerAlert(first, 2));
    EXPECT_FALSE(eng::answerAlert(first, 1));  // closed already
    ASSERT_EQ(eng::openAlerts().size(), 1u);
    EXPECT_EQ(eng::openAlerts()[0].id, second);
    // Cancelling also calls back, with 0, which is no button's number.
    eng::cancelAlert(second);
    EXPECT_EQ(got, (std::vector<std::string>{"first 2 open 1", "second 0"}));
}

TEST_F(NativeTest, OnlyWebLinksAreHandedOn) {
    const char* urls[] = {"https://example.com/a", "HTTP://example.com",  "itms-apps://itunes.apple.com/app/id1",
                          "market://details?id=x", "javascript:alert(1)", "no scheme"};
    for (const char* u : urls) EXPECT_FALSE(eng::openURL(u)) << u;  // no backend, no browser
    auto lines = eng::takeLogLines();
    EXPECT_EQ(countLines(lines, "[native] not opening itms-apps link"), 1);
    EXPECT_EQ(countLines(lines, "[native] not opening market link"), 1);
    EXPECT_EQ(countLines(lines, "[native] not opening javascript link"), 1);
    // Four in all: the three above and the text without a scheme. The two web links get past this
    // check, upper-case scheme included, and return false only because nothing can open them.
    EXPECT_EQ(countLines(lines, "[native] not opening"), 4);
}

TEST_F(NativeTest, ScheduledNotificationIsDeliveredWhenDue) {
    std::vector<std::string> got;
    eng::addNotificationListener([&](const eng::LocalNotification& n) {
        got.push_back(n.custom.value("url", ""));
        // Returning true ends the delivery, so the second listener must not add its entry.
        return true;
    });
    eng::addNotificationListener([&](const eng::LocalNotification&) {
        got.push_back("second");
        return true;
    });
    eng::stepFrame(1000);
    // The delay counts from the frame time: 1000 + 500 = 1500. The badge is set once the
    // notification is delivered.
    eng::scheduleNotification(500, {"Update!", 1, {{"url", "https://x"}}, 0});
    EXPECT_EQ(eng::scheduledNotifications().at(0).fireAtMs, 1500u);
    eng::stepFrame(1499);
    EXPECT_TRUE(got.empty());
    eng::stepFrame(1500);
    EXPECT_EQ(got, std::vector<std::string>{"https://x"});
    EXPECT_TRUE(eng::scheduledNotifications().empty());
    EXPECT_EQ(eng::iconBadge(), 1);
}

TEST_F(NativeTest, TextFieldReportsFocusEditsAndSubmit) {
    auto& f = eng::newTextField(nullptr, 160, 240, 200, 30);
    std::vector<std::string> got;
    // The phase goes in as its number: 0 focus gained, 1 edited, 2 submitted, 3 focus lost.
    // Renumbering the enum breaks the expected strings below.
    f.listener = [&](const eng::TextFieldEvent& e) { got.push_back(std::to_string(int(e.phase)) + ":" + e.text); };
    f.focus();
    EXPECT_EQ(eng::focusedTextField(), &f);
    f.edit("Z\xC3\xBC");
    f.submit();
    auto& other = eng::newTextField(nullptr, 0, 0, 10, 10);
    other.focus();  // takes the focus away
    EXPECT_FALSE(f.hasFocus());
    EXPECT_EQ(got, (std::vector<std::string>{"0:", "1:Z\xC3\xBC", "2:Z\xC3\xBC", "3:Z\xC3\xBC"}));
    // Removing the focused field must clear the focus at once, or focusedTextField() would point
    // to a removed object.
    other.removeSelf();
    EXPECT_EQ(eng::focusedTextField(), nullptr);
}

}  // namespace
