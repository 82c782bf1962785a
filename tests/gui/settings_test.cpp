// The settings dialog that 设置 opens, what it remembers across starts and
// what the runs are paced by afterwards; the sources' check boxes; the
// question box that offers a kept run.
// moc cannot read the Chinese control names; it needs none of these.
#ifndef Q_MOC_RUN
#include "gui/program_settings.h"
#include "gui_support.h"
#include "text/gbk_texts.h"
#endif

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <atomic>
#include <mutex>

using namespace kw;
using namespace std::chrono_literals;
using test::QtProgramUnderTest;

namespace {

// Converts GBK text into the QString a widget shows, with single line breaks, so captions can be
// compared with widget texts.
QString shown(std::string_view text)
{
    return gbkToDisplay(text, LineBreaks::single);
}

// Finds the spin box by its object name; a wrong name gives null and the test crashes on it.
QDoubleSpinBox* spinBox(QDialog& dialog, const char* name)
{
    return dialog.findChild<QDoubleSpinBox*>(name);
}

// Clicks a standard button of the first button box found in the dialog.
void press(QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    dialog.findChild<QDialogButtonBox*>()->button(which)->click();
}

} // namespace

class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    // The environment is set before any settings are touched, so QSettings and keptRunFile resolve
    // under home_ for every test function, which run in declaration order and share that folder.
    void initTestCase()
    {
        // The settings go to the test's folder, never the user's.
        QVERIFY(home_.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath("data")));
    }

    void whatIsConfirmedIsRememberedAndPacesTheNextRun()
    {
        QCOMPARE(rememberedPacing(), DefaultPacing);
        // The kept run lives in the data folder set above, under kwtool.
        QVERIFY(QString::fromStdString(keptRunFile().string()).startsWith(home_.filePath("data/kwtool/")));

        // The run reports its pacing from a worker thread while QTRY reads it on the GUI thread,
        // so both sides lock.
        std::mutex mutex;
        std::optional<RunPacing> runPacedBy;
        Procedures procedures;
        // The dialog must show these, not DefaultPacing, which is what the settings still hold.
        procedures.pacing = {3s, 300s};
        procedures.miningRun = [&](const MiningRunContext& context) {
            std::lock_guard lock(mutex);
            runPacedBy = context.pacing;
        };
        QtProgramUnderTest program(procedures);
        QVERIFY(program.form.loadWindow(Window::MainWindow, false));

        // Cancelled: nothing changes.
        std::optional<RunPacing> shownInDialog;
        // The hook runs while menuCommand is still inside, so shownInDialog is set by the time the
        // next line checks it; llround turns 3.0 s into exactly 3000 ms, not 2999.
        program.settingsEditor.setNextShownHook([&](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), shown(gbk::SettingsCaption));
            shownInDialog =
                RunPacing{std::chrono::milliseconds(std::llround(spinBox(dialog, "interval")->value() * 1000)),
                          std::chrono::milliseconds(std::llround(spinBox(dialog, "wallWait")->value() * 1000))};
            // A Cancel that kept this edit would make the next check read an interval of 99 s
            // instead of the default.
            spinBox(dialog, "interval")->setValue(99);
            press(dialog, QDialogButtonBox::Cancel);
        });
        program.handlers.menuCommand(MenuItem::设置);
        QCOMPARE(shownInDialog, std::optional<RunPacing>(procedures.pacing));
        QCOMPARE(rememberedPacing(), DefaultPacing);

        // Confirmed: remembered, and the next run is paced by it.
        program.settingsEditor.setNextShownHook([](QDialog& dialog) {
            // 7.5 s is stored as 7500 ms; a wall wait of 0 is accepted and read back as 0 ms.
            spinBox(dialog, "interval")->setValue(7.5);
            spinBox(dialog, "wallWait")->setValue(0);
            press(dialog, QDialogButtonBox::Ok);
        });
        program.handlers.menuCommand(MenuItem::设置);
        const RunPacing confirmed{7500ms, 0ms};
        QCOMPARE(rememberedPacing(), confirmed);
        program.handlers.startMining();
        // The lambda is called again on each retry, taking the lock each time.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                std::lock_guard lock(mutex);
                return runPacedBy == confirmed;
            }(),
            5000);
        // The workers end before mutex and runPacedBy, which the run captured by reference, go out
        // of scope.
        program.workers.shutdown();
    }

    void aSettingThatCannotBeReadIsTheDefault()
    {
        {
            // Overwrites what the previous test confirmed (7500 ms, 0 ms) with a non-number and a
            // negative wait; the check below expects the default back.
            QSettings remembered(QSettings::NativeFormat, QSettings::UserScope, "kwtool", "kwtool");
            remembered.setValue("pacing/interval", "soon");
            remembered.setValue("pacing/wall-wait", -5);
        }
        QCOMPARE(rememberedPacing(), DefaultPacing);
        rememberPacing({1500ms, 60s});
        QCOMPARE(rememberedPacing(), (RunPacing{1500ms, 60s}));
    }

    void sourcesAreTickedAsGivenAndRememberedAsTheUserTicksThem()
    {
        QCOMPARE(rememberedSources(), SourceChoice{});
        std::atomic<int> runs = 0;
        Procedures procedures;
        // The first field is the related source and the second the suggest source, as the check
        // boxes below show.
        procedures.sources = {false, true};
        procedures.miningRun = [&](const MiningRunContext&) { ++runs; };
        QtProgramUnderTest program(procedures);
        QVERIFY(program.form.loadWindow(Window::MainWindow, false));
        auto* related = qobject_cast<QCheckBox*>(program.control(Window::MainWindow, Control::选择框1));
        auto* suggest = qobject_cast<QCheckBox*>(program.control(Window::MainWindow, Control::选择框2));
        QVERIFY(related && suggest);
        QCOMPARE(related->text(), shown(gbk::SourceRelatedCaption));
        QCOMPARE(suggest->text(), shown(gbk::SourceSuggestCaption));
        // As this start was told, and nothing remembered for it.
        QVERIFY(!related->isChecked());
        QVERIFY(suggest->isChecked());
        // Sources given at start are not written out; only the user's clicks are.
        QCOMPARE(rememberedSources(), SourceChoice{});

        // Ticking related gives {true, true}; unticking it and then suggest gives {false, false}.
        QTest::mouseClick(related, Qt::LeftButton);
        QVERIFY(program.form.readProperty(Window::MainWindow, Control::选择框1, FlagProperty::checked));
        QCOMPARE(rememberedSources(), (SourceChoice{true, true}));
        QTest::mouseClick(related, Qt::LeftButton);
        QTest::mouseClick(suggest, Qt::LeftButton);
        QCOMPARE(rememberedSources(), (SourceChoice{false, false}));

        // With none ticked, 开始挖掘 starts nothing and says why.
        QTest::mouseClick(program.control(Window::MainWindow, Control::按钮1), Qt::LeftButton);
        QCOMPARE(program.form.readProperty(Window::MainWindow, Control::标签1, TextProperty::caption),
                 Text(gbk::NoSourceStatus));
        QCOMPARE(program.form.readProperty(Window::MainWindow, Control::按钮1, TextProperty::caption),
                 Text(gbk::StartButtonCaption));
        program.workers.shutdown();
        // Counted after shutdown, so a run started late would still be caught.
        QCOMPARE(runs.load(), 0);
    }

    void theQuestionBoxHasItsButtonsInOrderAndTheFirstIsTheDefault()
    {
        QtProgramUnderTest program;
        QVERIFY(program.form.loadWindow(Window::MainWindow, false));
        // askQuestion returns the index in this array of the button the user clicked.
        const std::array buttons{gbk::GoOnButton, gbk::GiveUpButton};
        const struct {
            const char* what;
            std::function<void(QMessageBox&)> answer;
            std::optional<std::size_t> expected;
        } cases[] = {
            {"the default button", [](QMessageBox& box) { box.defaultButton()->click(); }, 0},
            {"the second button", [](QMessageBox& box) { box.buttons().at(1)->click(); }, 1},
        };
        // A new hook is set before each askQuestion, so every case answers its own box.
        for (const auto& c : cases) {
            QStringList captions;
            program.form.setNextMessageHook([&](QDialog& dialog) {
                auto& box = static_cast<QMessageBox&>(dialog);
                for (QAbstractButton* button : box.buttons())
                    captions << button->text();
                QCOMPARE(box.text(), QStringLiteral("question"));
                QCOMPARE(box.icon(), QMessageBox::Question);
                // Clicking the default button must return 0, which proves the first button is the
                // default.
                c.answer(box);
            });
            QCOMPARE(program.form.askQuestion(Window::MainWindow, gbk::KeptRunCaption, "question", buttons),
                     c.expected);
            QCOMPARE(captions, (QStringList{shown(gbk::GoOnButton), shown(gbk::GiveUpButton)}));
        }
    }

private:
    // Lives as long as the test object, so the settings folder outlasts every test function.
    QTemporaryDir home_;
};

QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
