# Settings fixed at build time and compiled into the launcher. The defaults are
# development values: the public halves of the key pairs under
# keys/development-only. A release build passes its own values with -D.
set(THASSARIN_RELEASE_HOST "releases.thassarin.test" CACHE STRING
    "DNS name of the release server")
set(THASSARIN_TRUSTED_PUBLIC_KEY "yCINcJiaq3X/XjhiGtKM3K8lfruJaHjc/HnltXZchK8=" CACHE STRING
    "Release signer's Ed25519 public key, 32 bytes in standard base64 (44 characters)")
set(THASSARIN_CODE_SIGNING_PUBLIC_KEY "DEwc2IMb8nQwT4KRJzGpdt+M+PXMdQASEg+KzCS1Fdg=" CACHE STRING
    "Game code-signing Ed25519 public key, 32 bytes in standard base64 (44 characters)")

foreach(key THASSARIN_TRUSTED_PUBLIC_KEY THASSARIN_CODE_SIGNING_PUBLIC_KEY)
  string(LENGTH "${${key}}" length)
  if(NOT length EQUAL 44 OR NOT "${${key}}" MATCHES "^[A-Za-z0-9+/]+=$")
    message(FATAL_ERROR "${key} must be 44 characters of standard base64 ending in '='")
  endif()
endforeach()
if(NOT THASSARIN_RELEASE_HOST MATCHES "^[A-Za-z0-9.-]+$")
  message(FATAL_ERROR "THASSARIN_RELEASE_HOST must be a DNS name")
endif()

set(THASSARIN_DEV_RELEASE_KEY ${CMAKE_SOURCE_DIR}/keys/development-only/release-signing.pem)
set(THASSARIN_DEV_CODE_SIGNING_KEY ${CMAKE_SOURCE_DIR}/keys/development-only/code-signing.pem)

# Made by the build with the publisher tool (tools/CMakeLists.txt).
set(THASSARIN_SELFTEST_FIXTURE ${CMAKE_BINARY_DIR}/share/thassarin/selftest-manifest.json)

configure_file(${CMAKE_SOURCE_DIR}/src/app/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
