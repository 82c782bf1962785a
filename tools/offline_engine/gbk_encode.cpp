/*
 * Converts text between UTF-8 and GBK with the C library's iconv, opening a new converter for each
 * call through the local Converter class. Converter pushes its input through a fixed 4096-byte
 * buffer, appends each filled chunk, and stops at the first byte iconv refuses, leaving that byte
 * and the rest in the caller's view. The three entry points differ only in what they do with a
 * refusal: throw, return nullopt, or put one U+FFFD in place of one byte and carry on.
 */
#include "tools/offline_engine/gbk_encode.h"

#include "tools/offline_engine/utf8.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

namespace kw::engine {

namespace {

// U+FFFD as UTF-8 bytes, appended once for each GBK byte the converter refuses.
constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

// Lets the unique_ptr close the iconv descriptor when the Converter goes away, also while an
// exception unwinds.
struct IconvClose {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

class Converter {
public:
    Converter(const char* to, const char* from)
    {
        iconv_t opened = iconv_open(to, from);
        // iconv_open reports failure as (iconv_t)-1, not as null, so that is the value tested.
        if (opened == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("no converter from ") + from + " to " + to);
        handle_.reset(opened);
    }

    // Converts as much of in as the converter takes; in keeps what is left
    // (from the first byte it refused). False when it refused a byte.
    bool convert(std::string_view& in, std::string& out)
    {
        // iconv takes a non-const char**, so it works on a copy; inLeft afterwards is how many
        // bytes of in were not consumed.
        std::string input(in);
        char* inPtr = input.data();
        std::size_t inLeft = input.size();
        bool refused = false;
        while (inLeft > 0) {
            char buffer[4096];
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t result = iconv(static_cast<iconv_t>(handle_.get()), &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            // E2BIG only means the buffer filled, so the loop drains it and goes on; any other
            // failure, an invalid or incomplete sequence, stops with inLeft bytes unconverted.
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
                refused = true;
                break;
            }
        }
        // Example: 10 bytes in and a refusal at byte 7 leave inLeft 3, so in keeps its last 3
        // bytes, starting with the refused one.
        in.remove_prefix(in.size() - inLeft);
        return !refused;
    }

private:
    std::unique_ptr<void, IconvClose> handle_;
};

} // namespace

std::string utf8ToGbk(std::u8string_view utf8)
{
    std::string_view in(reinterpret_cast<const char*>(utf8.data()), utf8.size());
    std::string out;
    if (!Converter("GBK", "UTF-8").convert(in, out))
        throw std::runtime_error("text not representable in GBK");
    return out;
}

std::optional<std::string> gbkFromUtf8(std::string_view utf8)
{
    // Tested first, so invalid UTF-8 gives nullopt without reaching iconv.
    if (!isStrictUtf8(utf8))
        return std::nullopt;
    std::string out;
    if (!Converter("GBK", "UTF-8").convert(utf8, out))
        return std::nullopt;
    return out;
}

std::string utf8FromGbk(std::string_view gbk)
{
    Converter converter("UTF-8", "GBK");
    std::string out;
    // One undecodable byte costs one U+FFFD, and the same converter resumes at the next byte; each
    // pass consumes at least one byte, so the loop ends.
    while (!converter.convert(gbk, out)) {
        out += ReplacementCharacter;
        gbk.remove_prefix(1);
    }
    return out;
}

} // namespace kw::engine
