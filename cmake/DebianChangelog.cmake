# The changelog's date line in the form Debian asks for (RFC 5322), from the build's day.
string(TIMESTAMP day "%a, %d %b %Y 00:00:00 +0000" UTC)
file(READ ${INPUT} text)
string(REPLACE "%RELEASE_DAY%" "${day}" text "${text}")
file(WRITE ${OUTPUT} "${text}")
