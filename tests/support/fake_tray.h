/*
 * Stands in for the tray so a tray handler can be driven and checked without a desktop. The public
 * fields hold the present icon and tip, count each add, replace and remove, and keep each popup
 * request with its entries and corner. A test sets cursor and answer first and reads the fields
 * afterwards.
 */
#pragma once
// A tray that records what it is asked to do, and answers popups with a
// chosen entry.

#include "handlers/tray_icon.h"

#include <optional>
#include <vector>

namespace kw::test {

class FakeTray final : public TrayHost {
public:
    struct Popup {
        std::vector<PopupEntry> entries;
        ScreenPoint topRight;
    };

    // True from an addIcon or replaceIcon until the next removeIcon.
    bool hasIcon() override { return icon.has_value(); }
    void addIcon(const IconImage& image, std::string_view newTip) override
    {
        icon = image;
        tip = newTip;
        ++adds;
    }
    void replaceIcon(const IconImage& image, std::string_view newTip) override
    {
        icon = image;
        tip = newTip;
        ++replaces;
    }
    void removeIcon() override
    {
        icon.reset();
        tip.clear();
        ++removes;
    }
    ScreenPoint cursorPosition() override { return cursor; }
    std::optional<MenuItem> popupMenu(const std::vector<PopupEntry>& entries, ScreenPoint topRight) override
    {
        popups.push_back({entries, topRight});
        // Every popup gets the same preset answer, which is empty unless the test set one.
        return answer;
    }

    std::optional<IconImage> icon;
    Text tip;
    int adds = 0;
    int replaces = 0;
    int removes = 0;
    ScreenPoint cursor{400, 300};
    std::optional<MenuItem> answer;
    std::vector<Popup> popups;
};

} // namespace kw::test
