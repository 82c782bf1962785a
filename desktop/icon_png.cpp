// Writes the program icon as PNG files into a hicolor icon theme tree, one
// per size: FOLDER/SIZExSIZE/apps/NAME.png. The picture is the program
// icon's own 32 x 32 image, taken from its bytes as the program takes it;
// the other sizes are scaled from it, so the menu shows what the window and
// the tray show.
#include "gui/qt_icon.h"
#include "handlers/icon_file.h"
#include "handlers/program_icon.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <iostream>
#include <string>

namespace {

int usage()
{
    std::cerr << "usage: kw_icon_png FOLDER NAME SIZE...\n"
                 "Writes FOLDER/SIZExSIZE/apps/NAME.png for each SIZE (1 to 1024) from the program icon.\n";
    return 2;
}

// 0 when the text is no size in range.
int sizeNamed(const std::string& text)
{
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int size = std::stoi(text);
    return size <= 1024 ? size : 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4)
        return usage();
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const auto icon = kw::iconImageFromFile(kw::ProgramIcon);
    if (!icon) {
        std::cerr << "kw_icon_png: the program icon holds no image\n";
        return 1;
    }
    const QImage original = kw::toQImage(*icon);
    for (int i = 3; i < argc; ++i) {
        const int size = sizeNamed(argv[i]);
        if (size == 0)
            return usage();
        const QImage image = size == original.width()
                                 ? original
                                 : original.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString file = apps + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!QDir().mkpath(apps) || !image.save(file, "PNG")) {
            std::cerr << "kw_icon_png: cannot write " << file.toStdString() << '\n';
            return 1;
        }
    }
    return 0;
}
