/*
 * Holds a reference to another FormModel, and has each override shown here call the member of the
 * same name on it with the arguments unchanged, returning what it returns. A derived class
 * overrides one of them again and calls this base version to reach the inner model. It keeps no
 * state besides that reference, so texts, versions and loaded instances all come from the inner
 * model.
 */
#pragma once
// A form model that passes every operation on to another one. Benchmarks and
// tests derive from it to watch or hold one operation and leave the rest as
// they are.

#include "form/form_model.h"

namespace kw {

class ForwardingFormModel : public FormModel {
public:
    // Only a reference is kept, so the inner model must outlive this object; it is neither owned
    // nor copied.
    explicit ForwardingFormModel(FormModel& inner) : inner_(inner) {}

    Text readProperty(WindowRef window, Control control, TextProperty property) override
    {
        return inner_.readProperty(window, control, property);
    }
    // The known version goes through untouched, so the inner model alone decides whether the text
    // changed. A derived class that overrides only readProperty does not see these reads.
    std::optional<VersionedText> readPropertyIfChanged(WindowRef window, Control control, TextProperty property,
                                                       std::uint64_t knownVersion) override
    {
        return inner_.readPropertyIfChanged(window, control, property, knownVersion);
    }
    bool readProperty(WindowRef window, Control control, FlagProperty property) override
    {
        return inner_.readProperty(window, control, property);
    }
    void writeProperty(WindowRef window, Control control, TextProperty property, std::string_view value) override
    {
        inner_.writeProperty(window, control, property, value);
    }
    void writeProperty(WindowRef window, Control control, FlagProperty property, bool value) override
    {
        inner_.writeProperty(window, control, property, value);
    }
    void appendText(WindowRef window, Control editBox, std::string_view text) override
    {
        inner_.appendText(window, editBox, text);
    }
    // The modal flag is passed on too, so if the inner model blocks on a modal window, this call
    // blocks with it.
    bool loadWindow(Window window, bool modal) override { return inner_.loadWindow(window, modal); }
    void destroyWindow(Window window) override { inner_.destroyWindow(window); }
    bool showFileDialog(WindowRef window, Control dialog) override { return inner_.showFileDialog(window, dialog); }
    std::string readFilePath(WindowRef window, Control dialog) override { return inner_.readFilePath(window, dialog); }
    void showMessage(WindowRef owner, std::string_view caption, std::string_view text) override
    {
        inner_.showMessage(owner, caption, text);
    }
    std::optional<std::size_t> askQuestion(WindowRef owner, std::string_view caption, std::string_view text,
                                           std::span<const std::string_view> buttons) override
    {
        return inner_.askQuestion(owner, caption, text, buttons);
    }
    std::uint64_t loadedInstance(Window window) override { return inner_.loadedInstance(window); }

private:
    FormModel& inner_;
};

} // namespace kw
