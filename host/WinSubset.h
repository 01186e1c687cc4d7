// The small part of the Windows API that the module calls.
// On Windows it is <windows.h> itself; elsewhere these are declarations that
// the stand-in simulator (sim/) implements.
#pragma once

#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <string.h>
#define KOBA_STRICMP _stricmp
#define KOBA_STRNICMP _strnicmp

#else

#include <stdint.h>
#include <strings.h>

#define KOBA_STRICMP strcasecmp
#define KOBA_STRNICMP strncasecmp

#define KOBA_WINAPI_FUNC __attribute__((visibility("default")))

typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef int BOOL;
typedef unsigned int UINT;
typedef uint32_t COLORREF;
typedef void *HANDLE;
typedef struct HINSTANCE__ *HINSTANCE;
typedef HINSTANCE HMODULE;
typedef struct HDC__ *HDC;
typedef void (*FARPROC)(void);

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

inline COLORREF RGB(int r, int g, int b) {
    return (COLORREF)((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// Text alignment and background modes of the text calls.
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TRANSPARENT 1
#define OPAQUE 2

#define FILE_ATTRIBUTE_DIRECTORY 0x10
#define FILE_ATTRIBUTE_NORMAL 0x80

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    DWORD nFileSizeLow;
    char cFileName[MAX_PATH];
};

extern "C" {
// Modules: a module already loaded in the process, by its file name; loading
// one by its path; a function of a module by its export name.
KOBA_WINAPI_FUNC HMODULE GetModuleHandleA(const char *name);
KOBA_WINAPI_FUNC HMODULE LoadLibraryA(const char *path);
KOBA_WINAPI_FUNC FARPROC GetProcAddress(HMODULE module, const char *name);
KOBA_WINAPI_FUNC BOOL FreeLibrary(HMODULE module);

// File listing by a pattern such as "config\\folder\\*.cfg".
KOBA_WINAPI_FUNC HANDLE FindFirstFileA(const char *pattern, WIN32_FIND_DATAA *data);
KOBA_WINAPI_FUNC BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA *data);
KOBA_WINAPI_FUNC BOOL FindClose(HANDLE find);

// Text output on a device context.
KOBA_WINAPI_FUNC UINT SetTextAlign(HDC dc, UINT align);
KOBA_WINAPI_FUNC COLORREF SetTextColor(HDC dc, COLORREF color);
KOBA_WINAPI_FUNC COLORREF SetBkColor(HDC dc, COLORREF color);
KOBA_WINAPI_FUNC int SetBkMode(HDC dc, int mode);
KOBA_WINAPI_FUNC BOOL TextOutA(HDC dc, int x, int y, const char *text, int length);
}

#endif
