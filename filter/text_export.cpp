#include "filter/text_export.h"

#include "form/filter_window_view.h"
#include "runtime/file_write.h"
#include "text/ascii.h"
#include "text/gbk_texts.h"
#include "text/system_text.h"

#include <string>

namespace kw {

namespace {

constexpr std::string_view TextFileExtension = ".txt";

} // namespace

bool writeFile(std::string_view path, const Bytes& data, std::string* reason)
{
    return writeFileAs(std::string(path), data, ExistingFile::replace, reason);
}

void exportText(FormModel& form, WindowRef filterWindowRef)
{
    FilterWindowView filterWindow(form, filterWindowRef.instance);
    // A cancelled dialog ends the export: nothing is written, not even to
    // the path chosen last.
    if (!filterWindow.chooseExportFile())
        return;
    const std::string chosen = filterWindow.exportPath();
    if (chosen.empty())
        return;

    // The dialog hands back the final name, already asked about when it
    // exists. Should a name still lack the extension, the file under the
    // completed name was never asked about, so it is created but never
    // replaced.
    const bool extensionAdded = !endsWithIgnoringAsciiCase(chosen, TextFileExtension);
    const std::string target = extensionAdded ? chosen + std::string(TextFileExtension) : chosen;

    const Bytes data = textToBytes(filterWindow.list());
    std::string reason;
    if (!writeFileAs(target, data, extensionAdded ? ExistingFile::keep : ExistingFile::replace, &reason))
        filterWindow.showExportFailure(gbk::ExportFailedCaption,
                                       concatTexts(gbk::ExportFailedText, systemToGbk(target), LineBreak, reason));
}

} // namespace kw
