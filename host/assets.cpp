/*
 * Answers requests for the assets packed into the program, which are stored as Brotli streams.
 * serveAsset turns the request target into a table path, looks it up, and returns either the
 * stored bytes or their decoded form, with the common headers on success and on 404 alike. It
 * takes the encoding as given; whether a client's Accept-Encoding allows Brotli is answered
 * separately by acceptsBrotli.
 */
#include "assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cctype>

namespace arvelo::host {

// 'wasm-unsafe-eval' lets WebAssembly compile without allowing eval in scripts. The base policy
// must not name script-src or frame-ancestors itself, since browsers keep the first of a repeated
// directive.
std::string contentSecurityPolicy() {
    // No other page may frame this one.
    return std::string(BASE_CONTENT_SECURITY_POLICY) + "; script-src 'self' 'wasm-unsafe-eval'; frame-ancestors 'none'";
}

std::string assetPathOf(std::string_view target) {
    // "/app.js?v=3#top" becomes "/app.js"; a bare "?x" leaves an empty path and so gives the index
    // page. Without either sign, cut is npos and the whole target stays.
    auto cut = target.find_first_of("?#");
    std::string path(target.substr(0, cut));
    if (path.empty() || path == "/") return "/index.html";
    if (path.front() != '/') path.insert(path.begin(), '/');
    return path;
}

// Compares endings case-sensitively, so ".JS" gets the fallback type. The views returned point to
// literals and stay valid after the call.
std::string_view mimeTypeFor(std::string_view path) {
    static const std::pair<std::string_view, std::string_view> types[] = {
        {".html", "text/html; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".json", "application/json; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
    };
    for (const auto& [suffix, type] : types) {
        if (path.size() >= suffix.size() && path.substr(path.size() - suffix.size()) == suffix) return type;
    }
    return "application/octet-stream";
}

std::vector<std::string> assetPaths() {
    std::vector<std::string> paths;
    for (const auto& asset : packedAssets()) paths.emplace_back(asset.path);
    // Makes the result independent of the table's order.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::pair<std::string, std::string>> securityHeaders() {
    return {
        {"Content-Security-Policy", contentSecurityPolicy()},
        {"X-Content-Type-Options", "nosniff"},
        {"Cache-Control", "no-cache"},
        // A link to another site must not carry the page's address (it names the view and its query).
        {"Referrer-Policy", "no-referrer"},
    };
}

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The sizes must be compared first: std::equal reads as many characters of b as a has.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, which a plain char may hold.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The next item of a list, trimmed; `list` keeps what follows its separator.
std::string_view nextItem(std::string_view& list, char separator) {
    const auto cut = list.find(separator);
    const std::string_view item = list.substr(0, cut);
    // Without the npos check, cut + 1 would wrap to 0, the list would never shrink, and the
    // callers' loops would not end.
    list = cut == std::string_view::npos ? std::string_view() : list.substr(cut + 1);
    return trimmed(item);
}

// A weight of zero ("q=0", "q=0.000") refuses the coding; any other weight, or none, accepts it.
bool weightAccepts(std::string_view parameters) {
    while (!parameters.empty()) {
        const std::string_view parameter = nextItem(parameters, ';');
        if (parameter.size() < 2 || std::tolower(static_cast<unsigned char>(parameter[0])) != 'q' ||
            parameter[1] != '=') {
            continue;
        }
        const std::string_view weight = trimmed(parameter.substr(2));
        // "0.000" holds nothing but zeros and dots and refuses; "0.5" has a 5 and accepts. An
        // empty weight, "q=", refuses too. The first q parameter decides.
        return !weight.empty() && weight.find_first_not_of("0.") != std::string_view::npos;
    }
    return true;
}

std::optional<std::string> decoded(const PackedAsset& asset) {
    std::string body(asset.size, '\0');
    // Goes in as the room available and comes back as the bytes written.
    std::size_t size = body.size();
    const auto result =
        BrotliDecoderDecompress(asset.packedSize, asset.data, &size, reinterpret_cast<uint8_t*>(body.data()));
    // A stream that ends short of the recorded size counts as failed, so no body padded with zero
    // bytes gets out.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || size != asset.size) return std::nullopt;
    return body;
}

}  // namespace

// For "gzip, BR;q=0.5" the first item is passed over, the second matches in any case, and its
// weight decides: true. An empty header or a lone "*" gives false.
bool acceptsBrotli(std::string_view acceptEncoding) {
    while (!acceptEncoding.empty()) {
        std::string_view item = nextItem(acceptEncoding, ',');
        // What is left of the item after its name are its parameters.
        if (equalsIgnoringCase(nextItem(item, ';'), "br")) return weightAccepts(item);
    }
    return false;
}

AssetResponse serveAsset(std::string_view target, AssetEncoding encoding) {
    AssetResponse response;
    response.headers = securityHeaders();
    const std::string path = assetPathOf(target);
    const auto& table = packedAssets();
    // Only an exact match with a table path counts; the file system is not consulted.
    auto found = std::find_if(table.begin(), table.end(), [&](const PackedAsset& a) { return path == a.path; });
    if (found != table.end()) {
        // Packed bytes are sent without decoding them first: the build's tests decode every stream.
        std::optional<std::string> body = encoding == AssetEncoding::Brotli
                                              ? std::string(reinterpret_cast<const char*>(found->data), found->packedSize)
                                              : decoded(*found);
        // An asset that fails to decode falls through to the same 404 as an unknown path.
        if (body) {
            response.status = 200;
            response.contentType = std::string(mimeTypeFor(path));
            response.body = std::move(*body);
            // One address has two possible bodies, so caches must keep them apart by the request's
            // Accept-Encoding; the plain body needs this header as well.
            response.headers.emplace_back("Vary", "Accept-Encoding");
            if (encoding == AssetEncoding::Brotli) response.headers.emplace_back("Content-Encoding", "br");
            return response;
        }
    }
    response.status = 404;
    response.contentType = "text/plain; charset=utf-8";
    // The path comes from the request; the plain text type together with nosniff keeps browsers
    // from reading it as HTML.
    response.body = "Nicht gefunden: " + path + "\n";
    return response;
}

}  // namespace arvelo::host
