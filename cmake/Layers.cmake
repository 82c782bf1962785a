# The layer check: a program made of every object of one layer's library
# and nothing but the libraries that layer links. Code of the layer that
# reaches up into a layer above it leaves a symbol that nothing there
# defines, and the check fails to link, so the build fails.
function(kw_check_layer library)
    add_executable(layer_check_${library} ${PROJECT_SOURCE_DIR}/cmake/layer_check_main.cpp)
    target_link_libraries(layer_check_${library} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
endfunction()
