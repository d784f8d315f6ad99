# Installation as a desktop program and the Debian package.

# The tool that draws the program's icon at the icon theme's sizes.
add_executable(quorvelle_iconwriter ${CMAKE_SOURCE_DIR}/tools/IconWriter.cpp)
target_link_libraries(quorvelle_iconwriter PRIVATE quorvelle_ui)
