# The in-process HTTPS test server on OpenSSL, used by the tests, the
# benchmarks and the offline demo's feed server; defined here once for all.
if(NOT TARGET tovrel_test_server)
  find_package(OpenSSL REQUIRED)
  add_library(tovrel_test_server STATIC
    ${PROJECT_SOURCE_DIR}/tests/support/https_test_server.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/https_test_server_shared.cpp)
  target_include_directories(tovrel_test_server PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(tovrel_test_server PUBLIC OpenSSL::SSL OpenSSL::Crypto Threads::Threads
                        PRIVATE tovrel_warnings)
endif()
