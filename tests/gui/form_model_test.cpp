// The Qt form model on the GUI thread: the handlers through real clicks,
// the modal FilterWindow, design values on reload, appendText, the GBK edge
// through the real widgets, and the save dialog.
// moc cannot read the Chinese control names; it needs none of these.
#ifndef Q_MOC_RUN
#include "gui/text_save_dialog.h"
#include "gui_support.h"
#include "support/save_dialog_user.h"
#include "text/gbk_texts.h"
#endif

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <random>

using namespace kw;
using test::QtProgramUnderTest;

namespace {

// Shorthand for a control's text property, read back as the logic's bytes.
Text read(QtFormModel& form, Window window, Control control)
{
    return form.readProperty(window, control, TextProperty::text);
}

// What a single-line widget shows for a GBK text, to compare with a button's own text.
QString shown(std::string_view gbk)
{
    return gbkToDisplay(gbk, LineBreaks::single);
}

// Random bytes without NUL, with line breaks of every kind and bytes that
// are not valid GBK.
Text randomBytes(std::mt19937& random)
{
    // The pieces cover CR LF, lone CR, lone LF, two-byte pairs, lone bytes of 0x80 and above, and
    // a single high byte that has no partner when it is drawn last.
    static const std::vector<std::string> pieces{"\r\n", "\r",   "\n",   "\xb9\xfd", "\xc2\xcb", "a",   " ",
                                                 "&",    "\x80", "\xff", "\x81\x30", "\xfe\xfe", "\xb9"};
    Text text;
    // Zero to twelve draws, so the empty text is tried too.
    const int count = std::uniform_int_distribution(0, 12)(random);
    for (int i = 0; i < count; ++i) {
        // One draw in three is any byte from 1 to 255, never NUL.
        if (random() % 3 == 0)
            text.push_back(static_cast<char>(std::uniform_int_distribution(1, 255)(random)));
        else
            text += pieces[random() % pieces.size()];
    }
    return text;
}

// An environment variable set for a scope.
class ScopedVariable {
public:
    // Keeps the old value before setting; qgetenv gives a null array for an unset variable, and
    // the destructor then unsets it rather than leaving it set to empty.
    ScopedVariable(const char* name, const QByteArray& value) : name_(name), previous_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (previous_.isNull())
            qunsetenv(name_);
        else
            qputenv(name_, previous_);
    }
    // Not copyable, so each variable is restored exactly once.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    QByteArray previous_;
};

class ScopedWorkingFolder {
public:
    // Changes the process's current folder for the scope and puts back the one it found.
    explicit ScopedWorkingFolder(const QString& folder) : previous_(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~ScopedWorkingFolder() { QDir::setCurrent(previous_); }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    QString previous_;
};

} // namespace

class FormModelTest : public QObject {
    Q_OBJECT

private slots:
    // Each click flips 按钮2 between the two captions; both the model's caption and the button's
    // shown text must follow.
    void togglePauseThroughClicks()
    {
        QtProgramUnderTest program;
        QVERIFY(program.form.loadWindow(Window::MainWindow, false));
        auto* pause = qobject_cast<QPushButton*>(program.control(Window::MainWindow, Control::按钮2));
        QCOMPARE(pause->text(), shown(gbk::RunningCaption));
        QTest::mouseClick(pause, Qt::LeftButton);
        QCOMPARE(program.form.readProperty(Window::MainWindow, Control::按钮2, TextProperty::caption),
                 Text(gbk::PausedCaption));
        QCOMPARE(pause->text(), shown(gbk::PausedCaption));
        QTest::mouseClick(pause, Qt::LeftButton);
        QCOMPARE(program.form.readProperty(Window::MainWindow, Control::按钮2, TextProperty::caption),
                 Text(gbk::RunningCaption));
    }

