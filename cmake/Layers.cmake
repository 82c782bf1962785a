# The layer checks. Each library of the program is one layer and one folder;
# a layer may use the layers it links and nothing above them. Two checks
# make the build fail when code reaches up anyway:
# - the include check: every #include of a project header in the layer's
#   folder must name a header of the layer itself or of a layer it links
#   (cmake/check_includes.cmake), whatever the code then uses of it, and the
#   library is not built before the check passes;
# - the link check: a program made of every object of the layer's library
#   and nothing but the libraries it links. A call into a layer above leaves
#   a symbol that nothing there defines, and the program fails to link.

# The folders of the layers that library links, itself included.
function(kw_layer_folders library out)
    set(folders "")
    set(pending ${library})
    set(seen "")
    while(pending)
        list(POP_FRONT pending target)
        if(NOT TARGET ${target} OR target IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${target})
        get_target_property(folder ${target} KW_LAYER_FOLDER)
        if(folder)
            list(APPEND folders ${folder})
        endif()
        get_target_property(linked ${target} INTERFACE_LINK_LIBRARIES)
        if(linked)
            list(APPEND pending ${linked})
        endif()
    endwhile()
    set(${out} ${folders} PARENT_SCOPE)
endfunction()

# Makes library a layer whose sources are the files of the current folder.
function(kw_check_layer library)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set_target_properties(${library} PROPERTIES KW_LAYER_FOLDER ${folder})
    kw_layer_folders(${library} allowed)

    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/*.in)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${library}_includes.checked)
    string(REPLACE ";" "," allowed_list "${allowed}")
    add_custom_command(
        OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DFOLDER=${CMAKE_CURRENT_SOURCE_DIR}
                -DALLOWED=${allowed_list} -DLAYER=${library} -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
        COMMENT "Checking the includes of ${library}"
        VERBATIM)
    add_custom_target(layer_includes_${library} DEPENDS ${stamp})
    add_dependencies(${library} layer_includes_${library})

    add_executable(layer_check_${library} ${PROJECT_SOURCE_DIR}/cmake/layer_check_main.cpp)
    target_link_libraries(layer_check_${library} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
endfunction()
