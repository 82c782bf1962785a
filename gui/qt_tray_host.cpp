/*
 * Hosts MainWindow's QSystemTrayIcon for the handlers. Activations become trayNotify codes, and
 * the image and tip are converted for Qt. Popups are built from entries and run with their
 * top-right corner at a given point. replaceIcon uses the icon that addIcon created, so it must
 * follow it.
 */
#include "gui/qt_tray_host.h"

#include "gui/gbk_edge.h"
#include "gui/menu_builder.h"
#include "gui/qt_icon.h"

#include <QCursor>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

namespace kw {

int trayCode(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return 1;
    case QSystemTrayIcon::DoubleClick:
        return 2;
    case QSystemTrayIcon::Context:
        return 3;
    default:
        return 0;
    }
}

void QtTrayHost::addIcon(const IconImage& image, std::string_view tip)
{
    icon_ = std::make_unique<QSystemTrayIcon>();
    // The connection lives and dies with icon_. events_ is read at each activation, so a later
    // setEvents still applies.
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        if (const int code = trayCode(reason); code != 0 && events_)
            events_->trayNotify(code);
    });
    replaceIcon(image, tip);
    icon_->show();
}

void QtTrayHost::replaceIcon(const IconImage& image, std::string_view tip)
{
    icon_->setIcon(QIcon(QPixmap::fromImage(toQImage(image))));
    icon_->setToolTip(gbkToDisplay(tip, LineBreaks::single));
}

ScreenPoint QtTrayHost::cursorPosition()
{
    const QPoint position = QCursor::pos();
    return {position.x(), position.y()};
}

std::optional<MenuItem> QtTrayHost::popupMenu(const std::vector<PopupEntry>& entries, ScreenPoint topRight)
{
    QMenu popup;
    addPopupEntries(popup, entries);
    popup.ensurePolished();
    // The polished size hint gives the width the popup is shifted left by. A top-right of (800,
    // 40) and a width of 200 open it at (600, 40).
    const QSize size = popup.sizeHint();
    popupSeam_.arm(popup);
    // The right edge is the first column right of the popup.
    return menuItemOf(popup.exec(QPoint(topRight.x - size.width(), topRight.y)));
}

} // namespace kw
