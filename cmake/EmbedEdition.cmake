# Turns an edition's carried tables into a C++ source file at configure time.
# The folder holds tables.txt (the carried rows, CR line ends, closed by byte 26),
# pairs.bin (the 396 bytes of the pair table's three strings) and counts.txt
# (the three row counts: keywords, geo rows, name prefixes), and date.txt if it is there.
function(kvmr_bytes_to_array file out_var)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hex_len)
  math(EXPR n "${hex_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
  set(${out_var} "${body}" PARENT_SCOPE)
  set(${out_var}_SIZE ${n} PARENT_SCOPE)
endfunction()

function(kvmr_embed_edition dir out)
  foreach(f tables.txt pairs.bin counts.txt)
    if(NOT EXISTS "${dir}/${f}")
      message(FATAL_ERROR "Edition data folder ${dir} has no ${f}")
    endif()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${dir}/tables.txt" "${dir}/pairs.bin" "${dir}/counts.txt")
  kvmr_bytes_to_array("${dir}/tables.txt" TABLES)
  kvmr_bytes_to_array("${dir}/pairs.bin" PAIRS)
  file(READ "${dir}/counts.txt" counts)
  string(REGEX MATCHALL "[0-9]+" counts "${counts}")
  list(LENGTH counts ncounts)
  if(NOT ncounts EQUAL 3)
    message(FATAL_ERROR "${dir}/counts.txt must hold three row counts")
  endif()
  list(GET counts 0 KW)
  list(GET counts 1 GEO)
  list(GET counts 2 NP)
  # date.txt, the day the edition was made; an edition without one has the first edition's.
  set(MADE "")
  if(EXISTS "${dir}/date.txt")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${dir}/date.txt")
    file(STRINGS "${dir}/date.txt" MADE LIMIT_COUNT 1 REGEX "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
    if(NOT MADE)
      message(FATAL_ERROR "${dir}/date.txt must hold the date the edition was made, YYYY-MM-DD")
    endif()
  endif()
  file(WRITE "${out}.tmp"
"// Generated from ${dir}; do not edit.
#include \"store/carried_edition.hpp\"
namespace kvmr {
namespace {
const unsigned char kTables[] = {${TABLES} 0};
const unsigned char kPairs[] = {${PAIRS} 0};
}  // namespace
const CarriedEdition& embeddedEdition() {
  static const CarriedEdition edition{
      std::string_view(reinterpret_cast<const char*>(kTables), ${TABLES_SIZE}),
      std::string_view(reinterpret_cast<const char*>(kPairs), ${PAIRS_SIZE}),
      ${KW}, ${GEO}, ${NP}, \"${MADE}\"};
  return edition;
}
}  // namespace kvmr
")
  file(COPY_FILE "${out}.tmp" "${out}" ONLY_IF_DIFFERENT)
endfunction()
