#include "DisplayFont.h"

#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QWidget>

namespace {

// fontconfig gives a Windows font library no Unicode character map, so here
// the same glyphs are registered from their BDF form, which maps Latin-1.
const char *const DisplayFontResource = ":/font/teletext.bdf";

std::uintptr_t AddPlatformFont(const QByteArray &fontBlock)
{
    const int id = QFontDatabase::addApplicationFontFromData(fontBlock);
    // Qt numbers application fonts from 0; the handle keeps 0 for "none".
    return id < 0 ? 0 : static_cast<std::uintptr_t>(id) + 1;
}

void RemovePlatformFont(std::uintptr_t handle)
{
    QFontDatabase::removeApplicationFont(static_cast<int>(handle - 1));
}

DisplayFontServices Services = {AddPlatformFont, RemovePlatformFont};
std::uintptr_t DisplayFontHandle = 0;

// The display's resolution as a whole number, 0 where there is no display.
int VerticalDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen == nullptr ? 0 : qRound(screen->logicalDotsPerInchY());
}

} // namespace

DisplayFontServices PlatformDisplayFontServices()
{
    return {AddPlatformFont, RemovePlatformFont};
}

void SetDisplayFontServices(const DisplayFontServices &services)
{
    Services = services;
}

void InstallDisplayFont(QWidget *listingView)
{
    DisplayFontHandle = 0;
    QFile file(QString::fromLatin1(DisplayFontResource));
    if (!file.open(QIODevice::ReadOnly)) {
        return; // nothing to register: the list keeps the default font
    }
    const QByteArray fontBlock = file.readAll();
    DisplayFontHandle = Services.add(fontBlock);

    // Requested even when the registration failed: the face name then finds
    // whatever font matches it.
    const int pixelHeight = DisplayFontPixelHeight(VerticalDpi());
    if (pixelHeight <= 0 || listingView == nullptr) {
        return;
    }
    QFont font(QStringLiteral("teletext"));
    font.setPixelSize(pixelHeight);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    listingView->setFont(font);
}

void RemoveDisplayFont()
{
    if (DisplayFontHandle == 0) {
        return;
    }
    Services.remove(DisplayFontHandle);
    DisplayFontHandle = 0;
}
