# The offline demo's local feed server (bench/feed_server.cpp), built into
# <build>/demo beside the test CA file the demo program trusts. Without the
# tests, the HTTPS test server library is made here, without GoogleTest.
if(NOT TARGET tovrel_test_server)
  find_package(OpenSSL REQUIRED)
  add_library(tovrel_test_server STATIC ${PROJECT_SOURCE_DIR}/tests/support/https_test_server.cpp)
  target_include_directories(tovrel_test_server PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(tovrel_test_server PUBLIC OpenSSL::SSL OpenSSL::Crypto Threads::Threads
                        PRIVATE tovrel_warnings)
endif()

add_executable(demo_feed_server ${PROJECT_SOURCE_DIR}/bench/feed_server.cpp)
target_link_libraries(demo_feed_server PRIVATE tovrel_test_server tovrel_warnings)
set_target_properties(demo_feed_server PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/demo)
