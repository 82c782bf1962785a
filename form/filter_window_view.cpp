/*
 * Forwards each FilterWindow operation of the filter pass and the export to one FormModel call on
 * a single loading of the window. The model drops a read or write aimed at a loading that has
 * since closed, so a pass that outlives its window writes nothing into a later one.
 */
#include "form/filter_window_view.h"

namespace kw {

std::optional<FilterWindowAction> filterWindowActionOf(Control button)
{
    if (button == Control::按钮1)
        return FilterWindowAction::exportList;
    return std::nullopt;
}

FilterWindowView FilterWindowView::currentLoading(FormModel& form)
{
    return FilterWindowView(form, form.loadedInstance(Window::FilterWindow));
}

bool FilterWindowView::gone()
{
    // Differs from this view's instance once the window closes (the model then gives 0) or is
    // loaded again (the model then gives a newer number).
    return form_.loadedInstance(Window::FilterWindow) != window_.instance;
}

void FilterWindowView::showLineCount(std::int32_t count)
{
    form_.writeProperty(window_, Control::标签1, TextProperty::caption, intToText(count));
}

void FilterWindowView::clearList()
{
    form_.writeProperty(window_, Control::编辑框1, TextProperty::text, Text());
}

void FilterWindowView::appendToList(std::string_view line)
{
    form_.appendText(window_, Control::编辑框1, line);
}

Text FilterWindowView::list()
{
    return form_.readProperty(window_, Control::编辑框1, TextProperty::text);
}

bool FilterWindowView::chooseExportFile()
{
    return form_.showFileDialog(window_, Control::通用对话框1);
}

std::string FilterWindowView::exportPath()
{
    return form_.readFilePath(window_, Control::通用对话框1);
}

void FilterWindowView::showExportFailure(std::string_view caption, std::string_view text)
{
    form_.showMessage(window_, caption, text);
}

} // namespace kw
