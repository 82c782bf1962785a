// A run kept on the disk: its bytes, the keeper's writes and their timing,
// a kept run offered back at the next start, and a program killed in the
// middle of a run that goes on, after its next start, to the very result
// of a run never interrupted.
#include "form/main_window_view.h"
#include "handlers/handlers.h"
#include "mining/run/mining_run.h"
#include "mining/run/run_keeper.h"
#include "mining/run/saved_run.h"
#include "runtime/file_write.h"
#include "runtime/globals.h"
#include "support/engine_fixture.h"
#include "support/fake_wait_clock.h"
#include "support/file_size_limit.h"
#include "support/folder_watch.h"
#include "support/gbk.h"
#include "support/headless_form_model.h"
#include "support/temporary_folder.h"
#include "text/gbk_texts.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>

// posix_spawn takes the environment to hand to the child, and POSIX asks the caller to declare
// environ itself.
extern char** environ;

namespace kw {
namespace {

using namespace std::chrono_literals;
using test::gbk;

// A run with every field away from its default, so that a field the format drops or mangles shows
// up as a difference when the run is read back.
SavedRun sampleRun()
{
    SavedRun run;
    run.seed = gbk(u8"手机");
    run.requiredText = gbk(u8"手");
    // The empty line between the two keywords is part of the box, yet keywordsInBox counts only
    // two keywords here.
    run.resultBox = gbk(u8"手机壁纸\r\n\r\n手机号码\r\n");
    run.keywords = {gbk(u8"手机"), gbk(u8"手机壁纸\r\n"), gbk(u8"手机号码\r\n")};
    run.state.keyword = gbk(u8"手机号码\r\n");
    run.state.place = 3;
    run.state.iteration = 7;
    // Bytes that the format itself uses, inside a text.
    run.state.source = SourceKind::suggest;
    // The length 12 keeps the leading NUL. Built from a plain const char*, the text would stop at
    // the NUL and come out empty.
    run.state.awaitingRepeat = {{"x\r\n", SourceKind::suggest},
                                {std::string("\0\n7 check 1\n", 12), SourceKind::related}};
    run.state.askingRepeat = true;
    run.state.failedFetches = 2;
    run.state.wallsInRow = 1;
    run.state.resting = true;
    return run;
}

// Gives nullopt both when the file cannot be read and when its bytes are not a whole saved run.
std::optional<SavedRun> readRun(const std::filesystem::path& file)
{
    const std::optional<Bytes> bytes = readWholeFile(file.string());
    return bytes ? readSavedRun(bytes->view()) : std::nullopt;
}

TEST(SavedRunBytes, ARunIsReadBackAsItWasWritten)
{
    // A run whose texts and lists are all empty must survive the round trip too.
    SavedRun empty;
    empty.state.resting = true;
    for (const SavedRun& run : {sampleRun(), empty})
        EXPECT_EQ(readSavedRun(savedRunBytes(run).view()), run);
}

TEST(SavedRunBytes, OnlyAWholeUndamagedRunIsRead)
{
    // Every prefix shorter than the whole, from zero bytes up, must be refused, so a file cut off
    // at any point is never taken for a run.
    const std::string whole(savedRunBytes(sampleRun()).view());
    for (std::size_t length = 0; length < whole.size(); ++length)
        EXPECT_FALSE(readSavedRun(std::string_view(whole).substr(0, length))) << "cut at " << length;
    // Flipping the lowest bit of any single byte, header included, must make the read fail.
    for (std::size_t at = 0; at < whole.size(); ++at) {
        std::string damaged = whole;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
        EXPECT_FALSE(readSavedRun(damaged)) << "a bit changed at " << at;
    }
    // Bytes past the end are refused as well, so the reader needs the run to end exactly where it
    // ends.
    EXPECT_FALSE(readSavedRun(whole + "\n"));
    // The first line is swapped for another header line and the body after it is kept. This too
    // must be refused.
    EXPECT_FALSE(readSavedRun("kwtool saved run 1\n" + whole.substr(whole.find('\n') + 1)));
}

TEST(SavedRunBytes, TheKeywordsOfABoxAreItsLinesThatAreNotEmpty)
{
    const struct {
        std::string_view box;
        std::size_t keywords;
    } cases[] = {{"", 0}, {"a\r\n", 1}, {"a\r\n\r\nb", 2}, {"\r\n\r\n", 0}, {"a\r\nb\r\nc\r\n", 3}};
    for (const auto& c : cases)
        EXPECT_EQ(keywordsInBox(c.box), c.keywords) << c.box;
}

class Keeper : public ::testing::Test {
protected:
    test::TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "run";
    test::FolderWatch watch{folder.path()};
    test::FakeWaitClock clock;

