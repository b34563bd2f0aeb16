/* Runs a program with a Windows environment and current folder that a test
 * chooses, waits for it and ends with its exit status. Wine takes "WinDir",
 * "TEMP" and "TMP" from its registry whatever the Unix environment says, so
 * tests set them here.
 *   with_env.exe [-C FOLDER] [-u NAME]... [NAME=VALUE]... -- PROGRAM [ARGS]
 * -u removes a variable (names are matched without regard to case, as
 * Windows does); the arguments after "--" are the program and its arguments,
 * each put in quotes when it holds a space. On stdout: "pid N" once the program runs, "exit N" at its end. */
#include <windows.h>
#include <shellapi.h>

#include <stdio.h>
#include <wchar.h>

static int fail(const char* what) {
    fprintf(stderr, "with_env: %s (error %lu)\n", what, GetLastError());
    return 125;
}

int wmain(void) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const wchar_t* folder = NULL;
    int i = 1;
    for (; i < argc && wcscmp(argv[i], L"--") != 0; ++i) {
        if (wcscmp(argv[i], L"-C") == 0 && i + 1 < argc) {
            folder = argv[++i];
        } else if (wcscmp(argv[i], L"-u") == 0 && i + 1 < argc) {
            SetEnvironmentVariableW(argv[++i], NULL);
        } else {
            wchar_t* equals = wcschr(argv[i], L'=');
            if (!equals) return fail("an argument is neither -C, -u nor NAME=VALUE");
            *equals = 0;
            SetEnvironmentVariableW(argv[i], equals + 1);
        }
    }
    if (i + 1 >= argc) return fail("no program after --");
    static wchar_t command[32768];
    for (++i; i < argc; ++i) {
        const int quote = wcschr(argv[i], L' ') != NULL;
        if (command[0]) wcscat(command, L" ");
        if (quote) wcscat(command, L"\"");
        wcscat(command, argv[i]);
        if (quote) wcscat(command, L"\"");
    }
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessW(NULL, command, NULL, NULL, TRUE, 0, NULL, folder, &startup, &process)) {
        return fail("could not start the program");
    }
    printf("pid %lu\n", process.dwProcessId);
    fflush(stdout);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    printf("exit %lu\n", status);
    fflush(stdout);
    return (int)status;
}
