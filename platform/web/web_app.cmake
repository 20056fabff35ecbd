# The game as a page: marbleton.js + marbleton.wasm + marbleton.data (the shipped packs and the
# UI fonts, subset to what the game's texts use), with the page's own files beside them.
# tools/build_web.sh then gives the three hashed names and writes the service worker's list.
set(MARBLETON_WEB_FONTS "" CACHE STRING
  "The subset fonts, as FILE@/path/in/the/page/file/system pairs (tools/build_web.sh makes them)")

add_executable(marbleton scripts/app_main_web.cpp)
target_link_libraries(marbleton PRIVATE marbleton_game)
set_target_properties(marbleton PROPERTIES SUFFIX ".js")

set(web_dir "${CMAKE_SOURCE_DIR}/platform/web")
# SHELL: keeps CMake from folding the repeated --preload-file flags into one.
set(preload "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/image_packs@/res/image_packs")
foreach(font IN LISTS MARBLETON_WEB_FONTS)
  list(APPEND preload "SHELL:--preload-file ${font}")
endforeach()
target_link_options(marbleton PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sENVIRONMENT=web -sMODULARIZE=0 -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  # What SDL's audio calls from its JavaScript (emscripten's own SDL port adds the same); in a
  # file, since CMake would escape the "$" of their names.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web_dir}/sdl_audio_functions.json"
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,stringToUTF8,lengthBytesUTF8
  ${preload})
# The page sides of the web variants, run before main().
foreach(script storage_pre vault_pre fetch_pre keyboard_pre gl_renderer_pre)
  target_link_options(marbleton PRIVATE "SHELL:--pre-js ${web_dir}/${script}.js")
  set_property(TARGET marbleton APPEND PROPERTY LINK_DEPENDS "${web_dir}/${script}.js")
endforeach()

# The home-screen icons, drawn from the vector icon by the game's own decoder (as the desktop
# icon is), run under node. The decoder draws an SVG at most at its declared size, so each side
# gets a copy that declares that size (over the same view box).
add_executable(render_icon ${CMAKE_SOURCE_DIR}/packaging/render_icon.cpp)
target_link_libraries(render_icon PRIVATE marbleton_platform_io)
set_target_properties(render_icon PROPERTIES SUFFIX ".js")
target_link_options(render_icon PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1)
set(icon_svg "${CMAKE_SOURCE_DIR}/packaging/io.github.marbleton.Marbleton.svg")
set(web_icons)
file(READ "${icon_svg}" icon_text)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${icon_svg}")
foreach(side 192 512)
  set(icon "${CMAKE_BINARY_DIR}/icons/icon-${side}.png")
  set(sized_svg "${CMAKE_BINARY_DIR}/icons/icon-${side}.svg")
  string(REGEX REPLACE "width=\"[0-9.]+\" height=\"[0-9.]+\"" "width=\"${side}\" height=\"${side}\""
    sized_text "${icon_text}")
  file(WRITE "${sized_svg}" "${sized_text}")
  add_custom_command(OUTPUT "${icon}"
    COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:render_icon> "${sized_svg}" "${icon}" ${side}
    DEPENDS render_icon "${sized_svg}"
    COMMENT "Drawing the ${side}x${side} icon")
  list(APPEND web_icons "${icon}")
endforeach()
add_custom_target(web_icons ALL DEPENDS ${web_icons})
