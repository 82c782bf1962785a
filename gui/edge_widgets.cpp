/*
 * Adapts Qt widgets to EdgeControl, so each control reads and writes GBK bytes and reports the
 * user's input apart from the program's own changes. Edit boxes install a UserInputWatch event
 * filter that raises beforeInput ahead of key, mouse, drag, drop and context-menu events. They
 * report an edit afterwards: the line edit through textEdited, and the plain text edit through
 * textChanged, which is ignored while a ProgramChange marks a program write. Captioned controls
 * double '&' when writing so it shows literally, and undo the doubling when reading.
 */
#include "gui/edge_widgets.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <limits>

namespace kw {

namespace {

// Marks the program's own changes of a box for the duration of a scope.
class ProgramChange {
public:
    // The previous value is restored on exit, so a nested change does not clear an outer one's
    // mark.
    explicit ProgramChange(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~ProgramChange() { flag_ = previous_; }
    ProgramChange(const ProgramChange&) = delete;
    ProgramChange& operator=(const ProgramChange&) = delete;

private:
    bool& flag_;
    bool previous_;
};

// Reports the input events that may change an edit box's text, before the
// box handles them.
class UserInputWatch final : public QObject {
public:
    UserInputWatch(QWidget* receiver, std::function<void()> report) : QObject(receiver), report_(std::move(report))
    {
        receiver->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // These are the events through which the user can type, paste, drop or open the edit menu.
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::DragEnter:
        case QEvent::Drop:
        case QEvent::ContextMenu:
            report_();
            break;
        default:
            break;
        }
        // Returning false lets every event reach the box; the filter only observes.
        return false;
    }

private:
    std::function<void()> report_;
};

} // namespace

void EdgeControl::watchUserInput(QWidget* receiver)
{
    // The watch is parented to the receiver and goes with it. The lambda reads beforeInput_ at
    // event time, so reports set later still apply.
    new UserInputWatch(receiver, [this] {
        if (beforeInput_)
            beforeInput_();
    });
}

QString literalAmpersands(QString shown)
{
    // For example, "a&b" becomes "a&&b", which Qt shows as "a&b".
    return shown.replace(QChar('&'), QStringLiteral("&&"));
}

// --- EdgeLineEdit -------------------------------------------------------

EdgeLineEdit::EdgeLineEdit(QWidget* parent) : QLineEdit(parent)
{
    // Lifts QLineEdit's default limit of 32767 characters, so long text is not cut.
    setMaxLength(std::numeric_limits<int>::max());
    watchUserInput(this);
    // textEdited comes only from the user (typing, pasting, undo), never from setText.
    connect(this, &QLineEdit::textEdited, this, [this] { reportUserEdit(); });
}

Text EdgeLineEdit::readText() const
{
    return displayToGbk(text(), LineBreaks::single);
}

void EdgeLineEdit::writeText(std::string_view bytes)
{
    setText(gbkToDisplay(bytes, LineBreaks::single));
    // The caret goes to the start, so a long text is shown from its beginning.
    setCursorPosition(0);
}

bool EdgeLineEdit::appendText(std::string_view bytes, bool completesLineBreak)
{
    // setText leaves no undo record; the caret goes to the end.
    setText(text() + appendedToDisplay(bytes, completesLineBreak, LineBreaks::single));
    // A line edit always accepts the appended text.
    return true;
}

// --- EdgePlainTextEdit --------------------------------------------------

EdgePlainTextEdit::EdgePlainTextEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves focus instead of inserting a tab character.
    setTabChangesFocus(true);
    watchUserInput(this);
    // Mouse events arrive at the viewport, not the widget itself, so both are watched.
    watchUserInput(viewport());
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!programChanging_)
            reportUserEdit();
    });
}

Text EdgePlainTextEdit::readText() const
{
    return displayToGbk(toPlainText(), LineBreaks::multi);
}

void EdgePlainTextEdit::writeText(std::string_view bytes)
{
    ProgramChange change(programChanging_);
    setPlainText(gbkToDisplay(bytes, LineBreaks::multi));
}

bool EdgePlainTextEdit::appendText(std::string_view bytes, bool completesLineBreak)
{
    ProgramChange change(programChanging_);
    const QString piece = appendedToDisplay(bytes, completesLineBreak, LineBreaks::multi);

    QTextCursor caret = textCursor();
    // Moving to the end first puts the piece after all the text, whatever the user's caret or
    // selection was.
    caret.movePosition(QTextCursor::End, QTextCursor::MoveAnchor);
    setTextCursor(caret);
    ensureCursorVisible();

    QTextDocument* text = document();
    // Switching undo off clears the undo history, so neither this insertion
    // nor what came before it can be undone past it.
    text->setUndoRedoEnabled(false);
    caret.insertText(piece);
    // Undo is switched back on at once, so the user's later edits can be undone.
    text->setUndoRedoEnabled(true);
    setTextCursor(caret);
    // The view follows the caret, which now sits after the appended piece.
    ensureCursorVisible();
    return true;
}

// --- CaptionLabel -------------------------------------------------------

CaptionLabel::CaptionLabel(QWidget* parent) : QWidget(parent)
{
    // A label takes no keyboard focus.
    setFocusPolicy(Qt::NoFocus);
}

void CaptionLabel::writeText(std::string_view bytes)
{
    shown_ = gbkToDisplay(bytes, LineBreaks::single);
    update();
}

void CaptionLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The colour comes from the palette, so a heading's red palette applies; a disabled label uses
    // the disabled colour group.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.setFont(font());
    // No Qt::TextShowMnemonic: '&' is drawn as it is. The painter clips to
    // the rectangle, so a caption that does not fit is cut off.
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown_);
}

// --- CaptionButton ------------------------------------------------------

CaptionButton::CaptionButton(QWidget* parent) : QPushButton(parent)
{
    // The button is never the default, so pressing Enter in an edit box does not click it.
    setAutoDefault(false);
    setDefault(false);
}

Text CaptionButton::readText() const
{
    // Reverses literalAmpersands: a shown "&&" is read back as "&".
    return displayToGbk(QString(text()).replace(QStringLiteral("&&"), QStringLiteral("&")), LineBreaks::single);
}

void CaptionButton::writeText(std::string_view bytes)
{
    setText(literalAmpersands(gbkToDisplay(bytes, LineBreaks::single)));
}

// --- CaptionCheckBox ----------------------------------------------------

Text CaptionCheckBox::readText() const
{
    return displayToGbk(QString(text()).replace(QStringLiteral("&&"), QStringLiteral("&")), LineBreaks::single);
}

void CaptionCheckBox::writeText(std::string_view bytes)
{
    setText(literalAmpersands(gbkToDisplay(bytes, LineBreaks::single)));
}

// --- CaptionGroupBox ----------------------------------------------------

CaptionGroupBox::CaptionGroupBox(QWidget* parent) : QGroupBox(parent)
{
    // A group box takes no keyboard focus; only the controls inside it do.
    setFocusPolicy(Qt::NoFocus);
}

Text CaptionGroupBox::readText() const
{
    return displayToGbk(QString(title()).replace(QStringLiteral("&&"), QStringLiteral("&")), LineBreaks::single);
}

void CaptionGroupBox::writeText(std::string_view bytes)
{
    setTitle(literalAmpersands(gbkToDisplay(bytes, LineBreaks::single)));
}

} // namespace kw
