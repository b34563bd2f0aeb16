/* A window for the screen saver's preview to live in, as the display
 * settings would give it.
 *   preview_host.exe X Y WIDTH HEIGHT
 * Opens a borderless top-level window of that client size at (X, Y), filled
 * with a plain grey, and prints its handle in decimal on a line of its own
 * ("hwnd 1234"). When a line "destroy" comes on its standard input it
 * destroys the window, prints "destroyed", and stays running for another
 * ten seconds, so that a test sees the window go and not the process. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define WM_DESTROY_HOST (WM_APP + 1)

static HWND g_host;
static UINT_PTR g_quit_timer; /* a thread timer: the system picks its id */

static LRESULT CALLBACK host_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_DESTROY_HOST) {
        DestroyWindow(window);
        printf("destroyed\n");
        fflush(stdout);
        g_quit_timer = SetTimer(NULL, 0, 10000, NULL);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

static DWORD WINAPI read_commands(void* unused) {
    (void)unused;
    char line[64];
    while (fgets(line, sizeof line, stdin)) {
        if (strncmp(line, "destroy", 7) == 0) PostMessageW(g_host, WM_DESTROY_HOST, 0, 0);
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: preview_host X Y WIDTH HEIGHT\n");
        return 2;
    }
    int x = atoi(argv[1]), y = atoi(argv[2]), width = atoi(argv[3]), height = atoi(argv[4]);
    WNDCLASSW window_class = {0};
    window_class.lpfnWndProc = host_proc;
    window_class.hInstance = GetModuleHandleW(NULL);
    window_class.hbrBackground = (HBRUSH)GetStockObject(GRAY_BRUSH);
    window_class.lpszClassName = L"TavrinPreviewHost";
    RegisterClassW(&window_class);
    g_host = CreateWindowExW(0, L"TavrinPreviewHost", L"Preview host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y,
                             width, height, NULL, NULL, window_class.hInstance, NULL);
    if (!g_host) return 1;
    printf("hwnd %lld\n", (long long)(INT_PTR)g_host);
    fflush(stdout);
    CreateThread(NULL, 0, read_commands, NULL, 0, NULL);
    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        if (message.message == WM_TIMER && message.hwnd == NULL && message.wParam == g_quit_timer) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
