// The end of the program as a process: its exit code and what ran before
// it, for the normal end and for a fatal error.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Runs the driver program named by KW_PROGRAM_DRIVER once per scenario and judges each end only by
// the lines it printed on standard output and its exit code.
class ProgramTest : public QObject {
    Q_OBJECT

    struct Outcome {
        // -1000 stays here when the driver timed out or did not exit normally, so any comparison
        // with 0 or 255 then fails.
        int exitCode = -1000;
        QStringList lines;
    };

    Outcome run(const QString& scenario)
    {
        // The driver reports whether its working folder became the program folder, which only
        // shows something when it was started elsewhere.
        QTemporaryDir elsewhere; // started from another folder than its own
        QProcess driver;
        driver.setWorkingDirectory(elsewhere.path());
        // Standard error goes straight to the test's own, so only standard output is read into
        // lines.
        driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        driver.start(QStringLiteral(KW_PROGRAM_DRIVER), {scenario});
        Outcome outcome;
        // After 30 seconds the driver is killed and the outcome is returned with no lines and exit
        // code -1000.
        if (!driver.waitForFinished(30000)) {
            driver.kill();
            driver.waitForFinished();
            return outcome;
        }
        // A crash leaves exitCode at -1000 rather than taking whatever exitCode() returns.
        if (driver.exitStatus() == QProcess::NormalExit)
            outcome.exitCode = driver.exitCode();
        // SkipEmptyParts drops the empty piece after the final newline, so "a\nb\n" gives exactly
        // two lines.
        outcome.lines = QString::fromUtf8(driver.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        return outcome;
    }

private slots:
    void normalEndsExitWithZeroAfterTheExitRoutine_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QStringList>("expected");
        // Every normal end finishes with these three lines, after any lines of its own scenario.
        const QStringList end{"loop ended, globals released: 1", "working folder is the program folder: 1",
                              "exit routines ran"};
        QTest::newRow("close MainWindow") << "close-main" << end;
        QTest::newRow("exit while FilterWindow is open")
            << "exit-with-filter-open"
            << QStringList{"main window gone: 1", "filter window open: 1", "tray icon: 0", "filter window closed"} +
                   end;
        QTest::newRow("a run in flight at the end")
            << "worker-at-shutdown"
            << QStringList{"caption: 1", "run stopped: 1, late read empty: 1, globals released: 0"} + end;
    }
    void normalEndsExitWithZeroAfterTheExitRoutine()
    {
        QFETCH(QString, scenario);
        QFETCH(QStringList, expected);
        const Outcome outcome = run(scenario);
        QCOMPARE(outcome.lines, expected);
        QCOMPARE(outcome.exitCode, 0);
    }

    void fatalErrorEndsWithMinusOneWithoutTheExitRoutine_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("raised on a worker") << "fatal-from-worker";
        QTest::newRow("raised on the GUI thread") << "fatal-on-gui";
    }
    void fatalErrorEndsWithMinusOneWithoutTheExitRoutine()
    {
        QFETCH(QString, scenario);
        const Outcome outcome = run(scenario);
        QCOMPARE(outcome.lines,
                 (QStringList{QStringLiteral("box caption: 错误"), "box text matches: 1", "box icon critical: 1",
                              "box buttons: 1 ok 1", "box owner: 0", "pause toggled: 1", "other worker served: 1"}));
        // The fatal path ends with -1; a POSIX parent sees only the low 8 bits of the exit status,
        // which gives 255.
        QCOMPARE(outcome.exitCode, 255);
    }

    void anAllocationThatFailsNamesItsSizeEvenWithNoMemoryLeft()
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // The allocation-failure scenario depends on the program's own operator new, which these
        // builds do not use.
        QSKIP("a sanitizer build keeps the sanitizer's own operator new");
#endif
        const Outcome outcome = run(QStringLiteral("allocation-failure"));
        QCOMPARE(outcome.lines, QStringList{"box text matches: 1"});
        QCOMPARE(outcome.exitCode, 255);
    }
};

// This test process shows no windows itself; the driver it starts does.
QTEST_GUILESS_MAIN(ProgramTest)
#include "program_test.moc"
