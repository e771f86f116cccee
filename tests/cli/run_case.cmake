# Runs one request fixture through arvelo-engine.
# CASE.request: standard input; CASE.expected: the exact response line (@ARVELO_VERSION@ stands for VERSION);
# CASE.status: exit status (default 0).
file(READ ${CASE}.request request)
file(READ ${CASE}.expected expected)
set(status 0)
if(EXISTS ${CASE}.status)
  file(STRINGS ${CASE}.status status LIMIT_COUNT 1)
endif()
execute_process(COMMAND ${ENGINE} INPUT_FILE ${CASE}.request OUTPUT_VARIABLE output RESULT_VARIABLE result)
string(STRIP "${output}" output)
string(STRIP "${expected}" expected)
# The product version is the build's, not a copy in the fixture.
string(REPLACE "@ARVELO_VERSION@" "${VERSION}" expected "${expected}")
if(NOT result STREQUAL status)
  message(FATAL_ERROR "exit status ${result}, expected ${status}\noutput: ${output}")
endif()
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "response differs\n  got:      ${output}\n  expected: ${expected}")
endif()
