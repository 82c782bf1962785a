/*
 * Builds QMenu actions from a tree of PopupEntry, recursing into submenus, and tags each
 * non-separator action with its MenuItem as an int in the action's data; menuItemOf reads that tag
 * back, and gives nothing for a null action, an untagged action or a submenu's own action.
 */
#include "gui/menu_builder.h"

#include "gui/edge_widgets.h"
#include "gui/gbk_edge.h"

namespace kw {

void addPopupEntries(QMenu& menu, const std::vector<PopupEntry>& entries)
{
    for (const PopupEntry& entry : entries) {
        if (entry.separator) {
            menu.addSeparator();
            continue;
        }
        // Decoded as a single line, so any line break in the caption shows as a space, and each
        // '&' is kept as a visible character.
        const QString caption = literalAmpersands(gbkToDisplay(entry.caption, LineBreaks::single));
        QAction* action = nullptr;
        if (!entry.entries.empty()) {
            QMenu* submenu = menu.addMenu(caption);
            addPopupEntries(*submenu, entry.entries);
            action = submenu->menuAction();
        } else {
            action = menu.addAction(caption);
        }
        action->setData(static_cast<int>(entry.item));
        action->setEnabled(!entry.disabled);
        if (entry.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
}

std::optional<MenuItem> menuItemOf(const QAction* action)
{
    if (!action || !action->data().isValid() || action->menu())
        return std::nullopt;
    return static_cast<MenuItem>(action->data().toInt());
}

} // namespace kw
