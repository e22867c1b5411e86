// The JSON library's own functions on NUL-terminated byte strings. They know only ASCII, compare
// bytes as unsigned, and work like their C namesakes except where noted.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qev::Json {

// Null has length 0.
size_t strlen(const char* text);

// The difference of the first bytes that differ. Null sorts before every text, by 1. A count below
// 1 compares nothing.
int32_t strcmp(const char* first, const char* second);
int32_t strncmp(const char* first, const char* second, int32_t count);
int32_t strcasecmp(const char* first, const char* second);
int32_t strncasecmp(const char* first, const char* second, int32_t count);

// Aborts if either is null or both end at the same address.
char* strcat(char* dest, const char* src);
// These do nothing and return null if either is null.
char* strcpy(char* dest, const char* src);
char* strncpy(char* dest, const char* src, ptrdiff_t count);
char* strncat(char* dest, const char* src, size_t count);
// `size` is that of the whole buffer. They return the length that they tried to create, or 0 if
// either is null.
size_t strlcpy(char* dest, const char* src, size_t size);
size_t strlcat(char* dest, const char* src, size_t size);

// Compares `character` with signed bytes. Aborts on null.
const char* strchr(const char* text, int32_t character);
// Compares the low byte of `character`. Null finds nothing.
const char* strrchr(const char* text, int32_t character);
// No argument of these four may be null.
size_t strspn(const char* text, const char* set);
size_t strcspn(const char* text, const char* set);
const char* strpbrk(const char* text, const char* set);
const char* strstr(const char* haystack, const char* needle);

char* strtok_r(char* text, const char* delimiters, char** save);
// Keeps its position in the library, so only one thread may use it.
char* strtok(char* text, const char* delimiters);

// After blanks, the signed forms take any number of signs and the unsigned forms none. A base
// outside 2 to 36 is taken from the prefix: 0x, 0b, 0 or none. A leading letter o means octal in
// every base. Overflow wraps, and a null text is 0. `end` may be null.
long strtol(const char* text, const char** end, int32_t base);
long long strtoll(const char* text, const char** end, int32_t base);
unsigned long strtoul(const char* text, const char** end, int32_t base);
unsigned long long strtoull(const char* text, const char** end, int32_t base);
// Decimal strtol() into `out`; returns where it stopped.
const char* atoiEnd(const char* text, int32_t* out);

// Copies forward, so `dest` may overlap the start of `src`.
void* memcpy(void* dest, const void* src, size_t count);
const void* memchr(const void* bytes, int32_t character, size_t count);

int32_t toupper(int32_t character);
int32_t tolower(int32_t character);

}  // namespace qev::Json
