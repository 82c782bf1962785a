// The state of the program's windows and controls: its loadings, texts,
// versions and flags, and the changes a display takes from it.
#include "form/form_state.h"
#include "support/gbk.h"
#include "text/gbk_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kw {
namespace {

using Outcome = FormState::Outcome;

// Each test below addresses MainWindow through this reference, which names no instance; the tests
// that must reach one particular loading build a WindowRef with the instance instead.
const WindowRef main(Window::MainWindow);

// Reads the current text without naming a version it already holds. When the state yields no
// value, the result is the marker "(no text)" rather than an empty text, so a failed comparison
// shows that nothing was read.
Text textOf(FormState& state, WindowRef window, Control control)
{
    const FormState::TextReading reading = state.readText(window, control, std::nullopt);
    return reading.value ? reading.value->text : Text("(no text)");
}

// One row of the append table. `budget` is the byte count handed to takeChanges, and `more` is the
// flag that take is expected to report.
struct AppendCase {
    const char* name;
    std::vector<std::string> appends; // to 编辑框2, one after another
    std::size_t budget;
    std::vector<std::string> taken; // the appended text of each change taken, in order
    bool more;
    std::string left; // what the next unlimited take brings
};

// With the budget 9, the appends "aa\r\nbb\r\ncc\r\n" take 12 bytes. The last line break that fits
// ends at byte 8, so "aa\r\nbb\r\n" is taken and "cc\r\n" waits with `more` set. With the budget
// 7, the second line break ends at byte 8 and does not fit, so only the 4 bytes "aa\r\n" go. In
// the double-byte row, each GBK line is 4 two-byte characters plus CR LF, which makes 10 bytes:
// one line fits in 12, and two (20) do not.
TEST(FormState, TheDisplayTakesAppendsCutAfterALineBreakWithinItsBudget)
{
    const std::string phone = test::gbk(u8"手机价格");
    const std::vector<AppendCase> cases = {
        {"everything fits", {"a\r\n", "b\r\n"}, 64, {"a\r\nb\r\n"}, false, ""},
        {"cut after the last line break that fits",
         {"aa\r\n", "bb\r\n", "cc\r\n"},
         9,
         {"aa\r\nbb\r\n"},
         true,
         "cc\r\n"},
        {"a budget that ends inside a line break", {"aa\r\n", "bb\r\n"}, 7, {"aa\r\n"}, true, "bb\r\n"},
        {"one long append without a line break goes whole", {"abcdefgh"}, 4, {"abcdefgh"}, false, ""},
        {"no line break within the budget: the first line goes whole",
         {"abcdef\r\n", "g\r\n"},
         4,
         {"abcdef\r\ng\r\n"},
         false,
         ""},
        {"a budget too small for a line break", {"a\r\nb\r\n"}, 1, {"a\r\nb\r\n"}, false, ""},
        {"double-byte lines are cut between them",
         {phone + "\r\n", phone + "\r\n"},
         12,
         {phone + "\r\n"},
         true,
         phone + "\r\n"},
    };
    for (const AppendCase& c : cases) {
        // Each case gets a fresh state with a shown display, because a state without one keeps no
        // changes.
        FormState state(FormState::Display::shown);
        state.load(Window::MainWindow);
        state.takeChanges(SIZE_MAX); // the loading's own
        for (const std::string& text : c.appends)
            state.appendText(main, Control::编辑框2, text);
        // Every append went to the same control, so the expected take is a list of appended texts,
        // one per change taken.
        const FormState::Taken taken = state.takeChanges(c.budget);
        std::vector<std::string> appended;
        for (const DisplayChange& change : taken.changes)
            appended.push_back(change.appended);
        EXPECT_EQ(appended, c.taken) << c.name;
        EXPECT_EQ(taken.more, c.more) << c.name;
        // An unlimited take after the budgeted one must bring the remainder and report nothing
        // more. Only the first change of this take is compared with `left`.
        const FormState::Taken rest = state.takeChanges(SIZE_MAX);
        EXPECT_EQ(rest.changes.empty() ? std::string() : rest.changes.front().appended, c.left) << c.name;
        EXPECT_FALSE(rest.more) << c.name;
    }
}

TEST(FormState, ChangesOfOneControlJoinAndKeepTheirOrderAmongControls)
{
    FormState state(FormState::Display::shown);
    state.load(Window::MainWindow);
    state.takeChanges(SIZE_MAX);
    // The first change after an empty queue asks to wake the display. Later changes, on any
    // control, do not, while earlier ones are still waiting.
    EXPECT_TRUE(state.appendText(main, Control::编辑框2, "a\r\n").wakeDisplay);
    EXPECT_FALSE(state.writeText(main, Control::标签1, "status").wakeDisplay); // woken already
    state.appendText(main, Control::编辑框2, "b\r");
    state.writeText(main, Control::标签1, "later");
    // The two appends to 编辑框2 arrive as one joined change, placed before the 标签1 change. For 标签1
    // only the last write survives, as a replacement.
    const FormState::Taken first = state.takeChanges(SIZE_MAX);
    ASSERT_EQ(first.changes.size(), 2u);
    EXPECT_EQ(first.changes[0].control, Control::编辑框2);
    EXPECT_EQ(first.changes[0].appended, "a\r\nb\r");
    EXPECT_EQ(first.changes[1].replacement, std::optional<Text>("later"));

    // The CR the display shows as a line break is completed by this LF.
    EXPECT_TRUE(state.appendText(main, Control::编辑框2, "\nc").wakeDisplay);
    state.appendText(main, Control::编辑框2, "\r\n");
    FormState::Taken second = state.takeChanges(SIZE_MAX);
    ASSERT_EQ(second.changes.size(), 1u);
    // The text taken earlier ended in a CR, so this change is flagged as completing the line break
    // that the display already shows.
    EXPECT_TRUE(second.changes[0].completesLineBreak);
    EXPECT_EQ(second.changes[0].appended, "\nc\r\n");

    // A write replaces what waited; an append after it goes on from it.
    state.appendText(main, Control::编辑框2, "x");
    // The write discards the waiting "x". The later append is then carried in the same change
    // after the replacement, and its LF completes the CR that the replacement ends with.
    state.writeText(main, Control::编辑框2, "new\r");
    state.appendText(main, Control::编辑框2, "\ny");
    second = state.takeChanges(SIZE_MAX);
    ASSERT_EQ(second.changes.size(), 1u);
    EXPECT_EQ(second.changes[0].replacement, std::optional<Text>("new\r"));
    EXPECT_EQ(second.changes[0].appended, "\ny");
    EXPECT_TRUE(second.changes[0].completesLineBreak);
    EXPECT_EQ(textOf(state, main, Control::编辑框2), "new\r\ny");
}

TEST(FormState, WithoutADisplayNoChangeIsKept)
{
    // A default-constructed state has no display: texts are still stored and readable, but no
    // change is queued and no wake is asked for.
    FormState state;
    state.load(Window::MainWindow);
    EXPECT_FALSE(state.appendText(main, Control::编辑框2, "a\r\n").wakeDisplay);
    EXPECT_FALSE(state.hasChanges());
    EXPECT_EQ(textOf(state, main, Control::编辑框2), "a\r\n");
}

TEST(FormState, ALoadingStartsFromTheDesignAndAnOldOneIsNeverReached)
{
    FormState state;
    // Before any loading, a read still yields a value, at version 0, while an append is dropped.
    EXPECT_EQ(state.readText(main, Control::按钮1, 5).value->version, 0u); // not loaded
    EXPECT_EQ(state.appendText(main, Control::编辑框2, "x").outcome, Outcome::dropped);

    // load hands out a nonzero instance, and it returns 0 while the window is already loaded.
    const std::uint64_t first = state.load(Window::MainWindow);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(state.load(Window::MainWindow), 0u); // loaded already
    EXPECT_EQ(textOf(state, main, Control::按钮1), gbk::StartButtonCaption);
    EXPECT_EQ(textOf(state, main, Control::Window), gbk::MainWindowCaption);
    // 通用对话框1 is not a control of MainWindow, so the flag reads as no value rather than false.
    EXPECT_EQ(state.readFlag(main, Control::通用对话框1, FlagProperty::visible), std::nullopt); // no such control
    EXPECT_EQ(state.readFlag(main, Control::编辑框2, FlagProperty::visible), true);
    EXPECT_EQ(state.appendText(main, Control::标签1, "x").outcome, Outcome::dropped); // no edit box
    state.writeText(main, Control::按钮1, "x");
    state.writeFlag(main, Control::编辑框2, FlagProperty::disabled, true);
    const std::uint64_t versionBefore = state.readText(main, Control::按钮1, std::nullopt).value->version;

    // A loading can be destroyed once; the second destroy of the same instance yields no value.
    ASSERT_TRUE(state.destroy({Window::MainWindow, first}).has_value());
    EXPECT_FALSE(state.destroy({Window::MainWindow, first}).has_value());
    // The new loading has a larger instance and starts again from the design texts and flags. Its
    // versions keep rising above the old loading's rather than restarting, so a reader holding an
    // old version still sees a change.
    const std::uint64_t second = state.load(Window::MainWindow);
    EXPECT_GT(second, first);
    EXPECT_EQ(textOf(state, main, Control::按钮1), gbk::StartButtonCaption);
    EXPECT_GT(state.readText(main, Control::按钮1, std::nullopt).value->version, versionBefore);
    EXPECT_EQ(state.readFlag(main, Control::编辑框2, FlagProperty::disabled), false);
    // Addressed to the first loading, nothing reaches the second.
    EXPECT_EQ(state.writeText({Window::MainWindow, first}, Control::按钮1, "late").outcome, Outcome::dropped);
    EXPECT_FALSE(state.writeFlag({Window::MainWindow, first}, Control::编辑框2, FlagProperty::disabled, true));
    EXPECT_EQ(textOf(state, main, Control::按钮1), gbk::StartButtonCaption);
}

TEST(FormState, AModalWindowDisablesTheOthersAndGivesThemBackAsTheyWere)
{
    FormState state;
    state.load(Window::MainWindow);
    const std::uint64_t filter = state.load(Window::FilterWindow);
    // disableOthersFor returns the windows it disabled. The modal window's destroy returns the
    // windows it enabled again.
    EXPECT_EQ(state.disableOthersFor({Window::FilterWindow, filter}), std::vector<Window>{Window::MainWindow});
    EXPECT_EQ(state.readFlag(main, Control::Window, FlagProperty::disabled), true);
    EXPECT_EQ(state.destroy({Window::FilterWindow, filter}), std::vector<Window>{Window::MainWindow});
    EXPECT_EQ(state.readFlag(main, Control::Window, FlagProperty::disabled), false);

    // A window that was disabled before stays so.
    state.writeFlag(main, Control::Window, FlagProperty::disabled, true);
    // MainWindow was already disabled, so it is not among the windows this modal loading disabled,
    // and destroying the loading leaves it disabled.
    const std::uint64_t again = state.load(Window::FilterWindow);
    state.disableOthersFor({Window::FilterWindow, again});
    state.destroy({Window::FilterWindow, again});
    EXPECT_EQ(state.readFlag(main, Control::Window, FlagProperty::disabled), true);

    // A MainWindow loaded anew meanwhile is none of the modal window's
    // business.
    state.writeFlag(main, Control::Window, FlagProperty::disabled, false);
    const std::uint64_t third = state.load(Window::FilterWindow);
    state.disableOthersFor({Window::FilterWindow, third});
    // The MainWindow the modal loading had disabled is destroyed and loaded anew. The modal
    // window's destroy therefore enables nothing, and the new loading's flag stays false.
    state.destroy(main);
    state.load(Window::MainWindow);
    EXPECT_EQ(state.destroy({Window::FilterWindow, third}), std::vector<Window>{});
    EXPECT_EQ(state.readFlag(main, Control::Window, FlagProperty::disabled), false);
}

TEST(FormState, WhatTheUserTypedIsTakenFromTheDisplayWhenNeeded)
{
    FormState state(FormState::Display::shown);
    state.load(Window::MainWindow);
    state.writeText(main, Control::编辑框2, "a\r\n");
    const std::uint64_t written = state.readText(main, Control::编辑框2, std::nullopt).value->version;
    // After userEdited the state no longer holds the control's text. A read against the written
    // version, and an append, both report needsDisplay until refresh fetches the text through the
    // callback, which also raises the version.
    state.userEdited(main, Control::编辑框2);
    EXPECT_EQ(state.readText(main, Control::编辑框2, written).outcome, Outcome::needsDisplay);
    EXPECT_EQ(state.appendText(main, Control::编辑框2, "b\r\n").outcome, Outcome::needsDisplay);
    state.refresh(main, Control::编辑框2, [] { return Text("typed"); });
    const FormState::TextReading reading = state.readText(main, Control::编辑框2, written);
    ASSERT_TRUE(reading.value.has_value());
    EXPECT_EQ(reading.value->text, "typed");
    EXPECT_GT(reading.value->version, written);

    // A write after the edit makes the state current again: a late refresh
    // does not take the display's text over it.
    state.userEdited(main, Control::编辑框2);
    // The write overrides the earlier edit, so the refresh that follows leaves the written text in
    // place and does not call for the display's.
    state.writeText(main, Control::编辑框2, "written");
    state.refresh(main, Control::编辑框2, [] { return Text("stale"); });
    EXPECT_EQ(textOf(state, main, Control::编辑框2), "written");
}

TEST(FormState, AfterShutdownEverythingIsDropped)
{
    // After shutdown no change waits and no window counts as loaded. Reads are dropped, and a new
    // load returns 0.
    FormState state(FormState::Display::shown);
    state.load(Window::MainWindow);
    state.appendText(main, Control::编辑框2, "a");
    state.shutdown();
    EXPECT_FALSE(state.hasChanges());
    EXPECT_EQ(state.loadedInstance(Window::MainWindow), 0u);
    EXPECT_EQ(state.readText(main, Control::编辑框2, std::nullopt).outcome, Outcome::dropped);
    EXPECT_EQ(state.load(Window::FilterWindow), 0u);
}

} // namespace
} // namespace kw
