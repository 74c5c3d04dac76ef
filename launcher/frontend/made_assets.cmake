# Page files that the build makes: nothing here is kept in the repository but the drawings and
# the scripts that make them. Every output lands in VANTOREL_FRONTEND_DIR and is listed in
# VANTOREL_FRONTEND_FILES.
find_program(NODE_PROGRAM node REQUIRED)
find_program(SOX_PROGRAM sox REQUIRED)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
# ImageMagick's own name first: a machine may carry another program called convert.
find_program(MAGICK_CONVERT NAMES convert-im6.q16 convert HINTS /usr/bin REQUIRED)
set(node_modules ${PROJECT_SOURCE_DIR}/node_modules)
set(frontend_tools ${CMAKE_CURRENT_SOURCE_DIR}/tools)

function(frontend_made outputs)
  cmake_parse_arguments(MADE "" "" "COMMAND;DEPENDS" ${ARGN})
  list(TRANSFORM outputs PREPEND ${VANTOREL_FRONTEND_DIR}/ OUTPUT_VARIABLE paths)
  add_custom_command(OUTPUT ${paths}
    COMMAND ${MADE_COMMAND}
    DEPENDS ${MADE_DEPENDS}
    WORKING_DIRECTORY ${VANTOREL_FRONTEND_DIR}
    VERBATIM)
  set(VANTOREL_FRONTEND_FILES ${VANTOREL_FRONTEND_FILES} ${outputs} PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${VANTOREL_FRONTEND_DIR}/renderer ${VANTOREL_FRONTEND_DIR}/assets/fonts
  ${VANTOREL_FRONTEND_DIR}/assets/sfx ${VANTOREL_FRONTEND_DIR}/assets/projects)

# The icon table from the icon packages.
frontend_made(renderer/icons.js
  COMMAND ${NODE_PROGRAM} ${frontend_tools}/make_icons.mjs ${node_modules} renderer/icons.js
  DEPENDS ${frontend_tools}/make_icons.mjs ${PROJECT_SOURCE_DIR}/package-lock.json)

# Body text in Manrope (Debian's fonts-manrope) and display text in Unbounded (npm).
set(manrope_dir /usr/share/fonts/truetype/manrope)
set(fonts)
foreach(weight Regular Medium SemiBold Bold)
  string(TOLOWER ${weight} name)
  frontend_made(assets/fonts/manrope-${name}.ttf
    COMMAND ${CMAKE_COMMAND} -E copy ${manrope_dir}/Manrope-${weight}.ttf assets/fonts/manrope-${name}.ttf
    DEPENDS ${manrope_dir}/Manrope-${weight}.ttf)
endforeach()
foreach(script latin cyrillic)
  set(source ${node_modules}/@fontsource/unbounded/files/unbounded-${script}-700-normal.woff2)
  frontend_made(assets/fonts/unbounded-${script}-700.woff2
    COMMAND ${CMAKE_COMMAND} -E copy ${source} assets/fonts/unbounded-${script}-700.woff2
    DEPENDS ${source})
endforeach()

# The seven interface sounds, synthesised.
set(sounds click hover switch play success error done)
list(TRANSFORM sounds PREPEND assets/sfx/ OUTPUT_VARIABLE sound_files)
list(TRANSFORM sound_files APPEND .wav)
frontend_made("${sound_files}"
  COMMAND bash ${frontend_tools}/make_sounds.sh ${SOX_PROGRAM} assets/sfx
  DEPENDS ${frontend_tools}/make_sounds.sh)

# Pictures rendered from our drawings; the logo is the launcher's own icon drawing.
set(pictures vantorel_v.png vantorel_v_1024.png vantorel_logo_hi.png cyber_hero.jpg
  vantorel_art.jpg vplus.png game.ico avatar.png)
list(TRANSFORM pictures PREPEND assets/projects/ OUTPUT_VARIABLE picture_files)
file(GLOB drawings CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/art/*.svg)
frontend_made("${picture_files}"
  COMMAND bash ${frontend_tools}/make_pictures.sh ${RSVG_CONVERT} ${MAGICK_CONVERT}
    ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/launcher/app/icon.svg assets/projects
  DEPENDS ${frontend_tools}/make_pictures.sh ${drawings} ${CMAKE_CURRENT_SOURCE_DIR}/assets/projects/vantorel_v.svg ${PROJECT_SOURCE_DIR}/launcher/app/icon.svg)
