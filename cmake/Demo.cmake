# The offline demo's local feed server (bench/feed_server.cpp), built into
# <build>/demo beside the test CA file the demo program trusts.
include(cmake/TestServer.cmake)

add_executable(demo_feed_server ${PROJECT_SOURCE_DIR}/bench/feed_server.cpp)
target_link_libraries(demo_feed_server PRIVATE tovrel_test_server tovrel_warnings)
set_target_properties(demo_feed_server PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/demo)
