/*
 * Builds a Qt top-level widget from a stored WindowDesign and turns user actions into the Reports
 * callbacks. The constructor sets the caption and icon, builds the menu bar when the design has
 * one, and creates each control inside a client-area widget. It then fixes the size and centres
 * the window. Controls are kept in two maps by name, so readText, writeText and appendText reach
 * them through EdgeControl, converting between GBK bytes and display text. The close button only
 * asks through closeRequested. Show and move events re-fit the size once the window manager's
 * frame is known, and the resize event lays out the menu bar and client area again.
 */
#include "gui/designed_window.h"

#include "form/menu_design.h"
#include "gui/menu_builder.h"
#include "gui/qt_icon.h"
#include "handlers/program_icon.h"
#include "text/gbk_texts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace kw {

namespace {

constexpr int HeadingPixelSize = 14;

Qt::WindowFlags frameFlags(Window window)
{
    // Fixed frame with a title bar and a close button only. FilterWindow is a
    // dialog window: it gets no taskbar entry of its own.
    const Qt::WindowFlags type = window == Window::FilterWindow ? Qt::Dialog : Qt::Window;
    // CustomizeWindowHint drops the default title-bar buttons, so only the hints listed here
    // apply: no minimise or maximise button.
    return type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

QFont headingFont()
{
    QFont font(DesignedWindow::headingFace());
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(HeadingPixelSize);
    font.setBold(true);
    return font;
}

} // namespace

QString DesignedWindow::headingFace()
{
    const QString designed = gbkToDisplay(gbk::HeadingFontFace, LineBreaks::single);
    const QStringList installed = QFontDatabase::families();
    // Tries the designed face first, then two common CJK serif faces, compared case-insensitively;
    // the first installed one wins.
    for (const QString& face : {designed, QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC")}) {
        if (installed.contains(face, Qt::CaseInsensitive))
            return face;
    }
    return designed; // nothing better installed: let the font matching choose
}

DesignedWindow::DesignedWindow(Window window, Reports reports)
    : QWidget(nullptr, frameFlags(window)), window_(window), design_(windowDesign(window)), reports_(std::move(reports))
{
    // Qt must not delete the widget when it closes; its lifetime is left to the form model.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowIcon(iconFromFile(ProgramIcon));
    // The caption goes through writeText so that any "[*]" in it is doubled and shown as text.
    writeText(Control::Window, design_.caption);
    if (design_.hasMenuBar)
        buildMenuBar();
    // The client area must exist before buildControls, which parents top-level controls to it.
    // layOutClientArea later puts it below the menu bar.
    client_ = new QWidget(this);
    buildControls();
    fitOuterSize();
    centreOnScreen();
}

void DesignedWindow::buildMenuBar()
{
    menuBar_ = new QMenuBar(this);
    // A non-native bar stays inside the window, so its height counts in layOutClientArea on every
    // platform.
    menuBar_->setNativeMenuBar(false);
    const auto menu = mainWindowMenu();
    for (const MenuItemDesign& item : menu) {
        if (item.level != 0 || !item.visible)
            continue;
        // Ampersands are doubled so that a '&' in the caption is shown rather than taken as a
        // shortcut mark.
        QMenu* top = menuBar_->addMenu(literalAmpersands(gbkToDisplay(item.caption, LineBreaks::single)));
        top->menuAction()->setEnabled(!item.disabled);
        addPopupEntries(*top, popupEntriesOf(menu, item.item));
        connect(top, &QMenu::triggered, this, [this](QAction* action) {
            // An action that maps to no menu item, or a missing callback, reports nothing.
            if (const auto chosen = menuItemOf(action); chosen && reports_.menuChosen)
                reports_.menuChosen(*chosen);
        });
    }
}

void DesignedWindow::buildControls()
{
    for (const ControlDesign& design : design_.controls) {
        // widgets_.at throws for a parent that has not been built yet, which is why the design
        // table lists a group box before its controls.
        QWidget* parent = design.parent == Control::Window ? client_ : widgets_.at(design.parent);
        QWidget* widget = nullptr;
        EdgeControl* text = nullptr;
        switch (design.kind) {
        case ControlKind::EditBox:
            if (design.multiLine) {
                auto* box = new EdgePlainTextEdit(parent);
                widget = box;
                text = box;
            } else {
                auto* box = new EdgeLineEdit(parent);
                widget = box;
                text = box;
            }
            break;
        case ControlKind::Label: {
            auto* label = new CaptionLabel(parent);
            if (design.heading) {
                label->setFont(headingFont());
                QPalette red = label->palette();
                red.setColor(QPalette::WindowText, QColor(255, 0, 0));
                label->setPalette(red);
            }
            widget = label;
            text = label;
            break;
        }
        case ControlKind::Button: {
            auto* button = new CaptionButton(parent);
            // Each button captures its own name by value. reports_ is read at click time, so
            // stopReporting also silences connections made earlier.
            connect(button, &QPushButton::clicked, this, [this, name = design.name] {
                if (reports_.buttonClicked)
                    reports_.buttonClicked(name);
            });
            widget = button;
            text = button;
            break;
        }
        case ControlKind::CheckBox: {
            auto* box = new CaptionCheckBox(parent);
            box->setChecked(design.checked);
            // Only the user's clicks: the program's own ticks come through
            // showChecked, with the signals blocked.
            connect(box, &QCheckBox::toggled, this, [this, name = design.name](bool checked) {
                if (reports_.checkBoxToggled)
                    reports_.checkBoxToggled(name, checked);
            });
            widget = box;
            text = box;
            break;
        }
        case ControlKind::GroupBox: {
            auto* group = new CaptionGroupBox(parent);
            widget = group;
            text = group;
            break;
        }
        case ControlKind::CommonDlg:
            // Skipping the rest leaves the dialog out of both maps. controlWidget and textControl
            // then give nullptr for it, and readText gives the empty text.
            continue; // a dialog, shown only when asked for
        }
        // Coordinates are relative to the parent chosen above: the client area or a group box.
        widget->setGeometry(design.left, design.top, design.width, design.height);
        text->writeText(design.designValue);
        // Both callbacks read reports_ when the input happens, not when the control is built.
        text->setUserInputReports(
            [this] {
                if (reports_.beforeUserInput)
                    reports_.beforeUserInput();
            },
            [this, name = design.name] {
                if (reports_.textEdited)
                    reports_.textEdited(name);
            });
        widgets_[design.name] = widget;
        textControls_[design.name] = text;
    }
}

void DesignedWindow::showChecked(Control control, bool checked)
{
    // A control that is not a check box is left alone.
    if (auto* box = qobject_cast<QCheckBox*>(controlWidget(control))) {
        // The blocker lasts until the end of the scope, covering only this setChecked.
        const QSignalBlocker quiet(box);
        box->setChecked(checked);
    }
}

QWidget* DesignedWindow::controlWidget(Control control) const
{
    const auto it = widgets_.find(control);
    return it == widgets_.end() ? nullptr : it->second;
}

EdgeControl* DesignedWindow::textControl(Control control) const
{
    const auto it = textControls_.find(control);
    return it == textControls_.end() ? nullptr : it->second;
}

namespace {

// "[*]" is Qt's mark for the modified state; doubled it shows as itself.
const QString ModifiedMark = QStringLiteral("[*]");
const QString ShownModifiedMark = QStringLiteral("[*][*]");

} // namespace

Text DesignedWindow::readText(Control control) const
{
    // Qt treats "[*]" in a title as the modified placeholder, and writeText doubles it. Reading
    // undoes that: a caption "a[*]" is set as "a[*][*]" and read back as "a[*]".
    if (control == Control::Window)
        return displayToGbk(QString(windowTitle()).replace(ShownModifiedMark, ModifiedMark), LineBreaks::single);
    const EdgeControl* text = textControl(control);
    // A control with no text control reads as the empty text.
    return text ? text->readText() : Text();
}

void DesignedWindow::writeText(Control control, std::string_view value)
{
    if (control == Control::Window) {
        setWindowTitle(gbkToDisplay(value, LineBreaks::single).replace(ModifiedMark, ShownModifiedMark));
        return;
    }
    if (EdgeControl* text = textControl(control))
        text->writeText(value);
}

bool DesignedWindow::appendText(Control control, std::string_view value, bool completesLineBreak)
{
    EdgeControl* text = textControl(control);
    // False when the control has no text control; otherwise whatever the control's append returns.
    return text && text->appendText(value, completesLineBreak);
}

void DesignedWindow::fitOuterSize()
{
    // The frame is known once the window manager has put it around the
    // window; until then, and without a window manager, it is none.
    const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(0, 0);
    const QSize client(design_.outerWidth - frame.width(), design_.outerHeight - frame.height());
    // Fixing the size only when something differs avoids a needless resize on every move event.
    if (size() != client || minimumSize() != client || maximumSize() != client)
        setFixedSize(client);
    // A window not yet shown gets its resize event only when it is shown;
    // its controls have their places from the start.
    layOutClientArea();
}

void DesignedWindow::centreOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // Centres the outer size, not the client size, and adds the screen's origin. On a
    // 1920-pixel-wide screen at x 0, MainWindow gets left (1920 - 933) / 2 = 493.
    move(area.x() + centredOrigin(area.width(), design_.outerWidth),
         area.y() + centredOrigin(area.height(), design_.outerHeight));
}

void DesignedWindow::closeEvent(QCloseEvent* event)
{
    // The window itself is destroyed by the form model (or not at all while
    // a modal window keeps it disabled).
    event->ignore();
    // Ignoring the event keeps the window open. A disabled window, such as one behind a modal
    // window, does not even ask.
    if (isEnabled() && reports_.closeRequested)
        reports_.closeRequested();
}

void DesignedWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutClientArea();
}

void DesignedWindow::layOutClientArea()
{
    int top = 0;
    if (menuBar_) {
        // The client area starts below the menu bar's preferred height; without a bar it starts at
        // 0.
        top = menuBar_->sizeHint().height();
        menuBar_->setGeometry(0, 0, width(), top);
    }
    client_->setGeometry(0, top, width(), height() - top);
}

void DesignedWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A window manager reparents the window into its frame and moves it.
    const QSize before = size();
    // The first fit may have run before the frame was known and assumed none.
    fitOuterSize();
    // The window is re-centred only when the fitted size changed. The move this causes refits to
    // the same size, so it does not recentre again.
    if (size() != before)
        centreOnScreen();
}

void DesignedWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Once shown, the frame may be known, so the client size is fitted again.
    fitOuterSize();
}

} // namespace kw
