# Turns the site's page, stylesheet and script (src/tool/site/assets/) into a C++ source file
# at configure time, so that kvmr-edition carries them and writes them as they are.
include("${CMAKE_CURRENT_LIST_DIR}/EmbedEdition.cmake")  # kvmr_bytes_to_array

function(kvmr_embed_site_assets dir out)
  set(arrays "")
  set(rows "")
  set(i 0)
  foreach(name index.html site.css site.js)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${dir}/${name}")
    kvmr_bytes_to_array("${dir}/${name}" BYTES)
    string(APPEND arrays "const unsigned char kAsset${i}[] = {${BYTES} 0};\n")
    string(APPEND rows "      {\"${name}\", std::string_view(reinterpret_cast<const char*>(kAsset${i}), ${BYTES_SIZE})},\n")
    math(EXPR i "${i} + 1")
  endforeach()
  file(WRITE "${out}.tmp"
"// Generated from ${dir}; do not edit.
#include \"tool/site/site_assets.hpp\"
namespace kvmr::tool {
namespace {
${arrays}}  // namespace
const std::vector<SiteAsset>& siteAssets() {
  static const std::vector<SiteAsset> assets{
${rows}  };
  return assets;
}
}  // namespace kvmr::tool
")
  file(COPY_FILE "${out}.tmp" "${out}" ONLY_IF_DIFFERENT)
endfunction()
