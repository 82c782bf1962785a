// The icon files the desktop shows in its menu: one PNG per size, made from
// the program icon's bytes. The 32 x 32 one is the program icon pixel for
// pixel; the others are that picture scaled, on the same transparent ground.
#include "gui/qt_icon.h"
#include "handlers/icon_file.h"
#include "handlers/program_icon.h"

#include <QImage>
#include <QtTest>

namespace {

QImage installedIcon(int size)
{
    return QImage(QStringLiteral(KW_ICON_FOLDER "/%1x%1/apps/" KW_APP_ID ".png").arg(size));
}

// The share of the picture that the paw covers, weighted by its opacity,
// and its mean colour there.
struct Coverage {
    double covered = 0;
    double red = 0, green = 0, blue = 0;
};

Coverage coverageOf(const QImage& image)
{
    Coverage coverage;
    double alphaSum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            const double alpha = colour.alphaF();
            alphaSum += alpha;
            coverage.red += alpha * colour.red();
            coverage.green += alpha * colour.green();
            coverage.blue += alpha * colour.blue();
        }
    }
    coverage.covered = alphaSum / (image.width() * image.height());
    if (alphaSum > 0) {
        coverage.red /= alphaSum;
        coverage.green /= alphaSum;
        coverage.blue /= alphaSum;
    }
    return coverage;
}

} // namespace

class DesktopIconsTest : public QObject {
    Q_OBJECT

    QImage programIcon;

private slots:
    void initTestCase()
    {
        const auto image = kw::iconImageFromFile(kw::ProgramIcon);
        QVERIFY(image);
        programIcon = kw::toQImage(*image).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(programIcon.size(), QSize(32, 32));
    }

    void theMenuIconIsTheProgramIcon()
    {
        const QImage icon = installedIcon(32);
        QVERIFY2(!icon.isNull(), "no 32x32 icon file");
        QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32), programIcon);
    }

    void everySizeShowsTheSamePicture_data()
    {
        QTest::addColumn<int>("size");
        for (const int size : {16, 24, 48, 64, 128, 256})
            QTest::addRow("%dx%d", size, size) << size;
    }
    void everySizeShowsTheSamePicture()
    {
        QFETCH(int, size);
        const QImage icon = installedIcon(size);
        QVERIFY2(!icon.isNull(), "no icon file of this size");
        QCOMPARE(icon.size(), QSize(size, size));
        QVERIFY(icon.hasAlphaChannel());
        // The corners stay transparent and the paw covers as much of the
        // picture, in the same blue, as at 32 x 32.
        for (const QPoint corner : {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
            QCOMPARE(icon.pixelColor(corner).alpha(), 0);
        const Coverage expected = coverageOf(programIcon);
        const Coverage scaled = coverageOf(icon);
        QVERIFY2(qAbs(scaled.covered - expected.covered) < 0.03,
                 qPrintable(QStringLiteral("covered %1, not %2").arg(scaled.covered).arg(expected.covered)));
        QVERIFY(qAbs(scaled.red - expected.red) < 8);
        QVERIFY(qAbs(scaled.green - expected.green) < 8);
        QVERIFY(qAbs(scaled.blue - expected.blue) < 8);
    }
};

QTEST_GUILESS_MAIN(DesktopIconsTest)
#include "desktop_icons_test.moc"
