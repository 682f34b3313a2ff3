#include "QtFrontEnd.h"
#include "Shell.h"

#include <QApplication>

namespace {

bool HasDisplay()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    bool platformNamed = false;
    for (const char *variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        platformNamed = platformNamed || !qEnvironmentVariableIsEmpty(variable);
    return platformNamed;
#else
    return true;
#endif
}

} // namespace

int main(int argc, char **argv)
{
    // Without a display the toolkit would abort; the window simply cannot be opened then.
    if (!HasDisplay())
        return 0;
    QApplication application(argc, argv);
    return RunKelvane(QtFrontEnd(), std::vector<std::string>(argv, argv + argc));
}