    // While FilterWindow is open from a click on 按钮3, MainWindow must be disabled and ignore both
    // clicks and closing.
    void modalFilterWindowDisablesMainWindowUntilClosed()
    {
        QtProgramUnderTest program;
        QtFormModel& form = program.form;
        QVERIFY(form.loadWindow(Window::MainWindow, false));
        bool checkedInside = false;
        // A zero-time timer runs inside the event loop that the modal FilterWindow starts, because
        // the click below does not return while FilterWindow is open.
        QTimer::singleShot(0, [&] {
            DesignedWindow* main = form.widget(Window::MainWindow);
            DesignedWindow* filter = form.widget(Window::FilterWindow);
            QVERIFY(filter && filter->isVisible());
            QVERIFY(!main->isEnabled());
            // Disabled must show both in the widget and in the model's flag.
            QVERIFY(form.readProperty(Window::MainWindow, Control::Window, FlagProperty::disabled));
            // The user can neither click nor close MainWindow now.
            QTest::mouseClick(program.control(Window::MainWindow, Control::按钮2), Qt::LeftButton);
            QCOMPARE(form.readProperty(Window::MainWindow, Control::按钮2, TextProperty::caption),
                     Text(gbk::RunningCaption));
            // Closing the disabled MainWindow must leave its widget loaded.
            main->close();
            QVERIFY(form.widget(Window::MainWindow));
            checkedInside = true;
            // Closing FilterWindow ends the modal wait, so the click below can return.
            filter->close();
        });
        QTest::mouseClick(program.control(Window::MainWindow, Control::按钮3), Qt::LeftButton);
        // The click's handler returned only after FilterWindow had gone.
        QVERIFY(checkedInside);
        // Once the handler returns, FilterWindow is unloaded and MainWindow is enabled again, in
        // widget and in flag.
        QVERIFY(!form.widget(Window::FilterWindow));
        QVERIFY(form.widget(Window::MainWindow)->isEnabled());
        QVERIFY(!form.readProperty(Window::MainWindow, Control::Window, FlagProperty::disabled));
    }

    // MainWindow was already disabled when FilterWindow opened; after FilterWindow goes it must
    // stay disabled, not be enabled outright.
    void closingFilterWindowRestoresTheRememberedState()
    {
        QtProgramUnderTest program;
        QtFormModel& form = program.form;
        QVERIFY(form.loadWindow(Window::MainWindow, false));
        form.writeProperty(Window::MainWindow, Control::Window, FlagProperty::disabled, true);
        // Queued so that it runs once openFilterWindow has shown FilterWindow and is waiting on
        // it.
        QTimer::singleShot(0, [&] { form.destroyWindow(Window::FilterWindow); });
        program.handlers.openFilterWindow();
        QVERIFY(form.readProperty(Window::MainWindow, Control::Window, FlagProperty::disabled));
        QVERIFY(!form.widget(Window::MainWindow)->isEnabled());
    }

    // Written values belong to one loading: closing sets the instance number to 0, and the next
    // loading has a new number and the design's values again.
    void reloadShowsTheDesignValuesAgain()
    {
        QtProgramUnderTest program;
        QtFormModel& form = program.form;
        QVERIFY(form.loadWindow(Window::FilterWindow, false));
        // The number of this loading, to tell the next one apart.
        const std::uint64_t first = form.loadedInstance(Window::FilterWindow);
        // One value of each kind: box text, label caption, dialog file name and a disabled flag.
        form.writeProperty(Window::FilterWindow, Control::编辑框1, TextProperty::text, "a\r\nb\r\n");
        form.writeProperty(Window::FilterWindow, Control::标签1, TextProperty::caption, "2");
        form.writeProperty(Window::FilterWindow, Control::通用对话框1, TextProperty::fileName, "/tmp/x.txt");
        form.writeProperty(Window::FilterWindow, Control::按钮1, FlagProperty::disabled, true);
        form.widget(Window::FilterWindow)->close();
        QCOMPARE(form.loadedInstance(Window::FilterWindow), 0u);

        QVERIFY(form.loadWindow(Window::FilterWindow, false));
        QVERIFY(form.loadedInstance(Window::FilterWindow) != first);
        QCOMPARE(read(form, Window::FilterWindow, Control::编辑框1), Text());
        QCOMPARE(form.readProperty(Window::FilterWindow, Control::标签1, TextProperty::caption),
                 Text(gbk::DefaultLabelCaption));
        QCOMPARE(form.readProperty(Window::FilterWindow, Control::通用对话框1, TextProperty::fileName), Text());
        QVERIFY(!form.readProperty(Window::FilterWindow, Control::按钮1, FlagProperty::disabled));
    }

