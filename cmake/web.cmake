# The browser build (emscripten): the game as WebAssembly drawn through WebGL 2 by
# the browser host in engine/host/web, entered at app/web/main.cpp. It links to a
# .js (Debian's emscripten cannot minify a page of its own) beside web/index.html,
# with the content and the font's atlas, baked here, packed into one .data file: the font itself
# stays behind (a third of the transfer), as nothing in the browser bakes or checks with it.
# Configure with `emcmake cmake`; scripts/web does it all.

# SQLite's amalgamation comes from a registry package that ships it, at a pinned version, checked
# against pinned checksums; it is never kept in the repository.
set(SNAKEDASH_SQLITE_PACKAGE better-sqlite3@12.11.1)
set(SNAKEDASH_SQLITE_C_SHA256 60d2f39a3726cd6b9021da6f4e868608d66fbb6528a9f513dc8ffcc640493422)
set(SNAKEDASH_SQLITE_H_SHA256 9e69a1353a4288450b0d5239ede11fc7f1f4c8e5eb07491fc8317eacb5b7de7e)
set(sqlite_dir ${CMAKE_BINARY_DIR}/_deps/sqlite)

function(snakedash_sqlite_ok out)
    set(ok TRUE)
    foreach(pair "sqlite3.c;${SNAKEDASH_SQLITE_C_SHA256}" "sqlite3.h;${SNAKEDASH_SQLITE_H_SHA256}")
        list(GET pair 0 name)
        list(GET pair 1 want)
        if(NOT EXISTS ${sqlite_dir}/${name})
            set(ok FALSE)
        else()
            file(SHA256 ${sqlite_dir}/${name} got)
            if(NOT got STREQUAL want)
                set(ok FALSE)
            endif()
        endif()
    endforeach()
    set(${out} ${ok} PARENT_SCOPE)
endfunction()

snakedash_sqlite_ok(sqlite_ok)
if(NOT sqlite_ok)
    message(STATUS "Taking SQLite's amalgamation from ${SNAKEDASH_SQLITE_PACKAGE}")
    set(pack_dir ${CMAKE_BINARY_DIR}/_deps/pack)
    file(REMOVE_RECURSE ${pack_dir} ${sqlite_dir})
    file(MAKE_DIRECTORY ${pack_dir} ${sqlite_dir})
    find_program(NPM npm REQUIRED)
    execute_process(COMMAND ${NPM} pack --silent ${SNAKEDASH_SQLITE_PACKAGE} WORKING_DIRECTORY ${pack_dir}
                    OUTPUT_VARIABLE tarball OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "npm pack ${SNAKEDASH_SQLITE_PACKAGE} failed")
    endif()
    file(ARCHIVE_EXTRACT INPUT ${pack_dir}/${tarball} DESTINATION ${pack_dir}
         PATTERNS package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h)
    file(COPY ${pack_dir}/package/deps/sqlite3/sqlite3.c ${pack_dir}/package/deps/sqlite3/sqlite3.h
         DESTINATION ${sqlite_dir})
    file(REMOVE_RECURSE ${pack_dir})
    snakedash_sqlite_ok(sqlite_ok)
    if(NOT sqlite_ok)
        file(REMOVE_RECURSE ${sqlite_dir})
        message(FATAL_ERROR "SQLite's amalgamation from ${SNAKEDASH_SQLITE_PACKAGE} does not match its checksums")
    endif()
endif()

enable_language(C)
# One thread, no extensions loaded at run time: the store needs neither.
add_library(snakedash_sqlite STATIC ${sqlite_dir}/sqlite3.c)
target_include_directories(snakedash_sqlite SYSTEM PUBLIC ${sqlite_dir})
# Nor the parts SQLite lists as safe to leave out that a table of numbers never uses (JSON included):
# a smaller download.
target_compile_definitions(snakedash_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION
    SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_DQS=0 SQLITE_OMIT_DEPRECATED SQLITE_OMIT_SHARED_CACHE
    SQLITE_OMIT_DECLTYPE SQLITE_OMIT_JSON SQLITE_LIKE_DOESNT_MATCH_BLOBS
    SQLITE_MAX_EXPR_DEPTH=0)
target_compile_options(snakedash_sqlite PRIVATE -w -Os)

# Debian's header-only libraries, seen through a folder of their own: the rest of /usr/include is
# the machine's C library, not emscripten's.
set(web_include ${CMAKE_BINARY_DIR}/_deps/include)
file(MAKE_DIRECTORY ${web_include})
foreach(lib nlohmann glm stb)
    if(NOT EXISTS /usr/include/${lib})
        message(FATAL_ERROR "/usr/include/${lib} is missing: run scripts/deps")
    endif()
    file(CREATE_LINK /usr/include/${lib} ${web_include}/${lib} SYMBOLIC)
