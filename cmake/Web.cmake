# Builds the page's files into ${WEB_OUT} and lists them in WEB_ASSETS as "URLPATH=FILE".

set(WEB_DIR ${CMAKE_SOURCE_DIR}/web)
set(WEB_OUT ${CMAKE_BINARY_DIR}/web)
find_program(NODE node REQUIRED)
find_path(NLOHMANN_INCLUDE_DIR nlohmann/json.hpp REQUIRED)

set(TSC ${WEB_DIR}/node_modules/typescript/bin/tsc)
if(NOT EXISTS ${TSC})
  message(FATAL_ERROR "TypeScript is missing: run scripts/bootstrap (or make build) first")
endif()

file(GLOB_RECURSE TS_SOURCES CONFIGURE_DEPENDS ${WEB_DIR}/src/*.ts)
# The page's typed API is written from the engine's declarations (not kept in git); the page compiles against it.
set(API_TS ${WEB_DIR}/src/core/api.ts)
list(REMOVE_ITEM TS_SOURCES ${API_TS})
# The file is rewritten only when it changes; the stamp records that it is current for this engine.
add_custom_command(
  OUTPUT ${WEB_OUT}/api.stamp
  BYPRODUCTS ${API_TS}
  COMMAND $<TARGET_FILE:arvelo-engine> --api-ts ${API_TS}
  COMMAND ${CMAKE_COMMAND} -E touch ${WEB_OUT}/api.stamp
  DEPENDS arvelo-engine
  COMMENT "Writing the page's engine API"
  VERBATIM)
set(JS_OUTPUTS ${WEB_OUT}/js/core/api.js)
list(APPEND WEB_ASSETS_API "/js/core/api.js=${WEB_OUT}/js/core/api.js")
# The page names the version in its file links (so an update is never served from an old cache).
configure_file(${WEB_DIR}/index.html ${WEB_OUT}/index.html @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/version.js.in ${WEB_OUT}/js/version.js @ONLY)
set(WEB_ASSETS "/index.html=${WEB_OUT}/index.html" "/styles.css=${WEB_DIR}/styles.css" "/js/version.js=${WEB_OUT}/js/version.js"
  ${WEB_ASSETS_API})
# Browsers ask for /favicon.ico on every load when the page names no icon.
list(APPEND WEB_ASSETS "/favicon.ico=${CMAKE_SOURCE_DIR}/icons/icon.ico")
foreach(source IN LISTS TS_SOURCES)
  if(source MATCHES "\\.d\\.ts$")
    continue()
  endif()
  file(RELATIVE_PATH rel ${WEB_DIR}/src ${source})
  string(REGEX REPLACE "\\.ts$" ".js" rel "${rel}")
  list(APPEND JS_OUTPUTS ${WEB_OUT}/js/${rel})
  list(APPEND WEB_ASSETS "/js/${rel}=${WEB_OUT}/js/${rel}")
endforeach()

# lit-html ships as ES modules; they are served next to the page's own under js/vendor.
set(LIT_DIR ${WEB_DIR}/node_modules/lit-html)
file(GLOB LIT_SOURCES RELATIVE ${LIT_DIR} ${LIT_DIR}/*.js ${LIT_DIR}/directives/*.js)
set(LIT_OUTPUTS)
foreach(rel IN LISTS LIT_SOURCES)
  set(out ${WEB_OUT}/js/vendor/lit-html/${rel})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${LIT_DIR}/${rel} ${out}
    DEPENDS ${LIT_DIR}/${rel} VERBATIM)
  list(APPEND LIT_OUTPUTS ${out})
  list(APPEND WEB_ASSETS "/js/vendor/lit-html/${rel}=${out}")
endforeach()
list(APPEND WEB_ASSETS "/js/vendor/lit-html/LICENSE.txt=${LIT_DIR}/LICENSE")

# The spreadsheet writer and its zip library, as one module loaded on the first export.
set(XLSX_WRITER ${WEB_OUT}/js/vendor/write-excel-file.js)
add_custom_command(
  OUTPUT ${XLSX_WRITER}
  COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/tools/bundle_vendor.mjs ${WEB_DIR} ${WEB_DIR}/vendor/write-excel-file.js ${XLSX_WRITER}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/bundle_vendor.mjs ${CMAKE_SOURCE_DIR}/tools/esbuild.mjs ${WEB_DIR}/vendor/write-excel-file.js ${WEB_DIR}/package-lock.json
  COMMENT "Bundling the spreadsheet writer"
  VERBATIM)
list(APPEND WEB_ASSETS "/js/vendor/write-excel-file.js=${XLSX_WRITER}")

# tsc compiles each source to a module (the unit tests and benchmarks load them one by one); the page loads
# them as one bundle (tools/bundle_page.mjs), which takes lit-html in too.
set(PAGE_BUNDLE ${WEB_OUT}/js/main.bundle.js)
add_custom_command(
  OUTPUT ${WEB_OUT}/tsc.stamp
  BYPRODUCTS ${JS_OUTPUTS} ${PAGE_BUNDLE}
  COMMAND ${NODE} ${TSC} -p ${WEB_DIR}/tsconfig.json --outDir ${WEB_OUT}/js
  COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/tools/bundle_page.mjs ${WEB_DIR} ${WEB_OUT}/js/main.js ${PAGE_BUNDLE}
  COMMAND ${CMAKE_COMMAND} -E touch ${WEB_OUT}/tsc.stamp
  DEPENDS ${TS_SOURCES} ${WEB_OUT}/api.stamp ${WEB_DIR}/tsconfig.json ${CMAKE_SOURCE_DIR}/tools/bundle_page.mjs ${CMAKE_SOURCE_DIR}/tools/esbuild.mjs ${LIT_OUTPUTS}
  WORKING_DIRECTORY ${WEB_DIR}
  COMMENT "Compiling the page (tsc, bundle)"
  VERBATIM)
list(APPEND WEB_ASSETS "/js/main.bundle.js=${PAGE_BUNDLE}")

# The core once more, as WebAssembly, in its own incremental build folder. It runs only when a source it
# compiles has changed, so a build without changes does not touch it.
find_program(EMCMAKE emcmake REQUIRED)
set(EMSCRIPTEN_ENV NODE_PATH=/usr/share/nodejs)
set(WASM_DIR ${CMAKE_BINARY_DIR}/wasm)
file(GLOB_RECURSE WASM_INPUTS CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/core/src/*.cpp ${CMAKE_SOURCE_DIR}/core/src/*.hpp ${CMAKE_SOURCE_DIR}/core/include/*.hpp
  ${CMAKE_SOURCE_DIR}/bindings/*.cpp ${CMAKE_SOURCE_DIR}/bindings/*.hpp ${CMAKE_SOURCE_DIR}/core/CMakeLists.txt)
list(FILTER WASM_INPUTS EXCLUDE REGEX "/bindings/cli/")
list(APPEND WASM_INPUTS ${GENERATED_INCLUDE}/arvelo/version.hpp)
add_custom_command(
  OUTPUT ${WASM_DIR}/CMakeCache.txt
  COMMAND ${CMAKE_COMMAND} -E env ${EMSCRIPTEN_ENV}
    ${EMCMAKE} ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR}/bindings/wasm -B ${WASM_DIR} -DCMAKE_BUILD_TYPE=Release
    -DARVELO_ROOT=${CMAKE_SOURCE_DIR} -DARVELO_GENERATED_INCLUDE=${GENERATED_INCLUDE}
    -DNLOHMANN_INCLUDE_DIR=${NLOHMANN_INCLUDE_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/bindings/wasm/CMakeLists.txt
  COMMENT "Configuring the WebAssembly engine")
add_custom_command(
  OUTPUT ${WASM_DIR}/engine.stamp
  BYPRODUCTS ${WASM_DIR}/engine.js ${WASM_DIR}/engine.wasm
  COMMAND ${CMAKE_COMMAND} -E env ${EMSCRIPTEN_ENV} ${CMAKE_COMMAND} --build ${WASM_DIR} -j2
  COMMAND ${CMAKE_COMMAND} -E touch ${WASM_DIR}/engine.stamp
  DEPENDS ${WASM_DIR}/CMakeCache.txt ${WASM_INPUTS}
  COMMENT "Building the WebAssembly engine"
  USES_TERMINAL)

add_custom_command(
  OUTPUT ${WEB_OUT}/engine.js ${WEB_OUT}/engine.wasm
  COMMAND ${CMAKE_COMMAND} -E copy ${WASM_DIR}/engine.js ${WEB_OUT}/engine.js
  COMMAND ${CMAKE_COMMAND} -E copy ${WASM_DIR}/engine.wasm ${WEB_OUT}/engine.wasm
  DEPENDS ${WASM_DIR}/engine.stamp
  VERBATIM)
list(APPEND WEB_ASSETS "/engine.js=${WEB_OUT}/engine.js" "/engine.wasm=${WEB_OUT}/engine.wasm")

# The licence files, from the components this build really uses: the Debian packages behind the linked
# libraries, the compiled-in libraries and the page's npm packages. The dpkg database is an input because an
# upgrade changes the packages and versions listed.
set(LICENSE_TOOL ${CMAKE_SOURCE_DIR}/tools/third_party_licenses.mjs)
set(LICENSE_OUTPUTS ${WEB_OUT}/third-party-licenses.json ${WEB_OUT}/third-party-license-summary.json
  ${WEB_OUT}/THIRD_PARTY_LICENSES.txt)
set(LICENSE_INPUTS ${LICENSE_TOOL} ${WEB_DIR}/package.json ${WEB_DIR}/package-lock.json)
if(EXISTS /var/lib/dpkg/status)
  list(APPEND LICENSE_INPUTS /var/lib/dpkg/status)
endif()
add_custom_command(
  OUTPUT ${LICENSE_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG=${PKG_CONFIG_EXECUTABLE} CC=${CMAKE_C_COMPILER}
    ${NODE} ${LICENSE_TOOL} ${WEB_OUT}
  DEPENDS ${LICENSE_INPUTS}
  COMMENT "Collecting the third-party licences"
  VERBATIM)
list(APPEND WEB_ASSETS "/third-party-licenses.json=${WEB_OUT}/third-party-licenses.json"
  "/third-party-license-summary.json=${WEB_OUT}/third-party-license-summary.json"
  "/THIRD_PARTY_LICENSES.txt=${WEB_OUT}/THIRD_PARTY_LICENSES.txt")

add_custom_target(web_build DEPENDS ${WEB_OUT}/tsc.stamp ${WEB_OUT}/engine.js ${WEB_OUT}/engine.wasm ${LIT_OUTPUTS}
  ${XLSX_WRITER}
  ${LICENSE_OUTPUTS})
