# The layers of src/ as object libraries, each seeing only its own headers and those of the
# layers it links, so that an include pointing up or sideways is a file the compiler cannot
# find. Their objects are gathered into the programs' archives (kvmr_core, kvmr_tool_lib) in the
# order of their folders, so the browser links exactly what it linked from one library.
#
# A layer's headers are not reached through src/ (which would show every layer) but through a
# folder of its own in the build tree holding one link, named as the include names it, to the
# layer's folder: build/layers/store/store -> src/store. The layers it links PUBLIC are those
# its headers include, the PRIVATE ones those only its units include; a layer thus shows its
# users nothing of what it keeps to itself.
#
#   kvmr_layer(TARGET FOLDER [TOP_FILES] [SOURCES file...] [PUBLIC layer...] [PRIVATE layer...])
#
# FOLDER is the layer's folder below src/ (store, tool/edition). TOP_FILES takes only the
# files directly in it, leaving its subfolders to layers of their own (the tool's command line
# above its rooms). Every unit of the folder belongs to the layer unless it is excluded with
# set_property(GLOBAL APPEND PROPERTY KVMR_LAYER_EXCLUDED file) before.
function(kvmr_layer target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "TOP_FILES" "" "SOURCES;PUBLIC;PRIVATE")
  set(src "${PROJECT_SOURCE_DIR}/src/${folder}")
  set(view "${PROJECT_BINARY_DIR}/layers/${target}")
  if(arg_TOP_FILES)
    file(GLOB units CONFIGURE_DEPENDS "${src}/*.cpp")
    file(GLOB headers CONFIGURE_DEPENDS "${src}/*.hpp")
    file(REMOVE_RECURSE "${view}")
    file(MAKE_DIRECTORY "${view}/${folder}")
    foreach(header ${headers})
      get_filename_component(name "${header}" NAME)
      file(CREATE_LINK "${header}" "${view}/${folder}/${name}" SYMBOLIC)
    endforeach()
  else()
    file(GLOB units CONFIGURE_DEPENDS "${src}/*.cpp")
    get_filename_component(parent "${view}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    if(NOT IS_SYMLINK "${view}/${folder}")
      file(REMOVE_RECURSE "${view}/${folder}")
      file(CREATE_LINK "${src}" "${view}/${folder}" SYMBOLIC)
    endif()
  endif()
  get_property(excluded GLOBAL PROPERTY KVMR_LAYER_EXCLUDED)
  foreach(unit ${excluded})
    list(REMOVE_ITEM units "${unit}")
  endforeach()
  add_library(${target} OBJECT ${units} ${arg_SOURCES})
  target_include_directories(${target} PUBLIC "${view}")
  target_link_libraries(${target} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
endfunction()
