// Every media reader meets a folder, a FIFO with no writer, a socket, a link
// that leads round in a loop and a link to a device in its file's place as it
// meets a missing file: nothing read, nothing allocated from a size the file
// system made up, and no wait for a writer; and each reads a good file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/mesh/object3d.h"
#include "media/image.h"
#include "media/jp2_read.h"
#include "media/mesh3d_read.h"
#include "media/packed_block.h"
#include "media/png_read.h"
#include "media/scene.h"
#include "media/text/composition.h"
#include "media/text/text_generator.h"
#include "tests/platform/win32/odd_entries.h"
#include "tests/platform/win32/scratch_folder.h"

namespace {

bool picture_read(void (*reader)(const char*, Image&, int), const char* path)
{
    Image image;
    reader(path, image, 0);
    const bool read = image.pixels || image.width || image.height;
    image_free(image);
    return read;
}

std::string seed(const char* relative) { return std::string(GAME_SOURCE_DIR) + "/fuzz/" + relative; }

TEST(NotAFile, ReadersFindNothingInWhatIsNoFileAndReadAGoodOne)
{
    const struct {
        const char* name;
        std::string good;  // a file the reader reads
        std::function<bool(const char*)> read;  // true when the reader made something of the path
    } readers[] = {
        {"png_read", seed("media/seeds/png/rgb.png"), [](const char* p) { return picture_read(png_read, p); }},
        {"jp2_read", seed("media/seeds/jp2/rgba.jp2"), [](const char* p) { return picture_read(jp2_read, p); }},
        {"mesh3d_read", seed("media/seeds/mesh3d/quad.3d"),
         [](const char* p) {
             Object3D* mesh = mesh3d_read(p);
             delete mesh;
             return mesh != nullptr;
         }},
        {"Scene::load", seed("media/seeds/model/chunked.qev"),
         [](const char* p) {
             Scene scene;
             scene.load(p);
             return scene.nodes.first != nullptr;
         }},
        {"packed_text_load", seed("media/seeds/packed_text/zzw.txt"),
         [](const char* p) {
             char* text = packed_text_load(p, nullptr);
             std::free(text);
             return text != nullptr;
         }},
        {"composition_read", seed("media/text/seeds/composition/full.txt"),
         [](const char* p) {
             Composition* composition = composition_read(p);
             composition_free(composition);
             return composition != nullptr;
         }},
        {"TextGenerator::load_font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         [](const char* p) {
             TextGenerator generator;
             generator.init();
             return generator.load_font(p) == 0;
         }},
    };
    ScratchFolder scratch;
    const std::string folder = scratch.path() + "/folder.dat", fifo = scratch.path() + "/fifo.dat",
                      socket = scratch.path() + "/socket.dat", loop = scratch.path() + "/loop.dat",
                      device = scratch.path() + "/zero.dat";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(make_socket(socket));
    ASSERT_TRUE(make_link_loop(loop));
    ASSERT_TRUE(make_device_link(device, "/dev/zero"));
    alarm(10);  // a reader that waits for the FIFO's writer ends the test
    for (const auto& reader : readers) {
        for (const std::string& path : {folder, fifo, socket, loop, device})
            EXPECT_FALSE(reader.read(path.c_str())) << reader.name << " " << path;
        EXPECT_TRUE(reader.read(reader.good.c_str())) << reader.name << " " << reader.good;
    }
    alarm(0);
}

}  // namespace
