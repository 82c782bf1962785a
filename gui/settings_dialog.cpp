/*
 * Builds and runs the pacing dialog: two one-decimal spin boxes in seconds for the interval and
 * the wall wait, above a note and OK/Cancel buttons, all texts converted from GBK for display.
 * Millisecond values go in as seconds and come back as whole milliseconds. Only an accepted dialog
 * is remembered and returned; source choices go straight to the shared remembering function.
 */
#include "gui/settings_dialog.h"

#include "gui/gbk_edge.h"
#include "gui/program_settings.h"
#include "text/gbk_texts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace kw {

namespace {

QString shown(std::string_view text)
{
    return gbkToDisplay(text, LineBreaks::single);
}

// Seconds to a tenth, from none up to a day.
QDoubleSpinBox* secondsBox(QWidget* parent, std::chrono::milliseconds value, const char* name)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setDecimals(1);
    // 86400 seconds is one day; a larger current value is clamped to it by the spin box.
    box->setRange(0, 24 * 3600);
    box->setSingleStep(1);
    // 2500 ms shows as 2.5. A finer value such as 1234 ms is held at the box's one decimal, 1.2.
    box->setValue(static_cast<double>(value.count()) / 1000);
    return box;
}

std::chrono::milliseconds millisecondsOf(const QDoubleSpinBox& box)
{
    // Rounding to the nearest millisecond keeps 2.5 at 2500 ms rather than one less from
    // floating-point error.
    return std::chrono::milliseconds(std::llround(box.value() * 1000));
}

} // namespace

void QtSettingsEditor::rememberSources(const SourceChoice& sources)
{
    // Qualified with kw:: so the call reaches the free function, not this member of the same name.
    kw::rememberSources(sources);
}

std::optional<RunPacing> QtSettingsEditor::editPacing(const RunPacing& current)
{
    // The active window, when there is one, parents the dialog; with none it has no parent.
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(shown(gbk::SettingsCaption));
    // The widgets belong to the dialog, which deletes them with itself.
    auto* form = new QFormLayout;
    QDoubleSpinBox* interval = secondsBox(&dialog, current.interval, "interval");
    QDoubleSpinBox* wallWait = secondsBox(&dialog, current.wallWait, "wallWait");
    form->addRow(shown(gbk::IntervalCaption), interval);
    form->addRow(shown(gbk::WallWaitCaption), wallWait);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(shown(gbk::OkButton));
    buttons->button(QDialogButtonBox::Cancel)->setText(shown(gbk::CancelButton));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    auto* note = new QLabel(shown(gbk::SettingsNote), &dialog);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addWidget(buttons);

    // Armed just before exec, so a test hook runs inside the dialog's own loop.
    shown_.arm(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Read after exec while the dialog, which owns the spin boxes, still exists.
    const RunPacing confirmed{millisecondsOf(*interval), millisecondsOf(*wallWait)};
    rememberPacing(confirmed);
    return confirmed;
}

} // namespace kw
