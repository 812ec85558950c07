/*
 * Describes the display adapter without needing a graphics device, fills the description and the
 * configured links into a fixed bilingual HTML page, and writes the result to a file.
 * troubleshooting_write runs the chain: display_adapter_name, then troubleshooting_page_text, then
 * the output. The destination is worked out separately by troubleshooting_page_path, and the
 * caller passes it on. The template is scanned once from start to end, and inserted text goes
 * straight to the output, so a "%s" inside an adapter name or a configured address is not expanded
 * again.
 */
#include "app/troubleshooting_page.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/user_data_home.h"
#include "platform/win32/win_files.h"
#include "platform/win32/win_ini.h"

namespace {

// Counted in bytes without the terminating zero, for which the buffer has one more.
constexpr size_t ADAPTER_NAME_LIMIT = 127;

// The six addresses the page offers, each a setting of data/html.ini
// (section TroubleShooting, keys Link1..Link6) with these defaults.
#define LINK1 "https://www.nvidia.com/Download/index.aspx"
#define LINK2 "https://www.amd.com/en/support"
#define LINK3 "https://www.matrox.com/en/video/support/drivers"
#define LINK4 "https://www.intel.com/content/www/us/en/download-center/home.html"
#define LINK5 "https://www.hercules.com/"
#define LINK6 "https://www.microsoft.com/en-us/download/details.aspx?id=35"

// The address has two uses: the default when the setting is missing, and the text searched for in
// the template.
struct PageLink {
    const char* key;
    const char* address;
};
// These come from the same macros as the template, so each default is found there letter for
// letter, once as the link target and once as the visible text.
constexpr PageLink PAGE_LINKS[] = {
    {"Link1", LINK1}, {"Link2", LINK2}, {"Link3", LINK3}, {"Link4", LINK4}, {"Link5", LINK5}, {"Link6", LINK6},
};

// The page, written unchanged apart from the adapter's description in its two
// "%s" places and the configured addresses in place of the defaults.
constexpr char PAGE_TEMPLATE[] =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
    "<html>\n"
    "<head>\n"
    "<title>TroubleShooting</title>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n"
    "</head>\n"
    "<body bgcolor=\"#FFFFFF\" text=\"#000000\" link=\"#0000FF\">\n"
    "<h1 class=\"TITLE\">Trouble Shooting /  R&eacute;solution des probl&egrave;mes</h1>\n"
    "<p><i>English:</i><br>\n"
    "The program encountered a problem during the initialisation of the graphic card. <br>\n"
    "You may not have the lastest driver or lastest Microsoft DirectX\xAE"" installed on your computer.<br>\n"
    "Here are some links that can help you to upgrade your system with the lastest graphic card manufacturer drivers.<br>\n"
    "It's important to keep your system up to date with lastest drivers in order to run recent graphic applications.<br>\n"
    "To know witch graphic card you have go to the Parameters tab of the Display Properties window (right click on the desktop, then Properties).<br>\n"
    "For more informations, read the documentation of this program from the Start Menu.<br></p>\n"
    "<p><i>Fran&ccedil;ais:</i><br>\n"
    "Le programme a rencontr&eacute; un probl&egrave;me lors de l'initialisation de la carte graphique. <br>\n"
    "Il se peut que vous n'ayez pas le dernier pilote ou la derni&egrave;re version de Microsoft DirectX\xAE"" install&eacute;s sur votre ordinateur.<br>\n"
    "Voici quelques liens qui pourront vous aider &agrave; mettre &agrave; jour votre syst&egrave;me avec les derniers pilotes des fabricants de cartes graphiques.<br>\n"
    "Il est important de garder votre syst&egrave;me &agrave; jour avec les derniers pilotes pour faire fonctionner les applications graphiques r&eacute;centes.<br>\n"
    "Pour conna&icirc;tre votre carte graphique, allez dans l'onglet Param&egrave;tres de la fen&ecirc;tre Propri&eacute;t&eacute;s d'Affichage (clic droit sur le bureau).<br>\n"
    "Pour plus d'informations, consultez la documentation de ce programme dans le menu D&eacute;marrer.<br></p>\n"
    "<p>Your Computer Graphic Card : <i>%s</i><br>\n"
    "Votre Carte Graphique pr&eacute;sente sur votre ordinateur: <i>%s</i></p>\n"
    "<p><b>nVidia\xAE""</b><br>\n"
    "<a href=\"" LINK1 "\"> " LINK1 " </a></p>\n"
    "<p><b>ATI Technologies Inc.\xAE""</b><br>\n"
    "<a href=\"" LINK2 "\"> " LINK2 " </a></p>\n"
    "<p><b>Matrox Graphics Inc.\xAE""</b><br>\n"
    "<a href=\"" LINK3 "\"> " LINK3 " </a></p>\n"
    "<p><b>Intel\xAE"" chipset</b><br>\n"
    "<a href=\"" LINK4 "\"> " LINK4 " </a></p>\n"
    "<p><b>Hercules\xAE""</b> (KYRO&#8482; series)<br>\n"
    "<a href=\"" LINK5 "\"> " LINK5 " </a></p>\n"
    "<p><b>Lastest Microsoft DirectX\xAE""</b><br>\n"
    "<a href=\"" LINK6 "\"> " LINK6 " </a></p>\n"
    "</body>\n"
    "</html>\n";
// The template's 2897 bytes plus the terminating zero. An edit that changes the length, even of a
// default address, must change this number too. Each \xAE is one byte, the registered sign in the
// page's iso-8859-1 character set.
static_assert(sizeof PAGE_TEMPLATE == 2897 + 1);

#undef LINK1
#undef LINK2
#undef LINK3
#undef LINK4
#undef LINK5
#undef LINK6

// A file that is missing or unreadable gives an empty string, which the adapter search takes as
// "no such value".
std::string first_line(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

// Works on one character at a time, so the ampersand of an entity just written is not escaped
// again. The text must be a zero-terminated string, not null.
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
    // The buffer is shared by all calls: the next call overwrites the name returned by this one.
    static char name[ADAPTER_NAME_LIMIT + 1];
    std::string found;
    std::error_code error;
    std::vector<std::filesystem::path> cards;
    // With the error code, a missing directory gives an empty loop instead of an exception, and
    // the search falls through to the SDL driver.
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/drm", error))
        if (entry.path().filename().string().rfind("card", 0) == 0) cards.push_back(entry.path());
    // Directory order is unspecified; sorting makes the choice repeatable. It compares text, so
    // card10 comes before card2.
    std::sort(cards.begin(), cards.end());
    for (const std::filesystem::path& card : cards) {
        const std::filesystem::path device = card / "device";
        const std::string vendor = first_line(device / "vendor"), product = first_line(device / "device");
        // Both files must yield a line, otherwise the next entry is tried. With 0x1234 and 0x5678
        // in them the name becomes "PCI 0x1234:0x5678".
        if (!vendor.empty() && !product.empty()) {
            found = "PCI " + vendor + ":" + product;
            break;
        }
    }
    if (found.empty()) {
        // SDL returns null while its video part is not initialised, and a std::string must not be
        // built from null.
        const char* driver = SDL_GetCurrentVideoDriver();
        found = driver ? driver : "";
    }
    if (found.empty()) found = "none found";
    // Cuts a longer name to the limit and still terminates it.
    std::snprintf(name, sizeof name, "%s", found.c_str());
    return name;
}

std::string troubleshooting_page_text(const char* description)
{
    const std::string adapter = html_escaped(description);
    std::string addresses[std::size(PAGE_LINKS)];
    for (size_t i = 0; i < std::size(PAGE_LINKS); i++) {
        char address[1024];
        // A missing key gives the default address, so without settings the page keeps its own
        // links. The result is escaped because it lands inside a quoted attribute as well as in
        // the text.
        GetPrivateProfileStringA("TroubleShooting", PAGE_LINKS[i].key, PAGE_LINKS[i].address, address, sizeof address,
                                 "data/html.ini");
        addresses[i] = html_escaped(address);
    }
    std::string page;
    const std::string_view text(PAGE_TEMPLATE, sizeof PAGE_TEMPLATE - 1);
    // Each round consumes a "%s", a whole default address or a single character, so the position
    // always advances and the loop ends.
    for (size_t at = 0; at < text.size();) {
        if (text.compare(at, 2, "%s") == 0) {
            page += adapter;
            at += 2;
            continue;
        }
        bool linked = false;
        for (size_t i = 0; i < std::size(PAGE_LINKS) && !linked; i++) {
            const std::string_view address = PAGE_LINKS[i].address;
            // compare clips the range at the end of the template, so a long address tested near
            // the end simply doesn't match. No default is the beginning of another, so the order
            // of the table doesn't matter.
            if (text.compare(at, address.size(), address) != 0) continue;
            page += addresses[i];
            at += address.size();
            linked = true;
        }
        if (!linked) page += text[at++];
    }
    return page;
}

int troubleshooting_write(const char* path)
{
    // Binary mode writes the bytes exactly as built, with no line-end conversion. Opening first
    // means an unwritable path fails before the adapter is looked up.
    FILE* file = win_fopen(path, "wb");
    if (!file) return -1;
    const std::string page = troubleshooting_page_text(display_adapter_name());
    const bool written = std::fwrite(page.data(), 1, page.size(), file) == page.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts too, since buffered data may only fail to reach the disk at that point.
    return std::fclose(file) == 0 && written ? 0 : -1;
}

std::string troubleshooting_page_path()
{
    const std::string data = xdg_data_home(nullptr);
    // Without this test an empty data home would lead to "/orvinax" at the root of the file
    // system.
    if (data.empty()) return std::string();
    const std::string folder = data + "/orvinax";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The folder is tested directly because create_directories also returns false when it already
    // exists. An ordinary file of that name gives an empty path.
    if (!std::filesystem::is_directory(folder, error)) return std::string();
    return folder + "/troubleshooting.html";
}
