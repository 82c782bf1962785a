// The tray on Qt: activation codes, the icon and its tip, and the popup at
// the cursor with the four entries.
// moc cannot read the Chinese control names; it needs none of these.
#ifndef Q_MOC_RUN
#include "gui_support.h"
#include "text/gbk_texts.h"
#endif

#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QtTest>

using namespace kw;
using test::QtProgramUnderTest;

namespace {

// What the user does: a left click on the entry.
void choose(QMenu& popup, int entry)
{
    // The entry is picked by its place in the popup's action list, so 0 is the first entry shown
    // (隐藏) and 1 the second; the click lands on the centre of that action's rectangle, as a user's
    // would.
    QAction* action = popup.actions().at(entry);
    QTest::mouseClick(&popup, Qt::LeftButton, {}, popup.actionGeometry(action).center());
}

} // namespace

// Each test builds its own QtProgramUnderTest, so no tray icon or window of one test is left over
// for the next.
class TrayTest : public QObject {
    Q_OBJECT

private slots:
    void activationCodes()
    {
        // Only codes 1, 2 and 3 are passed on to trayNotify; middle clicks and unknown activations
        // both map to 0.
        QCOMPARE(trayCode(QSystemTrayIcon::Trigger), 1);
        QCOMPARE(trayCode(QSystemTrayIcon::DoubleClick), 2);
        QCOMPARE(trayCode(QSystemTrayIcon::Context), 3);
        QCOMPARE(trayCode(QSystemTrayIcon::MiddleClick), 0);
        QCOMPARE(trayCode(QSystemTrayIcon::Unknown), 0);
    }

    void mainWindowPutsTheIconInPlaceAndItsDestructionTakesItAway()
    {
        QtProgramUnderTest program;
        QVERIFY(program.form.loadWindow(Window::MainWindow, false));
        QSystemTrayIcon* icon = program.tray.icon();
        QVERIFY(icon);
        QCOMPARE(icon->toolTip(), QStringLiteral("zaror"));
        QVERIFY(!icon->icon().isNull());
        QVERIFY(icon->isVisible());
        // Closing MainWindow destroys it, and the icon goes with it: icon() is null afterwards.
        program.form.widget(Window::MainWindow)->close();
        QVERIFY(!program.tray.icon());
    }

    void popupOpensLeftOfAndAboveTheCursorWithTheThreeEntries()
    {
        QtProgramUnderTest program;
        QVERIFY(program.form.loadWindow(Window::MainWindow, false));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QPoint cursor(screen.width() / 2, screen.height() / 3);
        QCursor::setPos(cursor);
        // The comparison makes sure the platform really moved the cursor, since the popup's place
        // is worked out from it.
        QCOMPARE(QCursor::pos(), cursor);

        QRect placed;
        QStringList entries;
        // The hook runs on the next popup only, once it is placed and shown; choosing an entry, or
        // closing it, ends the popup so trayNotify returns.
        program.tray.setNextPopupHook([&](QMenu& popup) {
            placed = popup.geometry();
            for (QAction* action : popup.actions())
                entries << action->text();
            choose(popup, 0); // 隐藏
        });
        program.handlers.trayNotify(3);
        // The popup's right end sits 5 pixels left of the cursor and its top 5 pixels above it:
        // with the cursor at (960, 360), x + width is 955 and y is 355.
        QCOMPARE(placed.x() + placed.width(), cursor.x() - 5);
        QCOMPARE(placed.y(), cursor.y() - 5);
        const auto shown = [](std::string_view gbk) { return gbkToDisplay(gbk, LineBreaks::single); };
        QCOMPARE(entries, (QStringList{shown(gbk::MenuHide), shown(gbk::MenuShow), shown(gbk::MenuSettings),
                                       shown(gbk::MenuExit)}));
        // 隐藏 hides MainWindow but keeps the icon, so the tray can show it again.
        QVERIFY(!program.form.widget(Window::MainWindow)->isVisible());
        QVERIFY(program.tray.icon());

        // Closing the popup without a choice changes nothing: MainWindow stays hidden.
        program.tray.setNextPopupHook([](QMenu& popup) { popup.close(); }); // clicked elsewhere
        program.handlers.trayNotify(3);
        QVERIFY(!program.form.widget(Window::MainWindow)->isVisible());

        program.tray.setNextPopupHook([](QMenu& popup) { choose(popup, 1); });
        program.handlers.trayNotify(3);
        QVERIFY(program.form.widget(Window::MainWindow)->isVisible());
    }

    void leftClicksOpenNothing()
    {
        QtProgramUnderTest program;
        QVERIFY(program.form.loadWindow(Window::MainWindow, false));
        int popups = 0;
        // Codes 1 and 2 are a click and a double click; neither may open the popup, so the hook
        // must never run.
        for (int code : {1, 2}) {
            program.tray.setNextPopupHook([&](QMenu& popup) {
                ++popups;
                popup.close();
            });
            program.handlers.trayNotify(code);
        }
        QCOMPARE(popups, 0);
    }

    void trayMenuWorksWhileFilterWindowIsModal()
    {
        QtProgramUnderTest program;
        QtFormModel& form = program.form;
        QVERIFY(form.loadWindow(Window::MainWindow, false));
        bool mainGoneWhileFilterOpen = false;
        // openFilterWindow below does not return while FilterWindow is open, so this timer runs
        // inside its nested loop and does the tray's 退出 from there; it then closes FilterWindow
        // itself to let openFilterWindow return.
        QTimer::singleShot(0, [&] {
            program.tray.setNextPopupHook([](QMenu& popup) { choose(popup, 3); }); // 退出
            program.handlers.trayNotify(3);
            // 退出 removes MainWindow through events, so the check polls for up to 5 seconds.
            QTRY_VERIFY_WITH_TIMEOUT(!form.widget(Window::MainWindow), 5000);
            mainGoneWhileFilterOpen = form.widget(Window::FilterWindow) != nullptr;
            QVERIFY(!program.tray.icon());
            form.widget(Window::FilterWindow)->close();
        });
        program.handlers.openFilterWindow();
        // MainWindow went while FilterWindow was still loaded, and after both have gone no window
        // is left.
        QVERIFY(mainGoneWhileFilterOpen);
        QVERIFY(!form.anyWindowLoaded());
    }
};

// QTEST_MAIN makes a full QApplication, since these tests create widgets and a tray icon.
QTEST_MAIN(TrayTest)
#include "tray_test.moc"
