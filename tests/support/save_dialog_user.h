#pragma once
// What a user does in the save dialog: types a name and presses Save.

#include "gui/text_save_dialog.h"

#include <QLineEdit>

namespace kw::test {

inline void typeAndAccept(TextSaveDialog& dialog, const QString& name)
{
    if (QLineEdit* edit = dialog.fileNameEdit())
        edit->setText(name);
    dialog.accept();
}

} // namespace kw::test
