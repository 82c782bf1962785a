#include "filter/text_export.h"

#include "form/filter_window_view.h"
#include "text/ascii.h"
#include "text/gbk_texts.h"
#include "text/system_text.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

namespace kw {

namespace {

constexpr std::string_view TextFileExtension = ".txt";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

enum class ExistingFile { replace, keep };

bool failWith(int error, std::string* reason)
{
    if (reason)
        *reason = systemToGbk(std::generic_category().message(error != 0 ? error : EIO));
    return false;
}

bool writeFileAs(const std::string& path, const Bytes& data, ExistingFile existing, std::string* reason)
{
    if (path.empty())
        return failWith(ENOENT, reason);
    // The C library would stop at a NUL and write to a different file.
    if (path.find('\0') != std::string::npos)
        return failWith(EINVAL, reason);

    errno = 0;
    FileHandle file(std::fopen(path.c_str(), existing == ExistingFile::replace ? "wb" : "wbx"));
    if (!file)
        return failWith(errno, reason);
    if (!data.empty() && std::fwrite(data.data(), 1, data.size(), file.get()) != data.size())
        return failWith(errno, reason);
    // A full disk often shows only when the buffer goes out, so both the
    // flush and the close are checked.
    if (std::fflush(file.get()) != 0)
        return failWith(errno, reason);
    if (std::fclose(file.release()) != 0)
        return failWith(errno, reason);
    return true;
}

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
