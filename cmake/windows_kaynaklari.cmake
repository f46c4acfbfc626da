# The Windows resources of the launcher's executables: the icon group 32512
# made from icons/ at build time, the application manifest (asInvoker, common
# controls 6, UTF-8 as the ANSI code page) and the version information from
# project(), compiled by the toolchain's windres as CMake's RC language.
#
#   norel_windows_kaynaklari(hedef [ACIKLAMA "FileDescription"])
#
# ACIKLAMA defaults to the product name. The subsystem is the target's own
# business: a window program sets WIN32_EXECUTABLE, a console one does not.
enable_language(RC)
# ImageMagick (scripts/kur.sh installs it) writes the sizes under 256 as
# 32-bit bitmaps; simge_yap.py puts the 256 pixel one in as its PNG, as the
# shell expects (some ImageMagick builds write that one as a bitmap too).
find_program(NOREL_CONVERT convert REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(NOREL_KAYNAK_SABLONLARI ${CMAKE_CURRENT_LIST_DIR}/../src/platform/windows/kaynak CACHE INTERNAL "")
set(NOREL_SIMGE_BOYUTLARI 16 24 32 48 64 256 CACHE INTERNAL "icon sizes of the icon group")

function(norel_windows_kaynaklari hedef)
  cmake_parse_arguments(PARSE_ARGV 1 K "" "ACIKLAMA" "")
  if(NOT K_ACIKLAMA)
    set(K_ACIKLAMA "Norel Vivoze")
  endif()

  # One icon file for every executable, made once per build folder.
  set(simge ${CMAKE_BINARY_DIR}/kaynak/norel.ico)
  if(NOT TARGET norel_simge)
    set(resimler)
    foreach(boyut IN LISTS NOREL_SIMGE_BOYUTLARI)
      list(APPEND resimler ${PROJECT_SOURCE_DIR}/icons/icon_${boyut}x${boyut}.png)
    endforeach()
    add_custom_command(
      OUTPUT ${simge}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/kaynak
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/simge_yap.py ${NOREL_CONVERT} ${simge} ${resimler}
      DEPENDS ${resimler} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/simge_yap.py
      COMMENT "Uygulama simgesi (icons/ → norel.ico)"
      VERBATIM)
    add_custom_target(norel_simge DEPENDS ${simge})
  endif()

  get_target_property(ad ${hedef} OUTPUT_NAME)
  if(NOT ad)
    set(ad ${hedef})
  endif()
  set(NOREL_KAYNAK_AD ${ad})
  set(NOREL_KAYNAK_ACIKLAMA ${K_ACIKLAMA})
  set(NOREL_KAYNAK_SIMGE ${simge})
  set(NOREL_KAYNAK_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${ad}.manifest)
  configure_file(${NOREL_KAYNAK_SABLONLARI}/uygulama.manifest.in ${NOREL_KAYNAK_MANIFEST} @ONLY)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${ad}.rc)
  configure_file(${NOREL_KAYNAK_SABLONLARI}/uygulama.rc.in ${rc} @ONLY)

  # The description stays with the target, for the test that reads it back.
  set_target_properties(${hedef} PROPERTIES NOREL_ACIKLAMA "${K_ACIKLAMA}")
  target_sources(${hedef} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${simge};${NOREL_KAYNAK_MANIFEST}")
  add_dependencies(${hedef} norel_simge)
endfunction()
