# zelk_embed_layouts(TARGET DIR): compiles every DIR/*.json layout file into TARGET, which registers
# them with the layout registry of rt_ui when it is loaded. A new or changed file is picked up at
# the next build.
set(ZELK_EMBED_LAYOUTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_layouts_gen.cmake CACHE INTERNAL "")

function(zelk_embed_layouts target dir)
  file(GLOB files CONFIGURE_DEPENDS ${dir}/*.json)
  list(SORT files)
  string(MD5 tag "${dir}")
  string(SUBSTRING ${tag} 0 8 tag)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_layouts_${tag}.cpp)
  string(REPLACE ";" "|" joined "${files}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DFILES=${joined} -DROOT=${PROJECT_SOURCE_DIR}
            -P ${ZELK_EMBED_LAYOUTS_SCRIPT}
    DEPENDS ${files} ${ZELK_EMBED_LAYOUTS_SCRIPT}
    COMMENT "Embedding layouts of ${dir} into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_link_libraries(${target} PRIVATE rt_ui)
  # The product's layout libraries (not the tests' fixtures), for the program that shows every
  # window of them at once (tests/browser).
  string(FIND "${dir}/" "${PROJECT_SOURCE_DIR}/tests/" in_tests)
  if(NOT in_tests EQUAL 0)
    set_property(GLOBAL APPEND PROPERTY ZELK_LAYOUT_LIBRARIES ${target})
  endif()
endfunction()
