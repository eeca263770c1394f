# Turns the UI font into a C++ byte array at build time, so the game reads no font file at run
# time. Included by platform/CMakeLists.txt; with -P it is the generator step itself.
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${INPUT}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR byteCount "${hexLength} / 2")
  # Sixteen bytes a line keeps the generated file readable in a diff tool.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REPEAT "0x..," 16 line)
  string(REGEX REPLACE "(${line})" "\\1\n" bytes "${bytes}")
  file(WRITE "${OUTPUT}"
       "// Generated from ${INPUT} by platform/ui/embed_font.cmake; do not edit.\n"
       "#include <cstddef>\n#include <cstdint>\n\nnamespace ink {\n\n"
       "extern const uint8_t kUiFontData[];\nextern const size_t kUiFontSize;\n\n"
       "alignas(4) const uint8_t kUiFontData[] = {\n${bytes}\n};\n"
       "const size_t kUiFontSize = ${byteCount};\n\n}  // namespace ink\n")
  return()
endif()

find_file(INK_UI_FONT_FILE DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu
          DOC "DejaVu Sans Bold (package fonts-dejavu-core)" REQUIRED)
# Only the glyphs the UI bakes (printable ASCII, Font::kFirstChar .. kFirstChar + kCharCount)
# and their kerning: a few percent of the whole font. Hinting goes too; the baker ignores it.
find_program(INK_PYFTSUBSET pyftsubset DOC "the font subsetter (package fonttools)" REQUIRED)
set(INK_UI_FONT_SUBSET ${CMAKE_CURRENT_BINARY_DIR}/ui_font_subset.ttf)
add_custom_command(
  OUTPUT ${INK_UI_FONT_SUBSET}
  COMMAND ${INK_PYFTSUBSET} ${INK_UI_FONT_FILE} --unicodes=U+0020-007E --no-hinting
          --layout-features=kern --legacy-kern --name-IDs= --drop-tables+=FFTM
          --output-file=${INK_UI_FONT_SUBSET}
  DEPENDS ${INK_UI_FONT_FILE} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Subsetting the UI font"
  VERBATIM)
set(INK_UI_FONT_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/ui_font_data.cpp)
add_custom_command(
  OUTPUT ${INK_UI_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${INK_UI_FONT_SUBSET} -DOUTPUT=${INK_UI_FONT_SOURCE} -P
          ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${INK_UI_FONT_SUBSET} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Embedding the UI font"
  VERBATIM)