    // Before any loading, writes and appends go nowhere: the caption reads back empty.
    void operationsOnAWindowThatIsNotLoadedAreDropped()
    {
        QtProgramUnderTest program;
        QtFormModel& form = program.form;
        form.writeProperty(Window::FilterWindow, Control::标签1, TextProperty::caption, "x");
        form.appendText(Window::FilterWindow, Control::编辑框1, "x");
        QCOMPARE(form.readProperty(Window::FilterWindow, Control::标签1, TextProperty::caption), Text());
        // A window that is not loaded also reads as not visible.
        QVERIFY(!form.readProperty(Window::FilterWindow, Control::Window, FlagProperty::visible));

        QVERIFY(form.loadWindow(Window::FilterWindow, false));
        const std::uint64_t first = form.loadedInstance(Window::FilterWindow);
        form.widget(Window::FilterWindow)->close();
        // Closing, then loading again, makes `first` an old instance number.
        QVERIFY(form.loadWindow(Window::FilterWindow, false));
        // An earlier loading's name reaches nothing in the new one.
        form.appendText({Window::FilterWindow, first}, Control::编辑框1, "old pass");
        form.writeProperty({Window::FilterWindow, first}, Control::标签1, TextProperty::caption, "9");
        QCOMPARE(read(form, Window::FilterWindow, Control::编辑框1), Text());
        QCOMPARE(form.readProperty({Window::FilterWindow, first}, Control::标签1, TextProperty::caption), Text());
        QCOMPARE(form.readProperty(Window::FilterWindow, Control::标签1, TextProperty::caption),
                 Text(gbk::DefaultLabelCaption));
    }

    // The caret is put in three places with the view scrolled to the top; after each append there
    // must be no selection, the caret at the end, and the view at the bottom.
    void appendTextMovesTheCaretToTheEndAndShowsIt()
    {
        QtProgramUnderTest program;
        QtFormModel& form = program.form;
        QVERIFY(form.loadWindow(Window::MainWindow, false));
        QPlainTextEdit* box = program.box(Window::MainWindow, Control::编辑框2);
        Text lines;
        for (int i = 0; i < 60; ++i)
            lines += "line " + std::to_string(i) + "\r\n";
        form.writeProperty(Window::MainWindow, Control::编辑框2, TextProperty::text, lines);

        struct Case {
            const char* what;
            int anchor;
            int position;
        };
        for (const Case& c :
             {Case{"caret in the middle", 20, 20}, Case{"a selection", 10, 30}, Case{"a selection backwards", 40, 5}}) {
            // Anchor first, then position with KeepAnchor; a position before the anchor gives a
            // backward selection.
            QTextCursor cursor = box->textCursor();
            cursor.setPosition(c.anchor);
            cursor.setPosition(c.position, QTextCursor::KeepAnchor);
            box->setTextCursor(cursor);
            // Scrolled to the top, so that reaching the bottom is the append's doing.
            box->verticalScrollBar()->setValue(0);

            form.appendText(Window::MainWindow, Control::编辑框2, "added\r\n");
            lines += "added\r\n";
            QCOMPARE(read(form, Window::MainWindow, Control::编辑框2), lines);
            QVERIFY2(!box->textCursor().hasSelection(), c.what);
            // characterCount counts the document's final paragraph separator, so one less is the
            // end of the text.
            QCOMPARE(box->textCursor().position(), box->document()->characterCount() - 1);
            QCOMPARE(box->verticalScrollBar()->value(), box->verticalScrollBar()->maximum());
        }
    }

    // Ctrl+Z after the append must leave both the typed word and the appended text, and a disabled
    // box must still take appends, in the model and in what it shows.
    void appendTextLeavesNoUndoRecordAndWorksOnADisabledBox()
    {
        QtProgramUnderTest program;
        QtFormModel& form = program.form;
        QVERIFY(form.loadWindow(Window::MainWindow, false));
        QPlainTextEdit* box = program.box(Window::MainWindow, Control::编辑框2);
        // Focus first, so that the key clicks reach the box.
        box->setFocus();
        QTest::keyClicks(box, "typed");
        form.appendText(Window::MainWindow, Control::编辑框2, "\r\nappended");
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(read(form, Window::MainWindow, Control::编辑框2), Text("typed\r\nappended"));

        form.writeProperty(Window::MainWindow, Control::编辑框2, FlagProperty::disabled, true);
        // The disabled flag reaches the widget itself.
        QVERIFY(!box->isEnabled());
        form.appendText(Window::MainWindow, Control::编辑框2, "\r\nwhile disabled");
        QCOMPARE(read(form, Window::MainWindow, Control::编辑框2), Text("typed\r\nappended\r\nwhile disabled"));
        QVERIFY(box->toPlainText().endsWith(QStringLiteral("while disabled")));
    }

