#include "Shell.h"
#include "WideText.h"
#include "Win32FrontEnd.h"

#include <shellapi.h>

#include <string>
#include <vector>

// The command line as Windows parses it (a quoted argument may hold blanks), in the engine's
// UTF-8 paths.
std::vector<std::string> Arguments()
{
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR *words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr)
        return arguments;
    for (int index = 0; index < count; ++index)
        arguments.push_back(ToEnginePath(words[index]));
    LocalFree(words);
    return arguments;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    return RunKelvane(Win32FrontEnd(instance), Arguments());
}
