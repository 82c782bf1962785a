#pragma once
// The Qt form model with the program's handlers and procedures that the
// tests control, on the offscreen platform.

#include "gui/edge_widgets.h"
#include "gui/gui_task_queue.h"
#include "gui/qt_form_model.h"
#include "gui/qt_program.h"
#include "gui/qt_tray_host.h"
#include "handlers/handlers.h"
#include "runtime/globals.h"
#include "support/gate.h"

#include <QPlainTextEdit>
#include <QTest>

#include <functional>
#include <memory>

namespace kw::test {

// What a user's typing does: one key press per character, Chinese ones
// included (QTest::keyClicks only types Latin-1).
inline void userTypes(QWidget* widget, const QString& text)
{
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
}

// What a label shows the user, or a null string for another control.
inline QString shownCaption(QWidget* label)
{
    const auto* caption = dynamic_cast<const CaptionLabel*>(label);
    return caption ? caption->shownText() : QString();
}

// Procedures a test leaves out do nothing.
inline Procedures quiet(Procedures procedures)
{
    if (!procedures.miningRun)
        procedures.miningRun = [](const MiningRunContext&) {};
    if (!procedures.resultFilter)
        procedures.resultFilter = [](const FilterPassContext&) {};
    if (!procedures.exportText)
        procedures.exportText = [](FormModel&, WindowRef) {};
    return procedures;
}

// The program's parts, as the program wires them, with the procedures the
// test gives and fresh globals.
struct QtProgramUnderTest : QtProgramParts {
    explicit QtProgramUnderTest(Procedures procedures = {})
        : QtProgramParts((initGlobals(), quiet(std::move(procedures))))
    {
    }

    QWidget* control(Window window, Control control) const
    {
        DesignedWindow* top = form.widget(window);
        return top ? top->controlWidget(control) : nullptr;
    }
    QPlainTextEdit* box(Window window, Control control) const
    {
        return qobject_cast<QPlainTextEdit*>(this->control(window, control));
    }
};

} // namespace kw::test