    // Every control of both windows, and both windows themselves, gets random bytes as its
    // caption, which must read back byte for byte; then one box gets a text and eight appends.
    void programTextReadsBackByteForByteThroughTheWidgets()
    {
        QtProgramUnderTest program;
        QtFormModel& form = program.form;
        QVERIFY(form.loadWindow(Window::MainWindow, false));
        QVERIFY(form.loadWindow(Window::FilterWindow, false));
        // A fixed seed, so a failing round comes back the same on each run.
        std::mt19937 random(20240611);
        struct Target {
            Window window;
            Control control;
        };
        std::vector<Target> targets{{Window::MainWindow, Control::Window}, {Window::FilterWindow, Control::Window}};
        // Control names come from each window's design, so a control added there is covered here
        // too.
        for (Window window : {Window::MainWindow, Window::FilterWindow})
            for (const ControlDesign& design : windowDesign(window).controls)
                targets.push_back({window, design.name});

        for (int round = 0; round < 40; ++round) {
            for (const Target& target : targets) {
                const Text value = randomBytes(random);
                form.writeProperty(target.window, target.control, TextProperty::caption, value);
                QCOMPARE(read(form, target.window, target.control), value);
            }
            // Appends, with a CR LF split between two of them now and then.
            Text all = randomBytes(random);
            form.writeProperty(Window::MainWindow, Control::编辑框2, TextProperty::text, all);
            for (int i = 0; i < 8; ++i) {
                const Text piece = randomBytes(random);
                form.appendText(Window::MainWindow, Control::编辑框2, piece);
                all += piece;
            }
            // The whole must read back as the starting text plus every piece in order.
            QCOMPARE(read(form, Window::MainWindow, Control::编辑框2), all);
        }
    }

    // What the user types is read back as GBK with CR LF line breaks, and a later append goes
    // after it.
    void userEditsBecomeTheTruth()
    {
        QtProgramUnderTest program;
        QtFormModel& form = program.form;
        QVERIFY(form.loadWindow(Window::MainWindow, false));
        const Text gbkLines = "\xb9\xfd\xc2\xcb\r\nab";
        form.writeProperty(Window::MainWindow, Control::编辑框2, TextProperty::text, gbkLines);
        QPlainTextEdit* box = program.box(Window::MainWindow, Control::编辑框2);
        box->moveCursor(QTextCursor::End);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(read(form, Window::MainWindow, Control::编辑框2), gbkLines + "\r\n");
        form.appendText(Window::MainWindow, Control::编辑框2, "c\r\n");
        QCOMPARE(read(form, Window::MainWindow, Control::编辑框2), gbkLines + "\r\nc\r\n");

        auto* line = qobject_cast<QLineEdit*>(program.control(Window::MainWindow, Control::编辑框1));
        form.writeProperty(Window::MainWindow, Control::编辑框1, TextProperty::text, "seed");
        // Caret to the end without selecting, so the typed character goes after "seed" and
        // replaces nothing.
        line->end(false);
        // Sent with Key_unknown and the character as the event's text; it must read back as the
        // two bytes expected after "seed".
        QTest::sendKeyEvent(QTest::Click, line, Qt::Key_unknown, QStringLiteral("过"), Qt::NoModifier);
        QCOMPARE(read(form, Window::MainWindow, Control::编辑框1), Text("seed\xb9\xfd"));
    }

    // Hiding keeps the widget, so an append while hidden lands in it, and showing again puts the
    // window back where it was.
    void hidingAndShowingMainWindow()
    {
        QtProgramUnderTest program;
        QtFormModel& form = program.form;
        QVERIFY(form.loadWindow(Window::MainWindow, false));
        DesignedWindow* main = form.widget(Window::MainWindow);
        const QPoint place = main->pos();
        program.handlers.hideMainWindow();
        QVERIFY(!main->isVisible());
        QVERIFY(form.widget(Window::MainWindow));
        form.appendText(Window::MainWindow, Control::编辑框2, "while hidden");
        program.handlers.showMainWindow();
        QVERIFY(main->isVisible());
        QCOMPARE(main->pos(), place);
        QCOMPARE(read(form, Window::MainWindow, Control::编辑框2), Text("while hidden"));
    }

