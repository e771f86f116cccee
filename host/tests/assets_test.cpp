/*
 * Checks how request targets become answers from the packed assets: path, status, type, headers
 * and both encodings. The tests call the functions directly, without a server or socket, and share
 * no state, so their order does not matter. Loops over packedAssets() cover whatever has been
 * packed, while fixed names such as /index.html and /nope.js serve as a known hit and a known
 * miss.
 */
#include <gtest/gtest.h>

#include <brotli/decode.h>

#include <algorithm>

#include "assets.hpp"

using namespace arvelo::host;

namespace {

// Returns the first value whose name matches exactly, letter case included. A missing header gives
// "(none)", so the comparison fails with a readable text.
std::string headerOf(const AssetResponse& response, std::string_view name) {
    for (const auto& [key, value] : response.headers) {
        if (key == name) return value;
    }
    return "(none)";
}

}  // namespace

// Query and fragment do not count, an empty path means /index.html and a missing leading slash is
// added. So "/?v=1" is "/" without its query, which maps to "/index.html".
TEST(Assets, RequestTargetsMapToAssetPaths) {
    struct Case {
        const char* target;
        const char* path;
    } cases[] = {
        {"/index.html", "/index.html"},       {"/index.html?v=1.2.3", "/index.html"},
        {"/styles.css?v=1.2.3#x", "/styles.css"}, {"/", "/index.html"},
        {"", "/index.html"},                  {"/?v=1", "/index.html"},
        {"js/main.js", "/js/main.js"},
    };
    for (const auto& c : cases) EXPECT_EQ(assetPathOf(c.target), c.path) << c.target;
}

TEST(Assets, QueryGivesTheSameBytes) {
    auto plain = serveAsset("/index.html");
    auto versioned = serveAsset("/index.html?v=1.2.3");
    ASSERT_EQ(plain.status, 200);
    EXPECT_EQ(versioned.status, 200);
    EXPECT_EQ(plain.body, versioned.body);
    EXPECT_NE(plain.body.find("<title>Arvelo</title>"), std::string::npos);
    EXPECT_EQ(plain.contentType, "text/html; charset=utf-8");
}

TEST(Assets, EveryPackedAssetDecompressesToItsSize) {
    // With no assets the loop below would pass without checking anything, so an empty table has to
    // fail here.
    ASSERT_FALSE(packedAssets().empty());
    for (const auto& asset : packedAssets()) {
        auto response = serveAsset(asset.path);
        EXPECT_EQ(response.status, 200) << asset.path;
        // asset.size is the unpacked length; serveAsset called without an encoding returns the
        // plain bytes.
        EXPECT_EQ(response.body.size(), asset.size) << asset.path;
    }
}

TEST(Assets, PageModulesAndCoreAreThere) {
    auto paths = assetPaths();
    for (const char* required : {"/index.html", "/styles.css", "/js/main.js", "/engine.js", "/engine.wasm"}) {
        EXPECT_NE(std::find(paths.begin(), paths.end(), required), paths.end()) << required;
    }
}

TEST(Assets, MissingAssetIsNotFound) {
    // Near misses of real paths: a name cut short, a folder, a step to the parent and other letter
    // case.
    for (const char* target : {"/nope.js", "/index.htm", "/js/", "/../index.html", "/INDEX.HTML"}) {
        auto response = serveAsset(target);
        EXPECT_EQ(response.status, 404) << target;
    }
}

TEST(Assets, MimeTypes) {
    struct Case {
        const char* path;
        const char* type;
    } cases[] = {
        {"/js/main.js", "text/javascript; charset=utf-8"}, {"/engine.wasm", "application/wasm"},
        {"/styles.css", "text/css; charset=utf-8"},        {"/third-party-licenses.json", "application/json; charset=utf-8"},
        {"/THIRD_PARTY_LICENSES.txt", "text/plain; charset=utf-8"}, {"/blob", "application/octet-stream"},
    };
    for (const auto& c : cases) EXPECT_EQ(mimeTypeFor(c.path), c.type) << c.path;
}

TEST(Assets, PolicyIsSentOnEveryAnswer) {
    // Compared as a whole, so a change to any directive has to be made here too.
    // 'wasm-unsafe-eval' lets the page compile /engine.wasm without allowing eval for scripts.
    const std::string expected =
        "default-src 'self'; img-src 'self' data: blob:; object-src 'none'; frame-src 'none'; base-uri 'none'; "
        "form-action 'self'; script-src 'self' 'wasm-unsafe-eval'; frame-ancestors 'none'";
    EXPECT_EQ(contentSecurityPolicy(), expected);
    for (const char* target : {"/index.html", "/nope.js"}) {
        auto response = serveAsset(target);
        auto header = std::find_if(response.headers.begin(), response.headers.end(),
                                   [](const auto& h) { return h.first == "Content-Security-Policy"; });
        // Ends the test before the end iterator would be dereferenced.
        ASSERT_NE(header, response.headers.end()) << target;
        EXPECT_EQ(header->second, expected);
    }
}

