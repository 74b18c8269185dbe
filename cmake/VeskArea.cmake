# Each game area exports only its own folder, so that an area including a header of an area
# it does not link fails to build. The exported root holds one symbolic link, to the area's
# folder under game/: "data/x.h" resolves only in targets that link `data`.
function(vesk_area target folder)
    set(root "${CMAKE_BINARY_DIR}/areas/${target}")
    get_filename_component(parent "${root}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    if(NOT IS_SYMLINK "${root}/${folder}")
        file(CREATE_LINK "${CMAKE_SOURCE_DIR}/game/${folder}" "${root}/${folder}" SYMBOLIC)
    endif()
    target_include_directories(${target} PUBLIC "${root}")
endfunction()
