#include <gtest/gtest.h>

#include <algorithm>

#include "assets.hpp"

using namespace arvelo::host;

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
    ASSERT_FALSE(packedAssets().empty());
    for (const auto& asset : packedAssets()) {
        auto response = serveAsset(asset.path);
        EXPECT_EQ(response.status, 200) << asset.path;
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
    const std::string expected =
        "default-src 'self'; img-src 'self' data: blob:; object-src 'none'; frame-src 'none'; base-uri 'none'; "
        "form-action 'self'; script-src 'self' 'wasm-unsafe-eval'; frame-ancestors 'none'";
    EXPECT_EQ(contentSecurityPolicy(), expected);
    for (const char* target : {"/index.html", "/nope.js"}) {
        auto response = serveAsset(target);
        auto header = std::find_if(response.headers.begin(), response.headers.end(),
                                   [](const auto& h) { return h.first == "Content-Security-Policy"; });
        ASSERT_NE(header, response.headers.end()) << target;
        EXPECT_EQ(header->second, expected);
    }
}
