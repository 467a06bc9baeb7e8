# A window area of src/ is two libraries, so that the layers show in the link graph: its
# window-free logic (every file not named T*) on Qt Core and Gui, linking `core`, and its windows
# (T*.cpp, T*.h, T*.ui) on Qt Widgets, linking the logic and `ui`. Either is made only when it has
# files. Called from the area's own CMakeLists.txt:
#   add_program_area(LOGIC WINDOWS)
function(add_program_area logic windows)
    set(here ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB logic_sources CONFIGURE_DEPENDS ${here}/*.cpp ${here}/*.h)
    file(GLOB window_sources CONFIGURE_DEPENDS ${here}/T*.cpp ${here}/T*.h ${here}/T*.ui)
    if(window_sources)
        list(REMOVE_ITEM logic_sources ${window_sources})
    endif()
    if(logic_sources)
        add_library(${logic} STATIC ${logic_sources})
        target_include_directories(${logic} PUBLIC ${here}/..)
        target_link_libraries(${logic} PUBLIC core Qt6::Core Qt6::Gui)
    endif()
    if(window_sources)
        add_library(${windows} STATIC ${window_sources})
        target_link_libraries(${windows} PUBLIC ${logic} ui Qt6::Widgets)
    endif()
endfunction()

# The tests of an area: every *Test.cpp of the calling folder in one GoogleTest program NAME_tests,
# linked with the area's libraries, run on the offscreen platform with the ctest prefix "PREFIX.";
# the macro <NAME>_TEST_DATA names the folder's data/ folder.
#   add_area_tests(NAME PREFIX LOGIC WINDOWS)
function(add_area_tests name prefix logic windows)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
    if(NOT sources OR NOT TARGET ${logic})
        return()
    endif()
    add_executable(${name}_tests ${sources} ${CMAKE_CURRENT_SOURCE_DIR}/../support/QtTestMain.cpp)
    target_link_libraries(${name}_tests PRIVATE ${logic} Qt6::Test Qt6::Widgets GTest::gtest)
    if(TARGET ${windows})
        target_link_libraries(${name}_tests PRIVATE ${windows})
    endif()
    target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/..)
    string(TOUPPER ${name} upper)
    target_compile_definitions(${name}_tests PRIVATE
        ${upper}_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
    gtest_discover_tests(${name}_tests
        TEST_PREFIX "${prefix}."
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    )
endfunction()
