# Writes a text file into C++ source as a byte array, so the executable
# carries it byte for byte. Run as
#   cmake -DGIRDI=<file> -DCIKTI=<file.cpp> -DISLEV=<qualified function> -DBASLIK=<header> -P metin_gom.cmake
# The function returns the text as a std::string_view.
foreach(gerekli GIRDI CIKTI ISLEV BASLIK)
  if(NOT DEFINED ${gerekli})
    message(FATAL_ERROR "metin_gom.cmake: ${gerekli} eksik")
  endif()
endforeach()
file(READ ${GIRDI} onaltilik HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," baytlar "${onaltilik}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n"
       baytlar "${baytlar}")
string(REGEX MATCH "^(.*)::([^:]+)$" _ ${ISLEV})
set(ad_alani ${CMAKE_MATCH_1})
set(islev ${CMAKE_MATCH_2})
file(WRITE ${CIKTI}.yeni
  "// Generated from ${GIRDI}; do not edit.\n"
  "#include \"${BASLIK}\"\n\n"
  "namespace ${ad_alani} {\nnamespace {\n\nconstexpr unsigned char metin[] = {\n${baytlar}0};\n\n}  // namespace\n\n"
  "std::string_view ${islev}() { return {reinterpret_cast<const char*>(metin), sizeof metin - 1}; }\n\n}  // namespace ${ad_alani}\n")
# Only a changed text touches the output, so nothing rebuilds without need.
file(COPY_FILE ${CIKTI}.yeni ${CIKTI} ONLY_IF_DIFFERENT)
file(REMOVE ${CIKTI}.yeni)