    // Copies the expected resting flag over the one read back before comparing, so the flag on
    // disk is not checked here.
    bool onDiskIs(const SavedRun& expected)
    {
        std::optional<SavedRun> kept = readRun(file);
        if (!kept)
            return false;
        kept->state.resting = expected.state.resting;
        return *kept == expected;
    }
    // Names in the folder, used to see that no temporary or set-aside file is left behind.
    std::vector<std::string> entries()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(Keeper, AChangeReachesTheDiskAtOnceOrFiveSecondsAfterTheLastWrite)
{
    // The fake clock holds the keeper's waits until releaseWaits. A save that waits for its delay
    // therefore happens only when the test lets it.
    clock.holdWaitsAfter(0);
    RunKeeper keeper(file, clock);
    SavedRun run = sampleRun();
    keeper.begin(run);
    ASSERT_TRUE(watch.waitUntil([&] { return onDiskIs(run); }, 10s));

    keeper.accepted(gbk(u8"手机壳\r\n"));
    // Accepting a keyword starts exactly one wait of SaveDelay, and the test waits until the clock
    // is holding it.
    ASSERT_TRUE(clock.waitForAHeldWait(10s));
    EXPECT_EQ(clock.waits(), std::vector<std::chrono::milliseconds>{RunKeeper::SaveDelay});
    SavedRun later = run;
    later.keywords.push_back(gbk(u8"手机壳\r\n"));
    later.resultBox += gbk(u8"手机壳\r\n");
    RunState moved = later.state;
    moved.iteration = 8;
    // Made while the first delay is still held, so it must ride on the same pending save and not
    // write early.
    keeper.moved(moved);
    later.state = moved;
    // Both changes wait for the five seconds to pass.
    EXPECT_TRUE(onDiskIs(run));
    clock.releaseWaits();
    EXPECT_TRUE(watch.waitUntil([&] { return onDiskIs(later); }, 10s));
}

TEST_F(Keeper, SaveNowWritesAtOnceAndARunThatEndedLeavesNothing)
{
    clock.holdWaitsAfter(0);
    SavedRun run = sampleRun();
    {
        RunKeeper keeper(file, clock);
        keeper.begin(run);
        ASSERT_TRUE(watch.waitUntil([&] { return onDiskIs(run); }, 10s));
        run.state.iteration = 12;
        keeper.moved(run.state);
        keeper.saveNow();
        EXPECT_TRUE(onDiskIs(run));

        // Ending a run removes its file. The moved and saveNow calls that follow must not bring it
        // back, and once the keeper is destroyed the folder must be empty.
        keeper.ended();
        EXPECT_FALSE(std::filesystem::exists(file));
        // Nothing of an ended run is written again, not even at the end.
        keeper.moved(run.state);
        keeper.saveNow();
    }
    EXPECT_TRUE(entries().empty());
}

TEST_F(Keeper, WhatIsNotWrittenYetIsWrittenWhenTheKeeperGoes)
{
    clock.holdWaitsAfter(0);
    SavedRun run = sampleRun();
    {
        RunKeeper keeper(file, clock);
        keeper.begin(run);
        ASSERT_TRUE(watch.waitUntil([&] { return onDiskIs(run); }, 10s));
        run.state.iteration = 30;
        keeper.moved(run.state);
        // Makes sure the delayed save is pending and held when the keeper goes out of scope.
        // Iteration 30 can then only reach the disk through the keeper's own end.
        ASSERT_TRUE(clock.waitForAHeldWait(10s));
    }
    EXPECT_TRUE(onDiskIs(run));
}

TEST_F(Keeper, ADamagedFileIsSetAsideAndNotOffered)
{
    // A header followed by a truncated seed entry: readable bytes, but not a whole run.
    const std::string damaged = "kwtool saved run 1\nseed 4\nab";
    std::ofstream(file, std::ios::binary) << damaged;
    // The keeper deals with the damaged file when it is constructed. It renames it to
    // damagedName(file) with its bytes unchanged, and a second call to savedRun still offers
    // nothing.
    RunKeeper keeper(file, clock);
    EXPECT_EQ(keeper.savedRun(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(readWholeFile(RunKeeper::damagedName(file).string()), Bytes(damaged));
    EXPECT_EQ(keeper.savedRun(), std::nullopt);
}

TEST_F(Keeper, AnInterruptedWriteNeverLeavesABrokenRunOffered)
{
    clock.holdWaitsAfter(0);
    const SavedRun run = sampleRun();
    {
        RunKeeper keeper(file, clock);
        keeper.begin(run);
        ASSERT_TRUE(watch.waitUntil([&] { return onDiskIs(run); }, 10s));

        // A write that fails halfway (the disk full) leaves the run kept
        // before, and nothing else.
        SavedRun larger = run;
        larger.resultBox += std::string(64 * 1024, 'n');
        keeper.begin(larger);
        {
            // A 16 KiB cap on file size makes the 64 KiB-larger run fail partway through its
            // write. The cap lasts only for this scope.
            const test::FileSizeLimit limit(16 * 1024);
            keeper.saveNow();
        }
        EXPECT_TRUE(onDiskIs(run));
        // The failed write leaves no partial file beside the kept one.
        EXPECT_EQ(entries(), std::vector<std::string>{"run"});
        // Ending and beginning again puts the sample run back on disk as the last whole run before
        // the stray half-file is planted.
        keeper.ended();
        keeper.begin(run);
        keeper.saveNow();
    }
    // The program cut off between writing the new state and giving it the
    // name: what it wrote lies beside, and the last whole run is offered.
    const std::string newer(savedRunBytes(sampleRun()).view());
    // Half of a whole run, under a temporary name beside the file. The next keeper must ignore it
    // and offer the renamed file.
    std::ofstream(folder.path() / ".run.123456.tmp", std::ios::binary) << newer.substr(0, newer.size() / 2);
    RunKeeper keeper(file, clock);
    std::optional<SavedRun> offered = keeper.savedRun();
    ASSERT_TRUE(offered);
    EXPECT_EQ(*offered, run);
}

// Runs of the program's handlers on the headless form model against the
// offline engine, with the run kept in a folder of the test's.
class KeptRunProgram : public ::testing::Test {
protected:
    // Each test starts from fresh program globals, because the handlers use them.
    KeptRunProgram() { initGlobals(); }

    // What a run never interrupted finds, as the box and the status.
    std::pair<Text, Text> uninterrupted()
    {
        HeadlessFormModel form;
        form.loadWindow(Window::MainWindow, false);
        form.userSetText(Window::MainWindow, Control::编辑框1, seed);
        Globals own;
        EngineSession session;
        const std::string address = engine->searchUrlPrefix();
        // Runs synchronously with its own Globals, so the reference box and status come from a
        // single uninterrupted run against the same engine.
        MiningRun({form, own, address, session, {}});
        return {form.readProperty(Window::MainWindow, Control::编辑框2, TextProperty::text),
                form.readProperty(Window::MainWindow, Control::标签1, TextProperty::caption)};
    }

    // A program started again: its handlers, with the kept run offered and
    // the question answered.
    struct Program {
        // The answer stands for the question box: nullopt closes it, 0 picks the first button (go
        // on), and 1 picks the second (give up).
        Program(std::string address, const std::filesystem::path& runFile, std::optional<std::size_t> answer)
            : address_(std::move(address))
        {
            Procedures procedures = Procedures::real();
            procedures.searchUrlPrefix = address_;
            procedures.runFile = runFile;
            // The handlers are emplaced only after procedures is filled in. They take form and
            // workers, which are declared before them.
            handlers.emplace(form, workers, procedures, nullptr);
            form.setEvents(&*handlers);
            form.loadWindow(Window::MainWindow, false);
            form.setQuestionAnswer(answer);
            handlers->offerKeptRun();
        }
        // Stops the worker threads while the handlers and the form they use still exist, since
        // members are destroyed only after this body runs.
        ~Program() { workers.shutdown(); }

        Text read(Control control, TextProperty property = TextProperty::text)
        {
            return form.readProperty(Window::MainWindow, control, property);
        }
        bool ended() { return read(Control::标签1, TextProperty::caption).starts_with(gbk::StatusFinished); }

        const std::string address_;
        HeadlessFormModel form;
        Workers workers;
        std::optional<ProgramHandlers> handlers;
    };

    test::RunningEngine engine{std::make_shared<engine::SyntheticKeywordGraph>(300)};
    const Text seed = gbk(u8"手机");
    test::TemporaryFolder folder;
    // In a folder that does not exist yet: the keeper makes it.
    const std::filesystem::path runFile = folder.path() / "data" / "run";
};

TEST_F(KeptRunProgram, APausedRunIsOfferedAndGoesOnToTheSameResult)
{
    const auto [box, status] = uninterrupted();
    ASSERT_GT(keywordsInBox(box), 100u);
    {
        // The first program: paused after its twentieth iteration.
        Program first(engine->searchUrlPrefix(), runFile, std::nullopt);
        // Watches every write to the status label. When the status names the twentieth iteration,
        // it pauses from inside the run through the window's own toggle.
        first.form.setObserver([&first](const HeadlessFormModel::Record& record) {
            if (record.operation == HeadlessFormModel::Operation::write && record.control == Control::标签1 &&
                record.value.find(gbk(u8"处理次数为：20，")) != Text::npos)
                MainWindowView(first.form, Window::MainWindow).togglePause();
        });
        first.form.userSetText(Window::MainWindow, Control::编辑框1, seed);
        first.form.userClick(Window::MainWindow, Control::按钮1);
        ASSERT_TRUE(first.form.waitUntil(
            [&] { return first.read(Control::标签1, TextProperty::caption) == gbk::StatusPaused; }, 10s))
            << first.read(Control::标签1, TextProperty::caption);
    }
    const std::optional<SavedRun> kept = readRun(runFile);
    ASSERT_TRUE(kept);
    // The state kept at the pause is one past the twentieth count shown in the status.
    EXPECT_EQ(kept->state.iteration, 21);

    // Given up: the run is gone, and nothing starts.
    {
        const std::string keptBytes(readWholeFile(runFile.string())->view());
        // With the question box closed and no button picked, the kept file stays and the box stays
        // empty.
        Program closing(engine->searchUrlPrefix(), runFile, std::nullopt);
        EXPECT_EQ(closing.form.questions().size(), 1u);
        EXPECT_TRUE(std::filesystem::exists(runFile)) << "closing the question box gives nothing up";
        EXPECT_EQ(closing.read(Control::编辑框2), "");
    }

    Program again(engine->searchUrlPrefix(), runFile, 0);
    const auto questions = again.form.questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].caption, gbk::KeptRunCaption);
    // The question names the seed and how many non-empty lines the kept box holds.
    EXPECT_EQ(questions[0].text, concatTexts(gbk::KeptRunSeed, seed, gbk::KeptRunCountOpen,
                                             intToText(static_cast<std::int32_t>(keywordsInBox(kept->resultBox))),
                                             gbk::KeptRunCountClose, LineBreak, gbk::KeptRunQuestion));
    EXPECT_EQ(questions[0].buttons, (std::vector<Text>{Text(gbk::GoOnButton), Text(gbk::GiveUpButton)}));
    EXPECT_EQ(again.read(Control::编辑框1), seed);
    // Going on must reach the uninterrupted run's exact box and status, and the finished run
    // removes its file.
    ASSERT_TRUE(again.form.waitUntil([&] { return again.ended(); }, 60s));
    EXPECT_EQ(again.read(Control::编辑框2), box);
    EXPECT_EQ(again.read(Control::标签1, TextProperty::caption), status);
    EXPECT_FALSE(std::filesystem::exists(runFile)) << "a run that ended leaves nothing to offer";
}

TEST_F(KeptRunProgram, ARunGivenUpIsGone)
{
    SavedRun run = sampleRun();
    // This returns true only because the data folder is new.
    ASSERT_TRUE(std::filesystem::create_directories(runFile.parent_path()));
    ASSERT_TRUE(writeFileAs(runFile.string(), savedRunBytes(run), ExistingFile::replace));
    // Giving up deletes the kept file, leaves the box empty and puts the start button's caption
    // back.
    Program again(engine->searchUrlPrefix(), runFile, 1);
    EXPECT_EQ(again.form.questions().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(runFile));
    EXPECT_EQ(again.read(Control::编辑框2), "");
    EXPECT_EQ(again.read(Control::按钮1, TextProperty::caption), gbk::StartButtonCaption);
}

TEST_F(KeptRunProgram, AProgramKilledInTheMiddleOfARunGoesOnToTheSameResult)
{
    const auto [box, status] = uninterrupted();
    const std::string address = engine->searchUrlPrefix();
    const std::string file = runFile.string();
    const std::string pace = "100";
    // posix_spawn takes char* const[], hence the const_casts. The trailing nullptr ends the
    // argument list. The "100" is the child's pacing interval in milliseconds, which slows the run
    // so it can be caught partway through.
    std::vector<char*> argv{const_cast<char*>(KW_KEPT_RUN_CHILD), const_cast<char*>(address.c_str()),
                            const_cast<char*>(file.c_str()),      const_cast<char*>(seed.c_str()),
                            const_cast<char*>(pace.c_str()),      nullptr};
    ASSERT_TRUE(std::filesystem::create_directories(runFile.parent_path()));
    test::FolderWatch watch(runFile.parent_path());
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, KW_KEPT_RUN_CHILD, nullptr, nullptr, argv.data(), environ), 0);
    // Killed once it has kept a good part of the run, and long before the
    // end.
    const bool keptEnough = watch.waitUntil(
        [&] {
            const std::optional<SavedRun> kept = readRun(runFile);
            // Waits until the child has kept at least 30 keywords, read from the file as the child
            // wrote it.
            return kept && keywordsInBox(kept->resultBox) >= 30;
        },
        60s);
    ::kill(child, SIGKILL);
    int childStatus = 0;
    ::waitpid(child, &childStatus, 0);
    ASSERT_TRUE(keptEnough);
    // SIGKILL gives the child no chance to save on its way out, so the run resumes only from what
    // the keeper had already written.
    ASSERT_TRUE(WIFSIGNALED(childStatus));
    const std::optional<SavedRun> kept = readRun(runFile);
    ASSERT_TRUE(kept);
    // The kill must land before the end of the run, otherwise resuming would prove nothing.
    EXPECT_LT(keywordsInBox(kept->resultBox), keywordsInBox(box));

    Program again(address, runFile, 0);
    ASSERT_TRUE(again.form.waitUntil([&] { return again.ended(); }, 60s));
    EXPECT_EQ(again.read(Control::编辑框2), box);
    EXPECT_EQ(again.read(Control::标签1, TextProperty::caption), status);
    // A resumed run that ends removes its file just as an uninterrupted one does.
    EXPECT_FALSE(std::filesystem::exists(runFile));
}

} // namespace
} // namespace kw
