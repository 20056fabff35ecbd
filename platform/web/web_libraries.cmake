# EM_ASM's arguments are named $0, $1, ...
add_compile_options(-Wno-dollar-in-identifier-extension)

# The libraries of the browser build, as the targets the native build gets from pkg-config:
# static archives in the prefix that tools/build_web.sh fills (MARBLETON_WEB_DEPS).
set(MARBLETON_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
  "Where tools/build_web.sh installed the web libraries")
# Same origin as the page: the service hosts the game beside its API.
set(QL_API_BASE "/quillory/api/v1" CACHE STRING "Quillory service base URL")
set(QL_EXTRA_CA_FILE "" CACHE STRING "Unused on the web: the browser decides whom to trust")

function(web_library name)
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  set(archives)
  foreach(lib IN LISTS ARGN)
    set(archive "${MARBLETON_WEB_DEPS}/lib/lib${lib}.a")
    if(NOT EXISTS "${archive}")
      message(FATAL_ERROR "${archive} is missing: run tools/build_web.sh")
    endif()
    list(APPEND archives "${archive}")
  endforeach()
  target_include_directories(PkgConfig::${name} SYSTEM INTERFACE
    "${MARBLETON_WEB_DEPS}/include" "${MARBLETON_WEB_DEPS}/include/SDL2")
  target_link_libraries(PkgConfig::${name} INTERFACE ${archives})
endfunction()

web_library(SDL2 SDL2)
web_library(SDL2_IMAGE SDL2_image png16 jpeg webp z)
web_library(SDL2_TTF SDL2_ttf freetype z)
web_library(LIBZIP zip z)
web_library(TURBOJPEG turbojpeg)
web_library(LIBWEBP webp)
target_link_libraries(PkgConfig::SDL2_IMAGE INTERFACE PkgConfig::SDL2)
target_link_libraries(PkgConfig::SDL2_TTF INTERFACE PkgConfig::SDL2)
# WebGL 2 is OpenGL ES 3.0: emscripten brings the headers and the library.
add_library(PkgConfig::GLESV2 INTERFACE IMPORTED GLOBAL)
target_link_options(PkgConfig::GLESV2 INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

# nlohmann-json and glm are header-only: Debian's own headers serve, without the host's
# include folder, which holds the host's C library.
set(WEB_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${WEB_HOST_HEADERS}")
foreach(dir nlohmann glm)
  if(NOT EXISTS "${WEB_HOST_HEADERS}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${WEB_HOST_HEADERS}/${dir}" SYMBOLIC)
  endif()
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${WEB_HOST_HEADERS}")
add_library(glm::glm INTERFACE IMPORTED GLOBAL)
target_include_directories(glm::glm SYSTEM INTERFACE "${WEB_HOST_HEADERS}")
