// Prints where the controls of MainWindow lie within the window, as the
// program lays them out on this display, so that scripts on an X server can
// click and type into them (Qt's controls are no X windows of their own).
// One line per control: its name, then its left, top, width and height.
#include "gui/designed_window.h"

#include <QApplication>

#include <iostream>
#include <utility>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const kw::DesignedWindow window(kw::Window::MainWindow, {});
    using enum kw::Control;
    const std::pair<const char*, kw::Control> named[] = {
        {"seed", 编辑框1},     {"start", 按钮1},     {"pause", 按钮2},     {"results", 编辑框2},
        {"required", 编辑框3}, {"exclude", 编辑框4}, {"include", 编辑框5}, {"filter", 按钮3},
    };
    for (const auto& [name, control] : named) {
        const QWidget* widget = window.controlWidget(control);
        const QPoint place = widget->mapTo(&window, QPoint(0, 0));
        std::cout << name << ' ' << place.x() << ' ' << place.y() << ' ' << widget->width() << ' ' << widget->height()
                  << '\n';
    }
    return 0;
}
