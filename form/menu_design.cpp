/*
 * Keeps MainWindow's menu as a flat table in design order and turns the entries below one item
 * into a tree of popup entries. popupEntriesOf finds the item by a linear search, and entriesBelow
 * walks forward from it, keeping the visible entries exactly one level deeper and recursing into
 * each one for its own entries.
 */
#include "form/menu_design.h"

#include "text/gbk_texts.h"

#include <array>

namespace kw {

namespace {

// clang-format off
constexpr std::array mainMenu{
    MenuItemDesign{MenuItem::菜单, gbk::MenuTitle, 0},
    MenuItemDesign{MenuItem::隐藏, gbk::MenuHide, 1},
    MenuItemDesign{MenuItem::显示, gbk::MenuShow, 1},
    MenuItemDesign{MenuItem::设置, gbk::MenuSettings, 1},
    MenuItemDesign{MenuItem::退出, gbk::MenuExit, 1},
};
// clang-format on

// The entries that follow menu[parent] one level below it.
std::vector<PopupEntry> entriesBelow(std::span<const MenuItemDesign> menu, std::size_t parent)
{
    std::vector<PopupEntry> entries;
    const int level = menu[parent].level;
    // The walk ends at the first item at or above the parent's level. With this table, 菜单 at level
    // 0 yields the four level-1 entries, and each of them has no entries of its own.
    for (std::size_t i = parent + 1; i < menu.size() && menu[i].level > level; ++i) {
        const MenuItemDesign& design = menu[i];
        // Deeper items are left to the recursive call. A hidden entry is skipped together with
        // everything below it.
        if (design.level != level + 1 || !design.visible)
            continue;
        entries.push_back(PopupEntry{design.item, design.caption, design.caption == "-", design.disabled,
                                     design.checked, entriesBelow(menu, i)});
    }
    return entries;
}

} // namespace

std::span<const MenuItemDesign> mainWindowMenu()
{
    return mainMenu;
}

std::vector<PopupEntry> popupEntriesOf(std::span<const MenuItemDesign> menu, MenuItem item)
{
    // Only the first item that matches is used.
    for (std::size_t i = 0; i < menu.size(); ++i) {
        if (menu[i].item == item)
            return entriesBelow(menu, i);
    }
    return {};
}

} // namespace kw
