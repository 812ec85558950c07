#include "app/troubleshooting_page.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/win_files.h"

namespace {

constexpr size_t ADAPTER_NAME_LIMIT = 127;

const char* const PAGE_TEMPLATE =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
    "<html>\n<head>\n<title>TroubleShooting</title>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n</head>\n"
    "<body bgcolor=\"#FFFFFF\" text=\"#000000\" link=\"#0000FF\">\n"
    "<h1 class=\"TITLE\">Trouble Shooting /  R&eacute;solution des probl&egrave;mes</h1>\n"
    "<p><i>English:</i><br>\n"
    "The program encountered a problem during the initialisation of the graphic card. <br>\n"
    "You may not have the latest graphics driver installed on your computer.<br>\n"
    "The graphic card manufacturers publish their latest drivers on their web sites.<br>\n"
    "It's important to keep your system up to date with the latest drivers in order to run recent graphic "
    "applications.<br>\n"
    "To know which graphic card you have, look at the line below.<br>\n"
    "For more information, read the documentation of this program.<br></p>\n"
    "<p><i>Fran&ccedil;ais:</i><br>\n"
    "Le programme a rencontr&eacute; un probl&egrave;me lors de l'initialisation de la carte graphique. <br>\n"
    "Il se peut que le dernier pilote graphique ne soit pas install&eacute; sur votre ordinateur.<br>\n"
    "Les fabricants de cartes graphiques publient leurs derniers pilotes sur leurs sites.<br>\n"
    "Il est important de tenir votre syst&egrave;me &agrave; jour pour faire fonctionner les applications "
    "graphiques r&eacute;centes.<br>\n"
    "Pour savoir quelle carte graphique vous avez, regardez la ligne ci-dessous.<br>\n"
    "Pour plus d'informations, lisez la documentation de ce programme.<br></p>\n"
    "<p>Your Computer Graphic Card : <i>%s</i><br>\n"
    "Votre Carte Graphique pr&eacute;sente sur votre ordinateur: <i>%s</i></p>\n"
    "</body>\n</html>\n";

std::string first_line(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

std::string html_escaped(const char* text)
{
    std::string out;
    for (const char* c = text; *c; c++) {
        switch (*c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += *c;
        }
    }
    return out;
}

const char* display_adapter_name()
{
    static char name[ADAPTER_NAME_LIMIT + 1];
    std::string found;
    std::error_code error;
    std::vector<std::filesystem::path> cards;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/drm", error))
        if (entry.path().filename().string().rfind("card", 0) == 0) cards.push_back(entry.path());
    std::sort(cards.begin(), cards.end());
    for (const std::filesystem::path& card : cards) {
        const std::filesystem::path device = card / "device";
        const std::string vendor = first_line(device / "vendor"), product = first_line(device / "device");
        if (!vendor.empty() && !product.empty()) {
            found = "PCI " + vendor + ":" + product;
            break;
        }
    }
    if (found.empty()) {
        const char* driver = SDL_GetCurrentVideoDriver();
        found = driver ? driver : "";
    }
    std::snprintf(name, sizeof name, "%s", found.c_str());
    return name;
}

int troubleshooting_write(const char* path)
{
    FILE* file = win_fopen(path, "wb");
    if (!file) return -1;
    const std::string adapter = html_escaped(display_adapter_name());
    int written = std::fprintf(file, PAGE_TEMPLATE, adapter.c_str(), adapter.c_str());
    return std::fclose(file) == 0 && written > 0 ? 0 : -1;
}