    // The end callback fires only when no window is left: after the queued exit removes
    // MainWindow, FilterWindow keeps the count at zero, and closing FilterWindow makes it one.
    void closingMainWindowEndsThroughTheLastWindowRule()
    {
        QtProgramUnderTest program;
        QtFormModel& form = program.form;
        int ends = 0;
        form.setLastWindowGone([&] { ++ends; });
        QVERIFY(form.loadWindow(Window::MainWindow, false));
        QVERIFY(form.loadWindow(Window::FilterWindow, false));
        program.handlers.exitProgram(); // queued
        // QTRY_VERIFY_WITH_TIMEOUT polls for up to five seconds while running events, which lets
        // the queued exit happen.
        QTRY_VERIFY_WITH_TIMEOUT(!form.widget(Window::MainWindow), 5000);
        QCOMPARE(ends, 0);
        form.widget(Window::FilterWindow)->close();
        QCOMPARE(ends, 1);
    }

    // ".txt" is added unless the name already ends in it in any case; "result.md" gets
    // "result.md.txt", and a name GBK cannot hold is kept as typed.
    void saveDialogNamesAndExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("plain name") << "result"
                                    << "result.txt";
        QTest::newRow("with .txt") << "result.txt"
                                   << "result.txt";
        QTest::newRow("any case") << "result.TxT"
                                  << "result.TxT";
        QTest::newRow("another extension") << "result.md"
                                           << "result.md.txt";
        QTest::newRow("only a dot") << "result."
                                    << "result..txt";
        QTest::newRow("Chinese name") << "结果"
                                      << "结果.txt";
        QTest::newRow("a letter GBK cannot hold") << "Wörter"
                                                  << "Wörter.txt";
        QTest::newRow("an emoji") << "结果 😀"
                                  << "结果 😀.txt";
    }
    void saveDialogNamesAndExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        // A fresh empty folder for each row, so no existing file brings up a replace question.
        QTemporaryDir folder;
        QtProgramUnderTest program;
        QtFormModel& form = program.form;
        QVERIFY(form.loadWindow(Window::FilterWindow, false));
        // The hook acts as the user on the dialog: it checks the save mode and the single filter
        // made from the part of ExportFilter before its first '|', then types the name.
        form.setNextFileDialogHook([&](QDialog& dialog) {
            auto& chooser = dynamic_cast<TextSaveDialog&>(dialog);
            QCOMPARE(chooser.acceptMode(), QFileDialog::AcceptSave);
            QCOMPARE(chooser.nameFilters(), QStringList{shown(gbk::ExportFilter).split('|')[0] + " (*.txt)"});
            chooser.setDirectory(folder.path());
            test::typeAndAccept(chooser, typed);
        });
        QVERIFY(form.showFileDialog(Window::FilterWindow, Control::通用对话框1));
        // The logic's GBK name, and the path as the system names it, exactly.
        QCOMPARE(form.readProperty(Window::FilterWindow, Control::通用对话框1, TextProperty::fileName),
                 displayToGbk(folder.filePath(chosen), LineBreaks::single));
        // fileName is the GBK form of the path, which turns ö into '?'; readFilePath must still
        // equal the system's encoding of the exact path.
        QCOMPARE(form.readFilePath(Window::FilterWindow, Control::通用对话框1),
                 QFile::encodeName(folder.filePath(chosen)).toStdString());
    }

    // The chosen path lasts until the name is written or the window goes.
    void theChosenPathFollowsTheFileName()
    {
        QTemporaryDir folder;
        QtProgramUnderTest program;
        QtFormModel& form = program.form;
        // Before any loading and right after one, there is no chosen path.
        QCOMPARE(form.readFilePath(Window::FilterWindow, Control::通用对话框1), std::string());
        QVERIFY(form.loadWindow(Window::FilterWindow, false));
        QCOMPARE(form.readFilePath(Window::FilterWindow, Control::通用对话框1), std::string());
        form.setNextFileDialogHook([&](QDialog& dialog) {
            auto& chooser = dynamic_cast<TextSaveDialog&>(dialog);
            chooser.setDirectory(folder.path());
            test::typeAndAccept(chooser, QStringLiteral("Wörter"));
        });
        QVERIFY(form.showFileDialog(Window::FilterWindow, Control::通用对话框1));
        // The same rule as in the rows above: ö stays and ".txt" is added.
        const std::string chosen = QFile::encodeName(folder.filePath(QStringLiteral("Wörter.txt"))).toStdString();
        QCOMPARE(form.readFilePath(Window::FilterWindow, Control::通用对话框1), chosen);
        // A cancelled dialog keeps it.
        form.setNextFileDialogHook([](QDialog& dialog) { dialog.reject(); });
        QVERIFY(!form.showFileDialog(Window::FilterWindow, Control::通用对话框1));
        QCOMPARE(form.readFilePath(Window::FilterWindow, Control::通用对话框1), chosen);

        // 结果 in GBK, written by the program: the system's name of that text.
        form.writeProperty(Window::FilterWindow, Control::通用对话框1, TextProperty::fileName,
                           "/tmp/\xbd\xe1\xb9\xfb.txt");
        QCOMPARE(form.readFilePath(Window::FilterWindow, Control::通用对话框1), std::string("/tmp/结果.txt"));

        form.setNextFileDialogHook([&](QDialog& dialog) {
            auto& chooser = dynamic_cast<TextSaveDialog&>(dialog);
            chooser.setDirectory(folder.path());
            test::typeAndAccept(chooser, QStringLiteral("Wörter"));
        });
        QVERIFY(form.showFileDialog(Window::FilterWindow, Control::通用对话框1));
        // Closing FilterWindow drops the chosen path, and a new loading does not bring it back.
        form.widget(Window::FilterWindow)->close();
        QCOMPARE(form.readFilePath(Window::FilterWindow, Control::通用对话框1), std::string());
        QVERIFY(form.loadWindow(Window::FilterWindow, false));
        QCOMPARE(form.readFilePath(Window::FilterWindow, Control::通用对话框1), std::string());
    }

    // Before a file has been chosen the dialog opens in the user's documents
    // folder, never in the working folder (for an installed program the
    // folder it was installed in).
    void saveDialogStartsInTheDocumentsFolder_data()
    {
        QTest::addColumn<QString>("userDirs"); // the user's folder settings, empty for none
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("opensIn");
        // When the settings name Dokumente, it wins over an existing Documents folder.
        QTest::newRow("the folder the user's settings name") << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                                             << QStringList{"Dokumente", "Documents"} << "Dokumente";
        QTest::newRow("the standard folder") << "" << QStringList{"Documents"} << "Documents";
        // With neither settings nor folder, the dialog opens in the home folder itself.
        QTest::newRow("the home folder when there is none") << "" << QStringList{} << "";
    }
    void saveDialogStartsInTheDocumentsFolder()
    {
        QFETCH(QString, userDirs);
        QFETCH(QStringList, folders);
        QFETCH(QString, opensIn);
        QTemporaryDir home;
        QTemporaryDir config;
        QTemporaryDir working;
        for (const QString& name : folders)
            QVERIFY(QDir(home.path()).mkdir(name));
        if (!userDirs.isEmpty()) {
            // The settings file is written only for the row that has settings.
            QFile settings(config.filePath(QStringLiteral("user-dirs.dirs")));
            QVERIFY(settings.open(QIODevice::WriteOnly));
            settings.write(userDirs.toUtf8());
        }
        // HOME, the settings folder and the working folder all point at fresh temporary folders,
        // so the working folder is a distinct place the dialog must not choose.
        const ScopedVariable homeVariable("HOME", QFile::encodeName(home.path()));
        const ScopedVariable configVariable("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        const ScopedWorkingFolder inWorkingFolder(working.path());

        // The program is made after the scoped settings, so it is destroyed before they are
        // restored.
        QtProgramUnderTest program;
        QtFormModel& form = program.form;
        QVERIFY(form.loadWindow(Window::FilterWindow, false));
        QString openedIn;
        form.setNextFileDialogHook([&](QDialog& dialog) {
            // The hook only notes the folder and cancels, so showFileDialog returns false.
            openedIn = dynamic_cast<TextSaveDialog&>(dialog).directory().absolutePath();
            dialog.reject();
        });
        QVERIFY(!form.showFileDialog(Window::FilterWindow, Control::通用对话框1));
        // An empty expected folder means the home folder itself.
        QCOMPARE(openedIn, opensIn.isEmpty() ? home.path() : home.filePath(opensIn));
    }

    void saveDialogAsksBeforeReplacingTheFinalName()
    {
        QTemporaryDir folder;
        // An empty old.txt exists before the dialog opens.
        QFile existing(folder.filePath("old.txt"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        QtProgramUnderTest program;
        QtFormModel& form = program.form;
        QVERIFY(form.loadWindow(Window::FilterWindow, false));
        // Each answer runs one dialog; the timer is armed before typing and must find the question
        // as the active modal widget when it fires.
        for (auto answer : {QMessageBox::No, QMessageBox::Yes}) {
            QString asked;
            form.setNextFileDialogHook([&](QDialog& dialog) {
                auto& chooser = dynamic_cast<TextSaveDialog&>(dialog);
                chooser.setDirectory(folder.path());
                QTimer::singleShot(0, [&] {
                    auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    QVERIFY(question);
                    asked = question->text();
                    question->button(answer)->click();
                });
                test::typeAndAccept(chooser, "old"); // becomes old.txt, which exists
                // After No the dialog stays open for another name; the test cancels it, so
                // showFileDialog returns false, while Yes accepts and returns true.
                if (answer == QMessageBox::No) {
                    QVERIFY(chooser.isVisible()); // still choosing
                    chooser.reject();
                }
            });
            QCOMPARE(form.showFileDialog(Window::FilterWindow, Control::通用对话框1), answer == QMessageBox::Yes);
            QVERIFY2(asked.contains("old.txt"), qPrintable(asked));
        }
        // The fileName left is old.txt from the Yes round.
        QCOMPARE(form.readProperty(Window::FilterWindow, Control::通用对话框1, TextProperty::fileName),
                 displayToGbk(folder.filePath("old.txt"), LineBreaks::single));
    }

    // A second dialog proposes the path chosen in the first, and cancelling it changes nothing.
    void saveDialogProposesTheLastChosenPath()
    {
        QTemporaryDir folder;
        QtProgramUnderTest program;
        QtFormModel& form = program.form;
        QVERIFY(form.loadWindow(Window::FilterWindow, false));
        form.setNextFileDialogHook([&](QDialog& dialog) {
            auto& chooser = dynamic_cast<TextSaveDialog&>(dialog);
            chooser.setDirectory(folder.path());
            test::typeAndAccept(chooser, "first");
        });
        QVERIFY(form.showFileDialog(Window::FilterWindow, Control::通用对话框1));
        QString proposed;
        form.setNextFileDialogHook([&](QDialog& dialog) {
            auto& chooser = dynamic_cast<TextSaveDialog&>(dialog);
            // value(0) gives an empty string when nothing is selected, which then fails the
            // comparison.
            proposed = chooser.selectedFiles().value(0);
            chooser.reject();
        });
        QVERIFY(!form.showFileDialog(Window::FilterWindow, Control::通用对话框1));
        QCOMPARE(proposed, folder.filePath("first.txt"));
        // A cancelled dialog leaves the name as it was.
        QCOMPARE(form.readProperty(Window::FilterWindow, Control::通用对话框1, TextProperty::fileName),
                 displayToGbk(folder.filePath("first.txt"), LineBreaks::single));
    }

    // A filter text pairs a description with its patterns, separated by '|'; ';' between patterns
    // becomes a space, and an empty text gives no filters.
    void qtFilterForm()
    {
        QCOMPARE(qtNameFilters("Text|*.txt"), QStringList{"Text (*.txt)"});
        QCOMPARE(qtNameFilters("A|*.a;*.b|B|*.c"), (QStringList{"A (*.a *.b)", "B (*.c)"}));
        QCOMPARE(qtNameFilters(""), QStringList{});
    }
};

// Creates the application that the widgets need and runs every private slot as a test, each data
// row on its own.
QTEST_MAIN(FormModelTest)
#include "form_model_test.moc"
