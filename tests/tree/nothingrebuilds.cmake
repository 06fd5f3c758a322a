# Configuring again and building with nothing changed compiles nothing: run.sh configures and
# builds at every start, which must then start the program at once.
#   cmake -DSOURCE_DIR=... -DBUILD_DIR=... -P nothingrebuilds.cmake
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed:\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# Brings the program up to date first (nothing to do after a build).
run("Building" ${CMAKE_COMMAND} --build ${BUILD_DIR} --target kiv)
# A second, later start: the clock has moved on since the first configuring.
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
run("Configuring" ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR})
run("Building again" ${CMAKE_COMMAND} --build ${BUILD_DIR} --target kiv)
string(REGEX MATCHALL "Building CXX object [^\n]*" compiled "${out}")
string(REGEX MATCHALL "Dating the build" dated "${out}")
if(compiled OR dated)
  string(REPLACE ";" "\n" compiled "${compiled}")
  message(FATAL_ERROR "A build with nothing changed compiled again:\n${compiled}\n${dated}")
endif()
message(STATUS "Configuring again and building with nothing changed compiled nothing.")