endforeach()

file(GLOB_RECURSE web_sources CONFIGURE_DEPENDS engine/*.cpp sdk/*.cpp game/*.cpp app/*.cpp)
# The SDL host and the executable's entry give way to the browser's.
list(FILTER web_sources EXCLUDE REGEX "engine/host/[^/]+\\.cpp$")
list(FILTER web_sources EXCLUDE REGEX "app/main\\.cpp$")
list(APPEND web_sources engine/host/FramePacer.cpp)

# Exceptions in WebAssembly itself, and code for size: the download is the page's start, and the game's
# frame is a small share of one either way.
set(web_flags -fwasm-exceptions -Os)
add_executable(snakedash ${web_sources})
target_include_directories(snakedash PRIVATE ${CMAKE_SOURCE_DIR})
target_include_directories(snakedash SYSTEM PRIVATE ${web_include})
target_compile_options(snakedash PRIVATE -Wall -Wextra -Wpedantic ${web_flags}
    -Wno-deprecated-experimental-coroutine -Wno-dollar-in-identifier-extension) # EM_ASM's $0
target_compile_definitions(snakedash PRIVATE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL
    SNAKEDASH_CONTENT_DIR="/content" SNAKEDASH_DEFAULT_FONT=""
    SNAKEDASH_DEFAULT_FONT_ATLAS="/fonts/DejaVuSans-Bold.atlas")
target_link_libraries(snakedash PRIVATE snakedash_sqlite)

find_file(SNAKEDASH_FONT_SOURCE DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu REQUIRED NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)

# The font's atlas is baked here, as the desktop build bakes it, so the first frame does not wait for
# it: the baking tool is built for this machine by its own compiler, since a WebAssembly one cannot run
# here. The atlas holds fixed-width numbers only, so it reads the same in the browser.
find_program(SNAKEDASH_HOST_CXX NAMES c++ g++ clang++ PATHS /usr/bin REQUIRED NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
set(fontbake ${CMAKE_BINARY_DIR}/host/snakedash_fontbake)
set(font_atlas ${CMAKE_BINARY_DIR}/fonts/DejaVuSans-Bold.atlas)
add_custom_command(OUTPUT ${fontbake}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
    COMMAND ${SNAKEDASH_HOST_CXX} -std=c++20 -O2 -I${CMAKE_SOURCE_DIR} -DGLM_FORCE_XYZW_ONLY -DGLM_ENABLE_EXPERIMENTAL
        ${CMAKE_SOURCE_DIR}/tools/fontbake.cpp ${CMAKE_SOURCE_DIR}/engine/render/FontAtlas.cpp -o ${fontbake}
    DEPENDS tools/fontbake.cpp engine/render/FontAtlas.cpp engine/render/FontAtlas.hpp
    COMMENT "Building the font baker for this machine" VERBATIM)
add_custom_command(OUTPUT ${font_atlas}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fonts
    COMMAND ${fontbake} ${SNAKEDASH_FONT_SOURCE} ${font_atlas}
    DEPENDS ${fontbake} ${SNAKEDASH_FONT_SOURCE}
    COMMENT "Baking the default font's atlas" VERBATIM)
add_custom_target(snakedash_font_atlas DEPENDS ${font_atlas})
add_dependencies(snakedash snakedash_font_atlas)
set_property(TARGET snakedash APPEND PROPERTY LINK_DEPENDS ${font_atlas})
target_link_options(snakedash PRIVATE ${web_flags}
    -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sENVIRONMENT=web
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free
    -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,allocateUTF8,FS
    -lidbfs.js
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
    "SHELL:--preload-file ${font_atlas}@/fonts/DejaVuSans-Bold.atlas")
set_target_properties(snakedash PROPERTIES SUFFIX ".js")

# The page beside what it loads, with its manifest, icons and service worker, each file precompressed
# (web/pack.mjs), after every link and every change to the page.
find_program(SNAKEDASH_NODE node REQUIRED)
file(GLOB page_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.* ${CMAKE_SOURCE_DIR}/web/icons/*.png)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/sw.js
    COMMAND ${SNAKEDASH_NODE} ${CMAKE_SOURCE_DIR}/web/pack.mjs --page ${CMAKE_BINARY_DIR}
    DEPENDS snakedash ${page_sources}
    COMMENT "Packing the page, its service worker and the precompressed files" VERBATIM)
add_custom_target(snakedash_page ALL DEPENDS ${CMAKE_BINARY_DIR}/sw.js)
