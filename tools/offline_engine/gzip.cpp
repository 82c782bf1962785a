/*
 * Compresses a body into the gzip format in a single zlib pass, and tells from a request head
 * whether the client takes gzip.
 */
#include "tools/offline_engine/gzip.h"

#include "tools/offline_engine/http_request.h"

#include <zlib.h>

#include <stdexcept>

namespace kw::engine {

std::string gzipped(std::string_view bytes)
{
    z_stream stream{};
    // 16 above the window bits asks for the gzip wrapper.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib could not start");
    // deflateBound is the most the output can need, so one deflate with Z_FINISH should end the
    // stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // Tested after deflateEnd so the stream is freed on the failing path too.
    if (result != Z_STREAM_END)
        throw std::runtime_error("zlib could not compress");
    return out;
}

bool acceptsGzip(std::string_view requestHead)
{
    // A substring test: any value containing gzip counts.
    for (const std::string_view value : headerValues(requestHead, "Accept-Encoding")) {
        if (value.find("gzip") != std::string_view::npos)
            return true;
    }
    return false;
}

} // namespace kw::engine
