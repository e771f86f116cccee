#include "assets.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace arvelo::host {

std::string contentSecurityPolicy() {
    // No other page may frame this one.
    return std::string(BASE_CONTENT_SECURITY_POLICY) + "; script-src 'self' 'wasm-unsafe-eval'; frame-ancestors 'none'";
}

std::string assetPathOf(std::string_view target) {
    auto cut = target.find_first_of("?#");
    std::string path(target.substr(0, cut));
    if (path.empty() || path == "/") return "/index.html";
    if (path.front() != '/') path.insert(path.begin(), '/');
    return path;
}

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
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::pair<std::string, std::string>> securityHeaders() {
    return {
        {"Content-Security-Policy", contentSecurityPolicy()},
        {"X-Content-Type-Options", "nosniff"},
        {"Cache-Control", "no-cache"},
    };
}

AssetResponse serveAsset(std::string_view target) {
    AssetResponse response;
    response.headers = securityHeaders();
    const std::string path = assetPathOf(target);
    const auto& table = packedAssets();
    auto found = std::find_if(table.begin(), table.end(), [&](const PackedAsset& a) { return path == a.path; });
    if (found != table.end()) {
        std::string body(found->size, '\0');
        std::size_t decoded = body.size();
        auto result = BrotliDecoderDecompress(found->packedSize, found->data, &decoded,
                                              reinterpret_cast<uint8_t*>(body.data()));
        if (result == BROTLI_DECODER_RESULT_SUCCESS && decoded == found->size) {
            response.status = 200;
            response.contentType = std::string(mimeTypeFor(path));
            response.body = std::move(body);
            return response;
        }
    }
    response.status = 404;
    response.contentType = "text/plain; charset=utf-8";
    response.body = "Nicht gefunden: " + path + "\n";
    return response;
}

}  // namespace arvelo::host
