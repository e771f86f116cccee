#pragma once

// The page files compiled into the program, and the rules by which they are served.
// Both the window's URI scheme and the --serve mode answer through serveAsset, so the
// two always send the same bytes and the same headers.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace arvelo::host {

struct PackedAsset {
    const char* path;            // absolute URL path, e.g. "/index.html"
    const unsigned char* data;   // brotli stream
    std::size_t packedSize;
    std::size_t size;            // size after decompression
};

// Generated at build time from the page's files.
const std::vector<PackedAsset>& packedAssets();

// The product's fixed policy, and what is actually sent: the WebAssembly core needs its own script directive.
inline constexpr std::string_view BASE_CONTENT_SECURITY_POLICY =
    "default-src 'self'; img-src 'self' data: blob:; object-src 'none'; frame-src 'none'; base-uri 'none'; "
    "form-action 'self'";
std::string contentSecurityPolicy();

// Sent with every answer, files and errors alike.
std::vector<std::pair<std::string, std::string>> securityHeaders();

// The asset path of a request target: the query and fragment are ignored, "/" is the start page.
std::string assetPathOf(std::string_view target);

std::string_view mimeTypeFor(std::string_view path);

struct AssetResponse {
    int status = 404;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // sent on every answer, 404 included
};

// How a found file's bytes are sent: as they are, or as the brotli stream they are packed in, which a client
// that accepts it gets without the file being compressed again for each request.
enum class AssetEncoding { Identity, Brotli };

// Whether an Accept-Encoding value names "br" with a weight above zero.
bool acceptsBrotli(std::string_view acceptEncoding);

// Looks the target up and gives it in `encoding`. A missing asset is a 404, always as text, and so is one whose
// stream does not decode when it is decoded.
AssetResponse serveAsset(std::string_view target, AssetEncoding encoding = AssetEncoding::Identity);

std::vector<std::string> assetPaths();

}  // namespace arvelo::host
