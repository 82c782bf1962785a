#pragma once
// FilterWindow as the filter pass and the export see it: each control by
// what it stands for. The names of FilterWindow's controls appear here and
// in its design, nowhere else in the program.

#include "form/form_model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kw {

// What a click on one of FilterWindow's buttons asks for.
enum class FilterWindowAction { exportList };
std::optional<FilterWindowAction> filterWindowActionOf(Control button);

class FilterWindowView {
public:
    // One loading of FilterWindow.
    FilterWindowView(FormModel& form, std::uint64_t instance) : form_(form), window_(Window::FilterWindow, instance) {}
    static FilterWindowView currentLoading(FormModel& form);

    // This loading is no longer there (the window was closed, perhaps
    // loaded again since).
    bool gone();

    // --- a filter pass --------------------------------------------------
    void showLineCount(std::int32_t count); // 标签1
    void clearList();                       // 编辑框1
    void appendToList(std::string_view line);

    // --- the export -----------------------------------------------------
    Text list();
    // The save dialog of 通用对话框1; false when the user cancelled.
    bool chooseExportFile();
    // The chosen file as the system names it: a name with a character GBK
    // cannot hold is written under that very name.
    std::string exportPath();
    void showExportFailure(std::string_view caption, std::string_view text);

private:
    FormModel& form_;
    const WindowRef window_;
};

} // namespace kw
