# The in-game pages staged as they land in the game folder (build/ui): the files of
# cyber/red4ext/plugins/VantorelMP/ui, the icon table made from the Phosphor package and the
# fonts from the fontsource packages, each with its licence. The made files also join the
# bundle's archive (VANTOREL_UI_MADE: "PATH=SOURCE" pairs for bundlezip's --file).
find_program(NODE_PROGRAM node REQUIRED)
set(VANTOREL_UI_DIR ${CMAKE_BINARY_DIR}/ui)
set(VANTOREL_UI_DIR ${VANTOREL_UI_DIR} PARENT_SCOPE)
set(ui_source ${CMAKE_CURRENT_SOURCE_DIR}/cyber/red4ext/plugins/VantorelMP/ui)
set(ui_in_game red4ext/plugins/VantorelMP/ui)
set(node_modules ${PROJECT_SOURCE_DIR}/node_modules)

set(ui_outputs)
file(GLOB_RECURSE ui_files CONFIGURE_DEPENDS RELATIVE ${ui_source} ${ui_source}/*)
foreach(file ${ui_files})
  add_custom_command(OUTPUT ${VANTOREL_UI_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${ui_source}/${file} ${VANTOREL_UI_DIR}/${file}
    DEPENDS ${ui_source}/${file}
    VERBATIM)
  list(APPEND ui_outputs ${VANTOREL_UI_DIR}/${file})
endforeach()

# Made files: relative path in the page folder -> the file it is copied from (or made by).
set(VANTOREL_UI_MADE)
function(ui_copy relative source)
  add_custom_command(OUTPUT ${VANTOREL_UI_DIR}/${relative}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${VANTOREL_UI_DIR}/${relative}
    DEPENDS ${source}
    VERBATIM)
  set(ui_outputs ${ui_outputs} ${VANTOREL_UI_DIR}/${relative} PARENT_SCOPE)
  set(VANTOREL_UI_MADE ${VANTOREL_UI_MADE} ${ui_in_game}/${relative}=${VANTOREL_UI_DIR}/${relative} PARENT_SCOPE)
endfunction()

set(icon_tools ${CMAKE_CURRENT_SOURCE_DIR}/ui_build)
add_custom_command(OUTPUT ${VANTOREL_UI_DIR}/shared/icons.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VANTOREL_UI_DIR}/shared
  COMMAND ${NODE_PROGRAM} ${icon_tools}/make_icons.mjs ${node_modules} ${VANTOREL_UI_DIR}/shared/icons.js
  DEPENDS ${icon_tools}/make_icons.mjs ${icon_tools}/icon_functions.js ${PROJECT_SOURCE_DIR}/package-lock.json
  VERBATIM)
list(APPEND ui_outputs ${VANTOREL_UI_DIR}/shared/icons.js)
list(APPEND VANTOREL_UI_MADE ${ui_in_game}/shared/icons.js=${VANTOREL_UI_DIR}/shared/icons.js)
ui_copy(shared/LICENSE-phosphor.txt ${node_modules}/@phosphor-icons/core/LICENSE)

set(fontsource ${node_modules}/@fontsource)
foreach(subset cyrillic cyrillic-ext latin latin-ext)
  ui_copy(fonts/onest-${subset}-400-normal.woff2 ${fontsource}/onest/files/onest-${subset}-400-normal.woff2)
endforeach()
foreach(weight 200 300 400 500 600 700)
  ui_copy(fonts/oswald-cyrillic-${weight}-normal.woff2 ${fontsource}/oswald/files/oswald-cyrillic-${weight}-normal.woff2)
endforeach()
foreach(weight 500 600 700)
  ui_copy(fonts/rajdhani-latin-${weight}-normal.woff2 ${fontsource}/rajdhani/files/rajdhani-latin-${weight}-normal.woff2)
endforeach()
foreach(family onest oswald rajdhani)
  ui_copy(fonts/LICENSE-${family}.txt ${fontsource}/${family}/LICENSE)
endforeach()

add_custom_target(bundle_ui ALL DEPENDS ${ui_outputs})