TEST(Assets, EveryAnswerCarriesTheSecurityHeaders) {
    const std::pair<const char*, const char*> expected[] = {
        {"X-Content-Type-Options", "nosniff"},
        {"Cache-Control", "no-cache"},
        {"Referrer-Policy", "no-referrer"},
    };
    for (const char* target : {"/index.html", "/favicon.ico", "/nope.js"}) {
        // Three targets in two encodings make six answers, each checked for three headers, whether
        // the asset exists or not.
        for (const auto encoding : {AssetEncoding::Identity, AssetEncoding::Brotli}) {
            const auto response = serveAsset(target, encoding);
            for (const auto& [name, value] : expected) EXPECT_EQ(headerOf(response, name), value) << target << ' ' << name;
        }
    }
}

TEST(Assets, FaviconIsTheProgramIcon) {
    const auto icon = serveAsset("/favicon.ico");
    ASSERT_EQ(icon.status, 200);
    EXPECT_EQ(icon.contentType, "image/x-icon");
    // An icon directory: reserved 0, type 1 (icon), at least one image.
    ASSERT_GE(icon.body.size(), 6u);
    // The length is given because the text starts with a zero byte; without it the string would be
    // empty.
    EXPECT_EQ(icon.body.substr(0, 4), std::string("\0\0\1\0", 4));
    // The image count is stored low byte first: bytes 1 and 0 give 1 | 0 << 8 = 1. The casts keep
    // bytes from 128 up from turning negative.
    EXPECT_GT(static_cast<unsigned char>(icon.body[4]) | static_cast<unsigned char>(icon.body[5]) << 8, 0);
}

// The name must be a coding of its own in the list, in any letter case and with spaces around it:
// "xbr" and the "br" in "gzip;br" do not count, nor does "*". A weight of zero in any spelling
// refuses it, as does an empty weight, while an unknown parameter such as level=5 changes nothing.
TEST(Assets, AcceptEncodingNamesBrotli) {
    struct Case {
        const char* value;
        bool accepts;
    } cases[] = {
        {"gzip, deflate, br, zstd", true}, {"br", true},           {" BR ;q=0.5", true},      {"gzip;q=1.0, br;q=1", true},
        {"", false},                       {"gzip, deflate", false}, {"br;q=0", false},       {"br; q=0.000", false},
        {"brotli", false},                 {"xbr, gzip", false},   {"gzip;br", false},        {"*", false},
        {"br;level=5", true},              {"br;q=", false},
    };
    for (const auto& c : cases) EXPECT_EQ(acceptsBrotli(c.value), c.accepts) << '"' << c.value << '"';
}

TEST(Assets, BrotliAnswerIsThePackedStream) {
    auto header = [](const AssetResponse& response, std::string_view name) -> std::string {
        for (const auto& [key, value] : response.headers) {
            if (key == name) return value;
        }
        return "(none)";
    };
    for (const auto& asset : packedAssets()) {
        const auto packed = serveAsset(asset.path, AssetEncoding::Brotli);
        const auto plain = serveAsset(asset.path);
        ASSERT_EQ(packed.status, 200) << asset.path;
        EXPECT_EQ(packed.contentType, plain.contentType) << asset.path;
        EXPECT_EQ(header(packed, "Content-Encoding"), "br") << asset.path;
        EXPECT_EQ(header(plain, "Content-Encoding"), "(none)") << asset.path;
        // Both forms carry Vary, so that a cache does not hand the Brotli bytes to a client that
        // cannot read them.
        EXPECT_EQ(header(packed, "Vary"), "Accept-Encoding") << asset.path;
        EXPECT_EQ(header(plain, "Vary"), "Accept-Encoding") << asset.path;

        std::string decoded(plain.body.size(), '\0');
        // size goes in as the room in decoded and comes back as the bytes written. A stream longer
        // than the plain body fails the decoder call; a shorter one shows up as a different size.
        std::size_t size = decoded.size();
        ASSERT_EQ(BrotliDecoderDecompress(packed.body.size(), reinterpret_cast<const uint8_t*>(packed.body.data()),
                                          &size, reinterpret_cast<uint8_t*>(decoded.data())),
                  BROTLI_DECODER_RESULT_SUCCESS)
            << asset.path;
        EXPECT_EQ(size, plain.body.size()) << asset.path;
        EXPECT_EQ(decoded, plain.body) << asset.path;
    }
    // A missing file stays a readable text whatever the client accepts.
    const auto missing = serveAsset("/nope.js", AssetEncoding::Brotli);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "Nicht gefunden: /nope.js\n");
    EXPECT_EQ(header(missing, "Content-Encoding"), "(none)");
}
