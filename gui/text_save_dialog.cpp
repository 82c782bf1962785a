/*
 * Turns a GBK filter string into Qt name filters and sets up Qt's own save dialog with them. The
 * dialog starts at a proposed path, or in the documents folder when there is none. Its accept step
 * adds ".txt" to a typed name whose selected path lacks it, then leaves acceptance to QFileDialog.
 */
#include "gui/text_save_dialog.h"

#include "gui/gbk_edge.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kw {

QStringList qtNameFilters(std::string_view pairs)
{
    const QStringList parts = gbkToDisplay(pairs, LineBreaks::single).split(QChar('|'));
    QStringList filters;
    // Parts are taken in pairs, and a last description without a pattern is dropped. For example,
    // "Text|*.txt;*.log" gives "Text (*.txt *.log)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QChar(';'), QChar(' '));
        filters << parts[i] + QStringLiteral(" (") + patterns + QChar(')');
    }
    return filters;
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

TextSaveDialog::TextSaveDialog(QWidget* owner, const QStringList& nameFilters, const QString& proposedPath)
    : QFileDialog(owner)
{
    // Qt's own widgets are needed, since fileNameEdit looks up a child line edit by its object
    // name.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::HideNameFilterDetails);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilters(nameFilters);
    if (!nameFilters.isEmpty())
        selectNameFilter(nameFilters.first());
    // Only the owner window is blocked: the tray menu and the other window
    // keep working while the dialog is open.
    setWindowModality(Qt::WindowModal);
    if (proposedPath.isEmpty())
        setDirectory(documentsFolder());
    else
        selectFile(proposedPath);
}

QLineEdit* TextSaveDialog::fileNameEdit() const
{
    return findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

void TextSaveDialog::accept()
{
    QLineEdit* edit = fileNameEdit();
    const QStringList chosen = selectedFiles();
    // An empty name, no selection or a folder path is left as it is. "report" becomes
    // "report.txt", while "notes.TXT" stays unchanged.
    if (edit && !edit->text().isEmpty() && !chosen.isEmpty()) {
        const QString& path = chosen.first();
        if (!QFileInfo(path).isDir() && !path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
            edit->setText(edit->text() + QStringLiteral(".txt"));
    }
    QFileDialog::accept();
}

} // namespace kw
