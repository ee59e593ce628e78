// A client that is alive but reads nothing (stopped with SIGSTOP, as Ctrl-Z stops it in a
// terminal): the panel must go on answering the user, and nothing it sent may be lost.
#include "PickerSession.h"

#include "ColorPickerProtocol.h"

#include <AppDefs.h>

#include "DisplayHarness.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

using namespace picker_test;

namespace {

class StoppedClientTest : public PickerDisplayTest
{
protected:
    void TearDown() override
    {
        if (fSession != nullptr)
            kill(fSession->Pid(), SIGCONT);
        PickerDisplayTest::TearDown();
    }
};

rgb_color ColorOf(const Received& received)
{
    rgb_color color{};
    FindColor(&received.message, kValueField, &color);
    return color;
}

} // namespace

TEST_F(StoppedClientTest, ThePanelAnswersWhileItsClientIsStoppedAndTheClientGetsEverythingAfter)
{
    constexpr int kSteps = 1000;
    ASSERT_NO_FATAL_FAILURE(Start(true));
    // The same Escape with the client running, to set the stopped one beside.
    Panel running = Open("running", "point=300,200 color=10,20,30,200");
    ASSERT_TRUE(velmoor::test::WaitFor([&] { return fServer->InputFocus() == running.window; }));
    bigtime_t runningPressed = system_time();
    fServer->TypeKey("Escape");
    ASSERT_TRUE(fServer->WaitForWindowGone(running.window));
    bigtime_t runningClosed = system_time() - runningPressed;
    ASSERT_TRUE(fSession->WaitForCode("running", kServerQuitting));

    Panel panel = Open("stopped", "point=300,200 color=10,20,30,200");
    ASSERT_TRUE(velmoor::test::WaitFor([&] { return fServer->InputFocus() == panel.window; }));
    // The two colors the steps go between, and a third that ends them, as the running client
    // hears them.
    const float kPlaces[] = {0.25f, 0.75f, 0.5f};
    rgb_color colors[3];
    for (int i = 0; i < 3; i++) {
        size_t count = fSession->Messages("stopped").size();
        PressRamp(panel, 1, kPlaces[i]);
        ASSERT_TRUE(fSession->WaitForCount("stopped", count + 1));
        colors[i] = ColorOf(fSession->Messages("stopped").back());
    }
    ASSERT_FALSE(SameColor(colors[0], colors[1]));
    ASSERT_FALSE(SameColor(colors[1], colors[2]));
    size_t before = fSession->Messages("stopped").size();

    ASSERT_EQ(kill(fSession->Pid(), SIGSTOP), 0);
    // Far more than the socket holds: the panel's sends queue up behind the stopped client.
    // Each step is painted before the next comes, so that one step is one change.
    int unpainted = 0;
    for (int step = 0; step < kSteps && unpainted < 5; step++) {
        PressRamp(panel, 1, kPlaces[step % 2]);
        if (!PreviewShows(panel, colors[step % 2]))
            unpainted++;
    }
    EXPECT_EQ(unpainted, 0) << "the panel stopped painting";
    PressRamp(panel, 1, kPlaces[2]);
    EXPECT_TRUE(PreviewShows(panel, colors[2]));
    bigtime_t pressed = system_time();
    fServer->TypeKey("Escape");
    EXPECT_TRUE(fServer->WaitForWindowGone(panel.window)) << "Escape did not close the panel";
    bigtime_t closed = system_time() - pressed;
    RecordProperty("escape_to_closed_us", std::to_string(closed));
    printf("Escape to the panel gone: %.1f ms with its client stopped and %d changes waiting, "
           "%.1f ms with it running\n",
           closed / 1000.0, kSteps, runningClosed / 1000.0);

    ASSERT_EQ(kill(fSession->Pid(), SIGCONT), 0);
    ASSERT_TRUE(fSession->WaitForCode("stopped", kServerQuitting, nullptr, 30000000))
        << fSession->Messages("stopped").size() - before << " messages came";
    std::vector<Received> messages = fSession->Messages("stopped");
    ASSERT_EQ(messages.size(), before + kSteps + 2);
    int wrong = 0;
    std::string wrongSteps;
    for (int step = 0; step < kSteps; step++) {
        const Received& received = messages[before + static_cast<size_t>(step)];
        if (received.message.what != B_VALUE_CHANGED ||
            !SameColor(ColorOf(received), colors[step % 2])) {
            if (wrong++ < 5) {
                rgb_color color = ColorOf(received);
                char line[160];
                snprintf(line, sizeof(line),
                         "\n  step %d: what 0x%08" PRIx32 ", color %d,%d,%d,%d, expected %d,%d,%d",
                         step, received.message.what, color.red, color.green, color.blue,
                         color.alpha, colors[step % 2].red, colors[step % 2].green,
                         colors[step % 2].blue);
                wrongSteps += line;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << kSteps
                        << " changes, out of order or not the step's color:" << wrongSteps;
    EXPECT_TRUE(SameColor(ColorOf(messages[before + kSteps]), colors[2]));
    EXPECT_EQ(messages.back().message.what, kServerQuitting);
    EXPECT_TRUE(ClientSession::WaitForTeamGone(panel.team));
}
