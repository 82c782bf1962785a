/*
 * Keeps the remembered pacing and source choice in QSettings, native format and user scope, and
 * builds the path of the run file under the generic data location. Each function opens its own
 * QSettings under the same name, so readers and writers share one store without holding it open.
 * Pacing is stored as seconds in floating point and read back as milliseconds, and any value that
 * is missing or out of range falls back to the default the caller passes.
 */
#include "gui/program_settings.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>

namespace kw {

namespace {

constexpr auto IntervalKey = "pacing/interval";
constexpr auto WallWaitKey = "pacing/wall-wait";
constexpr auto RelatedKey = "sources/related-searches";
constexpr auto SuggestKey = "sources/suggestions";
// Longer than anyone would wait between two requests, and short of what a
// millisecond count holds.
constexpr double LongestSeconds = 7 * 24 * 3600;

// Organization and application: both the program's name, which makes the
// folder and the file.
constexpr auto SettingsName = "kwtool";

// Falls back when the value is missing, not a number, infinite, negative or above LongestSeconds;
// otherwise rounds to whole milliseconds, so 0.0016 s becomes 2 ms.
std::chrono::milliseconds secondsSetting(const QSettings& from, const char* key, std::chrono::milliseconds otherwise)
{
    bool read = false;
    const double seconds = from.value(key).toDouble(&read);
    if (!read || !std::isfinite(seconds) || seconds < 0 || seconds > LongestSeconds)
        return otherwise;
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

// The inverse of secondsSetting's scaling: 1500 ms is written as 1.5.
double seconds(std::chrono::milliseconds duration)
{
    return static_cast<double>(duration.count()) / 1000;
}

} // namespace

RunPacing rememberedPacing()
{
    const QSettings remembered(QSettings::NativeFormat, QSettings::UserScope, SettingsName, SettingsName);
    return {secondsSetting(remembered, IntervalKey, DefaultPacing.interval),
            secondsSetting(remembered, WallWaitKey, DefaultPacing.wallWait)};
}

void rememberPacing(const RunPacing& pacing)
{
    QSettings remembered(QSettings::NativeFormat, QSettings::UserScope, SettingsName, SettingsName);
    remembered.setValue(IntervalKey, seconds(pacing.interval));
    remembered.setValue(WallWaitKey, seconds(pacing.wallWait));
}

SourceChoice rememberedSources()
{
    const QSettings remembered(QSettings::NativeFormat, QSettings::UserScope, SettingsName, SettingsName);
    // A default-constructed SourceChoice gives the value for each key that was never written.
    const SourceChoice otherwise;
    return {remembered.value(RelatedKey, otherwise.related).toBool(),
            remembered.value(SuggestKey, otherwise.suggest).toBool()};
}

void rememberSources(const SourceChoice& sources)
{
    QSettings remembered(QSettings::NativeFormat, QSettings::UserScope, SettingsName, SettingsName);
    remembered.setValue(RelatedKey, sources.related);
    remembered.setValue(SuggestKey, sources.suggest);
}

std::filesystem::path keptRunFile()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // QFile::encodeName turns the Qt path into the local 8-bit file name bytes, so the
    // std::filesystem path names the folder Qt reported, with kwtool/run below it.
    return std::filesystem::path(QFile::encodeName(data).toStdString()) / "kwtool" / "run";
}

} // namespace kw
