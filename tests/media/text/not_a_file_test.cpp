// Every media reader meets a folder and a FIFO with no writer in its file's
// place as it meets a missing file: nothing read, nothing allocated from a
// size the file system made up, and no wait for a writer.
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

TEST(NotAFile, ReadersFindNothingInAFolderOrAFifo)
{
    const struct {
        const char* name;
        std::function<bool(const char*)> read;  // true when the reader made something of the path
    } readers[] = {
        {"png_read", [](const char* p) { return picture_read(png_read, p); }},
        {"jp2_read", [](const char* p) { return picture_read(jp2_read, p); }},
        {"mesh3d_read",
         [](const char* p) {
             Object3D* mesh = mesh3d_read(p);
             delete mesh;
             return mesh != nullptr;
         }},
        {"Scene::load",
         [](const char* p) {
             Scene scene;
             scene.load(p);
             return scene.nodes.first != nullptr;
         }},
        {"packed_text_load",
         [](const char* p) {
             char* text = packed_text_load(p, nullptr);
             std::free(text);
             return text != nullptr;
         }},
        {"composition_read",
         [](const char* p) {
             Composition* composition = composition_read(p);
             composition_free(composition);
             return composition != nullptr;
         }},
        {"TextGenerator::load_font",
         [](const char* p) {
             TextGenerator generator;
             generator.init();
             return generator.load_font(p) == 0;
         }},
    };
    ScratchFolder scratch;
    const std::string folder = scratch.path() + "/folder.dat", fifo = scratch.path() + "/fifo.dat";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    alarm(10);  // a reader that waits for the FIFO's writer ends the test
    for (const auto& reader : readers)
        for (const std::string& path : {folder, fifo}) EXPECT_FALSE(reader.read(path.c_str())) << reader.name << " " << path;
    alarm(0);
}

}  // namespace
