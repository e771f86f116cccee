# Writes the man page from the program's own --help, so that both always say the same.
# -DPROGRAM=… -DOUTPUT=… -DVERSION=…
# The default data folder is printed for a stand-in XDG_DATA_HOME, so the page names no machine's home.
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=/XDG_DATA_HOME ${PROGRAM} --help
  OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${status}")
endif()

function(roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(REPLACE "/XDG_DATA_HOME/" "$XDG_DATA_HOME/" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
list(GET lines 0 title)
string(REGEX REPLACE "^Arvelo [^ ]+ – " "" summary "${title}")
roff("${summary}" summary)

set(options "")
set(dataDir "")
foreach(line IN LISTS lines)
  if(line MATCHES "^  ([^ ].*[^ ]|[^ ])   +(.*)$")
    set(option "${CMAKE_MATCH_1}")
    set(meaning "${CMAKE_MATCH_2}")
    roff("${option}" name)
    roff("${meaning}" text)
    string(APPEND options ".TP\n.B ${name}\n${text}\n")
    if(option MATCHES "^--data-dir" AND meaning MATCHES "Standard: ([^)]+)")
      roff("${CMAKE_MATCH_1}" dataDir)
    endif()
  endif()
endforeach()
if(options STREQUAL "")
  message(FATAL_ERROR "no options found in the help text")
endif()

file(WRITE ${OUTPUT} ".TH ARVELO 1 \"\" \"Arvelo ${VERSION}\" \"Benutzerbefehle\"
.SH NAME
arvelo \\- ${summary}
.SH ÜBERSICHT
.B arvelo
.RI [ Optionen ]
.SH BESCHREIBUNG
Arvelo rechnet für Schulassistenzen nach, ob die Arbeitszeit nach der Betriebsvereinbarung aufgeht, und
führt pädagogische Erhebungen und Selbstreflexion. Alle Daten bleiben auf diesem Gerät, verschlüsselt mit
dem eigenen Passwort.
.SH OPTIONEN
${options}.SH DATEIEN
.TP
.I ${dataDir}
Datenordner des Fensters: gespeicherte Daten, automatische Sicherungen und der Zwischenspeicher der Seite.
")
