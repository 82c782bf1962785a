#include "tools/offline_engine/era.h"

namespace kw::engine {

std::optional<Era> eraNamed(std::string_view name)
{
    if (name == "2008")
        return Era::Year2008;
    if (name == "2019")
        return Era::Year2019;
    if (name == "2026")
        return Era::Year2026;
    return std::nullopt;
}

bool speaksUtf8(Era era)
{
    return era != Era::Year2008;
}

std::size_t eraBlockLinks(Era era)
{
    return era == Era::Year2019 ? 9 : 10;
}

std::string_view eraContentType(Era era)
{
    // The 2008 engine left the charset to the page's meta tag.
    return era == Era::Year2008 ? "text/html" : "text/html;charset=utf-8";
}

} // namespace kw::engine
