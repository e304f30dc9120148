# The three type families come from their npm packages; tools/fetch-fonts.sh unpacks them
# into TAVRINE_FONTS_DIR. Font files are never committed.
set(TAVRINE_FONTS_DIR "${PROJECT_SOURCE_DIR}/.deps/fonts" CACHE PATH "Folder with the fetched TTF files")
set(TAVRINE_FONT_FILES)
foreach(_family PublicSans Archivo JetBrainsMono)
    foreach(_weight 400Regular 500Medium 600SemiBold 700Bold)
        set(_file "${TAVRINE_FONTS_DIR}/${_family}_${_weight}.ttf")
        if(NOT EXISTS "${_file}")
            message(FATAL_ERROR "Missing ${_file}: run tools/fetch-fonts.sh first")
        endif()
        list(APPEND TAVRINE_FONT_FILES "${_file}")
    endforeach()
endforeach()
# Their licences (SIL Open Font License), which the packages ship with the fonts.
file(GLOB TAVRINE_FONT_LICENSES "${TAVRINE_FONTS_DIR}/licenses/*-OFL.txt")
